/*
 * A single Lua engine is built on first use. It owns a retained LuaStack and turns engine events
 * into calls of the Lua functions registered for them. Events arrive through sendEvent, which
 * switches on the ScriptEvent type, or through handleEvent, which switches on the HandlerType.
 * Each handler finds the Lua handler id that ScriptHandlerMgr holds for the native object, pushes
 * its arguments, then calls it. Most calls go through call or cleaning, which empty the whole
 * stack afterwards; those that can run inside a binding keep the caller's stack as it was. Reads
 * of engine classes go through hooks(), and a missing hook means nothing is called and 0 is
 * returned.
 */
#include "scripting/lua-bindings/manual/LuaEngine.h"

#include <cstdint>

#include "foundation/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/tolua_ext.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace kite {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// Native objects in event records are engine objects whose Ref part sits at
// their address (the registry and the reference maps key them the same way).
Ref* asRef(void* object) { return static_cast<Ref*>(object); }

// Every caller treats a result of 0 as "no handler registered" and returns 0 without pushing
// anything.
int handlerOf(void* object, HandlerType type) {
  return ScriptHandlerMgr::getInstance()->getObjectHandler(object, type);
}

// Steps through consecutive HandlerType values: offset(CONTROL_EVENT_BEGIN, 2) is the type two
// after the first control event.
HandlerType offset(HandlerType base, int by) {
  return static_cast<HandlerType>(static_cast<int>(base) + by);
}

// Indexed by a touch action type from 0 to 3; both touch handlers check that range before
// indexing.
const char* const PHASE_NAMES[] = {"began", "moved", "ended", "cancelled"};

}  // namespace

// Set by the first getInstance and cleared only by the destructor of that same engine.
LuaEngine* LuaEngine::_defaultEngine = nullptr;

// Builds and initialises the engine on the first call; later calls return the same object until it
// is destroyed.
LuaEngine* LuaEngine::getInstance() {
  if (!_defaultEngine) {
    _defaultEngine = new LuaEngine();
    _defaultEngine->init();
  }
  return _defaultEngine;
}

// A function-local static, so hooks can be set before any engine exists and they outlive engines
// that are replaced.
LuaEngineHooks& LuaEngine::hooks() {
  static LuaEngineHooks s_hooks;
  return s_hooks;
}

// Handlers are forgotten before the stack is released. _defaultEngine is cleared only when it
// points here, so the next getInstance builds a fresh engine.
LuaEngine::~LuaEngine() {
  ScriptHandlerMgr::getInstance()->forgetAllHandlers();
  if (_stack) _stack->release();
  _stack = nullptr;
  if (_defaultEngine == this) _defaultEngine = nullptr;
}

// The engine keeps its own reference to the stack, which the destructor releases.
bool LuaEngine::init() {
  _stack = LuaStack::create();
  _stack->retain();
  return true;
}

// Drops both the stack's record of the object and every handler registered for it.
void LuaEngine::removeScriptObjectByObject(Ref* object) {
  _stack->removeScriptObjectByObject(object);
  ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(object);
}

void LuaEngine::removeScriptObjectByPointer(void* object) { _stack->removeScriptObjectByPointer(object); }

void LuaEngine::removeScriptHandler(int handler) { _stack->removeScriptHandler(handler); }

// Like the three execute methods and handleAssert below, this goes through cleaning, so the stack
// is empty afterwards whatever the operation left on it.
int LuaEngine::reallocateScriptHandler(int handler) {
  return cleaning(&LuaStack::reallocateScriptHandler, handler);
}

int LuaEngine::executeString(const char* codes) {
  return cleaning(&LuaStack::executeString, codes);
}

int LuaEngine::executeScriptFile(const char* filename) {
  return cleaning(&LuaStack::executeScriptFile, filename);
}

int LuaEngine::executeGlobalFunction(const char* functionName) {
  return cleaning(&LuaStack::executeGlobalFunction, functionName);
}

