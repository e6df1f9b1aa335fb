// The fixture of the widget reader tests: a 960 x 640 view, JSON parsed from
// text, the GUI reader and the pool cleared after each test.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "editor-support/studio/GUIReader.h"
#include "foundation/Geometry.h"
#include "nodes/NodeFixture.h"
#include "support/ClearPool.h"
#include "support/TestGLView.h"

namespace kitestudio::test {

class ReaderTest : public kite::test::NodeTest {
 protected:
  void SetUp() override { director()->setOpenGLView(kite::test::TestGLView::create(960, 640)); }
  void TearDown() override {
    GUIReader::destroyInstance();
    kite::test::clearPool();
    NodeTest::TearDown();
  }
  static rapidjson::Document json(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
  }
  static bool sizeIs(const kite::Size& size, float width, float height) {
    return size.width == width && size.height == height;
  }
};

}  // namespace kitestudio::test
