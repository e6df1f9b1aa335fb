// The steps every reader of one widget class takes alike: its widget found in
// a node, its options table, the common options applied, and a widget made
// from a table through the reader's own pass.
//
// A reader writes its options table through the table's builder, one named
// field at a time, in the order of the schema's create function: the
// four-byte fields (offsets, structs, numbers) first, then the one-byte ones,
// each group from the last field back. That order keeps converted files the
// same byte for byte; a new field may go anywhere in its group.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/WidgetReader.h"
#include "foundation/Log.h"
#include "nodes/Node.h"

namespace kitestudio {

// The node as the reader's widget, or null (logged with the reader and pass).
template <class Widget>
Widget* readerWidget(kite::Node* node, const char* reader, const char* pass) {
  auto* widget = dynamic_cast<Widget*>(node);
  if (!widget) kite::log("%s: %s without its kind of widget", reader, pass);
  return widget;
}

// The options table for a widget found, or null (logged when it is absent).
template <class Options>
const Options* readerOptions(const void* widget, const flatbuffers::Table* table, const char* reader) {
  if (!widget) return nullptr;
  if (!table) kite::log("%s: no options", reader);
  return reinterpret_cast<const Options*>(table);
}

// The table's common widget options, through the widget reader's own pass.
template <class Options>
void applyWidgetOptions(kite::Node* widget, const Options* options) {
  WidgetReader::getInstance()->setPropsWithFlatBuffers(
      widget, reinterpret_cast<const flatbuffers::Table*>(options->widgetOptions()));
}

// `Widget::create()` with the table applied by the reader's virtual pass;
// null when the widget cannot be made.
template <class Widget>
kite::Node* createReaderWidget(NodeReaderProtocol* reader, const flatbuffers::Table* options) {
  Widget* widget = Widget::create();
  if (!widget) return nullptr;
  reader->setPropsWithFlatBuffers(widget, options);
  return widget;
}

}  // namespace kitestudio
