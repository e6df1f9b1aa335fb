// kt.Layer input hooks: script touch, keypad and accelerometer handlers on
// listeners these bindings make and remake from the layer's settings.
#include "foundation/EventAcceleration.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerAcceleration.h"
#include "foundation/EventListenerKeyboard.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/LegacyDictionary.h"
#include "foundation/LegacyNumbers.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "nodes/Layer.h"
#include "platform/ios/Device.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {

namespace {

constexpr const char* kLayer = "kt.Layer";
// Index 0 holds the all-at-once listener and index 1 the one-by-one listener.
// setTouchEnabledForLayer stores each new listener under the key that matches its kind.
constexpr const char* kTouchListeners[] = {"touchListenerAllAtOnce", "touchListenerOneByOne"};

// The settings dictionary, kept as the layer's user object. It takes its
// listeners out of the dispatcher when it dies with the layer, so a listener
// the dispatcher still holds never calls back into a destroyed layer.
class LayerScriptSettings : public __Dictionary {
 public:
  explicit LayerScriptSettings(EventDispatcher* dispatcher) : _dispatcher(dispatcher) {
    // The dispatcher is retained so the destructor can still remove the listeners once the layer
    // itself is gone.
    if (_dispatcher) _dispatcher->retain();
  }
  ~LayerScriptSettings() override {
    if (!_dispatcher) return;
    // A key with no listener gives null from the cast and is skipped.
    for (const char* key : {"touchListenerAllAtOnce", "touchListenerOneByOne", "keyboardListener", "accListener"})
      if (auto* l = dynamic_cast<EventListener*>(objectForKey(key))) _dispatcher->removeEventListener(l);
    _dispatcher->release();
  }

 private:
  EventDispatcher* _dispatcher;
};

// With create false, returns null when the user object is not a LayerScriptSettings. Otherwise any
// other user object is replaced, and logged. The reference from new is released once setUserObject
// holds the dictionary, which leaves the layer as its only owner.
LayerScriptSettings* settingsOf(Layer* layer, bool create) {
  auto* dict = dynamic_cast<LayerScriptSettings*>(layer->getUserObject());
  if (dict || !create) return dict;
  if (layer->getUserObject()) log("kt.Layer: its user object is replaced by the script input settings");
  dict = new LayerScriptSettings(layer->getEventDispatcher());
  layer->setUserObject(dict);
  dict->release();
  return dict;
}

// A missing or non-integer entry reads 0, so an unset touchMode, priority or swallowTouches counts
// as 0.
int intOf(__Dictionary* dict, const char* key) {
  auto* v = dynamic_cast<__Integer*>(dict->objectForKey(key));
  return v ? v->getValue() : 0;
}
// A missing or non-boolean entry reads false.
bool boolOf(__Dictionary* dict, const char* key) {
  auto* v = dynamic_cast<__Bool*>(dict->objectForKey(key));
  return v && v->getValue();
}

// With no script engine nothing is sent and 0 is returned. Otherwise the engine's result is
// returned, which the one-by-one began callback reads as claiming the touch.
int sendEvent(ScriptEventType type, void* data) {
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine) return 0;
  ScriptEvent event(type, data);
  return engine->sendEvent(&event);
}

int sendTouch(Layer* layer, EventTouch::EventCode code, Touch* touch, Event* event) {
  ScriptTouchData data(code, layer, touch, event);
  return sendEvent(kTouchEvent, &data);
}

EventListenerTouchAllAtOnce::TouchesCallback touchesSender(Layer* layer, EventTouch::EventCode code) {
  // All phases send the whole touch list as kTouchesEvent; the engine's result is dropped.
  return [layer, code](const std::vector<Touch*>& touches, Event* event) {
    ScriptTouchesData data(code, layer, touches, event);
    sendEvent(kTouchesEvent, &data);
  };
}

