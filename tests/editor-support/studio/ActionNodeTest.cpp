#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "actions/ActionInterval.h"
#include "actions/TweenFunction.h"
#include "editor-support/studio/ActionFrame.h"
#include "editor-support/studio/ActionNode.h"
#include "editor-support/studio/ActionObject.h"
#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/UIActionFixture.h"
#include "nodes/Node.h"

namespace kitestudio::test {
namespace {

class ActionNodeTest : public UIActionTest {
 protected:
  // A node read from JSON for root, with the unit time set.
  ActionNode* fromJson(const std::string& text, float unitTime = 0.1f) {
    rapidjson::Document doc = json(text);
    auto* node = new ActionNode();
    node->autorelease();
    node->initWithDictionary(doc, root);
    node->setUnitTime(unitTime);
    return node;
  }
  ActionNode* fromBinary(const std::string& text) {
    BinaryDoc doc(text);
    auto* node = new ActionNode();
    node->autorelease();
    node->initWithBinary(&doc.loader, doc.root(), root);
    node->setUnitTime(0.1f);
    return node;
  }
};

float turn(float degrees) { return std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f); }

// One JSON entry makes up to five frames with its index, easing and easing
// parameters; missing colour parts are 0; the lists keep file order.
TEST_F(ActionNodeTest, JsonEntriesMakeFramesOfEachKind) {
  ActionNode* node = fromJson(R"({"ActionTag": 2, "actionframelist": [
      {"frameid": 4, "tweenType": 11, "tweenParameter": [0.5, 1.5], "positionx": 7, "positiony": 8, "opacity": 90},
      {"frameid": 9, "scalex": 2, "scaley": 3, "rotation": 45, "colorr": 200},
      {"frameid": 12, "positionx": 1}]})");
  EXPECT_EQ(node->getActionTag(), 2);
  EXPECT_EQ(node->getActionNode(), widgets[1]);
  const auto& moves = node->getFrames(kKeyframeMove);
  ASSERT_EQ(moves.size(), 2u);
  auto* move = dynamic_cast<ActionMoveFrame*>(moves.at(0));
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->getFrameIndex(), 4);
  EXPECT_EQ(move->getEasingType(), 11);
  EXPECT_EQ(move->getPosition(), kite::Vec2(7, 8));
  EXPECT_EQ(dynamic_cast<ActionMoveFrame*>(moves.at(1))->getPosition(), kite::Vec2(1, 0));
  auto* fade = dynamic_cast<ActionFadeFrame*>(node->getFrames(kKeyframeFade).at(0));
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->getFrameIndex(), 4);
  EXPECT_EQ(fade->getEasingType(), 11);
  EXPECT_EQ(fade->getOpacity(), 90);
  auto* scale = dynamic_cast<ActionScaleFrame*>(node->getFrames(kKeyframeScale).at(0));
  EXPECT_FLOAT_EQ(scale->getScaleY(), 3);
  EXPECT_EQ(scale->getEasingType(), 0);
  EXPECT_FLOAT_EQ(dynamic_cast<ActionRotationFrame*>(node->getFrames(kKeyframeRotate).at(0))->getRotation(), 45);
  EXPECT_EQ(dynamic_cast<ActionTintFrame*>(node->getFrames(kKeyframeTint).at(0))->getColor(),
            kite::Color3B(200, 0, 0));
  EXPECT_EQ(node->getFirstFrameIndex(), 4);
  EXPECT_EQ(node->getLastFrameIndex(), 12);

  // No widget with the tag, or a root that is no widget: nothing to animate, done.
  ActionNode* lost = fromJson(R"({"ActionTag": 9, "actionframelist": [{"frameid": 0, "positionx": 1},
                                                                     {"frameid": 5, "positionx": 2}]})");
  EXPECT_EQ(lost->getActionNode(), nullptr);
  EXPECT_EQ(lost->refreshActionProperty(), nullptr);
  lost->playAction();
  EXPECT_TRUE(lost->isActionDoneOnce());
  EXPECT_EQ(fromJson("{}")->getFirstFrameIndex(), 0);
}

