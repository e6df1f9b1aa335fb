#include <gtest/gtest.h>

#include "foundation/AutoreleasePool.h"
#include "foundation/EventCustom.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventFocus.h"
#include "foundation/EventKeyboard.h"
#include "foundation/EventListenerCustom.h"
#include "foundation/EventListenerFocus.h"
#include "foundation/EventListenerKeyboard.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/EventTouch.h"
#include "foundation/Touch.h"
#include "nodes/Node.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {

using Names = std::vector<std::string>;
using Code = EventTouch::EventCode;

class EventDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatcher = new EventDispatcher();
    dispatcher->setEnabled(true);
    dispatcher->setRunningSceneHook([this] { return scene; });
    scene = Node::create();
    scene->retain();
    scene->setEventDispatcher(dispatcher);
    scene->onEnter();
    t0.setTouchInfo(0, 0, 0);
    t1.setTouchInfo(1, 0, 0);
  }
  void TearDown() override {
    if (scene->isRunning()) scene->onExit();
    scene->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    dispatcher->release();
  }

  Node* child(Node* parent, int localZ = 0) {
    auto* node = Node::create();
    node->setEventDispatcher(dispatcher);
    parent->addChild(node, localZ);
    return node;
  }

  // A one-by-one listener that records its calls as "name:phase".
  EventListenerTouchOneByOne* touchListener(const std::string& name, bool claim = true, bool swallow = false) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this, name, claim](Touch* t, Event*) {
      calls.push_back(name + ":began" + std::to_string(t->getID()));
      return claim;
    };
    listener->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ":moved"); };
    listener->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ":ended"); };
    listener->setSwallowTouches(swallow);
    return listener;
  }

  EventListenerKeyboard* keyListener(const std::string& name) {
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [this, name](EventKeyboard::KeyCode, Event*) { calls.push_back(name); };
    return listener;
  }

  void touch(Code code, std::vector<Touch*> touches) {
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    dispatcher->dispatchEvent(&event);
  }
  void touch(Code code) { touch(code, {&t0}); }

  void key() {
    EventKeyboard event(EventKeyboard::KeyCode::KEY_MENU, true);
    dispatcher->dispatchEvent(&event);
  }

  EventDispatcher* dispatcher = nullptr;
  Node* scene = nullptr;
  Names calls;
  Touch t0, t1;
  bool swallowAll = false;
};

}  // namespace

// Negative fixed priorities, then scene-graph listeners, then positive ones.
TEST_F(EventDispatcherTest, FixedPrioritiesSurroundSceneGraphListeners) {
  Node* node = child(scene);
  dispatcher->addEventListenerWithFixedPriority(keyListener("+3"), 3);
  dispatcher->addEventListenerWithSceneGraphPriority(keyListener("node"), node);
  dispatcher->addEventListenerWithFixedPriority(keyListener("-5"), -5);
  key();
  dispatcher->addEventListenerWithFixedPriority(touchListener("+3", false), 3);
  dispatcher->addEventListenerWithSceneGraphPriority(touchListener("node", false), node);
  dispatcher->addEventListenerWithFixedPriority(touchListener("-5", false), -5);
  touch(Code::BEGAN);
  EXPECT_EQ(calls, (Names{"-5", "node", "+3", "-5:began0", "node:began0", "+3:began0"}));
}

// Front-most first: higher local z, children drawn after their parent unless
// their z is negative, and global z outweighing the tree.
TEST_F(EventDispatcherTest, SceneGraphOrderFollowsDrawingOrder) {
  Node* a = child(scene, 1);
  Node* b = child(scene, 2);
  Node* under = child(b, -1);
  Node* over = child(b, 1);
  for (auto [node, name] : {std::pair{a, "a"}, {b, "b"}, {under, "under"}, {over, "over"}})
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener(name), node);
  key();
  EXPECT_EQ(calls, (Names{"over", "b", "under", "a"}));

  calls.clear();
  b->setGlobalZOrder(-1);  // b's subtree keeps 0 except b itself
  key();
  EXPECT_EQ(calls, (Names{"over", "under", "a", "b"}));

  calls.clear();
  a->setLocalZOrder(5);  // re-sorted after a z change
  b->setGlobalZOrder(0);
  key();
  EXPECT_EQ(calls, (Names{"a", "over", "b", "under"}));
}

// Moves and ends reach only listeners that claimed the touch at its start.
TEST_F(EventDispatcherTest, OnlyClaimingListenersFollowTheTouch) {
  dispatcher->addEventListenerWithFixedPriority(touchListener("yes", true), 1);
  dispatcher->addEventListenerWithFixedPriority(touchListener("no", false), 2);
  touch(Code::BEGAN);
  touch(Code::MOVED);
  touch(Code::ENDED);
  touch(Code::MOVED);  // ended: no longer claimed
  EXPECT_EQ(calls, (Names{"yes:began0", "no:began0", "yes:moved", "yes:ended"}));
}

