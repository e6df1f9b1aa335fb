#include "nodes/RenderTexture.h"

#include <string>

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "foundation/Image.h"
#include "nodes/Layer.h"
#include "nodes/RenderFixture.h"
#include "nodes/Sprite.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using kite::test::kRed;
using kite::test::kBlack;

// Switches the configuration's non-power-of-two fact for one test.
struct NPOTSwitch : Configuration {
  explicit NPOTSwitch(bool value) : _saved(flag()) { flag() = value; }
  ~NPOTSwitch() override { flag() = _saved; }
  static bool& flag() { return Configuration::getInstance()->*(&NPOTSwitch::_supportsNPOT); }
  bool _saved;
};

class RenderTextureTest : public test::FrameTest {
 protected:
  void SetUp() override {
    test::FrameTest::SetUp();
    if (IsSkipped()) return;
    _savedWritable = FileUtils::getInstance()->getWritablePath();
    FileUtils::getInstance()->setWritablePath(dir.path());
  }
  void TearDown() override {
    if (Director::hasInstance()) FileUtils::getInstance()->setWritablePath(_savedWritable);
    test::FrameTest::TearDown();
  }
  // A 64 x 64 render texture over the frame that redraws, each frame, a red
  // band over its top half.
  RenderTexture* redTopHalf() {
    auto* rt = RenderTexture::create(kSize, kSize);
    rt->setPosition(kSize / 2, kSize / 2);
    auto* band = LayerColor::create(Color4B(255, 0, 0, 255), kSize, kSize / 2);
    band->setPosition(-kSize / 2, 0);
    rt->addChild(band);
    rt->setAutoDraw(true);
    rt->setClearFlags(GL_COLOR_BUFFER_BIT);
    return rt;
  }
  static bool isRed(const unsigned char* p) { return p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255; }

  test::TempDir dir;
  std::string _savedWritable;
};

// Without non-power-of-two support at content scale 2 the texture is padded
// to powers of two while the content and viewport keep the pixel size.
TEST_F(RenderTextureTest, ScaleTwoWithoutNPOT) {
  NPOTSwitch noNPOT(false);
  Director::getInstance()->setContentScaleFactor(2);
  auto* rt = RenderTexture::create(100, 50);
  Director::getInstance()->setContentScaleFactor(1);
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->getTexture()->getPixelsWide(), 256);
  EXPECT_EQ(rt->getTexture()->getPixelsHigh(), 128);
  EXPECT_TRUE(rt->getFullViewport().equals(Rect(0, 0, 200, 100)));
  EXPECT_TRUE(rt->getSprite()->isFlippedY());
  EXPECT_EQ(rt->getSprite()->getParent(), rt);
}

// Bad sizes are refused.
TEST_F(RenderTextureTest, BadSizeRefused) {
  test::LogCapture logs;
  EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
  EXPECT_TRUE(logs.contains("refused"));
}

// Auto draw fills the texture, the sprite shows it the right way up (from
// the next frame on: the sprite is queued before the texture's commands), the
// other children never reach the scene and the read-back is upright.
TEST_F(RenderTextureTest, AutoDrawShowsAndReadsBackUpright) {
  auto* rt = redTopHalf();
  drawFrame(rt);
  EXPECT_TRUE(pixelIs(32, 48, kBlack));
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 48, kRed));
  EXPECT_TRUE(pixelIs(32, 16, kBlack));

  Image* image = rt->newImage();
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->getWidth(), kSize);
  const unsigned char* data = image->getData();
  EXPECT_TRUE(isRed(data + (2 * kSize + 5) * 4));             // row 2: near the top
  EXPECT_FALSE(isRed(data + ((kSize - 3) * kSize + 5) * 4));  // near the bottom
  image->release();

  Image* raw = rt->newImage(false);
  EXPECT_FALSE(isRed(raw->getData() + (2 * kSize + 5) * 4));
  raw->release();
}

// The node holds its texture: giving its sprite another one leaves reading
// back, clearing and drawing on the texture it made.
TEST_F(RenderTextureTest, HoldsItsTextureWhenTheSpriteChangesIt) {
  auto* rt = redTopHalf();
  drawFrame(rt);
  Texture2D* own = rt->getTexture();
  auto* other = Sprite::create();
  ASSERT_NE(other, nullptr);
  rt->getSprite()->setTexture(other->getTexture());
  nextFrame();
  ASSERT_EQ(rt->getTexture(), own);
  Image* image = rt->newImage();
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(isRed(image->getData() + (2 * kSize + 5) * 4));
  image->release();
}

