#include "renderer/TextureCache.h"

#include <png.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/Director.h"
#include "foundation/Scheduler.h"
#include "platform/GL.h"
#include "renderer/Texture2D.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using test::Bytes;

class TextureCacheTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    test::GLRenderTest::SetUp();
    if (IsSkipped()) return;
    _cache = new TextureCache();
  }
  void TearDown() override {
    if (!_cache) return;
    _cache->waitForQuit();
    // Answers already decoded must not reach a later test.
    _cache->unbindAllImageAsync();
    frame();
    _cache->release();
  }

  // A w x h RGBA PNG of one colour, written under the temporary folder.
  std::string png(const std::string& name, int w, int h, Bytes rgba = {10, 20, 30, 255}) {
    Bytes rows;
    for (int i = 0; i < w * h; ++i) rows.insert(rows.end(), rgba.begin(), rgba.end());
    return file(name, test::encodePng(w, h, PNG_COLOR_TYPE_RGBA, 8, rows));
  }
  std::string file(const std::string& name, const Bytes& bytes) {
    std::string path = _dir.path() + name;
    EXPECT_TRUE(test::writeFile(path, bytes));
    return path;
  }

  // One main-loop step of the scheduler (where decoded images become textures).
  static void frame() { Director::getInstance()->getScheduler()->update(0); }
  // Steps frames until done() holds; the worker decodes in the meantime.
  static bool frameUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  test::TempDir _dir;
  TextureCache* _cache = nullptr;
};

// A file is decoded once and found again by key and by texture.
TEST_F(TextureCacheTest, AddImageCachesByFullPath) {
  const std::string path = png("a.png", 4, 2);
  Texture2D* texture = _cache->addImage(path);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getPixelsWide(), 4);
  EXPECT_EQ(texture->getReferenceCount(), 1u);
  EXPECT_EQ(_cache->addImage(path), texture);
  EXPECT_EQ(_cache->getTextureForKey(path), texture);
  EXPECT_EQ(_cache->getTextureFilePath(texture), path);
  EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 1>");
}