// Binary entries: values are texts, a frame is made when its last key
// arrives; index, easing and the x values carry over from the entry before;
// colour parts default to 255; a first entry without them takes 0.
TEST_F(ActionNodeTest, BinaryEntriesCarryOver) {
  ActionNode* node = fromBinary(R"({"ActionTag": "1", "actionframelist": [
      {"positiony": "3", "scaley": "4", "colorr": "9"},
      {"frameid": "10", "tweenType": "11", "positionx": "5", "positiony": "6", "scalex": "2", "scaley": "7",
       "tweenParameter": ["0.25", "0.75"]},
      {"positiony": "8", "scaley": "1", "rotation": "30", "opacity": "60", "colorg": "20", "colorr": "40"}]})");
  EXPECT_EQ(node->getActionNode(), widgets[0]);
  struct Row {
    const char* what;
    ActionFrame* frame;
    int index, easing;
  } rows[] = {
      {"first move", node->getFrames(kKeyframeMove).at(0), 0, 0},
      {"second move", node->getFrames(kKeyframeMove).at(1), 10, 11},
      {"carried move", node->getFrames(kKeyframeMove).at(2), 10, 11},
      {"carried scale", node->getFrames(kKeyframeScale).at(2), 10, 11},
      {"rotation", node->getFrames(kKeyframeRotate).at(0), 10, 11},
      {"first tint", node->getFrames(kKeyframeTint).at(0), 0, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.frame->getFrameIndex(), row.index) << row.what;
    EXPECT_EQ(row.frame->getEasingType(), row.easing) << row.what;
  }
  auto position = [&](int i) { return dynamic_cast<ActionMoveFrame*>(node->getFrames(kKeyframeMove).at(i))->getPosition(); };
  EXPECT_EQ(position(0), kite::Vec2(0, 3));
  EXPECT_EQ(position(1), kite::Vec2(5, 6));
  EXPECT_EQ(position(2), kite::Vec2(5, 8));
  auto scale = [&](int i) { return dynamic_cast<ActionScaleFrame*>(node->getFrames(kKeyframeScale).at(i)); };
  EXPECT_FLOAT_EQ(scale(0)->getScaleX(), 0);
  EXPECT_FLOAT_EQ(scale(2)->getScaleX(), 2);
  auto tint = [&](int i) { return dynamic_cast<ActionTintFrame*>(node->getFrames(kKeyframeTint).at(i))->getColor(); };
  EXPECT_EQ(tint(0), kite::Color3B(9, 255, 255));
  EXPECT_EQ(tint(1), kite::Color3B(40, 20, 255));
  EXPECT_EQ(dynamic_cast<ActionFadeFrame*>(node->getFrames(kKeyframeFade).at(0))->getOpacity(), 60);
  // No frame list: a node without frames.
  EXPECT_EQ(fromBinary(R"({"ActionTag": "3"})")->getLastFrameIndex(), 0);
}

