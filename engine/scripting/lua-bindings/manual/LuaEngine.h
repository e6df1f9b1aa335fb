// The Lua script engine: owns the Lua stack and turns engine events into
// calls of the Lua functions registered for them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

namespace kite {

class Touch;
class Event;
class __NotificationCenter;

// Value records of the listener and view events (handleEvent); each is the
// value of a ScriptPairData whose object holds the handler.
struct LuaEventAccelerationData {
  void* acc;  // the Acceleration
  Event* event;
};
struct LuaEventKeyboarData {
  int keyCode;
  Event* event;
};
struct LuaEventTouchData {
  Touch* touch;
  Event* event;
};
struct LuaEventTouchesData {
  std::vector<Touch*> touches;
  Event* event;
};
struct LuaEventMouseData {
  Event* event;
};
struct LuaTableViewEventData {
  void* value;  // the cell, or for the data source a pointer to the 64-bit index
};
struct LuaArmatureWrapperEventData {
  enum class LuaArmatureEventType { MOVEMENT_EVENT = 0, FRAME_EVENT = 1, FILE_ASYNC = 2 };
  LuaArmatureEventType eventType;
  void* eventData;
};
struct LuaArmatureMovementEventData {
  void* objTarget;
  int movementType;
  std::string movementID;
};
struct LuaArmatureFrameEventData {
  void* objTarget;
  std::string frameEventName;
  int originFrameIndex;
  int currentFrameIndex;
};

// Reads of engine classes the dispatch needs from areas built elsewhere; each
// area sets its hook. An event whose hook is missing calls nothing (0).
struct LuaEngineHooks {
  // The tag of a menu item (kind 1).
  int (*nodeTag)(void* node) = nullptr;
  // A touch's location in GL coordinates (the director's conversion) and id.
  bool (*touchInfo)(Touch* touch, float* x, float* y, int* id) = nullptr;
  // An Acceleration's x, y, z and timestamp.
  bool (*accelerationInfo)(void* acceleration, double values[4]) = nullptr;
};

class LuaEngine : public ScriptEngineProtocol {
 public:
  static LuaEngine* getInstance();
  static LuaEngineHooks& hooks();
  // The string a node's handler receives for a node action (0 to 4); null
  // for any other.
  static const char* nodeEventName(int action);
  ~LuaEngine() override;

  LuaStack* getStack() { return _stack; }

  ScriptType getScriptType() override { return kScriptTypeLua; }
  void removeScriptObjectByObject(Ref* object) override;
  void removeScriptObjectByPointer(void* object) override;
  void removeScriptHandler(int handler) override;
  int reallocateScriptHandler(int handler) override;
  int executeString(const char* codes) override;
  int executeScriptFile(const char* filename) override;
  int executeGlobalFunction(const char* functionName) override;
  int sendEvent(ScriptEvent* evt) override;
  bool handleAssert(const char* msg) override;
  bool parseConfig(ConfigType type, const std::string& str) override;

  virtual void addSearchPath(const char* path);
  virtual void addLuaLoader(lua_CFunction func);
  virtual int reload(const char* moduleFileName);
  virtual int executeNodeEvent(Node* node, int action);
  virtual int executeMenuItemEvent(Ref* menuItem);
  virtual int executeNotificationEvent(__NotificationCenter* notificationCenter, const char* name);
  virtual int executeCallFuncActionEvent(Ref* func, Ref* target = nullptr);
  virtual int executeSchedule(int handler, float dt, Node* node = nullptr);
  virtual int executeLayerTouchesEvent(Ref* layer, int eventType, const std::vector<Touch*>& touches);
  virtual int executeLayerTouchEvent(Ref* layer, int eventType, Touch* touch);
  virtual int executeLayerKeypadEvent(Ref* layer, int eventType);
  virtual int executeAccelerometerEvent(Ref* layer, void* accelerationValue);
  virtual int executeEvent(int handler, const char* eventName, Ref* eventSource = nullptr,
                           const char* eventSourceClassName = nullptr);
  virtual int handleEvent(ScriptHandlerMgr::HandlerType type, void* data);
  virtual int handleEvent(ScriptHandlerMgr::HandlerType type, void* data, int numResults,
                          const std::function<void(lua_State*, int)>& func);

 private:
  LuaEngine() = default;
  bool init();

  int handleNodeEvent(void* data);
  int handleMenuClickedEvent(void* data);
  int handleCallFuncActionEvent(void* data);
  int handleScheduler(void* data);
  int handleTouchEvent(void* data);
  int handleTouchesEvent(void* data);
  int handleKeypadEvent(void* data);
  int handleAccelerometerEvent(void* data);
  int handlerControlEvent(void* data);
  int handleCommonEvent(void* data);
  int handleTableViewEvent(ScriptHandlerMgr::HandlerType type, void* data);
  int handleTableViewEvent(ScriptHandlerMgr::HandlerType type, void* data, int numResults,
                           const std::function<void(lua_State*, int)>& func);
  int handleAssetsManagerEvent(ScriptHandlerMgr::HandlerType type, void* data);
  int handleArmatureWrapper(void* data);
  int handleEventAcc(void* data);
  int handleEventCustom(void* data);
  int handleEventKeyboard(ScriptHandlerMgr::HandlerType type, void* data);
  int handleEventTouch(ScriptHandlerMgr::HandlerType type, void* data);
  int handleEventTouches(ScriptHandlerMgr::HandlerType type, void* data);
  int handleEventMouse(ScriptHandlerMgr::HandlerType type, void* data);
  // Runs a stack operation, then empties the stack.
  template <class Arg>
  int cleaning(int (LuaStack::*op)(Arg), Arg arg) {
    const int ret = (_stack->*op)(arg);
    _stack->clean();
    return ret;
  }
  // Calls handler with numArgs pushed values and empties the stack.
  int call(int handler, int numArgs);
  // Pushes a touch's x and y; false when that cannot be read.
  bool pushTouchLocation(Touch* touch, int* id);

  static LuaEngine* _defaultEngine;
  LuaStack* _stack = nullptr;
};

}  // namespace kite