// Always rebuilds. Any existing touch listener is taken out of the dispatcher and its entry
// dropped; then, when enabled, a fresh listener of the stored mode is made and added. Removal
// needs a dispatcher, and setObject replaces whatever entry sits under the new listener's own key.
void setTouchEnabledForLayer(Layer* layer, bool enabled) {
  if (!layer) return;
  __Dictionary* dict = settingsOf(layer, true);
  dict->setObject(__Bool::create(enabled), "touchEnabled");
  EventDispatcher* dispatcher = layer->getEventDispatcher();
  const bool hasListener = dict->objectForKey(kTouchListeners[0]) || dict->objectForKey(kTouchListeners[1]);
  if (dispatcher && hasListener) {
    for (const char* key : kTouchListeners) {
      if (auto* l = dynamic_cast<EventListener*>(dict->objectForKey(key))) dispatcher->removeEventListener(l);
      dict->removeObjectForKey(key);
    }
  }
  if (!enabled) return;
  EventListener* listener = nullptr;
  // A nonzero touchMode selects one by one; 0, including unset, selects all at once.
  // registerScriptTouchHandler stores 1 for a single touch and 0 for multiple touches.
  if (intOf(dict, "touchMode") != 0) {
    auto* one = EventListenerTouchOneByOne::create();
    one->setSwallowTouches(intOf(dict, "swallowTouches") != 0);
    // Only began returns a value. A nonzero result from the engine claims the touch, so the later
    // phases of that touch come to this listener.
    one->onTouchBegan = [layer](Touch* t, Event* e) { return sendTouch(layer, EventTouch::EventCode::BEGAN, t, e) != 0; };
    one->onTouchMoved = [layer](Touch* t, Event* e) { sendTouch(layer, EventTouch::EventCode::MOVED, t, e); };
    one->onTouchEnded = [layer](Touch* t, Event* e) { sendTouch(layer, EventTouch::EventCode::ENDED, t, e); };
    one->onTouchCancelled = [layer](Touch* t, Event* e) { sendTouch(layer, EventTouch::EventCode::CANCELLED, t, e); };
    dict->setObject(one, kTouchListeners[1]);
    listener = one;
  } else {
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = touchesSender(layer, EventTouch::EventCode::BEGAN);
    all->onTouchesMoved = touchesSender(layer, EventTouch::EventCode::MOVED);
    all->onTouchesEnded = touchesSender(layer, EventTouch::EventCode::ENDED);
    all->onTouchesCancelled = touchesSender(layer, EventTouch::EventCode::CANCELLED);
    dict->setObject(all, kTouchListeners[0]);
    listener = all;
  }
  if (!dispatcher) return;
  // A nonzero priority registers the listener with a fixed priority; 0, including unset, ties it
  // to the layer's scene-graph order. For example, registerScriptTouchHandler(fn, false, -128)
  // gives a fixed priority of -128.
  const int priority = intOf(dict, "priority");
  if (priority != 0) dispatcher->addEventListenerWithFixedPriority(listener, priority);
  else dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
}

// Stores an integer setting; rebuilds the touch listener when it changed
// while touches are on.
void changeSetting(Layer* layer, __Dictionary* dict, const char* key, int value) {
  // An unchanged value returns early, so setting a value it already has does not rebuild the
  // listener.
  if (intOf(dict, key) == value) return;
  dict->setObject(__Integer::create(value), key);
  if (boolOf(dict, "touchEnabled")) {
    // Disabling first takes out the old listener; enabling then builds a new one from the updated
    // settings.
    setTouchEnabledForLayer(layer, false);
    setTouchEnabledForLayer(layer, true);
  }
}

Layer* layerSelf(lua_State* L, const char* function) { return luaHookSelf<Layer>(L, kLayer, function); }

// Checks the count of a layer hook; raises the wrong-count error.
void checkCount(lua_State* L, const char* name, int expected) {
  const int argc = lua_gettop(L) - 1;
  if (argc != expected) luaWrongCount(L, KT_LUA_COUNT_NL, name, argc, expected);
}

// lua-form kt.Layer:registerScriptTouchHandler (function (phase, x, y), [boolean multiTouches], [int priority], [boolean swallows]): multiple touches call function (phase, {x1, y1, id1, …}); true from "began" claims a single touch
int registerScriptTouchHandler(lua_State* L) {
  // Allows 1 to 4 arguments after the receiver. The message always names 1 as expected: with 5
  // arguments it reads "…: 5, was expecting 1".
  Layer* layer = layerSelf(L, "tolua_kite_Layer_registerScriptTouchHandler");
  const int argc = lua_gettop(L) - 1;
  if (argc < 1 || argc > 4)
    return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.Layer:registerScriptTouchHandler", argc, 1);
  const int handler = toluafix_ref_function(L, 2, 0);
  const bool multi = argc >= 2 && tolua_toboolean(L, 3, 0);
  const int priority = argc >= 3 ? luaval_number_to_int32(L, 4) : 0;
  // When left out, multi is false, priority is 0 and swallow is true.
  const bool swallow = argc >= 4 ? tolua_toboolean(L, 5, 0) != 0 : true;
  __Dictionary* dict = settingsOf(layer, true);
  // Each call rebuilds the listener only while touches are on and its own value changed, so one
  // registration can rebuild up to three times. Touches are not turned on here;
  // setTouchEnabled(true) does that.
  changeSetting(layer, dict, "touchMode", multi ? 0 : 1);
  changeSetting(layer, dict, "priority", priority);
  changeSetting(layer, dict, "swallowTouches", swallow ? 1 : 0);
  // The listeners reach this handler through the script engine's sendEvent, not directly.
  ScriptHandlerMgr::getInstance()->addObjectHandler(layer, handler, ScriptHandlerMgr::HandlerType::LAYER_TOUCHES);
  return 0;
}

