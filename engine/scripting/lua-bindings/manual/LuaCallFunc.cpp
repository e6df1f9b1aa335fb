/*
 * Wraps a callback that receives the action and its target as a CallFuncN action, with a script
 * handler tracked in ScriptHandlerMgr. Execution prefers the stored function and otherwise falls
 * back to the base class. Cloning copies the function and reallocates the CALLFUNC handler for the
 * copy.
 */
#include "scripting/lua-bindings/manual/LuaCallFunc.h"

#include "foundation/ScriptSupport.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

namespace kite {

LuaCallFunc* LuaCallFunc::create(const std::function<void(void*, Node*)>& func) {
  auto* ret = new LuaCallFunc();
  ret->initWithFunction(func);
  ret->autorelease();
  return ret;
}

// Drops every handler registered under this object's pointer when it is destroyed.
LuaCallFunc::~LuaCallFunc() { ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this); }

bool LuaCallFunc::initWithFunction(const std::function<void(void*, Node*)>& func) {
  _functionLua = func;
  return true;
}

void LuaCallFunc::execute() {
  if (_functionLua) {
    _functionLua(this, _target);
  } else {
    CallFuncN::execute();
  }
}

LuaCallFunc* LuaCallFunc::clone() const {
  auto* mgr = ScriptHandlerMgr::getInstance();
  const int handler =
      mgr->getObjectHandler(const_cast<LuaCallFunc*>(this), ScriptHandlerMgr::HandlerType::CALLFUNC);
  // An object with no registered CALLFUNC handler cannot be cloned and yields nullptr.
  if (!handler) return nullptr;
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine) return nullptr;
  auto* ret = new LuaCallFunc();
  if (_functionLua) ret->initWithFunction(_functionLua);
  ret->autorelease();
  // The copy gets its own reallocated handler, so each object's destructor removes only its own
  // handler.
  const int newHandler = engine->reallocateScriptHandler(handler);
  mgr->addObjectHandler(ret, newHandler, ScriptHandlerMgr::HandlerType::CALLFUNC);
  return ret;
}

}  // namespace kite
