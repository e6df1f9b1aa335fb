/*
 * Checks that the scroll view reader gives the same results through three inputs: a JSON
 * dictionary applied straight to a view, a binary record passed through the fixture's binary
 * helper, and editor XML converted into a scroll view options table, which is then read or loaded
 * as a node. Each case compares the view's direction, bounce flag and inner container size.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor-support/studio/ContainerReaderTest.h"
#include "editor-support/studio/ScrollViewReader.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "ui/ScrollView.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::ui::ScrollView;
using kitestudio::test::Converted;

class ScrollViewReaderTest : public test::ContainerReaderTest {};

// Scroll views: inner size 200 x 200 (JSON, binary) or 200 x 300 (XML), never
// below the view, and the direction truncated.
TEST_F(ScrollViewReaderTest, ScrollViewCases) {
  ScrollViewReader* reader = ScrollViewReader::getInstance();
  // In the third case the view is 300 x 200 and the record asks for an inner 100 x 100, but the
  // inner size is raised to the view's own size. In the second case direction 2.7 truncates to 2,
  // which is horizontal.
  struct JsonCase {
    const char* json;
    ScrollView::Direction direction;
    float innerWidth, innerHeight;
  } cases[] = {
      {R"({"width": 100, "height": 100})", ScrollView::Direction::VERTICAL, 200, 200},
      {R"({"width": 100, "height": 100, "direction": 2.7})", ScrollView::Direction::HORIZONTAL, 200, 200},
      {R"({"width": 300, "height": 200, "innerWidth": 100, "innerHeight": 100})", ScrollView::Direction::VERTICAL,
       300, 200},
  };
  for (const JsonCase& c : cases) {
    ScrollView* view = ScrollView::create();
    // This is set before reading, as it is for the binary view below, so both paths start from the
    // same size mode.
    view->ignoreContentAdaptWithSize(false);
    reader->setPropsFromJsonDictionary(view, json(c.json));
    EXPECT_EQ(view->getDirection(), c.direction) << c.json;
    EXPECT_TRUE(sizeIs(view->getInnerContainerSize(), c.innerWidth, c.innerHeight)) << c.json;
  }
  ScrollView* binaryView = ScrollView::create();
  binaryView->ignoreContentAdaptWithSize(false);
  binary(reader, binaryView, R"({"width": "50", "height": "50", "direction": "2", "bounceEnable": "1"})");
  EXPECT_TRUE(sizeIs(binaryView->getInnerContainerSize(), 200, 200));
  EXPECT_EQ(binaryView->getDirection(), ScrollView::Direction::HORIZONTAL);
  EXPECT_TRUE(binaryView->isBounceEnabled());

  // Without InnerNodeSize the table holds 200 x 300, and the type name "Sideways" is stored as
  // direction 0. "Vertical_Horizontal" is stored as 3, and a lone Width of 400 keeps the default
  // height of 300.
  Converted<sc::ScrollViewOptions> plain(reader, R"(<AbstractNodeData ScrollDirectionType="Sideways"/>)");
  EXPECT_TRUE(sizeIs(field::size(plain.table->innerSize()), 200, 300));
  EXPECT_EQ(plain.table->direction(), 0);
  Converted<sc::ScrollViewOptions> wide(reader, R"(<AbstractNodeData ScrollDirectionType="Vertical_Horizontal"
      IsBounceEnabled="True"><InnerNodeSize Width="400"/></AbstractNodeData>)");
  EXPECT_TRUE(sizeIs(field::size(wide.table->innerSize()), 400, 300));
  EXPECT_EQ(wide.table->direction(), 3);
  ScrollView* loaded = fromTable<ScrollView>(reader, R"(<AbstractNodeData ScrollDirectionType="Horizontal"
      IsBounceEnabled="True"><Size X="100" Y="100"/><InnerNodeSize Width="400" Height="50"/></AbstractNodeData>)");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->getDirection(), ScrollView::Direction::HORIZONTAL);
  EXPECT_TRUE(loaded->isBounceEnabled());
  // The stored inner size is 400 x 50 and the view is 100 x 100. The width stays 400 and the
  // height is raised to the view's 100.
  EXPECT_TRUE(sizeIs(loaded->getInnerContainerSize(), 400, 100));
}

}  // namespace
}  // namespace kitestudio
