/*
 * Reads list view properties from JSON, the binary node tree, editor XML and a flatbuffer table.
 * Each pass fills in only the list-specific parts after or around the scroll view and panel
 * reading it inherits. On the XML side, `createOptionsWithFlatBuffers` writes a ListViewOptions
 * table that starts with the panel fields from `writePanelFields`. On the table side,
 * `setContainerPropsWithFlatBuffers` turns that table's direction and alignment texts back into a
 * direction and a gravity. Each pass first checks that the widget really is a `ListView` and logs
 * which pass got something else.
 */
#include "editor-support/studio/ListViewReader.h"

#include <tinyxml2.h>

#include <new>
#include <string>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetKeys.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "ui/ListView.h"

namespace kitestudio {

namespace {

using kite::ui::ListView;
using kite::ui::ScrollView;
namespace listKeys = keys::listView;

// Returns null when `object` is not a `ListView`, logging `pass` so the failing read path can be
// told apart; each caller stops on null.
ListView* listViewReaderView(kite::Ref* object, const char* pass) {
  auto* view = dynamic_cast<ListView*>(object);
  if (!view) kite::log("ListViewReader: %s without a list view", pass);
  return view;
}

}  // namespace

kite::ObjectFactory::TInfo ListViewReader::__Type("ListViewReader", &ListViewReader::createInstance);

void ListViewReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  // The scroll view part is read first, before the list view check, so a non-list widget still
  // gets its scroll view properties.
  ScrollViewReader::setPropsFromJsonDictionary(widget, options);
  ListView* view = listViewReaderView(widget, "JSON pass");
  if (!view) return;
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  // The direction is stored as a number, read as a float with default 2.0 and truncated to an
  // int32 before the enum cast, so 1.9 would become 1.
  view->setDirection(static_cast<ScrollView::Direction>(
      kite::utils::truncateToInt32(dict.getFloatValue_json(options, listKeys::direction.json, 2.0f))));
  view->setGravity(static_cast<ListView::Gravity>(dict.getIntValue_json(options, listKeys::gravity.json, 3)));
  view->setItemsMargin(dict.getFloatValue_json(options, listKeys::itemMargin.json));
}

// Unlike the JSON pass, this pass checks the type before calling the base reader, so a wrong
// widget gets no properties at all.
void ListViewReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  ListView* view = listViewReaderView(widget, "binary pass");
  if (!view) return;
  ScrollViewReader::setPropsFromBinary(widget, loader, node);
  const int count = binaryChildCount(loader, node);
  // Children are matched by their JSON key names; when a key repeats, the later child wins.
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, node, i);
    const std::string key = binaryName(loader, child);
    const char* value = binaryValue(loader, child);
    if (key == listKeys::direction.json) view->setDirection(static_cast<ScrollView::Direction>(valueToInt(value)));
    else if (key == listKeys::gravity.json) view->setGravity(static_cast<ListView::Gravity>(valueToInt(value)));
    else if (key == listKeys::itemMargin.json) view->setItemsMargin(valueToFloat(value));
  }
}

flatbuffers::Offset<flatbuffers::Table> ListViewReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // A missing element or builder yields a null offset and writes nothing.
  if (!objectData || !builder) return flatbuffers::Offset<flatbuffers::Table>();
  // The panel fields, including their strings and nested tables, go into the builder before any
  // table is started, because flatbuffers cannot nest objects inside an open table.
  const PanelFields f = writePanelFields(objectData, builder);
  std::string directionType, horizontalType, verticalType;
  bool bounce = false;
  int itemMargin = 0;
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const std::string name = a->Name();
    const char* value = a->Value();
    // An attribute that repeats overwrites the earlier value; bounce is on only for the exact text
    // "True".
    if (name == listKeys::direction.editor) directionType = value;
    else if (name == listKeys::horizontalAlign.editor) horizontalType = value;
    else if (name == listKeys::verticalAlign.editor) verticalType = value;
    else if (name == keys::scrollView::bounce.editor) bounce = std::string(value) == "True";
    else if (name == listKeys::itemMargin.editor) itemMargin = kite::utils::textToInt32(value);
  }
  const schema::FlatSize inner = innerSizeOf(objectData);
  // The three strings are created before `ListViewOptionsBuilder` opens for the same flatbuffers
  // reason; empty texts still produce empty strings.
  auto direction = builder->CreateString(directionType);
  auto horizontal = builder->CreateString(horizontalType);
  auto vertical = builder->CreateString(verticalType);
  // Fields in the schema order (WidgetReaderParts.h). The direction lives in
  // the direction text; the number stays 0.
  schema::ListViewOptionsBuilder table(*builder);
  table.add_verticalType(vertical);
  table.add_horizontalType(horizontal);
  table.add_directionType(direction);
  table.add_itemMargin(itemMargin);
  table.add_direction(0);
  table.add_innerSize(&inner);
  // The panel's four-byte fields follow the list's own, and the one-byte fields come after the
  // bounce flag, so that wide and narrow fields stay grouped.
  f.addWideFields(table);
  table.add_bounceEnabled(bounce);
  f.addByteFields(table);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void ListViewReader::setContainerPropsWithFlatBuffers(kite::ui::Layout* layout, const flatbuffers::Table* table) {
  ListView* view = listViewReaderView(layout, "options");
  // The cast only reinterprets the pointer, so it is harmless before the null check on `view`.
  const auto* options = reinterpret_cast<const schema::ListViewOptions*>(table);
  if (!view) return;
  view->setInnerContainerSize(field::size(options->innerSize()));
  view->setBounceEnabled(options->bounceEnabled());
  const std::string direction = field::text(options->directionType());
  // An empty direction text means horizontal, and the gravity then comes from the vertical
  // alignment: empty gives TOP, and two named texts give BOTTOM or CENTER_VERTICAL. Any other text
  // leaves the gravity as it was.
  if (direction.empty()) {
    view->setDirection(ScrollView::Direction::HORIZONTAL);
    const std::string vertical = field::text(options->verticalType());
    if (vertical.empty()) view->setGravity(ListView::Gravity::TOP);
    else if (vertical == "Align_Bottom") view->setGravity(ListView::Gravity::BOTTOM);
    else if (vertical == "Align_VerticalCenter") view->setGravity(ListView::Gravity::CENTER_VERTICAL);
  } else if (direction == "Vertical") {
    view->setDirection(ScrollView::Direction::VERTICAL);
    const std::string horizontal = field::text(options->horizontalType());
    if (horizontal.empty()) view->setGravity(ListView::Gravity::LEFT);
    else if (horizontal == "Align_Right") view->setGravity(ListView::Gravity::RIGHT);
    else if (horizontal == "Align_HorizontalCenter") view->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
  }
  // The margin is always applied, stored as an integer and widened to float, so an editor margin
  // of "5" becomes 5.0f.
  view->setItemsMargin(static_cast<float>(options->itemMargin()));
}

kite::Node* ListViewReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  ListView* view = ListView::create();
  if (!view) return nullptr;
  // The inherited `setPropsWithFlatBuffers` reaches the list fields through the virtual
  // `setContainerPropsWithFlatBuffers` hook.
  setPropsWithFlatBuffers(view, options);
  return view;
}

}  // namespace kitestudio