// Takes the listeners under keys out of the dispatcher (their entries stay)
// and drops the handler of kind.
int unregisterInput(lua_State* L, const char* function, const char* name, std::initializer_list<const char*> keys,
                    ScriptHandlerMgr::HandlerType kind) {
  Layer* layer = layerSelf(L, function);
  checkCount(L, name, 0);
  // A layer that never had settings only has its handler dropped. The listeners stay in the
  // dictionary, so the enabled flags still read true; a later setTouchEnabled, setKeyboardEnabled
  // or setAccelerometerEnabled removes the stored listener before making a new one.
  __Dictionary* dict = settingsOf(layer, false);
  EventDispatcher* dispatcher = layer->getEventDispatcher();
  if (dict && dispatcher) {
    for (const char* key : keys)
      if (auto* l = dynamic_cast<EventListener*>(dict->objectForKey(key))) dispatcher->removeEventListener(l);
  }
  ScriptHandlerMgr::getInstance()->removeObjectHandler(layer, kind);
  return 0;
}

// lua-form kt.Layer:unregisterScriptTouchHandler ()
int unregisterScriptTouchHandler(lua_State* L) {
  return unregisterInput(L, "tolua_kite_Layer_unregisterScriptTouchHandler", "kt.Layer:unregisterScriptTouchHandler",
                         {kTouchListeners[0], kTouchListeners[1]}, ScriptHandlerMgr::HandlerType::LAYER_TOUCHES);
}
// lua-form kt.Layer:unregisterScriptKeypadHandler ()
int unregisterScriptKeypadHandler(lua_State* L) {
  return unregisterInput(L, "tolua_kite_Layer_unregisterScriptKeypadHandler",
                         "kt.Layer:unregisterScriptKeypadHandler", {"keyboardListener"},
                         ScriptHandlerMgr::HandlerType::LAYER_KEYPAD);
}
// lua-form kt.Layer:unregisterScriptAccelerateHandler ()
int unregisterScriptAccelerateHandler(lua_State* L) {
  return unregisterInput(L, "tolua_kite_Layer_unregisterScriptAccelerateHandler",
                         "kt.Layer:unregisterScriptAccelerateHandler", {"accListener"},
                         ScriptHandlerMgr::HandlerType::LAYER_ACCELEROMETER);
}

int registerHandler(lua_State* L, const char* function, const char* name, ScriptHandlerMgr::HandlerType kind) {
  Layer* layer = layerSelf(L, function);
  // Exactly one argument is allowed. No listener is made here; setKeyboardEnabled or
  // setAccelerometerEnabled makes it.
  checkCount(L, name, 1);
  ScriptHandlerMgr::getInstance()->addObjectHandler(layer, toluafix_ref_function(L, 2, 0), kind);
  return 0;
}
// lua-form kt.Layer:registerScriptKeypadHandler (function (event)): event is "backClicked" or "menuClicked"
int registerScriptKeypadHandler(lua_State* L) {
  return registerHandler(L, "tolua_kite_Layer_registerScriptKeypadHandler", "kt.Layer:registerScriptKeypadHandler",
                         ScriptHandlerMgr::HandlerType::LAYER_KEYPAD);
}
// lua-form kt.Layer:registerScriptAccelerateHandler (function (x, y, z, timestamp))
int registerScriptAccelerateHandler(lua_State* L) {
  return registerHandler(L, "tolua_kite_Layer_registerScriptAccelerateHandler",
                         "kt.Layer:registerScriptAccelerateHandler", ScriptHandlerMgr::HandlerType::LAYER_ACCELEROMETER);
}