// The state at a time: at a frame, between two (eased from the earlier),
// before the first (its value, result false), after the last (unchanged).
TEST_F(ActionNodeTest, UpdateToTimeLine) {
  kite::Node* widget = widgets[0];
  struct Case {
    const char* what;
    const char* frames;
    float time;
    std::function<float()> get;
    float want;
    bool result;
  } cases[] = {
      {"half-way", R"([{"frameid": 10, "positionx": 0}, {"frameid": 20, "positionx": 100}])", 1.5f,
       [&] { return widget->getPositionX(); }, 50, true},
      {"at a frame", R"([{"frameid": 10, "positionx": 0}, {"frameid": 20, "positionx": 100}])", 2.0f,
       [&] { return widget->getPositionX(); }, 100, true},
      {"before the first", R"([{"frameid": 5, "positionx": 30}, {"frameid": 20, "positionx": 100}])", 0.0f,
       [&] { return widget->getPositionX(); }, 30, false},
      {"after the last", R"([{"frameid": 5, "positionx": 30}, {"frameid": 20, "positionx": 100}])", 3.0f,
       [&] { return widget->getPositionX(); }, -7, false},
      {"quartic out (the easing of the later frame)",
       R"([{"frameid": 10, "positionx": 0}, {"frameid": 20, "positionx": 100, "tweenType": 11}])",
       1.25f, [&] { return widget->getPositionX(); }, 100 * (1 - 0.75f * 0.75f * 0.75f * 0.75f), true},
      {"rotation by the difference", R"([{"frameid": 10, "rotation": 350}, {"frameid": 20, "rotation": 10}])", 1.5f,
       [&] { return turn(widget->getRotation()); }, 180, true},
      {"scale", R"([{"frameid": 0, "scalex": 1, "scaley": 1}, {"frameid": 10, "scalex": 3, "scaley": 2}])", 0.5f,
       [&] { return widget->getScaleY(); }, 1.5f, true},
      {"fade", R"([{"frameid": 0, "opacity": 0}, {"frameid": 10, "opacity": 200}])", 0.25f,
       [&] { return float(widget->getOpacity()); }, 50, true},
      {"tint", R"([{"frameid": 0, "colorr": 0, "colorg": 0, "colorb": 0}, {"frameid": 10, "colorr": 100}])", 0.5f,
       [&] { return float(widget->getColor().r); }, 50, true},
  };
  for (const Case& c : cases) {
    widget->setPosition(kite::Vec2(-7, 0));
    widget->setRotation(0);
    ActionNode* node = fromJson(std::string(R"({"ActionTag": 1, "actionframelist": )") + c.frames + "}");
    EXPECT_EQ(node->updateActionToTimeLine(c.time), c.result) << c.what;
    EXPECT_NEAR(c.get(), c.want, 0.6f) << c.what;
  }
}

// Frame indices at the ends of the int range: the spans between them are
// taken whole, for the node's timeline and the object's total time.
TEST_F(ActionNodeTest, FramesAtTheEndsOfTheIntRange) {
  const char* list = R"([{"frameid": -2147483648, "positionx": 0}, {"frameid": 2147483647, "positionx": 100}])";
  ActionNode* node = fromJson(std::string(R"({"ActionTag": 1, "actionframelist": )") + list + "}");
  kite::Spawn* spawn = node->refreshActionProperty();
  ASSERT_NE(spawn, nullptr);
  EXPECT_FLOAT_EQ(spawn->getDuration(), 4294967295.0f * 0.1f);
  EXPECT_TRUE(node->updateActionToTimeLine(0));
  EXPECT_NEAR(widgets[0]->getPositionX(), 50, 0.6f);

  rapidjson::Document doc = json(std::string(R"({"name": "wide", "unittime": 0.5, "actionnodelist": [
      {"ActionTag": 1, "actionframelist": )") + list + "}]}");
  auto* object = new ActionObject();
  object->autorelease();
  object->initWithDictionary(doc, root);
  EXPECT_FLOAT_EQ(object->getTotalTime(), 4294967295.0f * 0.5f);
}

