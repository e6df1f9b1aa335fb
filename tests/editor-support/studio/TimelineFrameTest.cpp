/*
 * Tests the concrete key frame kinds by binding each to a node with setNode, entering it with
 * onEnter(next, current), tweening it with apply(percent), and reading the node's property back as
 * text. A table of KindCase rows drives one loop that also covers a frame without tween, a frame
 * entered with itself, a frame with no node, and a clone. Further tests cover how the easing type
 * is chosen, saturation of colour and opacity when the percentage leaves 0 to 1, event frames
 * gated by the action's play range, and texture and blend frames on sprites. Fixtures drain the
 * autorelease pool in TearDown, so objects created with create() are released between tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor-support/studio/StudioSheetTest.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/Frame.h"
#include "nodes/NodeFixture.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"
#include "support/ClearPool.h"

namespace kitestudio::timeline {
namespace {

using kite::Node;
using kite::Vec2;

// int() truncates toward zero before formatting, so tweened values with fractions still compare as
// text: pair(20.5f, 30.9f) gives "20,30".
std::string pair(float a, float b) { return std::to_string(int(a)) + "," + std::to_string(int(b)); }

// One row per frame kind. first and second are factories, so every scenario in the loop gets fresh
// frames rather than sharing state.
struct KindCase {
  const char* name;
  std::function<Frame*()> first;   // the key frame under test
  std::function<Frame*()> second;  // the next key frame
  // Renders the property as a string, so kinds with one, two or three channels all compare with a
  // single EXPECT_EQ.
  std::function<std::string(Node*)> read;
  std::string onEnter;  // value after entering
  std::string atHalf;   // value after applying 0.5
};

// The static table is built on the first call and reused by later calls; its lambdas capture
// nothing.
const std::vector<KindCase>& kindCases() {
  // Rows whose atHalf equals onEnter (anchor, visible, z order) pair with a default second frame,
  // so apply(0.5) must leave the value that enter set.
  static const std::vector<KindCase> cases = {
      {"rotation", [] { auto* f = RotationFrame::create(); f->setRotation(0); return f; },
       [] { auto* f = RotationFrame::create(); f->setRotation(90); return f; },
       [](Node* n) { return std::to_string(int(n->getRotation())); }, "0", "45"},
      {"skew", [] { auto* f = SkewFrame::create(); f->setSkewX(10); f->setSkewY(20); return f; },
       [] { auto* f = SkewFrame::create(); f->setSkewX(30); f->setSkewY(40); return f; },
       [](Node* n) { return pair(n->getSkewX(), n->getSkewY()); }, "10,20", "20,30"},
      {"rotation skew", [] { auto* f = RotationSkewFrame::create(); f->setSkewX(10); f->setSkewY(0); return f; },
       [] { auto* f = RotationSkewFrame::create(); f->setSkewX(30); f->setSkewY(20); return f; },
       [](Node* n) { return pair(n->getRotationSkewX(), n->getRotationSkewY()); }, "10,0", "20,10"},
      {"position", [] { auto* f = PositionFrame::create(); f->setPosition(Vec2(0, 0)); return f; },
       [] { auto* f = PositionFrame::create(); f->setPosition(Vec2(10, 20)); return f; },
       [](Node* n) { return pair(n->getPositionX(), n->getPositionY()); }, "0,0", "5,10"},
      {"scale", [] { auto* f = ScaleFrame::create(); f->setScale(1); return f; },
       [] { auto* f = ScaleFrame::create(); f->setScaleX(3); f->setScaleY(5); return f; },
       [](Node* n) { return pair(n->getScaleX(), n->getScaleY()); }, "1,1", "2,3"},
      {"anchor", [] { auto* f = AnchorPointFrame::create(); f->setAnchorPoint(Vec2(0, 1)); return f; },
       [] { return AnchorPointFrame::create(); },
       [](Node* n) { return pair(n->getAnchorPoint().x, n->getAnchorPoint().y); }, "0,1", "0,1"},
      {"colour", [] { auto* f = ColorFrame::create(); f->setColor(kite::Color3B(255, 0, 0)); return f; },
       [] { auto* f = ColorFrame::create(); f->setColor(kite::Color3B(0, 0, 255)); return f; },
       [](Node* n) {
         auto c = n->getColor();
         // to_string promotes each channel to an integer, so it prints digits, for example
         // "127,0,127" midway from red to blue.
         return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
       },
       "255,0,0", "127,0,127"},
      {"alpha", [] { auto* f = AlphaFrame::create(); f->setAlpha(255); return f; },
       [] { auto* f = AlphaFrame::create(); f->setAlpha(0); return f; },
       [](Node* n) { return std::to_string(n->getOpacity()); }, "255", "127"},
      {"visible", [] { auto* f = VisibleFrame::create(); f->setVisible(false); return f; },
       [] { return VisibleFrame::create(); }, [](Node* n) { return std::to_string(n->isVisible()); }, "0", "0"},
      {"z order", [] { auto* f = ZOrderFrame::create(); f->setZOrder(7); return f; },
       [] { return ZOrderFrame::create(); }, [](Node* n) { return std::to_string(n->getLocalZOrder()); }, "7", "7"},
  };
  return cases;
}

class FrameKindTest : public kite::test::NodeTest {
 protected:
  // Draining the pool before the base fixture tears down releases the autoreleased nodes and
  // frames this test created.
  void TearDown() override {
    kite::test::clearPool();
    NodeTest::TearDown();
  }
};

// Each kind sets its property on enter and tweens toward the next key frame.
TEST_F(FrameKindTest, EnterAndApplyPerKind) {
  for (const KindCase& c : kindCases()) {
    SCOPED_TRACE(c.name);
    Node* node = Node::create();
    Frame* frame = c.first();
    Frame* next = c.second();
    frame->setNode(node);
    // The current frame is 0, and next becomes the target that apply tweens toward.
    frame->onEnter(next, 0);
    EXPECT_EQ(c.read(node), c.onEnter);
    frame->apply(0.5f);
    EXPECT_EQ(c.read(node), c.atHalf);

    // Without tween the value of enter stays.
    Node* still = Node::create();
    Frame* fixed = c.first();
    // With tween off, apply(0.5) must keep the value entered, even though next differs.
    fixed->setTween(false);
    fixed->setNode(still);
    fixed->onEnter(next, 0);
    fixed->apply(0.5f);
    EXPECT_EQ(c.read(still), c.onEnter);

    // Entered with itself (the last key frame): the value of enter stays.
    Node* last = Node::create();
    Frame* alone = c.first();
    alone->setNode(last);
    // Passing the frame itself as next models the last key frame on a track, so there is nothing
    // to tween toward.
    alone->onEnter(alone, 0);
    alone->apply(0.5f);
    EXPECT_EQ(c.read(last), c.onEnter);

    // Without a node nothing happens.
    Frame* loose = c.first();
    // No expectations here: the frame never gets a node, and the scenario only requires that
    // onEnter and apply complete.
    loose->onEnter(next, 0);
    loose->apply(0.5f);

    // A clone keeps the values and the common fields, without node or timeline.
    frame->setFrameIndex(12);
    frame->setTweenType(kite::tweenfunc::QuadEaseIn);
    frame->setEasingParams({0.1f, 0.2f});
    Frame* copy = frame->clone();
    EXPECT_EQ(copy->getFrameIndex(), 12u);
    // Tween is on by default, and this frame never turned it off.
    EXPECT_TRUE(copy->isTween());
    EXPECT_EQ(copy->getTweenType(), kite::tweenfunc::QuadEaseIn);
    EXPECT_EQ(copy->getEasingParams(), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(copy->getNode(), nullptr);
    EXPECT_EQ(copy->getTimeline(), nullptr);
    Node* cloned = Node::create();
    copy->setNode(cloned);
    // Entering the unbound clone with next shows that the kind's own values were copied.
    copy->onEnter(next, 0);
    EXPECT_EQ(c.read(cloned), c.onEnter);
  }
}

// Easing types: 0 and 10000 leave the percentage, -1 needs four control points
// (with fewer it runs linear), any other type goes through its curve.
TEST_F(FrameKindTest, TweenTypes) {
  struct Case {
    int type;
    std::vector<float> params;
    float want;  // rotation at p = 0.5 from 0 to 100
  };
  // The reference comes from the library's own curve, so the expectation follows tweenTo rather
  // than a hard-coded number.
  const float quadIn = kite::tweenfunc::tweenTo(0.5f, kite::tweenfunc::QuadEaseIn, nullptr) * 100;
  std::vector<float> curve = {0, 0, 0, 1, 1, 1, 1, 1};
  // The same eight control points as curve, in the array form tweenTo takes.
  float custom[8] = {0, 0, 0, 1, 1, 1, 1, 1};
  const float customWant = kite::tweenfunc::tweenTo(0.5f, kite::tweenfunc::CustomEase, custom) * 100;
  // Type -1 with four floats still expects the linear 50; only the eight-float curve gets the
  // custom result.
  const std::vector<Case> cases = {
      {0, {}, 50}, {10000, {}, 50}, {-1, {}, 50}, {-1, {0.2f, 0.8f, 0.4f, 0.9f}, 50},
      {kite::tweenfunc::QuadEaseIn, {}, quadIn}, {-1, curve, customWant},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Node* node = Node::create();
    auto* frame = RotationFrame::create();
    auto* next = RotationFrame::create();
    next->setRotation(100);
    // The cast lets the raw values 0, 10000 and -1 reach setTweenType.
    frame->setTweenType(static_cast<kite::tweenfunc::TweenType>(c.type));
    frame->setEasingParams(c.params);
    frame->setNode(node);
    frame->onEnter(next, 0);
    frame->apply(0.5f);
    // From rotation 0 to 100, a linear tween at p = 0.5 gives 50.
    EXPECT_FLOAT_EQ(node->getRotation(), c.want);
  }
}

// An overshooting curve saturates colour and opacity instead of wrapping.
TEST_F(FrameKindTest, OvershootSaturates) {
  Node* node = Node::create();
  auto* alpha = AlphaFrame::create();
  auto* transparent = AlphaFrame::create();
  alpha->setAlpha(200);
  transparent->setAlpha(0);
  alpha->setNode(node);
  alpha->onEnter(transparent, 0);
  // Worked numbers: 200 + (0 - 200) * 1.2 = -40, clamped to 0.
  alpha->apply(1.2f);
  EXPECT_EQ(node->getOpacity(), 0);
  // 200 + (0 - 200) * -0.5 = 300, clamped to 255.
  alpha->apply(-0.5f);
  EXPECT_EQ(node->getOpacity(), 255);

  auto* colour = ColorFrame::create();
  auto* black = ColorFrame::create();
  colour->setColor(kite::Color3B(200, 10, 0));
  black->setColor(kite::Color3B(0, 0, 0));
  colour->setNode(node);
  colour->onEnter(black, 0);
  // Red 200 - 300 = -100 and green 10 - 15 = -5 both clamp to 0.
  colour->apply(1.5f);
  EXPECT_EQ(node->getColor(), kite::Color3B(0, 0, 0));
  // Red 200 + 200 = 400 clamps to 255, green 10 + 10 = 20, blue stays 0.
  colour->apply(-1.0f);
  EXPECT_EQ(node->getColor(), kite::Color3B(255, 20, 0));
}

// Event frames fire only within the play range and not ahead of the playhead;
// clones keep entering when passed.
TEST_F(FrameKindTest, EventFrameFiresInsideRange) {
  Node* root = Node::create();
  auto* action = ActionTimeline::create();
  action->setDuration(60);
  auto* timeline = Timeline::create();
  auto* event = EventFrame::create();
  event->setEvent("hit");
  event->setFrameIndex(10);
  timeline->addFrame(event);
  action->addTimeline(timeline);
  std::vector<std::string> fired;
  // The callback casts back to EventFrame and records the event name, so fired.size() counts
  // fires.
  action->setFrameEventCallFunc([&](Frame* f) { fired.push_back(static_cast<EventFrame*>(f)->getEvent()); });
  timeline->setNode(root);
  struct Case {
    int start, end, current;
    size_t fires;
  };
  // The event sits at index 10. Cases: inside 0-20 at 10 fires; at 9 the frame is ahead of the
  // playhead; range 0-5 ends before it; range 11-20 starts after it.
  for (const Case& c : std::vector<Case>{{0, 20, 10, 1}, {0, 20, 9, 0}, {0, 5, 10, 0}, {11, 20, 12, 0}}) {
    fired.clear();
    // The action is never given a target; each case counts the fires after setting the range and
    // calling onEnter directly.
    action->gotoFrameAndPlay(c.start, c.end, c.current, false);
    event->onEnter(event, c.current);
    EXPECT_EQ(fired.size(), c.fires) << c.start << "-" << c.end << " at " << c.current;
  }
  EXPECT_TRUE(event->isEnterWhenPassed());
  EXPECT_TRUE(event->clone()->isEnterWhenPassed());
  // Unbinds the root before the fixture tears down.
  timeline->setNode(nullptr);
}

class TextureFrameTest : public StudioSheetTest {};

// A sprite-frame name shows that frame, another name loads the image file; the
// sprite's blend function survives both.
TEST_F(TextureFrameTest, KeepsBlendFunction) {
  // Loading the sheet lets "leg.png" resolve to a sprite frame, whose rect is checked below.
  kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet, image);
  kite::Sprite* sprite = kite::Sprite::create();
  // A non-default blend function, so any reset by a texture change would show.
  const kite::BlendFunc custom{1, 1};
  sprite->setBlendFunc(custom);
  auto* byFrame = TextureFrame::create();
  byFrame->setTextureName("leg.png");
  byFrame->setNode(sprite);
  byFrame->onEnter(byFrame, 0);
  EXPECT_TRUE(sprite->getSpriteFrame()->getRect().equals(kite::Rect(4, 4, 4, 4)));
  EXPECT_EQ(sprite->getBlendFunc().dst, 1u);

  auto* byFile = TextureFrame::create();
  byFile->setTextureName(image);
  byFile->setNode(sprite);
  byFile->onEnter(byFile, 0);
  // Width 8 comes from the image file itself, not from a sheet frame.
  EXPECT_FLOAT_EQ(sprite->getContentSize().width, 8);
  EXPECT_EQ(sprite->getBlendFunc().src, 1u);
  EXPECT_EQ(sprite->getBlendFunc().dst, 1u);

  // A plain node is not a sprite: nothing happens. Blend frames need the protocol.
  Node* plain = Node::create();
  byFile->setNode(plain);
  // No expectation: on a non-sprite node the texture frame must only do nothing.
  byFile->onEnter(byFile, 0);
  auto* blend = BlendFuncFrame::create();
  blend->setNode(plain);
  // Entered on the plain node, the blend frame has no effect; entered on the sprite, its default
  // function replaces dst while src stays 1.
  blend->onEnter(blend, 0);
  blend->setNode(sprite);
  blend->onEnter(blend, 0);
  EXPECT_EQ(sprite->getBlendFunc().src, 1u);
  EXPECT_EQ(sprite->getBlendFunc().dst, 0x0303u);
}

}  // namespace
}  // namespace kitestudio::timeline