// A swallowed touch stops lower one-by-one listeners; all-at-once listeners get
// the rest, or nothing when every touch was swallowed.
TEST_F(EventDispatcherTest, SwallowingHidesTouchesFromLaterListeners) {
  auto* swallower = EventListenerTouchOneByOne::create();
  swallower->onTouchBegan = [this](Touch* t, Event*) {
    calls.push_back("swallower:began" + std::to_string(t->getID()));
    return t->getID() == 0 || swallowAll;
  };
  swallower->setSwallowTouches(true);
  dispatcher->addEventListenerWithFixedPriority(swallower, 1);
  dispatcher->addEventListenerWithFixedPriority(touchListener("low"), 2);

  touch(Code::BEGAN, {&t0, &t1});
  EXPECT_EQ(calls, (Names{"swallower:began0", "swallower:began1", "low:began1"}));

  auto* all = EventListenerTouchAllAtOnce::create();
  all->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event*) {
    calls.push_back("all:" + std::to_string(touches.size()) + ":" + std::to_string(touches[0]->getID()));
  };
  dispatcher->addEventListenerWithFixedPriority(all, 3);
  calls.clear();
  touch(Code::BEGAN, {&t0, &t1});
  EXPECT_EQ(calls, (Names{"swallower:began0", "swallower:began1", "low:began1", "all:1:1"}));

  calls.clear();
  swallowAll = true;
  touch(Code::BEGAN, {&t0, &t1});
  EXPECT_EQ(calls, (Names{"swallower:began0", "swallower:began1"}));
}

// A listener removed in its own callback gets nothing more, even later in the
// same dispatch, and the dispatcher lets it go when the dispatch ends.
TEST_F(EventDispatcherTest, RemovedDuringDispatchIsSkippedAndReleasedAtEnd) {
  auto* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [this, listener](Touch* t, Event*) {
    calls.push_back("self:began" + std::to_string(t->getID()));
    dispatcher->removeEventListener(listener);
    EXPECT_EQ(listener->getReferenceCount(), 3u);  // ours, the pool's and the dispatcher's
    return true;
  };
  listener->retain();
  dispatcher->addEventListenerWithFixedPriority(listener, 1);
  dispatcher->addEventListenerWithFixedPriority(touchListener("other", false), 2);
  touch(Code::BEGAN, {&t0, &t1});
  EXPECT_EQ(calls, (Names{"self:began0", "other:began0", "other:began1"}));
  EXPECT_EQ(listener->getReferenceCount(), 2u);
  EXPECT_TRUE(listener->getClaimedTouches().empty());
  listener->release();
}

// Added during a dispatch: nothing of that dispatch, everything from the next;
// removed and re-added in one dispatch: delivered once afterwards.
TEST_F(EventDispatcherTest, AddedDuringDispatchJoinsNextDispatch) {
  auto* late = keyListener("late");
  auto* again = keyListener("again");
  dispatcher->addEventListenerWithFixedPriority(again, 2);
  bool first = true;
  auto* adder = EventListenerKeyboard::create();
  adder->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) {
    calls.push_back("adder");
    if (!first) return;
    first = false;
    dispatcher->addEventListenerWithFixedPriority(late, 3);
    dispatcher->removeEventListener(again);
    dispatcher->addEventListenerWithFixedPriority(again, 2);
  };
  dispatcher->addEventListenerWithFixedPriority(adder, 1);
  key();
  EXPECT_EQ(calls, (Names{"adder"}));
  calls.clear();
  key();
  EXPECT_EQ(calls, (Names{"adder", "again", "late"}));
}

// stopPropagation ends the dispatch for every rank and every remaining touch.
TEST_F(EventDispatcherTest, StopPropagationEndsTheWholeDispatch) {
  auto* stopper = EventListenerTouchOneByOne::create();
  stopper->onTouchBegan = [this](Touch* t, Event* e) {
    calls.push_back("stopper:began" + std::to_string(t->getID()));
    e->stopPropagation();
    return false;
  };
  dispatcher->addEventListenerWithFixedPriority(stopper, -1);
  dispatcher->addEventListenerWithSceneGraphPriority(touchListener("node"), child(scene));
  auto* all = EventListenerTouchAllAtOnce::create();
  all->onTouchesBegan = [this](const std::vector<Touch*>&, Event*) { calls.push_back("all"); };
  dispatcher->addEventListenerWithFixedPriority(all, 1);
  touch(Code::BEGAN, {&t0, &t1});
  EXPECT_EQ(calls, (Names{"stopper:began0"}));
}