// The timeline plays each list's frames as one sequence from the start,
// whatever the first index: frames 10 and 20 at 0.1 s make a 1 s move that
// starts at once. The rotation timeline turns with RotateTo.
TEST_F(ActionNodeTest, PlayedTimeline) {
  ActionNode* node = fromJson(R"({"ActionTag": 1, "actionframelist": [
      {"frameid": 10, "positionx": 0, "rotation": 350}, {"frameid": 20, "positionx": 100, "rotation": 10}]})");
  kite::Node* widget = widgets[0];
  node->updateActionToTimeLine(0);
  node->playAction();
  EXPECT_FALSE(node->isActionDoneOnce());
  frames(1, 0);
  frames(5);
  EXPECT_NEAR(widget->getPositionX(), 50, 0.01f);
  EXPECT_NEAR(turn(widget->getRotation()), 0, 0.01f);  // the short way from 350 to 10
  frames(6);
  EXPECT_TRUE(node->isActionDoneOnce());
  EXPECT_NEAR(widget->getPositionX(), 100, 0.01f);

  // Stopping leaves the widget where it is; a new unit time rebuilds the timeline.
  node->updateActionToTimeLine(0);
  node->playAction();
  frames(1, 0);
  frames(2);
  node->stopAction();
  frames(5);
  EXPECT_NEAR(widget->getPositionX(), 20, 0.01f);
  node->setUnitTime(0.2f);
  kite::Spawn* spawn = node->refreshActionProperty();
  ASSERT_NE(spawn, nullptr);
  EXPECT_FLOAT_EQ(spawn->getDuration(), 2.0f);
}

// Easing numbers are the engine's tween types: -1 (with four parameters)
// to 30; the custom curve with fewer parameters and unknown numbers run linear.
TEST_F(ActionNodeTest, EasingTypes) {
  kite::Node* target = kite::Node::create();
  auto progressAt = [&](ActionFrame* frame, float t) {
    target->setPosition(kite::Vec2::ZERO);
    kite::ActionInterval* action = frame->getAction(1.0f);
    action->startWithTarget(target);
    action->update(t);
    return target->getPositionX() / 100;
  };
  for (int type = -1; type <= 32; ++type) {
    auto* frame = new ActionMoveFrame();
    frame->autorelease();
    frame->setPosition(kite::Vec2(100, 0));
    frame->setEasingType(type);
    std::vector<float> parameters = {0.1f, 0.9f, 0.2f, 1.0f};
    frame->setEasingParameter(parameters);
    for (float t : {0.3f, 0.7f}) {
      float want = type == -1   ? kite::tweenfunc::bezieratFunction(0.1f, 0.9f, 0.2f, 1.0f, t)
                   : type > 30 ? t
                               : kite::tweenfunc::tweenTo(t, kite::tweenfunc::TweenType(type), nullptr);
      EXPECT_NEAR(progressAt(frame, t), want, 1e-4f) << "tween type " << type << " at " << t;
    }
  }
  auto* custom = new ActionMoveFrame();
  custom->autorelease();
  custom->setPosition(kite::Vec2(100, 0));
  custom->setEasingType(-1);
  std::vector<float> three = {0.1f, 0.9f, 0.2f};
  custom->setEasingParameter(three);
  EXPECT_NEAR(progressAt(custom, 0.3f), 0.3f, 1e-4f);

  // The base frame has no action.
  auto* plain = new ActionFrame();
  EXPECT_EQ(plain->getAction(1.0f), nullptr);
  EXPECT_TRUE(log.contains("Need a definition of <getAction> for ActionFrame"));
  EXPECT_EQ(plain->getEasingAction(nullptr), nullptr);
  plain->release();
}

// A destroyed widget reads as none: no action, done; play, stop and time
// updates leave it alone.
TEST_F(ActionNodeTest, DestroyedWidgetIsNone) {
  ActionNode* node = fromJson(R"({"ActionTag": 3, "actionframelist": [
      {"frameid": 0, "positionx": 0}, {"frameid": 10, "positionx": 100}]})");
  node->retain();
  node->playAction();
  EXPECT_FALSE(node->isActionDoneOnce());
  widgets[2]->removeFromParentAndCleanup(true);  // its actions stop; nothing else holds it
  widgets.pop_back();
  kite::test::clearPool();
  EXPECT_EQ(node->getActionNode(), nullptr);
  EXPECT_TRUE(node->isActionDoneOnce());
  node->playAction();
  node->stopAction();
  node->updateActionToTimeLine(0.5f);
  EXPECT_EQ(node->refreshActionProperty(), nullptr);
  node->release();
}

}  // namespace
}  // namespace kitestudio::test
