/*
 * Tests for animations built from sprite frames and for the animation cache that reads them from
 * plist files. The plain tests check how delay units, per-unit delay and loop count give an
 * animation's duration, and what clones share or copy. The fixture takes the texture, animation
 * and sprite-frame caches from a GL test context. Its tests write plist documents into a temporary
 * folder and load them through the cache, then check which animations appear, which defaults and
 * frames they get, which errors are logged, and how names map to animations and to the frames a
 * sprite shows. TearDown destroys both cache singletons and empties the texture cache, so each
 * test starts with empty caches.
 */
#include <png.h>

#include "SheetFixtures.h"
#include "app/Director.h"
#include "foundation/Image.h"
#include "nodes/Animation.h"
#include "nodes/AnimationCache.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/TextureCache.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using namespace test::plist;

// A 4 by 4 sprite frame at the origin of the named file, enough for tests that count frames or
// compare them by pointer or rect.
SpriteFrame* frameNamed(const std::string& file) {
  return SpriteFrame::create(file, Rect(0, 0, 4, 4));
}

// Totals and durations follow the frames' delay units as they are added.
TEST(AnimationTest, DelayUnitsAndDuration) {
  Vector<SpriteFrame*> sprites;
  for (const char* f : {"a.png", "b.png", "c.png"}) sprites.pushBack(frameNamed(f));
  // Each frame gets one delay unit, so three frames at 0.1 give 3 units and a duration of 3 × 0.1
  // = 0.3.
  Animation* even = Animation::createWithSpriteFrames(sprites, 0.1f);
  EXPECT_FLOAT_EQ(even->getTotalDelayUnits(), 3);
  EXPECT_FLOAT_EQ(even->getDuration(), 0.3f);
  EXPECT_EQ(even->getLoops(), 1u);
  EXPECT_FLOAT_EQ(even->getFrames().at(2)->getDelayUnits(), 1);

  Vector<AnimationFrame*> units;
  for (float u : {1.f, 2.f, 0.5f})
    units.pushBack(AnimationFrame::create(frameNamed("a.png"), u, {}));
  // Units 1 + 2 + 0.5 = 3.5 at 0.2 per unit give 0.7; the loop count of 3 does not enter the
  // duration.
  Animation* uneven = Animation::create(units, 0.2f, 3);
  EXPECT_FLOAT_EQ(uneven->getDuration(), 0.7f);
  EXPECT_EQ(uneven->getLoops(), 3u);
  // A frame added this way counts one unit, so the total goes from 3.5 to 4.5.
  uneven->addSpriteFrame(frameNamed("d.png"));
  EXPECT_FLOAT_EQ(uneven->getTotalDelayUnits(), 4.5f);

  // create() sets one loop, while a default-constructed animation that is never initialised holds
  // zero.
  EXPECT_EQ(Animation::create()->getLoops(), 1u);
  Animation bare;
  EXPECT_EQ(bare.getLoops(), 0u);
}

// An animation's clone shares its frames; a frame's clone copies its sprite frame.
TEST(AnimationTest, Clones) {
  Vector<AnimationFrame*> units;
  ValueMap info{{"k", Value(7)}};
  units.pushBack(AnimationFrame::create(frameNamed("a.png"), 2, info));
  Animation* source = Animation::create(units, 0.5f, 2);
  source->setRestoreOriginalFrame(true);
  Animation* copy = source->clone();
  EXPECT_NE(copy, source);
  EXPECT_TRUE(copy->getRestoreOriginalFrame());
  EXPECT_EQ(copy->getLoops(), 2u);
  // The copy sees the 5 set on the source's frame, so the frame objects are shared; its total
  // delay units stay at 2, the value it holds, not a sum over the frames.
  source->getFrames().at(0)->setDelayUnits(5);
  EXPECT_FLOAT_EQ(copy->getFrames().at(0)->getDelayUnits(), 5);
  EXPECT_FLOAT_EQ(copy->getTotalDelayUnits(), 2);

  AnimationFrame* frame = units.at(0);
  // A frame's clone holds a new sprite frame with an equal rect and copies the user info.
  AnimationFrame* frameCopy = frame->clone();
  ASSERT_NE(frameCopy->getSpriteFrame(), nullptr);
  EXPECT_NE(frameCopy->getSpriteFrame(), frame->getSpriteFrame());
  EXPECT_TRUE(frameCopy->getSpriteFrame()->getRect().equals(frame->getSpriteFrame()->getRect()));
  EXPECT_EQ(frameCopy->getUserInfo().at("k").asInt(), 7);
}

class AnimationCacheTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    test::GLRenderTest::SetUp();
    // A skipped test leaves textures null, and TearDown uses that to do nothing.
    if (IsSkipped()) return;
    textures = Director::getInstance()->getTextureCache();
    animations = AnimationCache::getInstance();
    frames = SpriteFrameCache::getInstance();
  }
  void TearDown() override {
    if (!textures) return;
    // The next getInstance() makes fresh caches, so no frames or animations leak between tests.
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    textures->removeAllTextures();
  }
  // An animation file with the given properties (none when empty).
  static std::string animationFile(const std::string& animationsDict,
                                   const std::string& properties = "") {
    std::vector<std::pair<std::string, std::string>> root{{"animations", animationsDict}};
    // Without properties the file has no "format" key and is read as version 1.
    if (!properties.empty()) root.emplace_back("properties", properties);
    return document(dict(root));
  }
  // Frames f1 and f2 by hand.
  void handFrames() {
    frames->addSpriteFrame(frameNamed("x.png"), "f1");
    frames->addSpriteFrame(frameNamed("y.png"), "f2");
  }

  TextureCache* textures = nullptr;
  AnimationCache* animations = nullptr;
  SpriteFrameCache* frames = nullptr;
};

// Version 1: known frames of one unit each; nothing known, nothing added.
TEST_F(AnimationCacheTest, Version1) {
  // "walk" keeps f1 and f2 and drops the unknown frame; "ghost", whose frames are all unknown, and
  // "empty" are not added.
  handFrames();
  test::TempDir dir;
  animations->addAnimationsWithFile(dir.write(
      "a.plist", animationFile(dict({
                     {"walk", dict({{"frames", array({str("f1"), str("missing"), str("f2")})},
                                    {"delay", real(0.25)}})},
                     {"ghost", dict({{"frames", array({str("missing")})}, {"delay", real(0.1)}})},
                     {"empty", dict({{"frames", array({})}, {"delay", real(0.1)}})},
                 }))));
  Animation* walk = animations->getAnimation("walk");
  ASSERT_NE(walk, nullptr);
  ASSERT_EQ(walk->getFrames().size(), 2);
  EXPECT_EQ(walk->getFrames().at(1)->getSpriteFrame(), frames->getSpriteFrameByName("f2"));
  // Version 1 gives each frame one unit and uses "delay" as the delay per unit.
  EXPECT_FLOAT_EQ(walk->getFrames().at(0)->getDelayUnits(), 1);
  EXPECT_FLOAT_EQ(walk->getDelayPerUnit(), 0.25f);
  EXPECT_EQ(walk->getLoops(), 1u);
  EXPECT_FALSE(walk->getRestoreOriginalFrame());
  EXPECT_EQ(animations->getAnimation("ghost"), nullptr);
  EXPECT_EQ(animations->getAnimation("empty"), nullptr);
}

// Version 2: defaults, loop counts, user info, and skipped frames.
TEST_F(AnimationCacheTest, Version2) {
  handFrames();
  const std::string v2 = dict({{"format", integer(2)}});
  test::TempDir dir;
  animations->addAnimationsWithFile(dir.write(
      "b.plist",
      animationFile(
          dict({
              {"once",
               dict({{"frames",
                      array({dict({{"spriteframe", str("f1")},
                                   {"delayUnits", real(2)},
                                   {"notification", dict({{"hit", integer(1)}})}}),
                             dict({{"spriteframe", str("f2")}, {"notification", str("text")}})})},
                     {"delayPerUnit", real(0.5)},
                     {"restoreOriginalFrame", boolean(true)}})},
              {"still", dict({{"frames", array({dict({{"spriteframe", str("f1")}})})},
                              {"loops", integer(0)}})},
              {"gone", dict({{"frames", array({dict({{"spriteframe", str("missing")}})})}})},
              {"none", dict({{"frames", array({})}})},
          }),
          v2)));
  Animation* once = animations->getAnimation("once");
  ASSERT_NE(once, nullptr);
  EXPECT_EQ(once->getLoops(), 1u);
  EXPECT_TRUE(once->getRestoreOriginalFrame());
  // f1 has 2 units and f2, with no "delayUnits", has 0, so (2 + 0) × 0.5 = 1.0.
  EXPECT_FLOAT_EQ(once->getDuration(), 1.0f);
  ASSERT_EQ(once->getFrames().size(), 2);
  EXPECT_EQ(once->getFrames().at(0)->getUserInfo().at("hit").asInt(), 1);
  // A notification that is not a dictionary leaves the frame's user info empty.
  EXPECT_TRUE(once->getFrames().at(1)->getUserInfo().empty());
  EXPECT_FLOAT_EQ(once->getFrames().at(1)->getDelayUnits(), 0);
  ASSERT_NE(animations->getAnimation("still"), nullptr);
  EXPECT_EQ(animations->getAnimation("still")->getLoops(), 0u);
  // "still" has no "delayPerUnit", so its delay per unit is 0, and its loops stay 0 as written.
  EXPECT_FLOAT_EQ(animations->getAnimation("still")->getDelayPerUnit(), 0);
  // Unlike version 1, an animation whose frames are all unknown is still added, with no frames;
  // only an empty "frames" array adds nothing.
  ASSERT_NE(animations->getAnimation("gone"), nullptr);
  EXPECT_TRUE(animations->getAnimation("gone")->getFrames().empty());
  EXPECT_EQ(animations->getAnimation("none"), nullptr);
}