// A node's listeners receive only while it runs: added off-stage they wait
// for onEnter, and onExit pauses them.
TEST_F(EventDispatcherTest, SceneGraphListenersFollowTheNodeLifecycle) {
  Node* offStage = Node::create();
  offStage->retain();
  offStage->setEventDispatcher(dispatcher);
  dispatcher->addEventListenerWithSceneGraphPriority(keyListener("node"), offStage);
  key();
  EXPECT_TRUE(calls.empty());
  scene->addChild(offStage);
  key();
  EXPECT_EQ(calls, (Names{"node"}));
  offStage->removeFromParent();
  key();
  EXPECT_EQ(calls, (Names{"node"}));
  offStage->release();
}

// With two visible cameras a scene-graph listener is offered a touch per camera.
TEST_F(EventDispatcherTest, CameraPassesOfferTouchesOncePerCamera) {
  int passes = 0;
  dispatcher->setCameraPassHook([&](Node*, const std::function<bool()>& offer) {
    for (int camera = 1; camera >= 0; --camera) {
      ++passes;
      if (offer()) return true;
    }
    return false;
  });
  dispatcher->addEventListenerWithSceneGraphPriority(touchListener("node", false), child(scene));
  touch(Code::BEGAN);
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(calls, (Names{"node:began0", "node:began0"}));
}

// Without a running scene scene-graph sorting waits and touches skip those
// listeners; once a scene runs they are sorted and reached.
TEST_F(EventDispatcherTest, NoRunningScenePostponesSceneGraphListeners) {
  Node* low = child(scene, 1);
  Node* high = child(scene, 2);
  dispatcher->setRunningSceneHook(nullptr);
  dispatcher->addEventListenerWithSceneGraphPriority(touchListener("low", false), low);
  dispatcher->addEventListenerWithSceneGraphPriority(touchListener("high", false), high);
  touch(Code::BEGAN);
  EXPECT_TRUE(calls.empty());
  dispatcher->setRunningSceneHook([this] { return scene; });
  touch(Code::BEGAN);
  EXPECT_EQ(calls, (Names{"high:began0", "low:began0"}));
}

// Removal by type, by target and all at once, with the internal custom ids kept.
TEST_F(EventDispatcherTest, BulkRemovalKeepsWhatItMust) {
  Node* parent = child(scene);
  Node* leaf = child(parent);
  dispatcher->addEventListenerWithSceneGraphPriority(keyListener("parent"), parent);
  dispatcher->addEventListenerWithSceneGraphPriority(keyListener("leaf"), leaf);
  auto* focus = EventListenerFocus::create();
  focus->onFocusChanged = [this](ui::Widget*, ui::Widget*) { calls.push_back("focus"); };
  dispatcher->addEventListenerWithFixedPriority(focus, 1);
  dispatcher->addCustomEventListener("event_come_to_background", [this](EventCustom*) { calls.push_back("bg"); });
  dispatcher->addCustomEventListener("score", [this](EventCustom*) { calls.push_back("score"); });

  dispatcher->removeEventListenersForType(EventListener::Type::FOCUS);
  dispatcher->removeEventListenersForType(EventListener::Type::CUSTOM);
  EventFocus focusEvent(nullptr, nullptr);
  dispatcher->dispatchEvent(&focusEvent);
  EXPECT_EQ(calls, (Names{"focus"}));

  dispatcher->removeEventListenersForTarget(parent, true);
  key();
  EXPECT_EQ(calls, (Names{"focus"}));

  dispatcher->removeAllEventListeners();
  dispatcher->dispatchCustomEvent("score");
  dispatcher->dispatchCustomEvent("event_come_to_background");
  dispatcher->dispatchEvent(&focusEvent);
  EXPECT_EQ(calls, (Names{"focus", "bg"}));
}

namespace {
// Reads the dirty flags the dispatcher keeps per listener id.
class FlagProbe : public EventDispatcher {
 public:
  int flagOf(const std::string& id) const {
    auto it = _priorityDirtyFlagMap.find(id);
    return it == _priorityDirtyFlagMap.end() ? -1 : static_cast<int>(it->second);
  }
};
}  // namespace

