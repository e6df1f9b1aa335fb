// Labels on whole frames drawn through the director into an off-screen
// target, and the small font files the label tests write: a glyph sheet of
// coloured 16 x 16 cells, a ".fnt" control file over it, a character-map list.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Director.h"
#include "nodes/Scene.h"
#include "nodes/SheetFixtures.h"
#include "platform/GL.h"
#include "platform/host/SystemFont.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/Pixels.h"
#include "support/TempDir.h"
#include "support/TestGLView.h"
#include "text/FontAtlasCache.h"
#include "text/FontFNT.h"
#include "text/TestFonts.h"

namespace kite::test {

inline ::testing::AssertionResult sizeIs(const Size& got, float width, float height) {
  if (got.width == width && got.height == height) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "size is " << got.width << " x " << got.height << ", not " << width << " x "
                                       << height;
}

// Cell colours of the glyph sheet, row by row (the last cell is transparent).
constexpr Pixel kCellColors[8] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},   {255, 255, 0, 255},
                                  {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}};

// A 64 x 32 sheet of 16 x 16 cells, each filled with its colour.
inline std::string writeGlyphSheet(const TempDir& dir, const std::string& name = "sheet.png") {
  const int width = 64, height = 32;
  Bytes rows(static_cast<size_t>(width * height * 4));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Pixel& c = kCellColors[(y / 16) * 4 + x / 16];
      for (int i = 0; i < 4; ++i) rows[(y * width + x) * 4 + i] = c[i];
    }
  const std::string path = dir.path() + name;
  writeFile(path, encodePng(width, height, PNG_COLOR_TYPE_RGBA, 8, rows));
  return path;
}

// Glyphs of the bitmap font: A red, B green (12 wide), C white and two CJK
// characters blue and yellow (16 wide), a space 4 wide over the transparent cell; line height 16;
// kerning A then B is -2.
inline std::string writeBitmapFont(const TempDir& dir, const std::string& name = "font.fnt") {
  writeGlyphSheet(dir);
  return dir.write(name,
                   "info face=\"Cells\" size=16\n"
                   "common lineHeight=16 base=12 scaleW=64 scaleH=32 pages=1\n"
                   "page id=0 file=\"sheet.png\"\n"
                   "chars count=5\n"
                   "char id=65 x=0 y=0 width=12 height=16 xoffset=0 yoffset=0 xadvance=12\n"
                   "char id=66 x=16 y=0 width=12 height=16 xoffset=0 yoffset=0 xadvance=12\n"
                   "char id=19968 x=32 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=16\n"
                   "char id=20108 x=48 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=16\n"
                   "char id=67 x=32 y=16 width=16 height=16 xoffset=0 yoffset=0 xadvance=16\n"
                   "char id=32 x=48 y=16 width=4 height=16 xoffset=0 yoffset=0 xadvance=6\n"
                   "kerning first=65 second=66 amount=-2\n");
}

// The character-map description of the sheet: first character '0'.
inline std::string writeCharMapList(const TempDir& dir, const std::string& image = "sheet.png",
                                    bool withFirstChar = true) {
  writeGlyphSheet(dir);
  std::vector<std::pair<std::string, std::string>> entries = {
      {"textureFilename", plist::str(image)}, {"itemWidth", plist::integer(16)}, {"itemHeight", plist::integer(16)}};
  if (withFirstChar) entries.push_back({"firstChar", plist::integer('0')});
  return dir.write("map.plist", plist::document(plist::dict(entries)));
}

// A frame test on a 128 x 64 target; the scale factor is 1 and the caches
// start empty.
class LabelFrameTest : public GLRenderTest {
 protected:
  static constexpr int kWidth = 128;
  static constexpr int kHeight = 64;

  void SetUp() override {
    GLRenderTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_FALSE(dejaVuSans().empty()) << "fonts-dejavu-core is needed";
    target = std::make_unique<OffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(target->isComplete());
    Director::getInstance()->setOpenGLView(TestGLView::create(kWidth, kHeight));
    Director::getInstance()->setContentScaleFactor(1.0f);
  }
  void TearDown() override {
    if (Director::hasInstance()) {
      Director::getInstance()->end();
      Director::getInstance()->mainLoop();
    }
    FontFNT::purgeCachedData();
    target.reset();
  }
  // Runs the content as a new scene and draws one frame.
  void drawFrame(Node* content) {
    auto* scene = Scene::create();
    scene->addChild(content);
    auto* director = Director::getInstance();
    if (director->getRunningScene())
      director->replaceScene(scene);
    else
      director->runWithScene(scene);
    director->mainLoop();
  }
  void nextFrame() { Director::getInstance()->mainLoop(); }
  int64_t drawnBatches() const { return Director::getInstance()->getRenderer()->getDrawnBatches(); }

  Pixel pixel(int x, int y) const { return target->pixel(x, y); }
  ::testing::AssertionResult pixelIs(int x, int y, const Pixel& want, int tolerance = 3) const {
    Pixel got = target->pixel(x, y);
    for (int i = 0; i < 4; ++i)
      if (std::abs(int(got[i]) - int(want[i])) > tolerance)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(got[0]) << ","
                                             << int(got[1]) << "," << int(got[2]) << "," << int(got[3]);
    return ::testing::AssertionSuccess();
  }
  // The whole frame, read once; row 0 at the bottom.
  void readFrame() {
    frame.assign(static_cast<size_t>(kWidth * kHeight * 4), 0);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
  }
  uint8_t at(int x, int y, int channel) const { return frame[static_cast<size_t>((y * kWidth + x) * 4 + channel)]; }
  // Pixels of the last frame read in [x0, x1) x [y0, y1) whose channel is above the threshold.
  int count(int x0, int y0, int x1, int y1, int channel = 0, int threshold = 128) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (at(x, y, channel) > threshold) ++n;
    return n;
  }
  int countAll(int channel = 0, int threshold = 128) const { return count(0, 0, kWidth, kHeight, channel, threshold); }
  // Bounding box (x0, y0, x1, y1 exclusive) of those pixels; all -1 when there is none.
  std::array<int, 4> inkBox(int channel = 0, int threshold = 128) const {
    std::array<int, 4> box = {-1, -1, -1, -1};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (at(x, y, channel) > threshold) {
          if (box[0] < 0) box = {x, y, x + 1, y + 1};
          box[0] = std::min(box[0], x);
          box[1] = std::min(box[1], y);
          box[2] = std::max(box[2], x + 1);
          box[3] = std::max(box[3], y + 1);
        }
    return box;
  }

  std::vector<uint8_t> frame;
  TempDir dir;
  std::unique_ptr<OffscreenTarget> target;
};

}  // namespace kite::test
