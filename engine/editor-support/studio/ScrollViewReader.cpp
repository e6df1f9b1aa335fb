/*
 * Applies scroll-view settings to a scroll view from three scene forms (a JSON dictionary, the
 * binary node tree, and the flat options table), and turns the editor's XML element into that
 * table. Each pass first lets the layout reader handle the panel part, then sets the inner
 * container size, the scroll direction and the bounce flag. The helper in the anonymous namespace
 * makes the type check common to all passes: it logs which pass got a node that is not a scroll
 * view, and that pass then stops.
 */
#include "editor-support/studio/ScrollViewReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/WidgetKeys.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "ui/ScrollView.h"

namespace kitestudio {

namespace {

namespace scrollKeys = keys::scrollView;

// The pass name goes into the log message only. A null result tells the caller to return without
// touching the node.
kite::ui::ScrollView* scrollViewReaderView(kite::Ref* object, const char* pass) {
  auto* view = dynamic_cast<kite::ui::ScrollView*>(object);
  if (!view) kite::log("ScrollViewReader: %s without a scroll view", pass);
  return view;
}

}  // namespace

kite::ObjectFactory::TInfo ScrollViewReader::__Type("ScrollViewReader", &ScrollViewReader::createInstance);

// The layout part runs before the type check, so a node that is not a scroll view still gets its
// panel properties.
void ScrollViewReader::setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) {
  LayoutReader::setPropsFromJsonDictionary(widget, options);
  kite::ui::ScrollView* view = scrollViewReaderView(widget, "JSON pass");
  if (!view) return;
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  // Missing width and height keys each fall back to 200.
  view->setInnerContainerSize(kite::Size(dict.getFloatValue_json(options, scrollKeys::innerWidth.json, 200),
                                         dict.getFloatValue_json(options, scrollKeys::innerHeight.json, 200)));
  // Direction is stored as a float in JSON. A missing key gives 1.0, which becomes direction 1
  // after the conversion to an integer.
  view->setDirection(static_cast<kite::ui::ScrollView::Direction>(
      kite::utils::truncateToInt32(dict.getFloatValue_json(options, scrollKeys::direction.json, 1.0f))));
  view->setBounceEnabled(dict.getBooleanValue_json(options, scrollKeys::bounce.json));
  setColorPropsFromJsonDictionary(widget, options);
}

// Here the type check comes before the layout part, so a node that is not a scroll view gets
// nothing from this pass.
void ScrollViewReader::setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) {
  kite::ui::ScrollView* view = scrollViewReaderView(widget, "binary pass");
  if (!view) return;
  LayoutReader::setPropsFromBinary(widget, loader, node);
  // The width and height arrive as separate child entries, so they are gathered here and applied
  // once after the loop. A missing entry keeps its 200.
  kite::Size inner(200, 200);
  const int count = binaryChildCount(loader, node);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, node, i);
    const std::string key = binaryName(loader, child);
    const char* value = binaryValue(loader, child);
    // Keys are matched against the JSON names, so the binary form shares its key names with the
    // JSON form. Entries with any other key are skipped here.
    if (key == scrollKeys::innerWidth.json) inner.width = valueToFloat(value);
    else if (key == scrollKeys::innerHeight.json) inner.height = valueToFloat(value);
    else if (key == scrollKeys::direction.json)
      view->setDirection(static_cast<kite::ui::ScrollView::Direction>(valueToInt(value)));
    else if (key == scrollKeys::bounce.json) view->setBounceEnabled(valueToBool(value));
  }
  // Called even when neither size entry was present, which sets 200 x 200.
  view->setInnerContainerSize(inner);
}

// Only the width's element is looked up. Both attributes are read from that same element, so with
// no such element the result is 200 x 300.
schema::FlatSize ScrollViewReader::innerSizeOf(const tinyxml2::XMLElement* objectData) {
  float width = 200, height = 300;
  if (const tinyxml2::XMLElement* inner = objectData->FirstChildElement(scrollKeys::innerWidth.within)) {
    if (const char* v = inner->Attribute(scrollKeys::innerWidth.editor)) width = textToFloat(v);
    if (const char* v = inner->Attribute(scrollKeys::innerHeight.editor)) height = textToFloat(v);
  }
  return schema::FlatSize(width, height);
}

flatbuffers::Offset<flatbuffers::Table> ScrollViewReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // With no element or no builder, an empty offset is returned and nothing is written.
  if (!objectData || !builder) return flatbuffers::Offset<flatbuffers::Table>();
  // The panel's strings and subtables are built here, before the options table starts, because a
  // FlatBufferBuilder cannot create other objects while a table is open.
  const PanelFields f = writePanelFields(objectData, builder);
  int direction = 0;
  bool bounce = false;
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const std::string name = a->Name();
    const std::string value = a->Value();
    // Any direction text other than the three listed leaves 0.
    if (name == scrollKeys::direction.editor) {
      if (value == "Vertical") direction = 1;
      else if (value == "Horizontal") direction = 2;
      else if (value == "Vertical_Horizontal") direction = 3;
    } else if (name == scrollKeys::bounce.editor) {
      // The match is exact, so "true" or "TRUE" gives false.
      bounce = value == "True";
    }
  }
  const schema::FlatSize inner = innerSizeOf(objectData);
  // Fields in the schema order (WidgetReaderParts.h).
  schema::ScrollViewOptionsBuilder table(*builder);
  table.add_direction(direction);
  table.add_innerSize(&inner);
  f.addWideFields(table);
  table.add_bounceEnabled(bounce);
  f.addByteFields(table);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

// The table is cast before the view is checked. It is only read once the view is known to be a
// scroll view.
void ScrollViewReader::setContainerPropsWithFlatBuffers(kite::ui::Layout* layout, const flatbuffers::Table* table) {
  kite::ui::ScrollView* view = scrollViewReaderView(layout, "options");
  const auto* options = reinterpret_cast<const schema::ScrollViewOptions*>(table);
  if (!view) return;
  view->setInnerContainerSize(field::size(options->innerSize()));
  view->setDirection(static_cast<kite::ui::ScrollView::Direction>(options->direction()));
  view->setBounceEnabled(options->bounceEnabled());
}

// Returns null when the scroll view cannot be made. Otherwise every property comes from the
// options table through the base setter.
kite::Node* ScrollViewReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  kite::ui::ScrollView* view = kite::ui::ScrollView::create();
  if (!view) return nullptr;
  setPropsWithFlatBuffers(view, options);
  return view;
}

}  // namespace kitestudio