// lua-form kt.Layer:setTouchEnabled (boolean): the touch handler hears touches only while enabled
int setTouchEnabled(lua_State* L) {
  Layer* layer = layerSelf(L, "lua_kite_Layer_setTouchEnabled");
  checkCount(L, "kt.Layer:setTouchEnabled", 1);
  // nil and false disable; any other value enables.
  setTouchEnabledForLayer(layer, tolua_toboolean(L, 2, 0) != 0);
  return 0;
}

// lua-form kt.Layer:setTouchMode (int mode): 0 all touches at once, 1 one by one
int setTouchMode(lua_State* L) {
  Layer* layer = layerSelf(L, "lua_kite_Layer_setTouchMode");
  checkCount(L, "kt.Layer:setTouchMode", 1);
  // Any integer is stored, but setTouchEnabledForLayer only tells 0 from nonzero. For example,
  // setTouchMode(2) acts as one by one, and getTouchMode then returns 2.
  changeSetting(layer, settingsOf(layer, true), "touchMode", luaval_number_to_int32(L, 2));
  return 0;
}

// lua-form kt.Layer:setSwallowsTouches (boolean): a claimed touch goes to no listener below
int setSwallowsTouches(lua_State* L) {
  Layer* layer = layerSelf(L, "lua_kite_Layer_setSwallowsTouches");
  checkCount(L, "kt.Layer:setSwallowsTouches", 1);
  changeSetting(layer, settingsOf(layer, true), "swallowTouches", tolua_toboolean(L, 2, 0) ? 1 : 0);
  return 0;
}

// The getters: no value before the layer has settings.
template <bool Bool>
int readSetting(lua_State* L, const char* function, const char* name, const char* key) {
  Layer* layer = layerSelf(L, function);
  checkCount(L, name, 0);
  __Dictionary* dict = settingsOf(layer, false);
  if (!dict) return 0;
  // The enabled flags are stored as __Bool while swallowTouches is an __Integer. Testing both
  // forms lets one getter serve both kinds of setting.
  if (Bool) lua_pushboolean(L, boolOf(dict, key) || intOf(dict, key) != 0);
  else lua_pushnumber(L, intOf(dict, key));
  return 1;
}
// lua-form kt.Layer:isTouchEnabled () → boolean, nothing before the layer has settings
int isTouchEnabled(lua_State* L) {
  return readSetting<true>(L, "lua_kite_Layer_isTouchEnabled", "kt.Layer:isTouchEnabled", "touchEnabled");
}
// lua-form kt.Layer:getTouchMode () → integer, nothing before the layer has settings
int getTouchMode(lua_State* L) {
  return readSetting<false>(L, "lua_kite_Layer_getTouchMode", "kt.Layer:getTouchMode", "touchMode");
}
// lua-form kt.Layer:isSwallowsTouches () → boolean, nothing before the layer has settings
int isSwallowsTouches(lua_State* L) {
  return readSetting<true>(L, "lua_kite_Layer_isSwallowsTouches", "kt.Layer:isSwallowsTouches", "swallowTouches");
}
// lua-form kt.Layer:isKeyboardEnabled () → boolean, nothing before the layer has settings
int isKeyboardEnabled(lua_State* L) {
  return readSetting<true>(L, "lua_kite_Layer_isKeyboardEnabled", "kt.Layer:isKeyboardEnabled", "keyboardEnabled");
}
// lua-form kt.Layer:isAccelerometerEnabled () → boolean, nothing before the layer has settings
int isAccelerometerEnabled(lua_State* L) {
  return readSetting<true>(L, "lua_kite_Layer_isAccelerometerEnabled", "kt.Layer:isAccelerometerEnabled",
                           "accelerometerEnabled");
}

// Stores flag under flagKey, takes the old listener under listenerKey out
// of the dispatcher; true when a new one is wanted.
bool resetInput(Layer* layer, __Dictionary* dict, const char* flagKey, const char* listenerKey, bool on) {
  // The flag is stored even when no listener follows. The old listener leaves both the dispatcher
  // and the dictionary before the caller makes a new one, so repeated enabling never leaves two
  // listeners.
  dict->setObject(__Bool::create(on), flagKey);
  EventDispatcher* dispatcher = layer->getEventDispatcher();
  if (auto* old = dynamic_cast<EventListener*>(dict->objectForKey(listenerKey))) {
    if (dispatcher) dispatcher->removeEventListener(old);
    dict->removeObjectForKey(listenerKey);
  }
  return on;
}

