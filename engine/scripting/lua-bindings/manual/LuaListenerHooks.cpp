// The script end of event listeners: create, registerScriptHandler and
// clone of the keyboard, touch and mouse listeners, the accelerometer and
// custom listeners, and the dispatcher's addCustomEventListener.
#include "foundation/EventAcceleration.h"
#include "foundation/EventCustom.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerAcceleration.h"
#include "foundation/EventListenerCustom.h"
#include "foundation/EventListenerKeyboard.h"
#include "foundation/EventListenerMouse.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/EventMouse.h"
#include "foundation/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaEventListeners.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {

using Kind = ScriptHandlerMgr::HandlerType;

namespace {

// Hands one event record (listener, event data) to the Lua engine; the
// integer the Lua function answered.
int handle(void* listener, Kind kind, void* value) {
  ScriptPairData record(listener, value);
  return LuaEngine::getInstance()->handleEvent(kind, &record);
}

Kind kindAt(int k) { return static_cast<Kind>(k); }

// ---- one callback slot per kind ----

bool setSlot(EventListenerKeyboard* l, int kind) {
  auto closure = [l, kind](EventKeyboard::KeyCode code, Event* event) {
    LuaEventKeyboarData data{static_cast<int>(code), event};
    handle(l, kindAt(kind), &data);
  };
  if (kind == 38) l->onKeyPressed = closure;
  else if (kind == 39) l->onKeyReleased = closure;
  else return false;
  return true;
}

bool setSlot(EventListenerTouchOneByOne* l, int kind) {
  auto closure = [l, kind](Touch* touch, Event* event) {
    LuaEventTouchData data{touch, event};
    return handle(l, kindAt(kind), &data) != 0;
  };
  switch (kind) {
    case 40: l->onTouchBegan = closure; break;
    case 41: l->onTouchMoved = closure; break;
    case 42: l->onTouchEnded = closure; break;
    case 43: l->onTouchCancelled = closure; break;
    default: return false;
  }
  return true;
}

bool setSlot(EventListenerTouchAllAtOnce* l, int kind) {
  auto closure = [l, kind](const std::vector<Touch*>& touches, Event* event) {
    LuaEventTouchesData data{touches, event};
    handle(l, kindAt(kind), &data);
  };
  switch (kind) {
    case 44: l->onTouchesBegan = closure; break;
    case 45: l->onTouchesMoved = closure; break;
    case 46: l->onTouchesEnded = closure; break;
    case 47: l->onTouchesCancelled = closure; break;
    default: return false;
  }
  return true;
}

bool setSlot(EventListenerMouse* l, int kind) {
  auto closure = [l, kind](Event* event) {
    LuaEventMouseData data{event};
    handle(l, kindAt(kind), &data);
  };
  switch (kind) {
    case 48: l->onMouseDown = closure; break;
    case 49: l->onMouseUp = closure; break;
    case 50: l->onMouseMove = closure; break;
    case 51: l->onMouseScroll = closure; break;
    default: return false;
  }
  return true;
}

// ---- the four listener classes with several kinds ----

template <class C>
struct ListenerClass;
template <>
struct ListenerClass<EventListenerKeyboard> {
  static constexpr const char* type = "kt.EventListenerKeyboard";
  static constexpr int kinds[] = {38, 39};
};
template <>
struct ListenerClass<EventListenerTouchOneByOne> {
  static constexpr const char* type = "kt.EventListenerTouchOneByOne";
  static constexpr int kinds[] = {40, 41, 42, 43};
};
template <>
struct ListenerClass<EventListenerTouchAllAtOnce> {
  static constexpr const char* type = "kt.EventListenerTouchAllAtOnce";
  static constexpr int kinds[] = {44, 45, 46, 47};
};
template <>
struct ListenerClass<EventListenerMouse> {
  static constexpr const char* type = "kt.EventListenerMouse";
  static constexpr int kinds[] = {48, 50, 51, 49};
};

std::string qualified(const char* type, const char* name) { return std::string(type) + ":" + name; }
// "tolua_kite_<Class>_<name>" for the Lua type "kt.<Class>".
std::string bindingName(const char* type, const char* name) {
  return std::string("tolua_kite_") + (type + 3) + "_" + name;
}

template <class C>
void pushListener(lua_State* L, C* listener) {
  object_to_luaval(L, ListenerClass<C>::type, listener);
}

// lua-form kt.EventListenerTouchOneByOne:create () → kt.EventListenerTouchOneByOne
// lua-form kt.EventListenerTouchAllAtOnce:create () → kt.EventListenerTouchAllAtOnce
// lua-form kt.EventListenerKeyboard:create () → kt.EventListenerKeyboard
// lua-form kt.EventListenerMouse:create () → kt.EventListenerMouse
template <class C>
int create(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, qualified(ListenerClass<C>::type, "create").c_str(), argc, 0);
  C* listener = C::create();
  if (!listener) return 0;
  pushListener(L, listener);
  return 1;
}

