/*
 * Tests ActionTimelineCache: loading action timelines from binary .ksb layouts and from JSON,
 * caching one prototype per file name and handing out clones of it, building each kind of frame,
 * and refusing damaged or oversized input. The fixture writes its files into a TempDir. TearDown
 * destroys the cache singleton and clears the pool, so each test starts with an empty cache. byTag
 * and frame<T> find a timeline by action tag and then one of its frames cast to the expected frame
 * class.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "foundation/FileUtils.h"
#include "nodes/NodeFixture.h"
#include "support/ClearPool.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace kitestudio::timeline {
namespace {

class TimelineCacheTest : public kite::test::NodeTest {
 protected:
  void TearDown() override {
    // Destroying the singleton drops its cached prototypes, so the getLoadedActions counts in the
    // next test start from zero.
    ActionTimelineCache::destroyInstance();
    kite::test::clearPool();
    NodeTest::TearDown();
  }
  ActionTimelineCache* cache() { return ActionTimelineCache::getInstance(); }
  std::string layout() {
    test::LayoutOptions options;
    // The texture and sheet files exist, holding just "x", so the texture path in the layout names
    // a real file and resolves to a full path.
    options.texturePath = dir.write("skin.png", "x");
    options.sheetPath = dir.write("skin.plist", "x");
    return dir.write("layout_full.ksb", test::fullLayout(options));
  }
  // The timeline loaded with action tag `tag`.
  static Timeline* byTag(ActionTimeline* action, int tag) {
    // A linear search where the first timeline with the tag wins; the result is null when no
    // timeline has that tag.
    for (Timeline* t : action->getTimelines())
      if (t->getActionTag() == tag) return t;
    return nullptr;
  }
  template <class T>
  static T* frame(ActionTimeline* action, int tag, int index = 0) {
    Timeline* t = byTag(action, tag);
    // Returns null for an out-of-range index or, through dynamic_cast, for a frame of another
    // class, so the ASSERT_NE calls in the tests guard the dereferences that follow.
    if (!t || index >= t->getFrames().size()) return nullptr;
    return dynamic_cast<T*>(t->getFrames().at(index));
  }
  kite::test::TempDir dir;
};

// Every create hands out a clone of the one prototype cached under the name as given.
TEST_F(TimelineCacheTest, CreateClonesOnePrototype) {
  const std::string file = layout();
  ActionTimeline* first = ActionTimelineCache::createAction(file);
  ActionTimeline* second = ActionTimelineCache::createAction(file);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Two creates give two distinct clones, while the cache holds a single entry keyed by the path
  // exactly as given.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->getTimelines().size(), second->getTimelines().size());
  EXPECT_EQ(cache()->getLoadedActions().size(), 1);
  ActionTimeline* prototype = cache()->getLoadedActions().at(file);
  ASSERT_NE(prototype, nullptr);
  EXPECT_NE(prototype, first);
  // Loading again returns the cached prototype itself, without building a new one.
  EXPECT_EQ(cache()->loadAnimationActionWithFlatBuffersFile(file), prototype);

  EXPECT_EQ(first->getDuration(), 60);
  EXPECT_FLOAT_EQ(first->getTimeSpeed(), 1);
  EXPECT_EQ(first->getAnimationInfo("idle").endIndex, 20);  // the first range of a name wins
  EXPECT_EQ(first->getAnimationInfo("run").startIndex, 21);
  // Empty property: dropped; a property without frame kind: kept empty.
  EXPECT_EQ(first->getTimelines().size(), 13);
  ASSERT_NE(byTag(first, 13), nullptr);
  EXPECT_TRUE(byTag(first, 13)->getFrames().empty());
  EXPECT_EQ(byTag(first, 14), nullptr);

  // None of these names is accepted: the upper-case extension, the bare name without extension, or
  // a .png path.
  for (const char* name : {"layout_full.KSB", "layout_full", "layout.png"})
    EXPECT_EQ(ActionTimelineCache::createAction(dir.path() + name), nullptr) << name;

  // removeAction empties the single entry, and after one more create, purge empties the cache
  // again.
  cache()->removeAction(file);
  EXPECT_EQ(cache()->getLoadedActions().size(), 0);
  ActionTimelineCache::createAction(file);
  cache()->purge();
  EXPECT_EQ(cache()->getLoadedActions().size(), 0);
}

// Each property's loader makes its frame kind with the file's values.
TEST_F(TimelineCacheTest, FrameLoaders) {
  ActionTimeline* action = ActionTimelineCache::createAction(layout());
  ASSERT_NE(action, nullptr);
  using kite::tweenfunc::TweenType;
  struct Case {
    const char* property;
    int tag;
    std::function<void(ActionTimeline*)> check;
  };
  // Each case pairs a property name with its action tag and a check. SCOPED_TRACE puts the
  // property name on any failure inside the check.
  const std::vector<Case> cases = {
      {"VisibleForFrame", 1, [](ActionTimeline* a) {
         // Asserting on the highest index first ensures the lower-index lookups below are not
         // null.
         ASSERT_NE(frame<VisibleFrame>(a, 1, 1), nullptr);
         EXPECT_FALSE(frame<VisibleFrame>(a, 1, 0)->isVisible());
         EXPECT_TRUE(frame<VisibleFrame>(a, 1, 1)->isVisible());  // value left out
         EXPECT_EQ(frame<VisibleFrame>(a, 1, 1)->getFrameIndex(), 10u);
       }},
      {"Position", 2, [](ActionTimeline* a) {
         auto* f = frame<PositionFrame>(a, 2);
         ASSERT_NE(f, nullptr);
         EXPECT_EQ(f->getPosition(), kite::Vec2(10, 20));
         EXPECT_EQ(f->getFrameIndex(), 5u);
         EXPECT_FALSE(f->isTween());
         EXPECT_EQ(f->getTweenType(), 7);  // easing type without points
         EXPECT_TRUE(f->getEasingParams().empty());
       }},
      {"Scale", 3, [](ActionTimeline* a) {
         auto* f = frame<ScaleFrame>(a, 3);
         ASSERT_NE(f, nullptr);
         EXPECT_FLOAT_EQ(f->getScaleX(), 2);
         EXPECT_FLOAT_EQ(f->getScaleY(), 3);
         EXPECT_EQ(f->getTweenType(), -1);
         EXPECT_EQ(f->getEasingParams(), (std::vector<float>{0, 0, 0.5f, 1, 1, 1, 1, 1}));
       }},
      {"RotationSkew", 4, [](ActionTimeline* a) {
         auto* f = frame<RotationSkewFrame>(a, 4);
         ASSERT_NE(f, nullptr);
         EXPECT_FLOAT_EQ(f->getSkewX(), 15);
         EXPECT_FLOAT_EQ(f->getSkewY(), 25);
         EXPECT_EQ(f->getTweenType(), -1);  // easing data without a type
       }},
      {"CColor", 5, [](ActionTimeline* a) {
         auto* f = frame<ColorFrame>(a, 5);
         ASSERT_NE(f, nullptr);
         EXPECT_EQ(f->getColor(), kite::Color3B(10, 20, 30));
         EXPECT_EQ(f->getTweenType(), 0);  // no easing data
       }},
      {"FrameEvent", 6, [](ActionTimeline* a) {
         ASSERT_NE(frame<EventFrame>(a, 6, 1), nullptr);
         EXPECT_EQ(frame<EventFrame>(a, 6, 0)->getEvent(), "hit");
         EXPECT_EQ(frame<EventFrame>(a, 6, 1)->getEvent(), "");
         EXPECT_TRUE(frame<EventFrame>(a, 6, 0)->isEnterWhenPassed());
       }},
      {"FileData", 7, [this](ActionTimeline* a) {
         ASSERT_NE(frame<TextureFrame>(a, 7, 3), nullptr);
         EXPECT_EQ(frame<TextureFrame>(a, 7, 0)->getTextureName(),
                   kite::FileUtils::getInstance()->fullPathForFilename(dir.path() + "skin.png"));
         EXPECT_EQ(frame<TextureFrame>(a, 7, 1)->getTextureName(), "");
         EXPECT_EQ(frame<TextureFrame>(a, 7, 2)->getTextureName(), "arm.png");
         EXPECT_EQ(frame<TextureFrame>(a, 7, 3)->getTextureName(), "");
       }},
      {"Alpha", 8, [](ActionTimeline* a) {
         ASSERT_NE(frame<AlphaFrame>(a, 8, 2), nullptr);
         EXPECT_EQ(frame<AlphaFrame>(a, 8, 0)->getAlpha(), 128);
         EXPECT_EQ(frame<AlphaFrame>(a, 8, 0)->getTweenType(), 0);  // easing not read
         EXPECT_EQ(frame<AlphaFrame>(a, 8, 1)->getAlpha(), 44);     // low 8 bits of 300
         EXPECT_EQ(frame<AlphaFrame>(a, 8, 2)->getAlpha(), 0);
       }},
      {"AnchorPoint", 9, [](ActionTimeline* a) {
         ASSERT_NE(frame<AnchorPointFrame>(a, 9), nullptr);
         EXPECT_EQ(frame<AnchorPointFrame>(a, 9)->getAnchorPoint(), kite::Vec2(0, 1));
       }},
      {"ZOrder", 10, [](ActionTimeline* a) {
         ASSERT_NE(frame<ZOrderFrame>(a, 10), nullptr);
         EXPECT_EQ(frame<ZOrderFrame>(a, 10)->getZOrder(), -4);
       }},
      {"ActionValue", 11, [](ActionTimeline* a) {
         auto* f = frame<InnerActionFrame>(a, 11);
         ASSERT_NE(f, nullptr);
         EXPECT_EQ(f->getInnerActionType(), 1);
         EXPECT_EQ(f->getSingleFrameIndex(), 6);
         EXPECT_TRUE(f->isEnterWithName());
         EXPECT_EQ(f->getAnimationName(), "run");
         EXPECT_EQ(f->getFrameIndex(), 4u);
       }},
      {"BlendFunc", 12, [](ActionTimeline* a) {
         ASSERT_NE(frame<BlendFuncFrame>(a, 12, 1), nullptr);
         EXPECT_EQ(frame<BlendFuncFrame>(a, 12, 0)->getBlendFunc().src, 0x0302u);
         EXPECT_EQ(frame<BlendFuncFrame>(a, 12, 0)->getBlendFunc().dst, 1u);
         EXPECT_EQ(frame<BlendFuncFrame>(a, 12, 1)->getBlendFunc().src, 1u);
         EXPECT_EQ(frame<BlendFuncFrame>(a, 12, 1)->getBlendFunc().dst, 0x0303u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    c.check(action);
  }
}

// A NodeAction without speed gives speed 0: the action does not advance.
TEST_F(TimelineCacheTest, MissingSpeedIsZero) {
  test::LayoutOptions options;
  options.withSpeed = false;
  const std::string file = dir.write("layout_nospeed.ksb", test::fullLayout(options));
  ActionTimeline* action = ActionTimelineCache::createAction(file);
  ASSERT_NE(action, nullptr);
  EXPECT_FLOAT_EQ(action->getTimeSpeed(), 0);
  kite::Node* root = kite::Node::create();
  // The target must be set before play and step. With speed 0, a half-second step leaves the
  // action at frame 0.
  action->startWithTarget(root);
  action->gotoFrameAndPlay(0);
  action->step(0.5f);
  EXPECT_EQ(action->getCurrentFrame(), 0);
  action->stop();
}

// Damaged, foreign or oversized buffers give null, a log line and no cache entry.
TEST_F(TimelineCacheTest, RefusesBadBuffers) {
  const std::string full = test::fullLayout();
  std::string outside = full;
  // These bytes belong to the little-endian 32-bit root offset at the start of a flatbuffer;
  // setting them pushes the offset far past the end of the buffer.
  outside[0] = '\xF0';  // root offset beyond the buffer
  outside[3] = '\x7F';
  std::string inner = full;
  // Point the root table's vtable offset somewhere past the end.
  const uint32_t root = uint32_t(uint8_t(inner[0])) | uint32_t(uint8_t(inner[1])) << 8;
  // A flatbuffers table starts with a signed 32-bit offset to its vtable. Writing 00 00 00 80
  // makes it INT32_MIN, so the vtable would lie about 2^31 bytes past the table.
  inner[root] = '\x00';
  inner[root + 1] = '\x00';
  inner[root + 2] = '\x00';
  inner[root + 3] = '\x80';
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"layout_short.ksb", full.substr(0, full.size() / 2)},
      {"layout_outside.ksb", outside},
      {"layout_vtable.ksb", inner},
      {"layout_empty.ksb", ""},
      {"layout_text.ksb", "this is not a layout at all"},
      {"layout_noaction.ksb", test::layoutWithoutAction()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.write(c.name, c.bytes);
    EXPECT_EQ(ActionTimelineCache::createAction(file), nullptr);
    kite::Data data;
    // The same bytes also go through the in-memory path, which must refuse them as well.
    data.copy(reinterpret_cast<const unsigned char*>(c.bytes.data()), static_cast<ssize_t>(c.bytes.size()));
    EXPECT_EQ(cache()->loadAnimationWithDataBuffer(data, c.name), nullptr);
  }
  EXPECT_EQ(ActionTimelineCache::createAction(dir.path() + "layout_absent.ksb"), nullptr);
  // None of the refused inputs, including a path that does not exist, left a cache entry behind.
  EXPECT_EQ(cache()->getLoadedActions().size(), 0);

  // Above 64 MiB the file is refused unread (a sparse file: no disk is used).
  const std::string big = dir.write("layout_big.ksb", full);
  // truncate extends the file to one byte over the limit without writing data, so it is refused on
  // size.
  ASSERT_EQ(truncate(big.c_str(), KT_MAX_LAYOUT_BYTES + 1), 0);
  EXPECT_EQ(ActionTimelineCache::createAction(big), nullptr);
  // A valid layout with a claimed length one byte over the limit is refused; the same bytes at
  // their real length pass below.
  EXPECT_EQ(verifiedLayout(reinterpret_cast<const uint8_t*>(full.data()), size_t(KT_MAX_LAYOUT_BYTES) + 1, "big"),
            nullptr);
  EXPECT_NE(verifiedLayout(reinterpret_cast<const uint8_t*>(full.data()), full.size(), "full"), nullptr);
}

// JSON timelines: duration and speed are read, no frame loader is registered, so
// no timeline is made; text that does not parse reads as defaults.
TEST_F(TimelineCacheTest, JsonForm) {
  const std::string file = dir.write(
      "walk.json",
      R"({"action": {"duration": 30, "speed": 2, "timelines": [
          {"frameType": "PositionFrame", "actionTag": 1, "frames": [{"frameIndex": 0}]},
          {"frameType": "ScaleFrame", "frames": []}, {"actionTag": 3}]}})");
  ActionTimeline* action = ActionTimelineCache::createAction(file);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->getDuration(), 30);
  EXPECT_FLOAT_EQ(action->getTimeSpeed(), 2);
  // None of the three timelines has a loader in JSON form, so the action ends up with no
  // timelines.
  EXPECT_TRUE(action->getTimelines().empty());

  // The .ExportJson name takes the JSON path, and text that does not parse leaves duration 0 and
  // speed 1.
  ActionTimeline* broken = cache()->loadAnimationActionWithContent("broken.ExportJson", "{ not json");
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->getDuration(), 0);
  EXPECT_FLOAT_EQ(broken->getTimeSpeed(), 1);
  // Counts walk.json and broken.ExportJson, since both are cached.
  EXPECT_EQ(cache()->getLoadedActions().size(), 2);

  // Nesting far past the limit is refused without recursing, and reads as defaults.
  const std::string deep = "{\"action\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  ActionTimeline* nested = cache()->loadAnimationActionWithContent("deep.json", deep);
  ASSERT_NE(nested, nullptr);
  EXPECT_FLOAT_EQ(nested->getTimeSpeed(), 1);
}

// Run by hand from the source root to refresh the layout fuzz seeds.
TEST(TimelineCacheSeeds, DISABLED_WriteFuzzSeeds) {
  // The relative path is why the test has to run from the source root.
  const std::string dir = "tests/fuzz/corpus/layout_timeline/";
  const std::string full = test::fullLayout();
  test::LayoutOptions noSpeed;
  noSpeed.withSpeed = false;
  const auto write = [&](const std::string& name, const std::string& bytes) {
    // An ASSERT inside the lambda returns only from the lambda, so a failed write does not stop
    // the later writes.
    ASSERT_TRUE(kite::test::writeFile(dir + name, kite::test::Bytes(bytes.begin(), bytes.end())));
  };
  write("layout_full.ksb", full);
  write("layout_nospeed.ksb", test::fullLayout(noSpeed));
  write("layout_noaction.ksb", test::layoutWithoutAction());
  write("layout_short.ksb", full.substr(0, full.size() / 2));
}

}  // namespace
}  // namespace kitestudio::timeline
