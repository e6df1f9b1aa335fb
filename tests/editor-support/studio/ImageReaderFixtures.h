// Shared set-up of the image widget reader tests: the sheet of StudioSheetTest
// loaded into the frame cache, a design-size view, ResourceData tables and
// one widget converted from editor XML through the whole converter.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <array>
#include <string>
#include <vector>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/StudioLayout_generated.h"
#include "editor-support/studio/StudioReaders.h"
#include "editor-support/studio/StudioSheetTest.h"
#include "editor-support/studio/WidgetReader.h"
#include "foundation/Geometry.h"
#include "foundation/Types.h"
#include "nodes/SpriteFrameCache.h"

namespace kitestudio::test {

// Comparable forms of the geometry and colour types.
inline std::array<float, 2> dims(const kite::Size& s) { return {s.width, s.height}; }
inline std::array<float, 4> rect(const kite::Rect& r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }
inline std::array<int, 4> rgba(const kite::Color4B& c) { return {c.r, c.g, c.b, c.a}; }

// A widget of a test class that reaches into its base: made and initialised
// as the base's `create` does, autoreleased.
template <class Probe>
Probe* createProbe() {
  auto* probe = new Probe();
  probe->init();
  probe->autorelease();
  return probe;
}

// `widget` with a JSON text or a binary JSON document (written from JSON
// text) applied by the reader.
template <class Widget>
Widget* withJson(WidgetReaderProtocol* reader, Widget* widget, const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.c_str());
  EXPECT_FALSE(document.HasParseError()) << text;
  reader->setPropsFromJsonDictionary(widget, document);
  return widget;
}
template <class Widget>
Widget* withBinary(WidgetReaderProtocol* reader, Widget* widget, const std::string& text) {
  BinaryDoc doc(text);
  reader->setPropsFromBinary(widget, &doc.loader, doc.root());
  return widget;
}

class ImageReaderTest : public StudioSheetTest {
 protected:
  void SetUp() override {
    StudioSheetTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    registerStudioReaders();
    kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet, image);
    GUIReader::getInstance()->setFilePath(dir.path());
  }
  void TearDown() override {
    GUIReader::destroyInstance();
    FlatBuffersSerialize::getInstance()->setSimulator(false);
    StudioSheetTest::TearDown();
  }
  // Image cases of the table path: a file that exists, a missing file, a
  // frame in the cache, a frame that is not, a type that is neither.
  struct ImageCase {
    const char* path;
    int type;
    bool loaded;
  };
  std::vector<ImageCase> imageCases() const {
    return {{"hero.png", 0, true},  {"gone.png", 0, false}, {"arm.png", 1, true},
            {"hand.png", 1, false}, {"arm.png", 2, false}};
  }
  // The path of a case as the table holds it: files by their full name.
  std::string tablePath(const ImageCase& c) const { return c.type == 0 ? dir.path() + c.path : c.path; }
  flatbuffers::Offset<schema::ResourceData> resource(flatbuffers::FlatBufferBuilder& b, const ImageCase& c) const {
    return schema::CreateResourceData(b, b.CreateString(tablePath(c)), b.CreateString("hero.plist"), c.type);
  }
};

// One editor XML widget element (`body`, the element's attributes and
// children) converted inside a layout; `options` is its options table.
struct ConvertedWidget {
  ConvertedWidget(const std::string& ctype, const std::string& body, bool simulator = false) {
    const std::string text = "<GameFile><Content ctype=\"GameProjectContent\"><Content><ObjectData Name=\"root\">"
                             "<Children><AbstractNodeData ctype=\"" + ctype + "\" " + body +
                             "</AbstractNodeData></Children></ObjectData></Content></Content></GameFile>";
    FlatBuffersSerialize* converter = FlatBuffersSerialize::getInstance();
    converter->setSimulator(simulator);
    builder = converter->createFlatBuffersWithXMLContentForSimulator(text.data(), text.size(), "widget");
    if (!builder) return;
    root = verifiedLayout(builder->GetBufferPointer(), builder->GetSize(), "widget");
    const schema::NodeTree* node = root ? root->nodeTree()->children()->Get(0) : nullptr;
    if (node && node->options()) options = reinterpret_cast<const flatbuffers::Table*>(node->options()->data());
  }
  ~ConvertedWidget() {
    if (builder) FlatBuffersSerialize::getInstance()->deleteFlatBufferBuilder();
  }
  template <class T>
  const T* as() const {
    return reinterpret_cast<const T*>(options);
  }
  std::vector<std::string> sheets() const {
    std::vector<std::string> names;
    if (root && root->textures())
      for (const flatbuffers::String* s : *root->textures()) names.push_back(s->str());
    return names;
  }

  flatbuffers::FlatBufferBuilder* builder = nullptr;
  const schema::StudioParseBinary* root = nullptr;
  const flatbuffers::Table* options = nullptr;
};

}  // namespace kitestudio::test