// Any nonzero stack result becomes true.
bool LuaEngine::handleAssert(const char* msg) { return cleaning(&LuaStack::handleAssert, msg) != 0; }

void LuaEngine::addSearchPath(const char* path) { _stack->addSearchPath(path); }
void LuaEngine::addLuaLoader(lua_CFunction func) { _stack->addLuaLoader(func); }
int LuaEngine::reload(const char* moduleFileName) { return _stack->reload(moduleFileName); }

// When the global __onParseConfig is not a function, the looked-up value is popped and false is
// returned, so the stack stays balanced. Otherwise the type goes first as an int, then the text
// with its explicit length, and both are passed to that function. This path does not clean the
// stack.
bool LuaEngine::parseConfig(ConfigType type, const std::string& str) {
  lua_State* L = _stack->getState();
  lua_getglobal(L, "__onParseConfig");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  _stack->pushInt(static_cast<int>(type));
  _stack->pushString(str.c_str(), static_cast<int>(str.size()));
  return _stack->executeFunction(2) != 0;
}

// These legacy entry points call nothing and return 0.
int LuaEngine::executeNodeEvent(Node*, int) { return 0; }
int LuaEngine::executeMenuItemEvent(Ref*) { return 0; }
// The call-function action's Lua handler with its target (none without one).
int LuaEngine::executeCallFuncActionEvent(Ref* func, Ref* target) {
  // The pair record puts func as the native object and target as the value, so this follows the
  // same path as a kCallFuncEvent.
  ScriptPairData data(func, target);
  return handleCallFuncActionEvent(&data);
}
int LuaEngine::executeLayerTouchesEvent(Ref*, int, const std::vector<Touch*>&) { return 0; }
int LuaEngine::executeLayerTouchEvent(Ref*, int, Touch*) { return 0; }
int LuaEngine::executeLayerKeypadEvent(Ref*, int) { return 0; }
int LuaEngine::executeAccelerometerEvent(Ref*, void*) { return 0; }

// The handler comes from the notification center by name, not from ScriptHandlerMgr. The name is
// the only argument.
int LuaEngine::executeNotificationEvent(__NotificationCenter* notificationCenter, const char* name) {
  if (!notificationCenter || !name) return 0;
  const int handler = notificationCenter->getObserverHandlerByName(name);
  if (!handler) return 0;
  _stack->pushString(name);
  return call(handler, 1);
}

// dt is the only argument; the node is not passed to Lua.
int LuaEngine::executeSchedule(int handler, float dt, Node*) {
  if (!handler) return 0;
  _stack->pushFloat(dt);
  return call(handler, 1);
}

// The event name is always the first argument. The source is pushed as a second argument only when
// it is non-null, under the given class name or "kt.Ref". The handler id is not checked here.
int LuaEngine::executeEvent(int handler, const char* eventName, Ref* eventSource,
                            const char* eventSourceClassName) {
  _stack->pushString(eventName);
  int numArgs = 1;
  if (eventSource) {
    _stack->pushObject(eventSource, eventSourceClassName ? eventSourceClassName : "kt.Ref");
    numArgs = 2;
  }
  return call(handler, numArgs);
}

// clean empties the whole stack, not just what was pushed here. Paths that may run inside a
// binding use luaCallHandlerInPlace instead.
int LuaEngine::call(int handler, int numArgs) {
  const int ret = _stack->executeFunctionByHandler(handler, numArgs);
  _stack->clean();
  return ret;
}

