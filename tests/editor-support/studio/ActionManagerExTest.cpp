#include <gtest/gtest.h>

#include <string>

#include "actions/ActionInstant.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/ActionNode.h"
#include "editor-support/studio/ActionObject.h"
#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/UIActionFixture.h"

namespace kitestudio::test {
namespace {

// Widget 1 moves from x 0 at frame 10 to x 200 at frame 30; widget 2 fades
// from frame 0 to 5. At 0.1 s per frame: 2 s in all.
const char* kAnimation = R"({"actionlist": [
  {"name": "walk", "loop": false, "unittime": 0.1, "actionnodelist": [
    {"ActionTag": 1, "actionframelist": [{"frameid": 10, "positionx": 0}, {"frameid": 30, "positionx": 200}]},
    {"ActionTag": 2, "actionframelist": [{"frameid": 0, "opacity": 0}, {"frameid": 5, "opacity": 250}]}]},
  {"name": "empty", "actionnodelist": []},
  {"name": "walk", "unittime": 1}]})";

class ActionManagerExTest : public UIActionTest {
 protected:
  ActionManagerEx* manager() { return ActionManagerEx::getInstance(); }
  void loadJson(const char* path, const char* text = kAnimation) {
    rapidjson::Document doc = json(text);
    manager()->initWithDictionary(path, doc, root);
  }
  kite::CallFunc* counter(int* count) {
    return kite::CallFunc::create([count] { ++*count; });
  }
};

// JSON and binary "animation" data load per file name: the first action of
// a name, the total time over the nodes, the unit time a binary object
// without "unittime" keeps.
TEST_F(ActionManagerExTest, LoadsJsonAndBinaryPerFileName) {
  loadJson("ui/menus/Layout.json");
  ActionObject* walk = manager()->getActionByName("other/Layout.json", "walk");
  ASSERT_NE(walk, nullptr);
  EXPECT_FLOAT_EQ(walk->getUnitTime(), 0.1f);
  EXPECT_FLOAT_EQ(walk->getTotalTime(), 2.0f);
  EXPECT_EQ(walk->getActionNodes().size(), 2u);
  EXPECT_FALSE(walk->getLoop());
  ActionObject* empty = manager()->getActionByName("Layout.json", "empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_FLOAT_EQ(empty->getUnitTime(), 0);  // no "unittime" in JSON
  EXPECT_FLOAT_EQ(empty->getTotalTime(), 0);
  EXPECT_EQ(manager()->getActionByName("Layout.json", "Walk"), nullptr);
  EXPECT_EQ(manager()->getActionByName("Missing.json", "walk"), nullptr);
  EXPECT_EQ(manager()->playActionByName("Missing.json", "walk"), nullptr);
  EXPECT_EQ(manager()->stopActionByName("Layout.json", "none"), nullptr);

  BinaryDoc doc(R"({"animation": {"actionlist": [
      {"name": "hop", "loop": "1", "actionnodelist": [
        {"ActionTag": "1", "actionframelist": [{"frameid": "0", "positionx": "0", "positiony": "0"},
                                              {"frameid": "20", "positionx": "10", "positiony": "0"}]}]},
      {"name": "idle", "unittime": "0.5"}]}})");
  manager()->initWithBinary("ui/Layout.ksb", root, &doc.loader, doc.member("animation"));
  ActionObject* hop = manager()->getActionByName("Layout.ksb", "hop");
  ASSERT_NE(hop, nullptr);
  EXPECT_TRUE(hop->getLoop());
  EXPECT_FLOAT_EQ(hop->getUnitTime(), 0.1f);
  EXPECT_FLOAT_EQ(hop->getTotalTime(), 2.0f);
  EXPECT_FLOAT_EQ(manager()->getActionByName("Layout.ksb", "idle")->getUnitTime(), 0.5f);
  // An "animation" node without "actionlist" still replaces the file's entry.
  BinaryDoc none(R"({"animation": {"other": "1"}})");
  manager()->initWithBinary("Layout.ksb", root, &none.loader, none.member("animation"));
  EXPECT_EQ(manager()->getActionByName("Layout.ksb", "hop"), nullptr);
}

