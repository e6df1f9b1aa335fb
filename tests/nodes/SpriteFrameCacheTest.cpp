/*
 * Tests the sprite frame cache by feeding it property-list sheets built with the plist helpers. A
 * sheet arrives either as text paired with a texture made in memory, or as files written to
 * temporary folders next to real PNGs. Frames are then looked up by name or alias and checked for
 * geometry, texture, cap insets and removal. SetUp takes the director's texture cache and the
 * frame cache singleton, and TearDown destroys that singleton, resets the content scale factor and
 * empties the textures. Tests that count frames as unused first clear the current autorelease
 * pool, so only explicitly retained objects keep frames alive.
 */
#include <png.h>

#include <vector>

#include "SheetFixtures.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/FileUtils.h"
#include "foundation/Image.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using namespace test::plist;

// SetUp returns early when the base test skips, which leaves textures null, and TearDown relies on
// that to skip its cleanup.
class SpriteFrameCacheTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    test::GLRenderTest::SetUp();
    if (IsSkipped()) return;
    textures = Director::getInstance()->getTextureCache();
    // TearDown destroys this singleton, so each test starts with no frames and no sheets marked as
    // read.
    frames = SpriteFrameCache::getInstance();
  }
  void TearDown() override {
    if (!textures) return;
    SpriteFrameCache::destroyInstance();
    // Undoes the factor 2 that PixelsBecomePoints sets, so later tests read sheets at scale 1.
    Director::getInstance()->setContentScaleFactor(1);
    textures->removeAllTextures();
  }

  // A 64 x 64 texture that is in the cache under key only.
  Texture2D* texture(const std::string& key) {
    // 64 * 64 * 4 bytes of 0xFF make an opaque white RGBA image, large enough for every frame rect
    // used here, such as (8, 8, 4, 4).
    std::vector<unsigned char> bytes(64 * 64 * 4, 0xFF);
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(bytes.data(), ssize_t(bytes.size()), 64, 64, 8, false));
    // The texture is built from memory and has no file behind it, so the cache knows it only under
    // key.
    Texture2D* t = textures->addImage(image, key);
    // The image was made with new and is released once the texture has been built from it.
    image->release();
    return t;
  }
  // Writes an opaque white 8 x 8 RGBA PNG to path and returns whether the write succeeded.
  static bool writePng(const std::string& path) {
    return test::writeFile(
        path, test::encodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8, test::Bytes(8 * 8 * 4, 0xFF)));
  }
  // A sheet of frames (name, frame dictionary) with optional metadata.
  static std::string sheet(const std::vector<std::pair<std::string, std::string>>& entries,
                           const std::string& metadata = "") {
    // For example, sheet({{"f.png", d}}) gives a root dict whose frames key maps f.png to d.
    std::vector<std::pair<std::string, std::string>> root{{"frames", dict(entries)}};
    // Empty metadata leaves the key out entirely, which is how the no-metadata case is made.
    if (!metadata.empty()) root.emplace_back("metadata", metadata);
    return document(dict(root));
  }

  TextureCache* textures = nullptr;
  SpriteFrameCache* frames = nullptr;
};