// A null event or an unlisted type returns 0.
int LuaEngine::sendEvent(ScriptEvent* evt) {
  if (!evt) return 0;
  switch (evt->type) {
    case kNodeEvent: return handleNodeEvent(evt->data);
    case kMenuClickedEvent: return handleMenuClickedEvent(evt->data);
    case kCallFuncEvent: return handleCallFuncActionEvent(evt->data);
    case kScheduleEvent: return handleScheduler(evt->data);
    case kTouchEvent: return handleTouchEvent(evt->data);
    case kTouchesEvent: return handleTouchesEvent(evt->data);
    case kKeypadEvent: return handleKeypadEvent(evt->data);
    case kAccelerometerEvent: return handleAccelerometerEvent(evt->data);
    case kControlEvent: return handlerControlEvent(evt->data);
    case kCommonEvent: return handleCommonEvent(evt->data);
    default: return 0;
  }
}

// For example, action 2 gives "enterTransitionFinish", and action 5 or -1 gives null.
const char* LuaEngine::nodeEventName(int action) {
  static const char* const names[] = {"enter", "exit", "enterTransitionFinish",
                                      "exitTransitionStart", "cleanup"};
  return action >= 0 && action < 5 ? names[action] : nullptr;
}

// The value points to the int action. An action with no name calls nothing.
int LuaEngine::handleNodeEvent(void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value) return 0;
  const int handler = handlerOf(d->nativeObject, HandlerType::NODE);
  if (!handler) return 0;
  const char* name = nodeEventName(*static_cast<int*>(d->value));
  if (!name) return 0;
  _stack->pushString(name);
  return call(handler, 1);
}

// Both a registered handler and the nodeTag hook are needed. The tag is pushed first, then the
// item as a kt.MenuItem.
int LuaEngine::handleMenuClickedEvent(void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject) return 0;
  const int handler = handlerOf(d->nativeObject, HandlerType::MENU_CLICKED);
  if (!handler || !hooks().nodeTag) return 0;
  _stack->pushInt(hooks().nodeTag(d->nativeObject));
  _stack->pushObject(asRef(d->nativeObject), "kt.MenuItem");
  // A script's own item:activate() taps too: its stack stays as it was.
  return luaCallHandlerInPlace(_stack, handler, 2);
}

// The value, when present, is the action's target and becomes the only argument, as a kt.Node;
// without it the handler gets no arguments.
int LuaEngine::handleCallFuncActionEvent(void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject) return 0;
  const int handler = handlerOf(d->nativeObject, HandlerType::CALLFUNC);
  if (!handler) return 0;
  int numArgs = 0;
  if (d->value) {
    _stack->pushObject(asRef(d->value), "kt.Node");
    numArgs = 1;
  }
  return call(handler, numArgs);
}

// The timer record carries the handler id itself, so no registry lookup happens here.
int LuaEngine::handleScheduler(void* data) {
  auto* d = static_cast<ScriptTimerData*>(data);
  if (!d) return 0;
  return executeSchedule(d->handler, d->elapse, static_cast<Node*>(d->node));
}

// x and y are pushed only after the hook succeeds, so a failure leaves nothing of this touch on
// the stack. id is an optional output.
bool LuaEngine::pushTouchLocation(Touch* touch, int* id) {
  float x = 0, y = 0;
  int touchId = 0;
  if (!touch || !hooks().touchInfo || !hooks().touchInfo(touch, &x, &y, &touchId)) return false;
  _stack->pushFloat(x);
  _stack->pushFloat(y);
  if (id) *id = touchId;
  return true;
}

// Single-touch layer events share the LAYER_TOUCHES handler with multi-touch ones. The handler
// gets the phase name, x and y.
int LuaEngine::handleTouchEvent(void* data) {
  auto* d = static_cast<ScriptTouchData*>(data);
  if (!d || !d->nativeObject || !d->touch) return 0;
  const int handler = handlerOf(d->nativeObject, HandlerType::LAYER_TOUCHES);
  const int phase = static_cast<int>(d->actionType);
  if (!handler || phase < 0 || phase > 3) return 0;
  _stack->pushString(PHASE_NAMES[phase]);
  // The phase string is already pushed, so the stack is cleaned before giving up.
  if (!pushTouchLocation(d->touch, nullptr)) {
    _stack->clean();
    return 0;
  }
  return call(handler, 3);
}

