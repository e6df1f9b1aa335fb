/*
 * Routes game-side calls into Lua through the engine's one LuaStack. Handler ids kept by scripts
 * are called with pushed arguments, and the stack is cleaned after each call. Module calls look up
 * a global table and a function in it, and then restore the saved stack top.
 */
#include "classes/LuaTools.h"

#include "scripting/lua-bindings/manual/LuaEngine.h"

using kite::LuaEngine;
using kite::LuaStack;

// Zero means no message handler is set, and handlerMsg then does nothing.
int LuaTools::msgHandler = 0;

namespace {

LuaStack* stack() { return LuaEngine::getInstance()->getStack(); }

// The arguments must already be pushed; numArgs tells executeFunctionByHandler how many of them
// belong to the call.
void callHandler(int handler, int numArgs) {
  LuaStack* s = stack();
  s->executeFunctionByHandler(handler, numArgs);
  s->clean();
}

void callModule(const char* table, const char* function, const std::function<int(LuaStack*)>& pushArgs) {
  if (!table || !function) return;
  LuaStack* s = stack();
  // Saved so setTop drops whatever getGlobal and the call left behind, whether or not the global
  // was a table.
  const int top = s->getTop();
  s->getGlobal(table);
  if (lua_istable(s->getState(), -1)) {
    s->getField(-1, function);
    // With no pushArgs the function gets zero arguments; otherwise the count pushArgs returns is
    // passed on.
    s->executeFunction(pushArgs ? pushArgs(s) : 0);
  }
  s->setTop(top);
}

}  // namespace

void LuaTools::setMsgHandler(int handler) { msgHandler = handler; }

void LuaTools::handlerMsg(kite::Ref* message) {
  if (msgHandler == 0 || !message) return;
  stack()->pushObject(message, "Ref");
  callHandler(msgHandler, 1);
}

void LuaTools::execute(int handler) {
  if (handler == 0) return;
  callHandler(handler, 0);
}

void LuaTools::execute(int handler, bool value) {
  if (handler == 0) return;
  stack()->pushBoolean(value);
  callHandler(handler, 1);
}

void LuaTools::execute(int handler, int value) {
  if (handler == 0) return;
  stack()->pushInt(value);
  callHandler(handler, 1);
}

void LuaTools::execute(int handler, int value, float number) {
  if (handler == 0) return;
  stack()->pushInt(value);
  stack()->pushFloat(number);
  callHandler(handler, 2);
}

void LuaTools::callModuleFunction(const char* table, const char* function) { callModule(table, function, nullptr); }

void LuaTools::callModuleFunction(const char* table, const char* function, const char* text) {
  callModule(table, function, [text](LuaStack* s) {
    s->pushString(text);  // null pushes nil
    return 1;
  });
}

void LuaTools::callModuleFunction(const char* table, const char* function,
                                  const std::function<int(LuaStack*)>& pushArgs) {
  callModule(table, function, pushArgs);
}