// A begin before the last one ended is refused with a log line (its group
// would hold itself); so are the clears that begin, and an end without a
// begin. The frame draws, and the texture works again after the end.
TEST_F(RenderTextureTest, NestedBeginIsRefused) {
  auto* rt = RenderTexture::create(kSize, kSize);
  rt->setPosition(kSize / 2, kSize / 2);
  drawFrame(rt);
  test::LogCapture logs;
  rt->begin();
  rt->begin();
  rt->beginWithClear(0, 1, 0, 1);
  rt->clear(0, 1, 0, 1);
  rt->clearDepth(1);
  EXPECT_TRUE(logs.contains("RenderTexture: begin between begin and end is refused"));
  EXPECT_TRUE(logs.contains("RenderTexture: clear between begin and end is refused"));
  rt->end();
  logs.clear();
  rt->end();
  EXPECT_TRUE(logs.contains("RenderTexture: end without begin is ignored"));
  nextFrame();
  rt->clear(1, 0, 0, 1);
  nextFrame();
  nextFrame();
  EXPECT_TRUE(pixelIs(10, 10, kRed));
}

// A clear asked for outside any visit runs with the next frame's commands.
TEST_F(RenderTextureTest, ClearOutsideVisit) {
  auto* rt = RenderTexture::create(kSize, kSize);
  rt->setPosition(kSize / 2, kSize / 2);
  drawFrame(rt);
  EXPECT_TRUE(pixelIs(10, 10, kBlack));
  rt->clear(1, 0, 0, 1);
  nextFrame();  // the clear runs in this frame's queue
  nextFrame();  // and the sprite shows it
  EXPECT_TRUE(pixelIs(10, 10, kRed));
  EXPECT_TRUE(pixelIs(50, 50, kRed));
}

// Saving: ".PNG" in any case writes a PNG with alpha, any other name JPEG
// data; the callback runs after the write with the full path; names that
// would leave the writable folder are refused.
TEST_F(RenderTextureTest, SaveToFile) {
  auto* rt = redTopHalf();
  drawFrame(rt);
  std::string calledWith;
  EXPECT_TRUE(rt->saveToFile("shot.PNG", true, [&](RenderTexture* who, const std::string& path) {
    EXPECT_EQ(who, rt);
    EXPECT_FALSE(test::readFile(path).empty());
    calledWith = path;
  }));
  EXPECT_TRUE(calledWith.empty());  // queued, not yet written
  nextFrame();
  EXPECT_EQ(calledWith, dir.path() + "shot.PNG");
  test::Bytes png = test::readFile(dir.path() + "shot.PNG");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  Image decoded;
  ASSERT_TRUE(decoded.initWithImageData(png.data(), ssize_t(png.size())));
  EXPECT_TRUE(isRed(decoded.getData() + (1 * kSize + 1) * 4));
  EXPECT_FALSE(isRed(decoded.getData() + ((kSize - 2) * kSize + 1) * 4));

  EXPECT_TRUE(rt->saveToFile("shot.bmp"));
  nextFrame();
  test::Bytes jpeg = test::readFile(dir.path() + "shot.bmp");
  ASSERT_GT(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);

  test::LogCapture logs;
  for (const char* bad : {"../escape.png", "/tmp/abs.png", "sub/../../x.png"}) {
    EXPECT_FALSE(rt->saveToFile(bad)) << bad;
  }
  EXPECT_TRUE(logs.contains("would leave the writable folder"));
}

// Frame-buffer binding and viewport are back after the texture's commands.
TEST_F(RenderTextureTest, RestoresBindingAndViewport) {
  GLint fboBefore = 0, vpBefore[4] = {};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fboBefore);
  auto* rt = redTopHalf();
  drawFrame(rt);
  GLint fboAfter = 0, vpAfter[4] = {};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fboAfter);
  glGetIntegerv(GL_VIEWPORT, vpAfter);
  glGetIntegerv(GL_VIEWPORT, vpBefore);
  EXPECT_EQ(fboAfter, fboBefore);
  EXPECT_EQ(vpAfter[2], kSize);
  EXPECT_EQ(vpAfter[3], kSize);
}

// With clear flags 0 auto draw paints over what the texture held.
TEST_F(RenderTextureTest, AutoDrawWithoutClearKeepsContents) {
  auto* rt = RenderTexture::create(kSize, kSize);
  rt->setPosition(kSize / 2, kSize / 2);
  drawFrame(rt);
  rt->clear(0, 0, 1, 1);
  nextFrame();
  auto* band = LayerColor::create(Color4B(255, 0, 0, 255), kSize, kSize / 2);
  band->setPosition(-kSize / 2, 0);
  rt->addChild(band);
  rt->setAutoDraw(true);
  rt->setClearFlags(0);
  nextFrame();
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 48, kRed));
  EXPECT_TRUE(pixelIs(32, 16, test::Pixel{0, 0, 255, 255}));
}

}  // namespace
}  // namespace kite