// The handler gets the phase name and a flat table holding x, y and id for each touch in turn. For
// example, two touches give {x1, y1, id1, x2, y2, id2} at indices 1 to 6.
int LuaEngine::handleTouchesEvent(void* data) {
  auto* d = static_cast<ScriptTouchesData*>(data);
  if (!d || !d->nativeObject || d->touches.empty()) return 0;
  const int handler = handlerOf(d->nativeObject, HandlerType::LAYER_TOUCHES);
  const int phase = static_cast<int>(d->actionType);
  if (!handler || phase < 0 || phase > 3) return 0;
  lua_State* L = _stack->getState();
  _stack->pushString(PHASE_NAMES[phase]);
  lua_newtable(L);
  int index = 1;
  for (Touch* touch : d->touches) {
    int id = 0;
    // If any touch cannot be read, the partly built table is dropped with the rest of the stack
    // and nothing is called.
    if (!pushTouchLocation(touch, &id)) {
      _stack->clean();
      return 0;
    }
    // With the stack as phase, table, x, y, the table is at -3, so y is stored first. Then x is
    // stored with the table at -2.
    lua_rawseti(L, -3, index + 1);  // y
    lua_rawseti(L, -2, index);      // x
    _stack->pushInt(id);
    lua_rawseti(L, -2, index + 2);
    index += 3;
  }
  return call(handler, 2);
}

int LuaEngine::handleKeypadEvent(void* data) {
  auto* d = static_cast<ScriptKeyData*>(data);
  if (!d || !d->nativeObject) return 0;
  const int handler = handlerOf(d->nativeObject, HandlerType::LAYER_KEYPAD);
  if (!handler) return 0;
  // Only the back (7) and menu (18) keys have names scripts know.
  const int code = static_cast<int>(d->actionType);
  if (code == 7)
    _stack->pushString("backClicked");
  else if (code == 18)
    _stack->pushString("menuClicked");
  else
    return 0;
  return call(handler, 1);
}

// The hook fills x, y, z and timestamp, which are pushed in that order, narrowed to floats.
int LuaEngine::handleAccelerometerEvent(void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value) return 0;
  const int handler = handlerOf(d->nativeObject, HandlerType::LAYER_ACCELEROMETER);
  double v[4];
  if (!handler || !hooks().accelerationInfo || !hooks().accelerationInfo(d->value, v)) return 0;
  for (double value : v) _stack->pushFloat(static_cast<float>(value));
  return call(handler, 4);
}

// Bits 0 to 8 of the mask each select the handler type CONTROL_EVENT_BEGIN plus that bit. For
// example, mask 5 (bits 0 and 2) calls the handlers at offsets 0 and 2, each with the control and
// the whole mask. The result is that of the last handler called, or 0 if none was called.
int LuaEngine::handlerControlEvent(void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value) return 0;
  const int mask = *static_cast<int*>(d->value);
  int ret = 0;
  for (int i = 0; i <= 8; ++i) {
    if (!(mask & (1 << i))) continue;
    const int handler = handlerOf(d->nativeObject, offset(HandlerType::CONTROL_EVENT_BEGIN, i));
    if (!handler) continue;
    _stack->pushObject(asRef(d->nativeObject), "kt.Ref");
    _stack->pushInt(mask);
    ret = luaCallHandlerInPlace(_stack, handler, 2);
  }
  return ret;
}

// An empty class name falls back to "kt.Ref". A zero handler id calls nothing.
int LuaEngine::handleCommonEvent(void* data) {
  auto* d = static_cast<ScriptNamedEventData*>(data);
  if (!d || !d->handler) return 0;
  const char* className = d->eventSourceClassName[0] ? d->eventSourceClassName : "kt.Ref";
  return executeEvent(d->handler, d->eventName, d->eventSource, className);
}

