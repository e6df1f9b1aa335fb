/*
 * Builds and registers the Lua class tables of events, event listeners, touches and the event
 * dispatcher. Event and EventListener are the two roots visible to other files: every event table
 * passes luaClassEvent as its base, and every listener table goes through listener<C>, which
 * passes luaClassEventListener. Touch and the dispatcher sit directly on Ref. Each table is a
 * function-local static built on its first call, and lua_register_kite_events hands them to
 * luaRegisterClass with every base ahead of the tables built on it.
 */
#include "scripting/lua-bindings/classes/lua_kite_events.h"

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
#include "nodes/Node.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"
#include "ui/Widget.h"

namespace kite {

namespace {

// The listeners' constructors and init are not public: "new" makes a bare
// listener through luaNewFresh, and init is named through a subclass.
template <class C>
struct ListenerInit : C {
  // Inside a class derived from C, &ListenerInit::init may name C's protected init. Its type is a
  // pointer to member of C, so the builder binds C::init on plain C objects even though the
  // pointer is taken through ListenerInit.
  static constexpr auto function() { return &ListenerInit::init; }
};

// Starts a builder whose base is the EventListener table, so each listener table is based on it.
template <class C>
LuaClassBuilder<C> listener(const char* name) {
  return LuaClassBuilder<C>(name, &luaClassEventListener());
}
// The common case: construction through luaNewFresh<C> plus an init entry. The built table is
// returned by value, and each caller keeps it in its own static.
template <class C>
LuaClass listenerWithInit(const char* name) {
  return listener<C>(name).constructorFrom(&luaNewFresh<C>).member("init", ListenerInit<C>::function()).build();
}

// Lua can create a Touch with new, and its id getter is exposed as getId over the C++ getID.
const LuaClass& luaClassTouch() {
  using B = LuaClassBuilder<Touch>;
  static const LuaClass table = B("Touch", &luaClassRef())
                                    .constructor<>()
                                    .member("getPreviousLocationInView", &Touch::getPreviousLocationInView)
                                    .member("getLocation", &Touch::getLocation)
                                    .member("getDelta", &Touch::getDelta)
                                    .member("getStartLocationInView", &Touch::getStartLocationInView)
                                    .member("getStartLocation", &Touch::getStartLocation)
                                    .memberAs("getId", "getID", &Touch::getID)
                                    .member("setTouchInfo", &Touch::setTouchInfo)
                                    .member("getLocationInView", &Touch::getLocationInView)
                                    .member("getPreviousLocation", &Touch::getPreviousLocation)
                                    .build();
  return table;
}

// Only the event code accessors are added to the Event entries.
const LuaClass& luaClassEventTouch() {
  static const LuaClass table = LuaClassBuilder<EventTouch>("EventTouch", &luaClassEvent())
                                    .constructor<>()
                                    .member("getEventCode", &EventTouch::getEventCode)
                                    .member("setEventCode", &EventTouch::setEventCode)
                                    .build();
  return table;
}

// A keyboard event is built from a key code and a bool, and it adds no members beyond its Event
// base.
const LuaClass& luaClassEventKeyboard() {
  static const LuaClass table = LuaClassBuilder<EventKeyboard>("EventKeyboard", &luaClassEvent())
                                    .constructor<EventKeyboard::KeyCode, bool>()
                                    .build();
  return table;
}

const LuaClass& luaClassEventListenerKeyboard() {
  static const LuaClass table = listenerWithInit<EventListenerKeyboard>("EventListenerKeyboard");
  return table;
}
const LuaClass& luaClassEventListenerMouse() {
  static const LuaClass table = listenerWithInit<EventListenerMouse>("EventListenerMouse");
  return table;
}
// Custom listeners get new but no init entry, unlike the keyboard, mouse, focus, acceleration and
// touch listeners.
const LuaClass& luaClassEventListenerCustom() {
  static const LuaClass table = listener<EventListenerCustom>("EventListenerCustom")
                                    .constructorFrom(&luaNewFresh<EventListenerCustom>)
                                    .build();
  return table;
}
// The ui module adds create, registerScriptHandler and clone.
const LuaClass& luaClassEventListenerFocus() {
  static const LuaClass table = listenerWithInit<EventListenerFocus>("EventListenerFocus");
  return table;
}
// Constructed from two widget pointers of the ui module; like EventKeyboard, it has only the
// constructor.
const LuaClass& luaClassEventFocus() {
  static const LuaClass table = LuaClassBuilder<EventFocus>("EventFocus", &luaClassEvent())
                                    .constructor<ui::Widget*, ui::Widget*>()
                                    .build();
  return table;
}
const LuaClass& luaClassEventListenerAcceleration() {
  static const LuaClass table = listenerWithInit<EventListenerAcceleration>("EventListenerAcceleration");
  return table;
}
const LuaClass& luaClassEventListenerTouchAllAtOnce() {
  static const LuaClass table = listenerWithInit<EventListenerTouchAllAtOnce>("EventListenerTouchAllAtOnce");
  return table;
}

// Built by hand instead of with listenerWithInit because it adds the swallow-touches accessors;
// its new and init entries match what listenerWithInit would add.
const LuaClass& luaClassEventListenerTouchOneByOne() {
  using L1 = EventListenerTouchOneByOne;
  static const LuaClass table = listener<L1>("EventListenerTouchOneByOne")
                                    .constructorFrom(&luaNewFresh<L1>)
                                    .member("isSwallowTouches", &L1::isSwallowTouches)
                                    .member("setSwallowTouches", &L1::setSwallowTouches)
                                    .member("init", ListenerInit<L1>::function())
                                    .build();
  return table;
}

// Besides the location accessors, it lets Lua set the button, the scroll data and the cursor
// position; its constructor takes the mouse event type.
const LuaClass& luaClassEventMouse() {
  using M = EventMouse;
  static const LuaClass table = LuaClassBuilder<M>("EventMouse", &luaClassEvent())
                                    .constructor<M::MouseEventType>()
                                    .member("getPreviousLocationInView", &M::getPreviousLocationInView)
                                    .member("getLocation", &M::getLocation)
                                    .member("getMouseButton", &M::getMouseButton)
                                    .member("getPreviousLocation", &M::getPreviousLocation)
                                    .member("getDelta", &M::getDelta)
                                    .member("setScrollData", &M::setScrollData)
                                    .member("getStartLocationInView", &M::getStartLocationInView)
                                    .member("getStartLocation", &M::getStartLocation)
                                    .member("setMouseButton", &M::setMouseButton)
                                    .member("getLocationInView", &M::getLocationInView)
                                    .member("getScrollY", &M::getScrollY)
                                    .member("getScrollX", &M::getScrollX)
                                    .member("getCursorX", &M::getCursorX)
                                    .member("getCursorY", &M::getCursorY)
                                    .member("setCursorPosition", &M::setCursorPosition)
                                    .build();
  return table;
}

const LuaClass& luaClassEventAcceleration() {
  // Neither a constructor nor members of its own; only the base Event gives it entries.
  static const LuaClass table = LuaClassBuilder<EventAcceleration>("EventAcceleration", &luaClassEvent()).build();
  return table;
}

// Listener and target arguments the dispatcher dereferences refuse nil.
const LuaClass& luaClassEventDispatcher() {
  using D = EventDispatcher;
  // Worked case: pauseEventListenersForTarget(node) gets false for the omitted flag through
  // luaDefaults, and pauseEventListenersForTarget(nil) raises because of notNull(0).
  // addEventListenerWithSceneGraphPriority refuses nil for both the listener and the node.
  static const LuaClass table =
      LuaClassBuilder<D>("EventDispatcher", &luaClassRef())
          .constructor<>()
          .member("pauseEventListenersForTarget", luaDefaults(&D::pauseEventListenersForTarget, false))
          .notNull(0)
          .member("addEventListenerWithSceneGraphPriority", &D::addEventListenerWithSceneGraphPriority)
          .notNull(0)
          .notNull(1)
          .member("setEnabled", &D::setEnabled)
          .member("addEventListenerWithFixedPriority", &D::addEventListenerWithFixedPriority)
          .notNull(0)
          .member("removeEventListener", &D::removeEventListener)
          .member("resumeEventListenersForTarget", luaDefaults(&D::resumeEventListenersForTarget, false))
          .notNull(0)
          .member("removeEventListenersForTarget", luaDefaults(&D::removeEventListenersForTarget, false))
          .notNull(0)
          .member("setPriority", &D::setPriority)
          .notNull(0)
          .member("addCustomEventListener", &D::addCustomEventListener)
          .member("dispatchEvent", &D::dispatchEvent)
          .notNull(0)
          .member("removeAllEventListeners", &D::removeAllEventListeners)
          .member("removeCustomEventListeners", &D::removeCustomEventListeners)
          .member("isEnabled", &D::isEnabled)
          .member("removeEventListenersForType", &D::removeEventListenersForType)
          .build();
  return table;
}

const LuaClass& luaClassEventCustom() {
  // new takes the name string, and getEventName is the only member added.
  static const LuaClass table = LuaClassBuilder<EventCustom>("EventCustom", &luaClassEvent())
                                    .constructor<const std::string&>()
                                    .member("getEventName", &EventCustom::getEventName)
                                    .build();
  return table;
}

}  // namespace

// Lies outside the anonymous namespace and is declared in a header included above. That is why the
// builders above can name it as their base before this definition, and why other binding files can
// name it too.
const LuaClass& luaClassEvent() {
  // new needs an Event::Type. isStopped, getType, getCurrentTarget and stopPropagation are the
  // entries that every event table above builds on.
  static const LuaClass table = LuaClassBuilder<Event>("Event", &luaClassRef())
                                    .constructor<Event::Type>()
                                    .member("isStopped", &Event::isStopped)
                                    .member("getType", &Event::getType)
                                    .member("getCurrentTarget", &Event::getCurrentTarget)
                                    .member("stopPropagation", &Event::stopPropagation)
                                    .build();
  return table;
}

const LuaClass& luaClassEventListener() {
  using E = EventListener;
  // Has no constructor entry; Lua makes listeners through the concrete listener tables, each of
  // which takes this one as its base.
  static const LuaClass table = LuaClassBuilder<E>("EventListener", &luaClassRef())
                                    .member("setEnabled", &E::setEnabled)
                                    .member("isEnabled", &E::isEnabled)
                                    .member("clone", &E::clone)
                                    .member("checkAvailable", &E::checkAvailable)
                                    .build();
  return table;
}

}  // namespace kite

int lua_register_kite_events(lua_State* L) {
  using namespace kite;
  // Registered in list order: EventListener comes before any listener kind, and Event before
  // EventMouse and the other event kinds. Touch and EventDispatcher need only Ref, which
  // register_all_kite enters before calling this function.
  for (const LuaClass* c :
       {&luaClassEventListener(), &luaClassEventListenerKeyboard(), &luaClassEventListenerMouse(),
        &luaClassEventListenerCustom(), &luaClassEvent(), &luaClassEventMouse(), &luaClassEventAcceleration(),
        &luaClassEventKeyboard(), &luaClassEventListenerAcceleration(), &luaClassTouch(),
        &luaClassEventListenerTouchAllAtOnce(), &luaClassEventTouch(), &luaClassEventDispatcher(),
        &luaClassEventCustom(), &luaClassEventListenerTouchOneByOne(), &luaClassEventFocus(),
        &luaClassEventListenerFocus()})
    luaRegisterClass(L, *c);
  // Every luaRegisterClass result is ignored, and 1 is returned.
  return 1;
}