// A disabled dispatcher delivers nothing and leaves its dirty flags alone.
TEST_F(EventDispatcherTest, DisabledDispatcherDeliversNothing) {
  auto* probe = new FlagProbe();
  probe->addEventListenerWithFixedPriority(keyListener("k"), 1);
  ASSERT_EQ(probe->flagOf(EventListenerKeyboard::LISTENER_ID), 1);
  EventKeyboard event(EventKeyboard::KeyCode::KEY_BACK, true);
  probe->dispatchEvent(&event);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(probe->flagOf(EventListenerKeyboard::LISTENER_ID), 1);
  probe->setEnabled(true);
  probe->dispatchEvent(&event);
  EXPECT_EQ(calls, (Names{"k"}));
  EXPECT_EQ(probe->flagOf(EventListenerKeyboard::LISTENER_ID), 0);
  probe->release();
}

// Incomplete listeners, priority 0, a missing node and double registration are
// refused with a log line; nothing is called through an empty callback.
TEST_F(EventDispatcherTest, RefusesBadRegistrations) {
  test::LogCapture capture;
  auto* noBegan = EventListenerTouchOneByOne::create();
  noBegan->onTouchEnded = [](Touch*, Event*) {};
  dispatcher->addEventListenerWithFixedPriority(noBegan, 1);
  EXPECT_FALSE(noBegan->isRegistered());

  auto* keyboard = keyListener("k");
  dispatcher->addEventListenerWithFixedPriority(keyboard, 0);
  EXPECT_FALSE(keyboard->isRegistered());
  dispatcher->addEventListenerWithSceneGraphPriority(keyboard, nullptr);
  EXPECT_FALSE(keyboard->isRegistered());
  dispatcher->addEventListenerWithFixedPriority(nullptr, 1);
  EXPECT_EQ(dispatcher->addCustomEventListener("x", nullptr), nullptr);

  dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
  dispatcher->addEventListenerWithFixedPriority(keyboard, 2);
  EXPECT_EQ(keyboard->getFixedPriority(), 1);
  key();
  EXPECT_EQ(calls, (Names{"k"}));
  EXPECT_GE(capture.lines().size(), 6u);
  EXPECT_TRUE(capture.contains("a required callback is not set"));
  EXPECT_TRUE(capture.contains("fixed priority 0"));
  EXPECT_TRUE(capture.contains("already registered"));

  // A custom listener under a touch listener id sits in the touch table: a
  // touch passes it over and a custom event skips the empty touch callback.
  dispatcher->addCustomEventListener(EventListenerTouchOneByOne::LISTENER_ID, [this](EventCustom*) {
    calls.push_back("custom");
  });
  dispatcher->addEventListenerWithFixedPriority(touchListener("t", false), 2);
  touch(Code::BEGAN);
  dispatcher->dispatchCustomEvent(EventListenerTouchOneByOne::LISTENER_ID);
  EXPECT_EQ(calls, (Names{"k", "t:began0", "custom"}));
}

// setPriority re-sorts fixed listeners; scene-graph ones are left alone.
TEST_F(EventDispatcherTest, SetPriorityReorders) {
  auto* first = keyListener("first");
  auto* second = keyListener("second");
  dispatcher->addEventListenerWithFixedPriority(first, 1);
  dispatcher->addEventListenerWithFixedPriority(second, 2);
  key();
  dispatcher->setPriority(first, 3);
  auto* node = keyListener("node");
  dispatcher->addEventListenerWithSceneGraphPriority(node, child(scene));
  dispatcher->setPriority(node, 5);
  key();
  EXPECT_EQ(node->getFixedPriority(), 0);
  EXPECT_EQ(calls, (Names{"first", "second", "node", "second", "first"}));
}

// A callback that destroys its own node, dispatches again and removes other
// listeners mid-dispatch leaves every table consistent.
TEST_F(EventDispatcherTest, CallbacksMayReshapeTheTablesTheyRunFrom) {
  Node* doomed = child(scene, 3);
  Node* other = child(scene, 1);
  auto* victim = touchListener("victim", false);
  dispatcher->addEventListenerWithSceneGraphPriority(victim, other);
  auto* killer = EventListenerTouchOneByOne::create();
  killer->onTouchBegan = [&](Touch*, Event*) {
    calls.push_back("killer");
    key();  // nested dispatch
    dispatcher->removeEventListener(victim);
    doomed->removeFromParent();  // the last reference: the node dies here
    dispatcher->removeAllEventListeners();
    return true;
  };
  dispatcher->addEventListenerWithSceneGraphPriority(killer, doomed);
  dispatcher->addEventListenerWithFixedPriority(keyListener("key"), 1);
  dispatcher->addEventListenerWithFixedPriority(touchListener("fixed", false), 1);
  PoolManager::getInstance()->getCurrentPool()->clear();  // the parent holds the only reference
  touch(Code::BEGAN, {&t0, &t1});
  EXPECT_EQ(calls, (Names{"killer", "key"}));
  calls.clear();
  touch(Code::BEGAN);
  key();
  EXPECT_TRUE(calls.empty());
}