// Types not listed here, including those that need results, return 0.
int LuaEngine::handleEvent(HandlerType type, void* data) {
  switch (type) {
    case HandlerType::SCROLLVIEW_SCROLL:
    case HandlerType::SCROLLVIEW_ZOOM:
    case HandlerType::TABLECELL_TOUCHED:
    case HandlerType::TABLECELL_HIGHLIGHT:
    case HandlerType::TABLECELL_UNHIGHLIGHT:
    case HandlerType::TABLECELL_WILL_RECYCLE:
      return handleTableViewEvent(type, data);
    case HandlerType::ASSETSMANAGER_PROGRESS:
    case HandlerType::ASSETSMANAGER_SUCCESS:
    case HandlerType::ASSETSMANAGER_ERROR:
      return handleAssetsManagerEvent(type, data);
    case HandlerType::ARMATURE_EVENT: return handleArmatureWrapper(data);
    case HandlerType::EVENT_ACC: return handleEventAcc(data);
    case HandlerType::EVENT_CUSTOM: return handleEventCustom(data);
    case HandlerType::EVENT_KEYBOARD_PRESSED:
    case HandlerType::EVENT_KEYBOARD_RELEASED:
      return handleEventKeyboard(type, data);
    case HandlerType::EVENT_TOUCH_BEGAN:
    case HandlerType::EVENT_TOUCH_MOVED:
    case HandlerType::EVENT_TOUCH_ENDED:
    case HandlerType::EVENT_TOUCH_CANCELLED:
      return handleEventTouch(type, data);
    case HandlerType::EVENT_TOUCHES_BEGAN:
    case HandlerType::EVENT_TOUCHES_MOVED:
    case HandlerType::EVENT_TOUCHES_ENDED:
    case HandlerType::EVENT_TOUCHES_CANCELLED:
      return handleEventTouches(type, data);
    case HandlerType::EVENT_MOUSE_DOWN:
    case HandlerType::EVENT_MOUSE_UP:
    case HandlerType::EVENT_MOUSE_MOVE:
    case HandlerType::EVENT_MOUSE_SCROLL:
      return handleEventMouse(type, data);
    default: return 0;
  }
}

// Only the data-source types, whose results are handed to func, are handled here.
int LuaEngine::handleEvent(HandlerType type, void* data, int numResults,
                           const std::function<void(lua_State*, int)>& func) {
  switch (type) {
    case HandlerType::TABLECELL_SIZE_FOR_INDEX:
    case HandlerType::TABLECELL_AT_INDEX:
    case HandlerType::TABLEVIEW_NUMS_OF_CELLS:
      return handleTableViewEvent(type, data, numResults, func);
    default: return 0;
  }
}

// Scroll and zoom events pass only the table view. Cell events also need a non-null cell and pass
// it as a second argument.
int LuaEngine::handleTableViewEvent(HandlerType type, void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value) return 0;
  const int handler = handlerOf(d->nativeObject, type);
  if (!handler) return 0;
  void* cell = static_cast<LuaTableViewEventData*>(d->value)->value;
  const bool scroll = type == HandlerType::SCROLLVIEW_SCROLL || type == HandlerType::SCROLLVIEW_ZOOM;
  if (!scroll && !cell) return 0;
  _stack->pushObject(asRef(d->nativeObject), "kt.TableView");
  if (scroll) return luaCallHandlerInPlace(_stack, handler, 1);
  _stack->pushObject(asRef(cell), "kt.TableViewCell");
  return luaCallHandlerInPlace(_stack, handler, 2);
}