// Each layout maps its keys to the frame's geometry, in pixels.
TEST_F(SpriteFrameCacheTest, FormatsMakeFrames) {
  struct Case {
    const char* what;
    int format;  // -1: no metadata
    std::string frame;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
  };
  // Format 0 gives originalWidth -40 and expects 40, so the sign is dropped. The no-metadata case
  // leaves y and the offset and original-size keys out and expects zeros. Format 3 takes width and
  // height from spriteSize {7,9}, not from textureRect's {50,50}.
  const std::vector<Case> cases = {
      {"format 0", 0,
       dict({{"x", real(1)},
             {"y", real(2)},
             {"width", real(10)},
             {"height", real(12)},
             {"offsetX", real(1.5)},
             {"offsetY", real(-2)},
             {"originalWidth", integer(-40)},
             {"originalHeight", integer(20)}}),
       Rect(1, 2, 10, 12), false, Vec2(1.5f, -2), Size(40, 20)},
      {"no metadata reads as format 0", -1,
       dict({{"x", real(3)}, {"width", real(4)}, {"height", real(5)}}), Rect(3, 0, 4, 5), false,
       Vec2(0, 0), Size(0, 0)},
      {"format 1 ignores rotated", 1,
       dict({{"frame", str("{{2,4},{8,6}}")},
             {"offset", str("{1,-1}")},
             {"sourceSize", str("{10,8}")},
             {"rotated", boolean(true)}}),
       Rect(2, 4, 8, 6), false, Vec2(1, -1), Size(10, 8)},
      {"format 2 honours rotated", 2,
       dict({{"frame", str("{{2,4},{8,6}}")},
             {"offset", str("{0,0}")},
             {"sourceSize", str("{8,6}")},
             {"rotated", boolean(true)}}),
       Rect(2, 4, 8, 6), true, Vec2(0, 0), Size(8, 6)},
      {"format 3 takes its size from spriteSize", 3,
       dict({{"spriteSize", str("{7,9}")},
             {"spriteOffset", str("{2,3}")},
             {"spriteSourceSize", str("{11,13}")},
             {"textureRect", str("{{5,6},{50,50}}")},
             {"textureRotated", boolean(true)},
             {"aliases", array({})}}),
       Rect(5, 6, 7, 9), true, Vec2(2, 3), Size(11, 13)},
  };
  Texture2D* t = texture("atlas");
  ASSERT_NE(t, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case uses the name f.png, and a sheet never replaces a frame the cache already holds,
    // so the previous case's frame must go first.
    frames->removeSpriteFrames();
    std::string metadata = c.format < 0 ? "" : dict({{"format", integer(c.format)}});
    frames->addSpriteFramesWithFileContent(sheet({{"f.png", c.frame}}, metadata), t);
    SpriteFrame* f = frames->getSpriteFrameByName("f.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getTexture(), t);
    // Compared in pixels, so the content scale factor plays no part in this check.
    EXPECT_TRUE(f->getRectInPixels().equals(c.rect));
    EXPECT_EQ(f->isRotated(), c.rotated);
    EXPECT_TRUE(f->getOffsetInPixels().equals(c.offset));
    EXPECT_TRUE(f->getOriginalSizeInPixels().equals(c.original));
  }
}

// Sheets are in pixels; the frames hold points by the content scale factor.
TEST_F(SpriteFrameCacheTest, PixelsBecomePoints) {
  // Factor 2 halves every pixel value: frame {{4,8},{10,6}} becomes rect (2,4,5,3), offset {2,2}
  // becomes (1,1) and sourceSize {12,8} becomes (6,4).
  Director::getInstance()->setContentScaleFactor(2);
  frames->addSpriteFramesWithFileContent(sheet({{"f", dict({{"frame", str("{{4,8},{10,6}}")},
                                                            {"offset", str("{2,2}")},
                                                            {"sourceSize", str("{12,8}")}})}},
                                               dict({{"format", integer(1)}})),
                                         texture("atlas"));
  SpriteFrame* f = frames->getSpriteFrameByName("f");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->getRect().equals(Rect(2, 4, 5, 3)));
  EXPECT_TRUE(f->getOffset().equals(Vec2(1, 1)));
  EXPECT_TRUE(f->getOriginalSize().equals(Size(6, 4)));
}

