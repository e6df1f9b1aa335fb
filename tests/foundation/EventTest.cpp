/*
 * Tests event objects, listener classes and the dispatcher. Plain events are built and read back
 * directly. Listener tests make listeners with create(), fill in their callback fields, register
 * them on a dispatcher made with new and setEnabled(true), then dispatch events and record which
 * callbacks ran. Each such test releases its dispatcher and calls clearPool at the end. The
 * view-to-GL converter is shared state that getLocation reads, so the one test that installs it
 * clears it again.
 */
#include <gtest/gtest.h>

#include "foundation/AutoreleasePool.h"
#include "foundation/EventAcceleration.h"
#include "foundation/EventCustom.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventFocus.h"
#include "foundation/EventKeyboard.h"
#include "foundation/EventListenerAcceleration.h"
#include "foundation/EventListenerCustom.h"
#include "foundation/EventListenerFocus.h"
#include "foundation/EventListenerKeyboard.h"
#include "foundation/EventListenerMouse.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/EventMouse.h"
#include "foundation/EventTouch.h"
#include "foundation/Touch.h"
#include "support/ClearPool.h"

using namespace kite;
using kite::test::clearPool;

namespace {

// Flips y in a 480-high view, as the director's conversion does.
Vec2 flipY(const Vec2& p) { return Vec2(p.x, 480.0f - p.y); }

}  // namespace

// First and second moves of a touch: start capture, previous point, converted delta.
TEST(Touch, SetTouchInfoCapturesStartAndTracksPrevious) {
  Touch touch;
  // On the first call, start, current and previous locations are all the given point, so the delta
  // is zero.
  touch.setTouchInfo(3, 100, 200);
  EXPECT_EQ(touch.getID(), 3);
  EXPECT_EQ(touch.getStartLocationInView(), Vec2(100, 200));
  EXPECT_EQ(touch.getLocationInView(), Vec2(100, 200));
  EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(100, 200));
  EXPECT_EQ(touch.getDelta(), Vec2(0, 0));

  // Installed before the second move, so from here on getLocation flips y: 190 becomes 480 - 190 =
  // 290, and the start point 200 becomes 280.
  setViewToGLConverter(&flipY);
  touch.setTouchInfo(3, 110, 190);
  EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(100, 200));
  EXPECT_EQ(touch.getLocationInView(), Vec2(110, 190));
  EXPECT_EQ(touch.getStartLocationInView(), Vec2(100, 200));
  EXPECT_EQ(touch.getLocation(), Vec2(110, 290));
  EXPECT_EQ(touch.getStartLocation(), Vec2(100, 280));
  // The delta comes from the converted points, not the view points: x is 110 - 100 = 10 and y is
  // 290 - 280 = 10, where the view y went down from 200 to 190.
  EXPECT_EQ(touch.getDelta(), Vec2(10, 10));
  // With the converter cleared, the same touch reports view coordinates again, so the converter is
  // applied when the location is read.
  setViewToGLConverter(nullptr);
  EXPECT_EQ(touch.getLocation(), Vec2(110, 190));
}

// Unlike a touch, the mouse keeps its old previous point when capturing the start.
TEST(EventMouse, FirstCursorPositionKeepsPreviousAtZero) {
  EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
  // Before any button is set, the button reads -1.
  EXPECT_EQ(event.getMouseButton(), -1);
  event.setCursorPosition(5, 6);
  EXPECT_EQ(event.getLocationInView(), Vec2(5, 6));
  EXPECT_EQ(event.getStartLocationInView(), Vec2(5, 6));
  EXPECT_EQ(event.getPreviousLocationInView(), Vec2(0, 0));
  EXPECT_EQ(event.getCursorX(), 5);
  EXPECT_EQ(event.getCursorY(), 6);
}

// Constructor argument order and ownership rules of the small event kinds.
TEST(Event, KindsKeepWhatTheyAreGiven) {
  // Made-up addresses serve only as identities; the assertions just compare them.
  auto* a = reinterpret_cast<ui::Widget*>(0x10);
  auto* b = reinterpret_cast<ui::Widget*>(0x20);
  // The first argument is the widget losing focus and the second the one gaining it.
  EventFocus focus(a, b);
  EXPECT_EQ(focus.getWidgetGettingFocus(), b);
  EXPECT_EQ(focus.getWidgetLosingFocus(), a);

  int payload = 7;
  {
    EventCustom custom("ping");
    custom.setUserData(&payload);
    EXPECT_EQ(custom.getType(), Event::Type::CUSTOM);
    EXPECT_EQ(custom.getEventName(), "ping");
    EXPECT_EQ(custom.getUserData(), &payload);
  }
  EXPECT_EQ(payload, 7);

  Acceleration sample;
  sample.x = 0.5;
  EventAcceleration accEvent(sample);
  // Changing the sample after construction leaves the event's value at 0.5, so the event holds its
  // own object, with a reference count of 1.
  sample.x = 9;
  EXPECT_EQ(accEvent.getAcceleration()->x, 0.5);
  EXPECT_EQ(accEvent.getAcceleration()->getReferenceCount(), 1u);

  EventTouch touchEvent;
  // Twenty touches are all kept.
  std::vector<Touch> touches(20);
  std::vector<Touch*> pointers;
  for (auto& t : touches) pointers.push_back(&t);
  touchEvent.setTouches(pointers);
  EXPECT_EQ(touchEvent.getTouches().size(), 20u);
}