// Sheets named by the file load beside it, even for an unknown version;
// bad files add nothing and say so.
TEST_F(AnimationCacheTest, SheetsAndBadFiles) {
  test::TempDir dir;
  // write() makes the path with empty content, then writeFile puts an 8 by 8 RGBA PNG there for
  // s.plist to use.
  ASSERT_TRUE(
      test::writeFile(dir.write("anim/s.png", ""),
                      test::encodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8, test::Bytes(8 * 8 * 4, 0xFF))));
  dir.write("anim/s.plist",
            document(dict(
                {{"frames", dict({{"s1", dict({{"width", real(8)}, {"height", real(8)}})}})}})));
  const std::string animation =
      dict({{"a", dict({{"frames", array({dict({{"spriteframe", str("s1")}})})}})}});
  // Format 3 still loads s.plist from the animation file's folder, giving s1, but adds no
  // animation.
  animations->addAnimationsWithFile(dir.write(
      "anim/v3.plist",
      animationFile(animation,
                    dict({{"format", integer(3)}, {"spritesheets", array({str("s.plist")})}}))));
  EXPECT_NE(frames->getSpriteFrameByName("s1"), nullptr);
  EXPECT_EQ(animations->getAnimation("a"), nullptr);

  struct Case {
    const char* file;
    std::string content;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"missing.plist", "", "could not be read"},
      {"noanimations.plist", document(dict({{"x", integer(1)}})), "no \"animations\""},
      {"noformat.plist", animationFile(animation, dict({})), "no \"format\""},
      {"v1nodelay.plist", animationFile(dict({{"a", dict({{"frames", array({str("s1")})}})}})),
       "\"delay\""},
      {"v2noframes.plist", animationFile(dict({{"a", dict({})}}), dict({{"format", integer(2)}})),
       "\"frames\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = dir.path() + "anim/" + c.file;
    // An empty content leaves the file unwritten, so the first case reads a path that does not
    // exist.
    if (!c.content.empty()) dir.write(std::string("anim/") + c.file, c.content);
    test::LogCapture logs;
    animations->addAnimationsWithFile(path);
    // Each bad file logs a line holding the expected text and leaves "a" absent.
    EXPECT_TRUE(logs.contains(c.logged));
    EXPECT_EQ(animations->getAnimation("a"), nullptr);
  }
}

// Names replace and release; an empty name removes nothing; sprites show
// frames of cached animations by index.
TEST_F(AnimationCacheTest, NamesAndSprites) {
  Texture2D* texture = textures->addImage(
      [] {
        auto* image = new Image();
        std::vector<unsigned char> bytes(16 * 16 * 4, 0xFF);
        image->initWithRawData(bytes.data(), ssize_t(bytes.size()), 16, 16, 8, false);
        image->autorelease();
        return image;
      }(),
      "atlas");
  ASSERT_NE(texture, nullptr);
  auto* first = new Animation();
  first->init();
  animations->addAnimation(first, "run");
  // The cache retains the animation, so its count is ours plus the cache's, 2.
  EXPECT_EQ(first->getReferenceCount(), 2u);
  Animation* second = Animation::create();
  second->addSpriteFrameWithTexture(texture, Rect(0, 0, 4, 4));
  second->addSpriteFrameWithTexture(texture, Rect(4, 0, 8, 8));
  // Adding another under "run" releases the first back to 1, and our release then frees it.
  animations->addAnimation(second, "run");
  EXPECT_EQ(first->getReferenceCount(), 1u);
  first->release();
  // An empty name removes nothing; "run" still maps to second.
  animations->removeAnimation("");
  EXPECT_EQ(animations->getAnimation("run"), second);

  Sprite* sprite = Sprite::createWithTexture(texture);
  // Index 1 picks the second frame, whose rect is (4, 0, 8, 8).
  sprite->setDisplayFrameWithAnimationName("run", 1);
  EXPECT_EQ(sprite->getSpriteFrame(), second->getFrames().at(1)->getSpriteFrame());
  EXPECT_TRUE(sprite->getTextureRect().equals(Rect(4, 0, 8, 8)));
  test::LogCapture logs;
  // An index past the end, a negative index and an unknown name each log one line and keep the
  // frame shown.
  sprite->setDisplayFrameWithAnimationName("run", 2);
  sprite->setDisplayFrameWithAnimationName("run", -1);
  sprite->setDisplayFrameWithAnimationName("walk", 0);
  EXPECT_EQ(sprite->getSpriteFrame(), second->getFrames().at(1)->getSpriteFrame());
  EXPECT_EQ(logs.lines().size(), 3u);

  // After removal the cache no longer finds "run".
  animations->removeAnimation("run");
  EXPECT_EQ(animations->getAnimation("run"), nullptr);
}

}  // namespace
}  // namespace kite