// lua-form kt.EventListenerTouchOneByOne:registerScriptHandler (function (touch, event), int kind): kinds 40 to 43; began must return true for the rest to arrive
// lua-form kt.EventListenerTouchAllAtOnce:registerScriptHandler (function (touches, event), int kind): kinds 44 to 47
// lua-form kt.EventListenerKeyboard:registerScriptHandler (function (keyCode, event), int kind): kinds 38 and 39
// lua-form kt.EventListenerMouse:registerScriptHandler (function (event), int kind): kinds 48 to 51
template <class C>
int registerScriptHandler(lua_State* L) {
  const char* type = ListenerClass<C>::type;
  C* listener = luaHookSelf<C>(L, type, bindingName(type, "registerScriptHandler").c_str());
  const int argc = lua_gettop(L) - 1;
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_NL, qualified(type, "registerScriptHandler").c_str(), argc, 2);
  const int handler = toluafix_ref_function(L, 2, 0);
  const int kind = luaval_number_to_int32(L, 3);
  if (!setSlot(listener, kind)) {
    // A foreign kind changes nothing; the reference is not kept.
    if (handler) LuaEngine::getInstance()->removeScriptHandler(handler);
    return 0;
  }
  ScriptHandlerMgr::getInstance()->addObjectHandler(listener, handler, kindAt(kind));
  return 0;
}

// Copies the source's handler of kind to the target as a new reference.
template <class C>
void cloneHandler(const C* source, C* target, int kind) {
  if (!source || !target) return;
  auto* mgr = ScriptHandlerMgr::getInstance();
  const int id = mgr->getObjectHandler(const_cast<C*>(source), kindAt(kind));
  if (!id) return;
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  const int copy = engine ? engine->reallocateScriptHandler(id) : -1;
  mgr->addObjectHandler(target, copy, kindAt(kind));
  setSlot(target, kind);
}

// lua-form kt.EventListenerTouchOneByOne:clone () → kt.EventListenerTouchOneByOne, with the same functions
// lua-form kt.EventListenerTouchAllAtOnce:clone () → kt.EventListenerTouchAllAtOnce, with the same functions
// lua-form kt.EventListenerKeyboard:clone () → kt.EventListenerKeyboard, with the same functions
// lua-form kt.EventListenerMouse:clone () → kt.EventListenerMouse, with the same functions
template <class C>
int clone(lua_State* L) {
  const char* type = ListenerClass<C>::type;
  C* source = luaHookSelf<C>(L, type, bindingName(type, "clone").c_str());
  const int argc = lua_gettop(L) - 1;
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, qualified(type, "clone").c_str(), argc, 0);
  C* copy = C::create();
  if (!copy) return 0;
  for (int kind : ListenerClass<C>::kinds) cloneHandler(source, copy, kind);
  if constexpr (std::is_same<C, EventListenerTouchOneByOne>::value) copy->setSwallowTouches(source->isSwallowTouches());
  pushListener(L, copy);
  return 1;
}

template <class C>
void addListenerEntries(lua_State* L) {
  luaAddEntries(L, ListenerClass<C>::type,
                {{"create", luaGuarded<create<C>>},
                 {"registerScriptHandler", luaGuarded<registerScriptHandler<C>>},
                 {"clone", luaGuarded<clone<C>>}});
}

// ---- accelerometer and custom listeners ----