// Aliases find their frame; removing by alias drops the frame and the alias,
// and a sheet never replaces a frame the cache already holds.
TEST_F(SpriteFrameCacheTest, AliasesAndExistingNames) {
  Texture2D* t = texture("atlas");
  // Added under other.png before the sheet, so the sheet's own other.png entry must be ignored.
  SpriteFrame* kept = SpriteFrame::createWithTexture(t, Rect(0, 0, 1, 1));
  frames->addSpriteFrame(kept, "other.png");
  auto f3 = [](const char* rect, const std::vector<std::string>& aliases) {
    return dict(
        {{"spriteSize", str("{4,4}")}, {"textureRect", str(rect)}, {"aliases", array(aliases)}});
  };
  frames->addSpriteFramesWithFileContent(
      sheet({{"hero.png", f3("{{0,0},{4,4}}", {str("h1"), str("h2")})},
             {"other.png", f3("{{8,8},{4,4}}", {})}},
            dict({{"format", integer(3)}})),
      t);
  SpriteFrame* hero = frames->getSpriteFrameByName("hero.png");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(frames->getSpriteFrameByName("h1"), hero);
  EXPECT_EQ(frames->getSpriteFrameByName("h2"), hero);
  EXPECT_EQ(frames->getSpriteFrameByName("other.png"), kept);
  EXPECT_EQ(frames->getSpriteFrameByName("nothing"), nullptr);

  // Removing through alias h1 takes out hero.png and both of its aliases, not just the h1 entry.
  frames->removeSpriteFrameByName("h1");
  EXPECT_EQ(frames->getSpriteFrameByName("hero.png"), nullptr);
  EXPECT_EQ(frames->getSpriteFrameByName("h1"), nullptr);
  EXPECT_EQ(frames->getSpriteFrameByName("h2"), nullptr);
  // An empty name matches nothing, so kept survives.
  frames->removeSpriteFrameByName("");
  EXPECT_EQ(frames->getSpriteFrameByName("other.png"), kept);
}

// A sheet's texture is the metadata's file beside it, else the sheet's own
// name with ".png".
TEST_F(SpriteFrameCacheTest, TextureBesideTheSheet) {
  test::TempDir dir;
  const std::string frame = dict({{"width", real(2)}, {"height", real(2)}});
  // dir.write returns the file's path, and writePng then fills that file with a real PNG.
  ASSERT_TRUE(writePng(dir.write("ui/sheet.png", "")));
  ASSERT_TRUE(writePng(dir.write("ui/b.png", "")));
  const std::string a =
      dir.write("ui/a.plist", sheet({{"a", frame}}, dict({{"textureFileName", str("sheet.png")}})));
  // Without metadata, the texture comes from the sheet's own name: ui/b.plist leads to ui/b.png.
  const std::string b = dir.write("ui/b.plist", sheet({{"b", frame}}));

  frames->addSpriteFramesWithFile(a);
  frames->addSpriteFramesWithFile(b);
  ASSERT_NE(frames->getSpriteFrameByName("a"), nullptr);
  ASSERT_NE(frames->getSpriteFrameByName("b"), nullptr);
  // Texture keys are full paths: the temp folder, the sheet's folder and the named file.
  EXPECT_EQ(frames->getSpriteFrameByName("a")->getTexture(),
            textures->getTextureForKey(dir.path() + "ui/sheet.png"));
  EXPECT_EQ(frames->getSpriteFrameByName("b")->getTexture(),
            textures->getTextureForKey(dir.path() + "ui/b.png"));
  EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(a));

  // The set of read sheets: loaded once, again after unused frames went.
  dir.write("ui/a.plist",
            sheet({{"a", frame}, {"a2", frame}}, dict({{"textureFileName", str("sheet.png")}})));
  // The rewritten a.plist now lists a2, but the sheet is already marked as read, so this call adds
  // nothing.
  frames->addSpriteFramesWithFile(a);
  EXPECT_EQ(frames->getSpriteFrameByName("a2"), nullptr);
  Sprite* user = Sprite::createWithSpriteFrameName("b");
  ASSERT_NE(user, nullptr);
  user->retain();
  // Drops autoreleased references so frames held only by the cache count as unused; user was
  // retained, so frame b stays in use.
  PoolManager::getInstance()->getCurrentPool()->clear();
  frames->removeUnusedSpriteFrames();
  EXPECT_EQ(frames->getSpriteFrameByName("a"), nullptr);
  EXPECT_EQ(frames->getSpriteFrameByName("b"), user->getSpriteFrame());
  // Once all of a's frames are gone, its read mark goes too, so the next call reloads the
  // rewritten file with a and a2.
  EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(a));
  frames->addSpriteFramesWithFile(a);
  EXPECT_NE(frames->getSpriteFrameByName("a"), nullptr);
  EXPECT_NE(frames->getSpriteFrameByName("a2"), nullptr);
  user->release();

  // Removal by sheet drops its frames and its mark; by texture, that texture's.
  frames->removeSpriteFramesFromFile(a);
  EXPECT_EQ(frames->getSpriteFrameByName("a2"), nullptr);
  EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(a));
  EXPECT_NE(frames->getSpriteFrameByName("b"), nullptr);
  frames->addSpriteFramesWithFile(a);
  // Drops only the frames on b.png's texture; a's frames use sheet.png and remain.
  frames->removeSpriteFramesFromTexture(textures->getTextureForKey(dir.path() + "ui/b.png"));
  EXPECT_EQ(frames->getSpriteFrameByName("b"), nullptr);
  EXPECT_NE(frames->getSpriteFrameByName("a"), nullptr);
}

