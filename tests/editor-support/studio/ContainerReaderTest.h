// The fixture of the container reader tests (panel, scroll, list and page
// views): binary documents read into a widget, converted tables loaded.
#pragma once

#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ConvertedOptions.h"
#include "editor-support/studio/ReaderTest.h"
#include "editor-support/studio/WidgetReader.h"
#include "ui/Widget.h"

namespace kitestudio::test {

class ContainerReaderTest : public ReaderTest {
 protected:
  static void binary(WidgetReaderProtocol* reader, kite::ui::Widget* widget, const std::string& text) {
    BinaryDoc doc(text);
    reader->setPropsFromBinary(widget, &doc.loader, doc.root());
  }
  template <class T>
  static T* fromTable(NodeReaderProtocol* reader, const std::string& xml) {
    Converted<flatbuffers::Table> converted(reader, xml);
    auto* node = dynamic_cast<T*>(reader->createNodeWithFlatBuffers(converted.table));
    EXPECT_NE(node, nullptr) << xml;
    return node;
  }
};

}  // namespace kitestudio::test