// lua-form kt.EventListenerAcceleration:create (function (event, x, y, z, timestamp)) → kt.EventListenerAcceleration
int accelerationCreate(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.EventListenerAcceleration:create", argc, 1);
  const int handler = toluafix_ref_function(L, 2, 0);
  EventListenerAcceleration* listener = LuaEventListenerAcceleration::create();
  if (listener) ScriptHandlerMgr::getInstance()->addObjectHandler(listener, handler, Kind::EVENT_ACC);
  object_to_luaval(L, "kt.EventListenerAcceleration", listener);
  return 1;
}

// The custom listener for name calling the function at lo; null on failure.
EventListenerCustom* customListener(lua_State* L, const std::string& name, int lo) {
  const int handler = toluafix_ref_function(L, lo, 0);
  EventListenerCustom* listener = LuaEventListenerCustom::create(name);
  if (listener) ScriptHandlerMgr::getInstance()->addObjectHandler(listener, handler, Kind::EVENT_CUSTOM);
  else if (handler) LuaEngine::getInstance()->removeScriptHandler(handler);
  return listener;
}

std::string textAt(lua_State* L, int lo) {
  const char* s = lua_isstring(L, lo) ? lua_tostring(L, lo) : nullptr;
  return s ? s : "";
}

// lua-form kt.EventListenerCustom:create (string eventName, function (event)) → kt.EventListenerCustom
int customCreate(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.EventListenerCustom:create", argc, 2);
  object_to_luaval(L, "kt.EventListenerCustom", customListener(L, textAt(L, 2), 3));
  return 1;
}

// A custom listener that calls the Lua function, added with the fixed
// priority 1 the engine's own addCustomEventListener uses.
// lua-form kt.EventDispatcher:addCustomEventListener (string eventName, function (event)) → kt.EventListenerCustom
int addCustomEventListener(lua_State* L) {
  auto* dispatcher =
      luaHookSelf<EventDispatcher>(L, "kt.EventDispatcher", "lua_kite_EventDispatcher_addCustomEventListener");
  const int argc = lua_gettop(L) - 1;
  if (argc != 2)
    return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.EventDispatcher:addCustomEventListener", argc, 2);
  std::string name;
  if (!luaval_to_std_string(L, 2, &name, "kt.EventDispatcher:addCustomEventListener") || !lua_isfunction(L, 3))
    return luaInvalidArguments(L, "lua_kite_EventDispatcher_addCustomEventListener");
  EventListenerCustom* listener = customListener(L, name, 3);
  if (listener) dispatcher->addEventListenerWithFixedPriority(listener, 1);
  object_to_luaval(L, "kt.EventListenerCustom", listener);
  return 1;
}

}  // namespace

EventListenerAcceleration* LuaEventListenerAcceleration::create() {
  // The closure names the listener, which does not exist before create.
  auto slot = std::make_shared<EventListenerAcceleration*>(nullptr);
  EventListenerAcceleration* listener = EventListenerAcceleration::create([slot](Acceleration* acc, Event* event) {
    LuaEventAccelerationData data{static_cast<Ref*>(acc), event};
    handle(*slot, Kind::EVENT_ACC, &data);
  });
  *slot = listener;
  return listener;
}

EventListenerCustom* LuaEventListenerCustom::create(const std::string& eventName) {
  auto slot = std::make_shared<EventListenerCustom*>(nullptr);
  EventListenerCustom* listener =
      EventListenerCustom::create(eventName, [slot](EventCustom* event) { handle(*slot, Kind::EVENT_CUSTOM, static_cast<Ref*>(event)); });
  *slot = listener;
  return listener;
}

void luaAddListenerHooks(lua_State* L) {
  addListenerEntries<EventListenerKeyboard>(L);
  addListenerEntries<EventListenerTouchOneByOne>(L);
  addListenerEntries<EventListenerTouchAllAtOnce>(L);
  addListenerEntries<EventListenerMouse>(L);
  luaAddEntries(L, "kt.EventListenerCustom", {{"create", luaGuarded<customCreate>}});
  luaAddEntries(L, "kt.EventListenerAcceleration", {{"create", luaGuarded<accelerationCreate>}});
  luaAddEntries(L, "kt.EventDispatcher", {{"addCustomEventListener", luaGuarded<addCustomEventListener>}});
}

}  // namespace kite
