/*
 * Checks that the list view reader sets direction, gravity and item margin from a JSON dictionary,
 * from binary keys and from converted editor XML. Each case creates a new ListView, runs one pass
 * of the shared reader and reads the values back. A freshly created ListView is the baseline for
 * what an unrecognised direction leaves.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor-support/studio/ContainerReaderTest.h"
#include "editor-support/studio/ListViewReader.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"

namespace kitestudio {
namespace {

using kite::ui::ListView;
using kite::ui::ScrollView;

class ListViewReaderTest : public test::ContainerReaderTest {};

// List views: JSON direction default 2 and gravity 3; binary keys only when
// present; the table's direction and gravity from the strings.
TEST_F(ListViewReaderTest, ListViewCases) {
  ListViewReader* reader = ListViewReader::getInstance();
  ListView* plain = ListView::create();
  // An empty dictionary gives HORIZONTAL and TOP.
  reader->setPropsFromJsonDictionary(plain, json("{}"));
  EXPECT_EQ(plain->getDirection(), ScrollView::Direction::HORIZONTAL);
  EXPECT_EQ(plain->getGravity(), ListView::Gravity::TOP);
  ListView* vertical = ListView::create();
  // "gravity" 2 maps to CENTER_HORIZONTAL, and the margin 4.5 keeps its fraction on this path.
  reader->setPropsFromJsonDictionary(vertical, json(R"({"direction": 1, "gravity": 2, "itemMargin": 4.5})"));
  EXPECT_EQ(vertical->getDirection(), ScrollView::Direction::VERTICAL);
  EXPECT_EQ(vertical->getGravity(), ListView::Gravity::CENTER_HORIZONTAL);
  EXPECT_EQ(vertical->getItemsMargin(), 4.5f);

  ListView* binaryView = ListView::create();
  // Recorded so an absent "gravity" key can be shown to leave the created value.
  const ListView::Gravity created = binaryView->getGravity();
  binary(reader, binaryView, R"({"direction": "1", "itemMargin": "3"})");
  EXPECT_EQ(binaryView->getGravity(), created);
  EXPECT_EQ(binaryView->getDirection(), ScrollView::Direction::VERTICAL);
  EXPECT_EQ(binaryView->getItemsMargin(), 3);

  // Without DirectionType the view is horizontal and VerticalType picks the gravity, defaulting to
  // TOP; with "Vertical", HorizontalType picks it, defaulting to LEFT.
  struct TableCase {
    const char* attributes;
    ScrollView::Direction direction;
    ListView::Gravity gravity;
  } cases[] = {
      {"", ScrollView::Direction::HORIZONTAL, ListView::Gravity::TOP},
      {R"(VerticalType="Align_Bottom")", ScrollView::Direction::HORIZONTAL, ListView::Gravity::BOTTOM},
      {R"(VerticalType="Align_VerticalCenter")", ScrollView::Direction::HORIZONTAL, ListView::Gravity::CENTER_VERTICAL},
      {R"(DirectionType="Vertical")", ScrollView::Direction::VERTICAL, ListView::Gravity::LEFT},
      {R"(DirectionType="Vertical" HorizontalType="Align_Right")", ScrollView::Direction::VERTICAL,
       ListView::Gravity::RIGHT},
      {R"(DirectionType="Vertical" HorizontalType="Align_HorizontalCenter")", ScrollView::Direction::VERTICAL,
       ListView::Gravity::CENTER_HORIZONTAL},
  };
  for (const TableCase& c : cases) {
    // ItemMargin 7.9 comes back as 7, so the table path drops the fraction, unlike the JSON pass.
    ListView* view = fromTable<ListView>(reader, std::string("<AbstractNodeData ItemMargin=\"7.9\" ") +
                                                     c.attributes + "/>");
    ASSERT_NE(view, nullptr) << c.attributes;
    EXPECT_EQ(view->getDirection(), c.direction) << c.attributes;
    EXPECT_EQ(view->getGravity(), c.gravity) << c.attributes;
    EXPECT_EQ(view->getItemsMargin(), 7) << c.attributes;
  }
  // An unknown direction text leaves both values as a newly created ListView has them.
  ListView* other = fromTable<ListView>(reader, R"(<AbstractNodeData DirectionType="Diagonal"/>)");
  ListView* fresh = ListView::create();
  EXPECT_EQ(other->getDirection(), fresh->getDirection());
  EXPECT_EQ(other->getGravity(), fresh->getGravity());
}

}  // namespace
}  // namespace kitestudio