// Missing and malformed sheets and textures outside the sheet's folder add
// nothing, say why, and leave the sheet unread.
TEST_F(SpriteFrameCacheTest, BadSheetsAddNothing) {
  test::TempDir outside;
  test::TempDir top;
  // Sheets live one folder down; "../secret.png" would leave it.
  ASSERT_TRUE(writePng(top.write("secret.png", "")));
  const std::string sub = top.path() + "sub/";
  const std::string frame = dict({{"width", real(2)}, {"height", real(2)}});
  ASSERT_TRUE(writePng(outside.write("secret.png", "")));
  struct Case {
    const char* file;
    std::string content;  // empty: the file is not written
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"missing.plist", "", "could not be read"},
      {"garbage.plist", "not a property list", "could not be read"},
      {"noframes.plist", document(dict({{"metadata", dict({})}})), "no \"frames\""},
      {"up.plist", sheet({{"x", frame}}, dict({{"textureFileName", str("../secret.png")}})),
       "refused"},
      {"abs.plist",
       sheet({{"x", frame}}, dict({{"textureFileName", str(outside.path() + "secret.png")}})),
       "refused"},
      {"notexture.plist", sheet({{"x", frame}}, dict({{"textureFileName", str("none.png")}})),
       "could not be loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = sub + c.file;
    // Empty content writes nothing, which gives the case of a missing sheet.
    if (!c.content.empty()) top.write(std::string("sub/") + c.file, c.content);
    test::LogCapture logs;
    frames->addSpriteFramesWithFile(path);
    EXPECT_TRUE(logs.contains(c.logged));
    EXPECT_EQ(frames->getSpriteFrameByName("x"), nullptr);
    // A failed sheet is not marked as read, so a corrected file can still load later.
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(path));
  }
  // Neither refused texture path was loaded into the texture cache.
  EXPECT_EQ(textures->getTextureForKey(outside.path() + "secret.png"), nullptr);
  EXPECT_EQ(textures->getTextureForKey(top.path() + "secret.png"), nullptr);
  // A sheet given no texture adds nothing.
  test::LogCapture logs;
  // Sheet text paired with a null texture is rejected and logs at least one line.
  frames->addSpriteFramesWithFileContent(sheet({{"x", frame}}), nullptr);
  EXPECT_EQ(frames->getSpriteFrameByName("x"), nullptr);
  EXPECT_FALSE(logs.lines().empty());
}