// Playing by name: the widgets show time 0, the nodes' actions run, the
// finish callback runs once at the end and the action stops; a later play()
// keeps the callback; play() restarts from time 0; stop ends it.
TEST_F(ActionManagerExTest, PlayStopAndFinish) {
  loadJson("Layout.json");
  widgets[0]->setPositionX(-50);
  int finished = 0;
  ActionObject* walk = manager()->playActionByName("Layout.json", "walk", counter(&finished));
  ASSERT_NE(walk, nullptr);
  EXPECT_TRUE(walk->isPlaying());
  EXPECT_FLOAT_EQ(widgets[0]->getPositionX(), 0);
  EXPECT_EQ(widgets[1]->getOpacity(), 0);
  frames(1, 0);
  frames(10);  // 1 s
  EXPECT_NEAR(widgets[0]->getPositionX(), 100, 0.01f);
  EXPECT_EQ(widgets[1]->getOpacity(), 250);
  EXPECT_EQ(finished, 0);
  frames(12);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(walk->isPlaying());
  frames(5);
  EXPECT_EQ(finished, 1);

  walk->play();
  EXPECT_FLOAT_EQ(widgets[0]->getPositionX(), 0);
  frames(1, 0);
  frames(5);
  walk->play();  // again from time 0
  EXPECT_FLOAT_EQ(widgets[0]->getPositionX(), 0);
  EXPECT_FLOAT_EQ(walk->getCurrentTime(), 0);
  frames(1, 0);
  frames(22);
  EXPECT_EQ(finished, 2);

  walk->play();
  frames(1, 0);
  frames(3);
  EXPECT_EQ(manager()->stopActionByName("Layout.json", "walk"), walk);
  EXPECT_FALSE(walk->isPlaying());
  const float stoppedAt = widgets[0]->getPositionX();
  frames(30);
  EXPECT_FLOAT_EQ(widgets[0]->getPositionX(), stoppedAt);
  EXPECT_EQ(finished, 2);

  // Time updates set the widgets without playing.
  walk->updateToFrameByTime(2.0f);
  EXPECT_FLOAT_EQ(walk->getCurrentTime(), 2.0f);
  EXPECT_NEAR(widgets[0]->getPositionX(), 100, 0.01f);
}

// Loop: every end runs the callback and starts again. An action without
// nodes ends on the first frame; with loop on, on every frame. pause() marks
// the action and halts nothing.
TEST_F(ActionManagerExTest, LoopEmptyActionsAndPause) {
  loadJson("Layout.json");
  int empties = 0;
  ActionObject* empty = manager()->playActionByName("Layout.json", "empty", counter(&empties));
  frames(1);  // a new check's first frame only starts its clock
  frames(1);
  EXPECT_EQ(empties, 1);
  frames(3);
  EXPECT_EQ(empties, 1);
  empty->setLoop(true);
  empty->play();
  frames(1);
  frames(3);
  EXPECT_EQ(empties, 4);
  EXPECT_TRUE(empty->isPlaying());
  empty->stop();

  int loops = 0;
  ActionObject* walk = manager()->getActionByName("Layout.json", "walk");
  walk->setLoop(true);
  walk->play(counter(&loops));
  for (int i = 0; i < 3; ++i) {
    frames(1, 0);
    frames(22);
  }
  EXPECT_EQ(loops, 3);
  walk->setLoop(false);
  walk->pause();
  EXPECT_FALSE(walk->isPlaying());
  frames(1, 0);
  frames(22);
  EXPECT_EQ(loops, 4);  // the end is still found
}

// A load that replaces a file's actions while one plays stops the old ones
// first: once the pool drains, no per-frame check is left for them. The
// same for releasing all actions and for an action that dies while scheduled.
TEST_F(ActionManagerExTest, ReplacedActionsStopFirst) {
  loadJson("a/Layout.json");
  int finished = 0;
  ActionObject* walk = manager()->playActionByName("Layout.json", "walk", counter(&finished));
  frames(1, 0);
  frames(3);
  loadJson("b/Layout.json", R"({"actionlist": [{"name": "walk", "actionnodelist": []}]})");
  kite::test::clearPool();
  frames(30);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActionsInTarget(widgets[0]), 0);
  EXPECT_NE(manager()->getActionByName("Layout.json", "walk"), walk);

  manager()->playActionByName("Layout.json", "walk", counter(&finished));
  manager()->releaseActions();
  kite::test::clearPool();
  frames(3);
  EXPECT_EQ(finished, 0);

  auto* loose = new ActionObject();
  loose->play();
  loose->release();
  frames(3);

  // A callback that drops every action, the running one included.
  loadJson("Layout.json");
  ActionObject* empty = manager()->getActionByName("Layout.json", "empty");
  empty->setLoop(true);
  empty->play(kite::CallFunc::create([this] { manager()->releaseActions(); }));
  kite::test::clearPool();
  frames(3);
  EXPECT_EQ(manager()->getActionByName("Layout.json", "empty"), nullptr);
}

// A widget destroyed while its action is stored reads as done: the action
// still ends, and play, stop and time updates skip the widget.
TEST_F(ActionManagerExTest, DestroyedWidgetEndsItsPart) {
  loadJson("Layout.json");
  int finished = 0;
  ActionObject* walk = manager()->playActionByName("Layout.json", "walk", counter(&finished));
  frames(1, 0);
  frames(2);
  widgets[0]->removeFromParentAndCleanup(true);
  widgets.erase(widgets.begin());
  kite::test::clearPool();
  frames(4);
  EXPECT_EQ(finished, 1);  // widget 2's fade is over; widget 1 is gone
  walk->play();
  walk->updateToFrameByTime(1.0f);
  walk->stop();
  walk->play();
  frames(1, 0);
  frames(6);
  EXPECT_EQ(finished, 2);
}

}  // namespace
}  // namespace kitestudio::test