// numResults is only checked to be at least 1; the count of results comes from the type.
// SIZE_FOR_INDEX takes 2 results, and the others take 1.
int LuaEngine::handleTableViewEvent(HandlerType type, void* data, int numResults,
                                    const std::function<void(lua_State*, int)>& func) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value || numResults < 1) return 0;
  const int handler = handlerOf(d->nativeObject, type);
  if (!handler) return 0;
  // The index is read as 64 bits and then pushed as a long.
  auto* index = static_cast<int64_t*>(static_cast<LuaTableViewEventData*>(d->value)->value);
  const bool count = type == HandlerType::TABLEVIEW_NUMS_OF_CELLS;
  if (!count && !index) return 0;
  // The caller's stack stays as it was: a reload may run inside a binding.
  lua_State* L = _stack->getState();
  const int top = lua_gettop(L);
  _stack->pushObject(asRef(d->nativeObject), "kt.TableView");
  if (!count) _stack->pushLong(static_cast<long>(*index));
  const int results = type == HandlerType::TABLECELL_SIZE_FOR_INDEX ? 2 : 1;
  const int ret = _stack->executeFunction(handler, count ? 1 : 2, results, func);
  // Restores the top saved before the pushes, dropping the arguments and anything the call left.
  lua_settop(L, top);
  return ret;
}

// SUCCESS passes no arguments. Progress and error pass the int that the value points to.
int LuaEngine::handleAssetsManagerEvent(HandlerType type, void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value) return 0;
  const int handler = handlerOf(d->nativeObject, type);
  if (!handler) return 0;
  if (type == HandlerType::ASSETSMANAGER_SUCCESS) return call(handler, 0);
  _stack->pushInt(*static_cast<int*>(d->value));
  return call(handler, 1);
}

namespace {
// An object Lua already holds under the event's own type (the type of the
// first push of an armature or a bone) comes back as its value, without the
// full push's look-ups; others take that.
void pushHeldObject(LuaStack* stack, Ref* obj, const char* type) {
  lua_State* L = stack->getState();
  // Only an object with a nonzero _luaID can already have a root value to reuse.
  if (obj && obj->_luaID) {
    const int top = lua_gettop(L);
    tolua_push_root_value(L, obj);  // value
    // The value is reused only if it is a userdata wrapping this same pointer and it has a
    // metatable, which is then compared with the registered metatable for type.
    if (lua_isuserdata(L, -1) && *static_cast<void**>(lua_touserdata(L, -1)) == obj && lua_getmetatable(L, -1)) {
      luaL_getmetatable(L, type);  // value mt typeMt
      if (lua_rawequal(L, -1, -2)) {
        // Pops both metatables, leaving only the reused value.
        lua_pop(L, 2);
        return;
      }
    }
    // Drops whatever the failed check pushed before falling back to a full push.
    lua_settop(L, top);
  }
  stack->pushObject(obj, type);
}
}  // namespace

// A movement event passes the armature, the movement type and the movement id. A frame event
// passes the bone, the event name and the original and current frame indices. A file load passes
// the float that eventData points to. Any other kind calls nothing.
int LuaEngine::handleArmatureWrapper(void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value) return 0;
  const int handler = handlerOf(d->nativeObject, HandlerType::ARMATURE_EVENT);
  if (!handler) return 0;
  auto* wrapper = static_cast<LuaArmatureWrapperEventData*>(d->value);
  if (!wrapper->eventData) return 0;
  using Kind = LuaArmatureWrapperEventData::LuaArmatureEventType;
  int numArgs = 0;
  switch (wrapper->eventType) {
    case Kind::MOVEMENT_EVENT: {
      auto* e = static_cast<LuaArmatureMovementEventData*>(wrapper->eventData);
      pushHeldObject(_stack, asRef(e->objTarget), "kts.Armature");
      _stack->pushInt(e->movementType);
      _stack->pushString(e->movementID.c_str());
      numArgs = 3;
      break;
    }
    case Kind::FRAME_EVENT: {
      auto* e = static_cast<LuaArmatureFrameEventData*>(wrapper->eventData);
      pushHeldObject(_stack, asRef(e->objTarget), "kts.Bone");
      _stack->pushString(e->frameEventName.c_str());
      _stack->pushInt(e->originFrameIndex);
      _stack->pushInt(e->currentFrameIndex);
      numArgs = 4;
      break;
    }
    case Kind::FILE_ASYNC:
      _stack->pushFloat(*static_cast<float*>(wrapper->eventData));
      numArgs = 1;
      break;
    default: return 0;
  }
  // Movement starts and loads of files already read arrive inside a binding:
  // its stack stays as it was.
  luaCallHandlerInPlace(_stack, handler, numArgs);
  // Returns 0 whatever the handler returned.
  return 0;
}