// Which listeners are complete enough to be registered.
TEST(EventListener, CheckAvailableByClass) {
  auto* oneByOne = EventListenerTouchOneByOne::create();
  oneByOne->onTouchMoved = [](Touch*, Event*) {};
  oneByOne->onTouchEnded = [](Touch*, Event*) {};
  oneByOne->onTouchCancelled = [](Touch*, Event*) {};
  // Moved, ended and cancelled are not enough; a one-by-one listener becomes available only once
  // onTouchBegan is set.
  EXPECT_FALSE(oneByOne->checkAvailable());
  oneByOne->onTouchBegan = [](Touch*, Event*) { return true; };
  EXPECT_TRUE(oneByOne->checkAvailable());

  auto* allAtOnce = EventListenerTouchAllAtOnce::create();
  // With no callbacks it is unavailable; one callback, here cancelled, is enough.
  EXPECT_FALSE(allAtOnce->checkAvailable());
  allAtOnce->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
  EXPECT_TRUE(allAtOnce->checkAvailable());

  auto* keyboard = EventListenerKeyboard::create();
  EXPECT_FALSE(keyboard->checkAvailable());
  keyboard->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
  EXPECT_TRUE(keyboard->checkAvailable());

  // A mouse listener is available even with no callbacks set.
  EXPECT_TRUE(EventListenerMouse::create()->checkAvailable());

  auto* focus = EventListenerFocus::create();
  EXPECT_FALSE(focus->checkAvailable());
  focus->onFocusChanged = [](ui::Widget*, ui::Widget*) {};
  EXPECT_TRUE(focus->checkAvailable());

  EXPECT_FALSE(EventListenerAcceleration::create(nullptr)->checkAvailable());
  EXPECT_TRUE(EventListenerAcceleration::create([](Acceleration*, Event*) {})->checkAvailable());

  EXPECT_FALSE(EventListenerCustom::create("x", nullptr)->checkAvailable());
  auto* custom = EventListenerCustom::create("game_over", [](EventCustom*) {});
  EXPECT_TRUE(custom->checkAvailable());
  EXPECT_EQ(custom->getListenerID(), "game_over");
  EXPECT_EQ(custom->getType(), EventListener::Type::CUSTOM);
  // A listener that has just been made is not registered, is paused and is enabled.
  EXPECT_FALSE(custom->isRegistered());
  EXPECT_TRUE(custom->isPaused());
  EXPECT_TRUE(custom->isEnabled());
  clearPool();
}

// The adapters each class installs pick the callback from the event; an event
// of another class under the same id reaches no callback.
TEST(EventListener, AdaptersRouteByEventContent) {
  auto* dispatcher = new EventDispatcher();
  dispatcher->setEnabled(true);
  std::vector<std::string> calls;
  auto* keyboard = EventListenerKeyboard::create();
  keyboard->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
    calls.push_back("released " + std::to_string(static_cast<int>(code)));
  };
  auto* mouse = EventListenerMouse::create();
  mouse->onMouseDown = [&](Event*) { calls.push_back("down"); };
  dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
  dispatcher->addEventListenerWithFixedPriority(mouse, 1);
  // A custom listener under the keyboard listener's own id, to show that ids alone do not route
  // events.
  dispatcher->addCustomEventListener(EventListenerKeyboard::LISTENER_ID,
                                     [&](EventCustom*) { calls.push_back("custom"); });

  EventKeyboard down(EventKeyboard::KeyCode::KEY_BACK, true), up(EventKeyboard::KeyCode::KEY_BACK, false);
  EventMouse none(EventMouse::MouseEventType::MOUSE_NONE), mouseDown(EventMouse::MouseEventType::MOUSE_DOWN);
  // The pressed event reaches nothing because only onKeyReleased is set; the released event gives
  // "released 7", KEY_BACK's value as an int.
  dispatcher->dispatchEvent(&down);
  dispatcher->dispatchEvent(&up);
  // MOUSE_NONE reaches no mouse callback, and only MOUSE_DOWN adds "down".
  dispatcher->dispatchEvent(&none);
  dispatcher->dispatchEvent(&mouseDown);
  // Only "custom" is added here: the keyboard adapter ignores a custom event, and the custom
  // callback was not called for the keyboard events.
  dispatcher->dispatchCustomEvent(EventListenerKeyboard::LISTENER_ID);
  EXPECT_EQ(calls, (std::vector<std::string>{"released 7", "down", "custom"}));
  dispatcher->release();
  clearPool();
}

