// Which Lua function (handler id) an engine object calls for which kind of event.
#pragma once

#include <map>
#include <utility>
#include <vector>

extern "C" {
#include "lua.h"
}

namespace kite {

class ScriptHandlerMgr {
 public:
  // The numbers are part of the script interface.
  enum class HandlerType : int {
    NODE = 0,
    MENU_CLICKED = 1,
    CALLFUNC = 2,
    LAYER_TOUCHES = 4,
    LAYER_KEYPAD = 5,
    LAYER_ACCELEROMETER = 6,
    CONTROL_EVENT_BEGIN = 7,  // 7 + the control event's bit number, 0 to 8
    CONTROL_EVENT_END = 15,
    WEBSOCKET_OPEN = 16,
    WEBSOCKET_MESSAGE = 17,
    WEBSOCKET_CLOSE = 18,
    WEBSOCKET_ERROR = 19,
    GL_NODE_DRAW = 20,
    SCROLLVIEW_SCROLL = 21,
    SCROLLVIEW_ZOOM = 22,
    TABLECELL_TOUCHED = 23,
    TABLECELL_HIGHLIGHT = 24,
    TABLECELL_UNHIGHLIGHT = 25,
    TABLECELL_WILL_RECYCLE = 26,
    TABLECELL_SIZE_FOR_INDEX = 27,
    TABLECELL_AT_INDEX = 28,
    TABLEVIEW_NUMS_OF_CELLS = 29,
    XMLHTTPREQUEST_READY = 30,
    ASSETSMANAGER_PROGRESS = 31,
    ASSETSMANAGER_SUCCESS = 32,
    ASSETSMANAGER_ERROR = 33,
    ARMATURE_EVENT = 35,
    EVENT_ACC = 36,
    EVENT_CUSTOM = 37,
    EVENT_KEYBOARD_PRESSED = 38,
    EVENT_KEYBOARD_RELEASED = 39,
    EVENT_TOUCH_BEGAN = 40,
    EVENT_TOUCH_MOVED = 41,
    EVENT_TOUCH_ENDED = 42,
    EVENT_TOUCH_CANCELLED = 43,
    EVENT_TOUCHES_BEGAN = 44,
    EVENT_TOUCHES_MOVED = 45,
    EVENT_TOUCHES_ENDED = 46,
    EVENT_TOUCHES_CANCELLED = 47,
    EVENT_MOUSE_DOWN = 48,
    EVENT_MOUSE_UP = 49,
    EVENT_MOUSE_MOVE = 50,
    EVENT_MOUSE_SCROLL = 51,
    EVENT_PHYSICS_CONTACT_BEGIN = 53,
    EVENT_PHYSICS_CONTACT_PRESOLVE = 54,
    EVENT_PHYSICS_CONTACT_POSTSOLVE = 55,
    EVENT_PHYSICS_CONTACT_SEPARATE = 56,
    EVENT_FOCUS = 57,
    EVENT_SPINE_ANIMATION_START = 64,
    EVENT_SPINE_ANIMATION_END = 65,
    EVENT_SPINE_ANIMATION_COMPLETE = 66,
    EVENT_SPINE_ANIMATION_EVENT = 67,
    EVENT_CUSTOM_BEGAN = 10000,
  };

  typedef std::pair<HandlerType, int> HandlerPair;
  typedef std::vector<HandlerPair> VecHandlerPairs;
  typedef std::map<void*, VecHandlerPairs> MapObjectHandlers;

  static ScriptHandlerMgr* getInstance();
  virtual ~ScriptHandlerMgr();

  void addObjectHandler(void* object, int handler, HandlerType handlerType);
  void removeObjectHandler(void* object, HandlerType handlerType);
  int getObjectHandler(void* object, HandlerType handlerType);
  void removeObjectAllHandlers(void* object);
  HandlerType addCustomHandler(void* object, int handler);
  // Empties the registry without touching Lua: the Lua engine calls it when it
  // goes, since every handler id names a function of its state, and objects
  // that die after it can no longer have their pairs dropped.
  void forgetAllHandlers() { _mapObjectHandlers.clear(); }

 private:
  ScriptHandlerMgr() = default;
  // Drops a handler id's function unless another pair of the object still uses it.
  void releaseHandler(const VecHandlerPairs& remaining, int handler);

  static ScriptHandlerMgr* _scriptHandlerMgr;
  MapObjectHandlers _mapObjectHandlers;
};

}  // namespace kite

// The Lua class "ScriptHandlerMgr" (registered by LuaStack::init).
int tolua_script_handler_mgr_open(lua_State* L);