// Unlike handleAccelerometerEvent, the event goes first and the four values stay full doubles,
// which makes five arguments.
int LuaEngine::handleEventAcc(void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value) return 0;
  const int handler = handlerOf(d->nativeObject, HandlerType::EVENT_ACC);
  auto* e = static_cast<LuaEventAccelerationData*>(d->value);
  double v[4];
  if (!handler || !e->event || !hooks().accelerationInfo || !hooks().accelerationInfo(e->acc, v))
    return 0;
  _stack->pushObject(asRef(e->event), "kt.Event");
  for (double value : v) lua_pushnumber(_stack->getState(), value);
  return call(handler, 5);
}

int LuaEngine::handleEventCustom(void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value) return 0;
  const int handler = handlerOf(d->nativeObject, HandlerType::EVENT_CUSTOM);
  if (!handler) return 0;
  // The value is itself the custom event.
  _stack->pushObject(asRef(d->value), "kt.EventCustom");
  return call(handler, 1);
}

int LuaEngine::handleEventKeyboard(HandlerType type, void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value) return 0;
  const int handler = handlerOf(d->nativeObject, type);
  auto* e = static_cast<LuaEventKeyboarData*>(d->value);
  if (!handler || !e->event) return 0;
  // The key code comes before the event.
  _stack->pushInt(e->keyCode);
  _stack->pushObject(asRef(e->event), "kt.Event");
  return call(handler, 2);
}

int LuaEngine::handleEventTouch(HandlerType type, void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value) return 0;
  auto* e = static_cast<LuaEventTouchData*>(d->value);
  if (!e->touch || !e->event) return 0;
  const int handler = handlerOf(d->nativeObject, type);
  if (!handler) return 0;
  // The touch comes before the event.
  _stack->pushObject(asRef(e->touch), "kt.Touch");
  _stack->pushObject(asRef(e->event), "kt.Event");
  return call(handler, 2);
}

int LuaEngine::handleEventTouches(HandlerType type, void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value) return 0;
  auto* e = static_cast<LuaEventTouchesData*>(d->value);
  if (!e->event || e->touches.empty()) return 0;
  const int handler = handlerOf(d->nativeObject, type);
  if (!handler) return 0;
  lua_State* L = _stack->getState();
  lua_newtable(L);
  int index = 1;
  // Null touches are skipped without using an index, so the table stays a sequence: {t1, null, t2}
  // gives {t1, t2}.
  for (Touch* touch : e->touches) {
    if (!touch) continue;
    _stack->pushObject(asRef(touch), "kt.Touch");
    lua_rawseti(L, -2, index++);
  }
  _stack->pushObject(asRef(e->event), "kt.Event");
  return call(handler, 2);
}

int LuaEngine::handleEventMouse(HandlerType type, void* data) {
  auto* d = static_cast<ScriptPairData*>(data);
  if (!d || !d->nativeObject || !d->value) return 0;
  auto* e = static_cast<LuaEventMouseData*>(d->value);
  if (!e->event) return 0;
  const int handler = handlerOf(d->nativeObject, type);
  if (!handler) return 0;
  // The event is the only argument.
  _stack->pushObject(asRef(e->event), "kt.Event");
  return call(handler, 1);
}

}  // namespace kite