// A file that is neither there nor replaceable gives null and says so.
TEST_F(TextureCacheTest, MissingOrBrokenFileGivesNull) {
  test::LogCapture log;
  EXPECT_EQ(_cache->addImage(_dir.path() + "none.png"), nullptr);
  EXPECT_EQ(_cache->addImage(file("junk.jpg", Bytes(40, 7))), nullptr);
  EXPECT_EQ(_cache->addImage(static_cast<Image*>(nullptr), "key"), nullptr);
  EXPECT_TRUE(log.contains("none.png"));
  EXPECT_TRUE(log.contains("junk.jpg"));
  EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

// A missing ".png" is replaced by its ".pvr.ktz" file, cached under the ".png" name.
TEST_F(TextureCacheTest, MissingPngFallsBackToKtz) {
  Bytes rows(3 * 2 * 4, 0x40);
  file("b.pvr.ktz", test::ktzWrap(test::encodePng(3, 2, PNG_COLOR_TYPE_RGBA, 8, rows)));
  file("b.jpg", test::encodeJpeg(5, 5, 3, Bytes(75, 0x80)));
  Texture2D* texture = _cache->addImage(_dir.path() + "b.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getPixelsWide(), 3);
  EXPECT_EQ(_cache->getTextureForKey(_dir.path() + "b.png"), texture);
}

// A missing ".png" with a ".jpg" alone gives the JPEG; with an alpha mask
// the mask's grey bytes become the alpha of RGBA8888 pixels.
TEST_F(TextureCacheTest, MissingPngFallsBackToJpegWithMask) {
  file("c.jpg", test::encodeJpeg(4, 4, 3, Bytes(48, 0x80)));
  Texture2D* plain = _cache->addImage(_dir.path() + "c.png");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getPixelsWide(), 4);
  test::OffscreenTarget target(4, 4);
  glDisable(GL_BLEND);
  plain->drawInRect(Rect(-1, -1, 2, 2));
  EXPECT_EQ(target.pixel(1, 1)[3], 0xFF);

  file("d.jpg", test::encodeJpeg(4, 4, 3, Bytes(48, 0x80)));
  file("d_alpha_mask", test::encodePng(4, 4, PNG_COLOR_TYPE_GRAY, 8, Bytes(16, 0x33)));
  Texture2D* masked = _cache->addImage(_dir.path() + "d.png");
  ASSERT_NE(masked, nullptr);
  EXPECT_EQ(masked->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
  EXPECT_EQ(masked->getPixelsWide(), 4);
  // The texture holds alpha 0x33 everywhere: drawn without blending it reads back.
  masked->drawInRect(Rect(-1, -1, 2, 2));
  EXPECT_EQ(target.pixel(1, 1)[3], 0x33);

  // A mask smaller than the colour image is refused rather than over-read.
  file("e.jpg", test::encodeJpeg(4, 4, 3, Bytes(48, 0x80)));
  file("e_alpha_mask", test::encodePng(2, 2, PNG_COLOR_TYPE_GRAY, 8, Bytes(4, 0x33)));
  test::LogCapture log;
  EXPECT_EQ(_cache->addImage(_dir.path() + "e.png"), nullptr);
  EXPECT_TRUE(log.contains("alpha mask"));
}

// Cached and missing files answer before addImageAsync returns.
TEST_F(TextureCacheTest, AsyncAnswersAtOnceForCachedAndMissing) {
  const std::string path = png("f.png", 2, 2);
  Texture2D* texture = _cache->addImage(path);
  std::vector<Texture2D*> got;
  _cache->addImageAsync(path, [&](Texture2D* t) { got.push_back(t); });
  test::LogCapture log;
  _cache->addImageAsync(_dir.path() + "none.png", [&](Texture2D* t) { got.push_back(t); });
  EXPECT_EQ(got, (std::vector<Texture2D*>{texture, nullptr}));
  EXPECT_TRUE(log.contains("none.png"));
}

// Requests decode on the worker and answer on the main thread, in request
// order, with one cached texture; a file that fails to decode answers null.
TEST_F(TextureCacheTest, AsyncLoadsAnswerInOrderOnTheMainThread) {
  const std::string path = png("g.png", 8, 4);
  const std::string broken = file("h.png", Bytes(30, 1));
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> order;
  std::vector<Texture2D*> got;
  auto answer = [&](const std::string& tag) {
    return [&, tag](Texture2D* t) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      order.push_back(tag);
      got.push_back(t);
    };
  };
  _cache->addImageAsync(path, answer("1"));
  _cache->addImageAsync(broken, answer("2"));
  _cache->addImageAsync(path, answer("3"));
  EXPECT_TRUE(order.empty());
  ASSERT_TRUE(frameUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3"}));
  ASSERT_NE(got[0], nullptr);
  EXPECT_EQ(got[1], nullptr);
  EXPECT_EQ(got[2], got[0]);
  EXPECT_EQ(got[0]->getPixelsWide(), 8);
  EXPECT_EQ(_cache->getTextureForKey(path), got[0]);
}

// A load asked for after the worker was told to quit starts a new worker.
TEST_F(TextureCacheTest, AsyncAfterQuitStartsANewWorker) {
  const std::string first = png("p.png", 2, 2);
  const std::string path = png("q.png", 2, 2);
  Texture2D* got = nullptr;
  _cache->addImageAsync(first, [&](Texture2D* t) { got = t; });
  ASSERT_TRUE(frameUntil([&] { return got != nullptr; }));
  _cache->waitForQuit();
  got = nullptr;
  _cache->addImageAsync(path, [&](Texture2D* t) { got = t; });
  ASSERT_TRUE(frameUntil([&] { return got != nullptr; }));
  EXPECT_EQ(got->getPixelsWide(), 2);
}

// An unbound request completes and caches its texture without calling back.
TEST_F(TextureCacheTest, UnboundRequestStillCaches) {
  const std::string path = png("i.png", 2, 2);
  const std::string other = png("j.png", 2, 2);
  int calls = 0;
  bool otherDone = false;
  _cache->addImageAsync(path, [&](Texture2D*) { ++calls; });
  _cache->addImageAsync(other, [&](Texture2D*) { otherDone = true; });
  _cache->unbindImageAsync(path);
  ASSERT_TRUE(frameUntil([&] { return otherDone; }));
  EXPECT_EQ(calls, 0);
  EXPECT_NE(_cache->getTextureForKey(path), nullptr);
}

// A cache released with loads pending stops its worker and its per-frame function.
TEST_F(TextureCacheTest, ReleasedWithPendingLoads) {
  int calls = 0;
  for (const char* name : {"o.png", "p.png", "q.png"}) {
    _cache->addImageAsync(png(name, 2, 2), [&](Texture2D*) { ++calls; });
  }
  _cache->release();
  _cache = nullptr;
  frame();
  EXPECT_EQ(calls, 0);
}

// Removal releases the cache's reference; textures held elsewhere survive.
TEST_F(TextureCacheTest, RemovalKeepsTexturesOthersHold) {
  Texture2D* kept = _cache->addImage(png("k.png", 2, 2));
  Texture2D* dropped = _cache->addImage(png("l.png", 2, 2));
  kept->retain();
  _cache->removeUnusedTextures();
  EXPECT_EQ(_cache->getTextureForKey(_dir.path() + "k.png"), kept);
  EXPECT_EQ(_cache->getTextureForKey(_dir.path() + "l.png"), nullptr);
  (void)dropped;

  _cache->removeTexture(kept);
  EXPECT_EQ(kept->getReferenceCount(), 1u);
  _cache->removeTexture(nullptr);
  Texture2D* again = _cache->addImage(_dir.path() + "k.png");
  EXPECT_NE(again, kept);
  _cache->removeTextureForKey(_dir.path() + "k.png");
  EXPECT_EQ(_cache->getTextureForKey(_dir.path() + "k.png"), nullptr);
  _cache->addImage(_dir.path() + "k.png");
  _cache->removeAllTextures();
  EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 0>");
  kept->release();
}

// Reloading re-initialises the cached texture object from the file.
TEST_F(TextureCacheTest, ReloadKeepsTheTextureObject) {
  const std::string path = png("m.png", 2, 2);
  Texture2D* texture = _cache->addImage(path);
  png("m.png", 4, 8);
  EXPECT_TRUE(_cache->reloadTexture(path));
  EXPECT_EQ(_cache->getTextureForKey(path), texture);
  EXPECT_EQ(texture->getPixelsHigh(), 8);
  EXPECT_FALSE(_cache->reloadTexture(""));
}

// The dump lists every texture with its memory and sums them.
TEST_F(TextureCacheTest, CachedTextureInfo) {
  EXPECT_EQ(_cache->getCachedTextureInfo(),
            "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
  const std::string path = png("n.png", 64, 32);
  Texture2D* texture = _cache->addImage(path);
  const std::string expected = "\"" + path + "\" rc=1 id=" + std::to_string(texture->getName()) +
                               " 64 x 32 @ 32 bpp => 8 KB\n" +
                               "TextureCache dumpDebugInfo: 1 textures, for 8 KB (0.01 MB)\n";
  EXPECT_EQ(_cache->getCachedTextureInfo(), expected);
}

}  // namespace
}  // namespace kite