// A nine-slice frame's markers become cap insets on its texture, dropped with the frame.
TEST_F(SpriteFrameCacheTest, NineSliceFrames) {
  test::TempDir dir;
  // All bytes start at zero, so the image is fully transparent; only the alpha bytes (offset 3 of
  // each 4-byte pixel) set below act as markers.
  test::Bytes rgba(6 * 6 * 4, 0);
  for (int x : {2, 3}) rgba[size_t(x) * 4 + 3] = 255;         // top row
  for (int y : {1, 2, 3}) rgba[size_t(y) * 6 * 4 + 3] = 255;  // left column
  ASSERT_TRUE(test::writeFile(dir.write("nine.png", ""),
                              test::encodePng(6, 6, PNG_COLOR_TYPE_RGBA, 8, rgba)));
  const std::string whole = dict({{"width", real(6)}, {"height", real(6)}});
  frames->addSpriteFramesWithFile(
      dir.write("nine.plist", sheet({{"btn.9.png", whole}, {"plain.png", whole}},
                                    dict({{"textureFileName", str("nine.png")}}))));
  SpriteFrame* nine = frames->getSpriteFrameByName("btn.9.png");
  SpriteFrame* plain = frames->getSpriteFrameByName("plain.png");
  ASSERT_NE(nine, nullptr);
  ASSERT_NE(plain, nullptr);
  Texture2D* t = nine->getTexture();
  ASSERT_TRUE(t->isContain9PatchInfo());
  // The inset follows the markers: top-row pixels at x 2 and 3 give x 2 and width 2, and
  // left-column rows 1 to 3 give y 1 and height 3.
  EXPECT_TRUE(t->getSpriteFrameCapInset(nine).equals(Rect(2, 1, 2, 3)));
  // plain.png shares the texture but lacks the .9 suffix, so it has no inset.
  EXPECT_TRUE(t->getSpriteFrameCapInset(plain).equals(Rect::ZERO));
  // Retained so the texture outlives the frame removal and can still be asked about the removed
  // frame.
  t->retain();
  PoolManager::getInstance()->getCurrentPool()->clear();
  frames->removeUnusedSpriteFrames();
  EXPECT_EQ(frames->getSpriteFrameByName("btn.9.png"), nullptr);
  // The inset entry was dropped with the frame, so the lookup now gives Rect::ZERO.
  EXPECT_TRUE(t->getSpriteFrameCapInset(nine).equals(Rect::ZERO));
  t->release();
}

// The frame-name entry points of sprites go through the cache.
TEST_F(SpriteFrameCacheTest, SpritesByFrameName) {
  Texture2D* t = texture("atlas");
  frames->addSpriteFramesWithFileContent(
      sheet({{"a", dict({{"width", real(4)},
                         {"height", real(2)},
                         {"originalWidth", integer(4)},
                         {"originalHeight", integer(2)}})},
             {"b", dict({{"x", real(8)}, {"width", real(6)}, {"height", real(6)}})}}),
      t);
  Sprite* sprite = Sprite::createWithSpriteFrameName("a");
  ASSERT_NE(sprite, nullptr);
  // Content size matches the sheet's original size of 4 x 2.
  EXPECT_TRUE(sprite->getContentSize().equals(Size(4, 2)));
  sprite->setSpriteFrame(std::string("b"));
  EXPECT_EQ(sprite->getSpriteFrame(), frames->getSpriteFrameByName("b"));
  test::LogCapture logs;
  // An unknown name leaves frame b in place and logs the name in quotes.
  sprite->setSpriteFrame(std::string("none"));
  EXPECT_EQ(sprite->getSpriteFrame(), frames->getSpriteFrameByName("b"));
  EXPECT_EQ(Sprite::createWithSpriteFrameName("none"), nullptr);
  auto* bare = new Sprite();
  // Init by an unknown frame name fails instead of building an empty sprite.
  EXPECT_FALSE(bare->initWithSpriteFrameName("none"));
  bare->release();
  EXPECT_TRUE(logs.contains("\"none\""));
}

}  // namespace
}  // namespace kite