void addInputListener(Layer* layer, __Dictionary* dict, const char* key, EventListener* listener) {
  // The dictionary retains the listener too; with no dispatcher it is stored but never added.
  dict->setObject(listener, key);
  if (EventDispatcher* dispatcher = layer->getEventDispatcher())
    dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
}

// lua-form kt.Layer:setKeyboardEnabled (boolean)
int setKeyboardEnabled(lua_State* L) {
  Layer* layer = layerSelf(L, "lua_kite_Layer_setKeyboardEnabled");
  checkCount(L, "kt.Layer:setKeyboardEnabled", 1);
  __Dictionary* dict = settingsOf(layer, true);
  if (!resetInput(layer, dict, "keyboardEnabled", "keyboardListener", tolua_toboolean(L, 2, 0) != 0)) return 0;
  auto* listener = EventListenerKeyboard::create();
  // Only a key release reaches the script; a press does nothing.
  listener->onKeyPressed = [](EventKeyboard::KeyCode, Event*) {};
  listener->onKeyReleased = [layer](EventKeyboard::KeyCode code, Event*) {
    ScriptKeyData data(code, layer);
    sendEvent(kKeypadEvent, &data);
  };
  addInputListener(layer, dict, "keyboardListener", listener);
  return 0;
}

// lua-form kt.Layer:setAccelerometerEnabled (boolean)
int setAccelerometerEnabled(lua_State* L) {
  Layer* layer = layerSelf(L, "lua_kite_Layer_setAccelerometerEnabled");
  checkCount(L, "kt.Layer:setAccelerometerEnabled", 1);
  __Dictionary* dict = settingsOf(layer, true);
  const bool on = tolua_toboolean(L, 2, 0) != 0;
  resetInput(layer, dict, "accelerometerEnabled", "accListener", on);
  // This is a static Device call, not tied to this layer, and it runs whether or not a listener is
  // made.
  Device::setAccelerometerEnabled(on);
  if (!on) return 0;
  auto* listener = EventListenerAcceleration::create([layer](Acceleration* acc, Event*) {
    ScriptPairData data(layer, static_cast<Ref*>(acc));
    sendEvent(kAccelerometerEvent, &data);
  });
  // A null listener leaves the flag stored as true with no listener behind it.
  if (listener) addInputListener(layer, dict, "accListener", listener);
  return 0;
}

// lua-form kt.Layer:setAccelerometerInterval (number seconds)
int setAccelerometerInterval(lua_State* L) {
  // The receiver is checked only so that a bad self raises the error; the interval itself is a
  // static Device setting.
  layerSelf(L, "lua_kite_Layer_setAccelerometerInterval");
  checkCount(L, "kt.Layer:setAccelerometerInterval", 1);
  Device::setAccelerometerInterval(static_cast<float>(tolua_tonumber(L, 2, 0)));
  return 0;
}

}  // namespace

void luaAddLayerHooks(lua_State* L) {
  luaAddEntries(L, kLayer,
                {{"registerScriptTouchHandler", luaGuarded<registerScriptTouchHandler>},
                 {"unregisterScriptTouchHandler", luaGuarded<unregisterScriptTouchHandler>},
                 {"registerScriptKeypadHandler", luaGuarded<registerScriptKeypadHandler>},
                 {"unregisterScriptKeypadHandler", luaGuarded<unregisterScriptKeypadHandler>},
                 {"registerScriptAccelerateHandler", luaGuarded<registerScriptAccelerateHandler>},
                 {"unregisterScriptAccelerateHandler", luaGuarded<unregisterScriptAccelerateHandler>},
                 {"setTouchEnabled", luaGuarded<setTouchEnabled>},
                 {"isTouchEnabled", luaGuarded<isTouchEnabled>},
                 {"setTouchMode", luaGuarded<setTouchMode>},
                 {"getTouchMode", luaGuarded<getTouchMode>},
                 {"setSwallowsTouches", luaGuarded<setSwallowsTouches>},
                 {"isSwallowsTouches", luaGuarded<isSwallowsTouches>},
                 {"setKeyboardEnabled", luaGuarded<setKeyboardEnabled>},
                 {"isKeyboardEnabled", luaGuarded<isKeyboardEnabled>},
                 {"setAccelerometerEnabled", luaGuarded<setAccelerometerEnabled>},
                 {"isAccelerometerEnabled", luaGuarded<isAccelerometerEnabled>},
                 {"setAccelerometerInterval", luaGuarded<setAccelerometerInterval>}});
}

}  // namespace kite