// A clone copies callbacks, claimed touches and swallowing but not registration.
TEST(EventListener, CloneOfOneByOneKeepsClaimsAndSwallow) {
  EventDispatcher* dispatcher = new EventDispatcher();
  dispatcher->setEnabled(true);
  int began = 0;
  auto* listener = EventListenerTouchOneByOne::create();
  // Always returns true and so claims each touch; the two touches dispatched bring began to 2.
  listener->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
  listener->setSwallowTouches(true);
  dispatcher->addEventListenerWithFixedPriority(listener, 1);
  Touch t1, t2;
  EventTouch event;
  event.setTouches({&t1, &t2});
  dispatcher->dispatchEvent(&event);
  ASSERT_EQ(listener->getClaimedTouches().size(), 2u);

  auto* clone = listener->clone();
  EXPECT_EQ(clone->getClaimedTouches(), listener->getClaimedTouches());
  EXPECT_TRUE(clone->isSwallowTouches());
  EXPECT_FALSE(clone->isRegistered());
  EXPECT_EQ(clone->getAssociatedNode(), nullptr);
  // The clone's callback is a copy that still holds the same counter by reference, so one more
  // call makes 2 + 1 = 3.
  clone->onTouchBegan(&t1, &event);
  EXPECT_EQ(began, 3);
  dispatcher->release();
  clearPool();
}

// Each callback replaces or clears itself, and removes its listener, then
// reads what it captured: the dispatcher calls a copy, so that is still there.
TEST(EventListener, CallbackMayReplaceItselfAndRemoveItsListener) {
  auto* dispatcher = new EventDispatcher();
  dispatcher->setEnabled(true);
  std::vector<std::string> calls;
  // 64 characters put the string's buffer on the heap. Each callback reads its size only after
  // replacing or clearing itself, so a recorded 64 shows the closure being run was still alive.
  const std::string tag(64, 'x');  // captured by value: lives on the heap
  auto note = [&calls](const std::string& what, const std::string& captured) {
    calls.push_back(what + " " + std::to_string(captured.size()));
  };

  auto* keyboard = EventListenerKeyboard::create();
  keyboard->onKeyPressed = [=](EventKeyboard::KeyCode, Event*) {
    keyboard->onKeyPressed = nullptr;
    dispatcher->removeEventListener(keyboard);
    note("key", tag);
  };
  auto* mouse = EventListenerMouse::create();
  mouse->onMouseDown = [=](Event*) {
    mouse->onMouseDown = [](Event*) {};
    note("mouse", tag);
  };
  auto* touch = EventListenerTouchOneByOne::create();
  touch->onTouchBegan = [=](Touch*, Event*) {
    touch->onTouchBegan = [](Touch*, Event*) { return false; };
    note("began", tag);
    return true;
  };
  touch->onTouchEnded = [=](Touch*, Event*) {
    touch->onTouchEnded = nullptr;
    dispatcher->removeEventListener(touch);
    note("ended", tag);
  };
  auto* touches = EventListenerTouchAllAtOnce::create();
  touches->onTouchesBegan = [=](const std::vector<Touch*>&, Event*) {
    touches->onTouchesBegan = nullptr;
    note("touches", tag);
  };
  EventListenerCustom* custom = nullptr;
  // custom is captured by reference because it is assigned only after addCustomEventListener
  // returns.
  custom = dispatcher->addCustomEventListener("self", [=, &custom](EventCustom*) {
    dispatcher->removeEventListener(custom);
    note("custom", tag);
  });
  // The custom listener was already registered by addCustomEventListener; the other four are added
  // here.
  for (EventListener* listener : std::vector<EventListener*>{keyboard, mouse, touch, touches})
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

  EventKeyboard key(EventKeyboard::KeyCode::KEY_BACK, true);
  EventMouse mouseDown(EventMouse::MouseEventType::MOUSE_DOWN);
  Touch finger;
  EventTouch began, ended;
  began.setTouches({&finger});
  ended.setTouches({&finger});
  // began keeps its default code; only ended is switched to ENDED.
  ended.setEventCode(EventTouch::EventCode::ENDED);
  // The second round must add nothing. The key and custom listeners removed themselves, mouse now
  // runs an empty callback, onTouchBegan now returns false, and onTouchesBegan is null.
  for (int round = 0; round < 2; ++round) {
    dispatcher->dispatchEvent(&key);
    dispatcher->dispatchEvent(&mouseDown);
    dispatcher->dispatchEvent(&began);
    dispatcher->dispatchEvent(&ended);
    dispatcher->dispatchCustomEvent("self");
  }
  // Each callback runs exactly once, in the order of the first round's dispatches. touches comes
  // before ended because began is dispatched first.
  EXPECT_EQ(calls, (std::vector<std::string>{"key 64", "mouse 64", "began 64", "touches 64", "ended 64", "custom 64"}));
  dispatcher->release();
  clearPool();
}
