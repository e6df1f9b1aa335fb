/*
 * Forwards calls from C++ into Lua through the engine's stack. One stored handler id receives each
 * message, pushed as a "Ref" object; the execute overloads call a handler id with zero to two
 * pushed arguments; callModuleFunction calls a function found in a global table. Each path does
 * nothing when no engine or stack exists, and handler id 0 counts as none.
 */
#include "classes/net/LuaTools.h"

#include "scripting/lua-bindings/manual/LuaEngine.h"

extern "C" {
#include "lua.h"
}

using kite::LuaEngine;
using kite::LuaStack;

namespace {

// Set by setMsgHandler; 0 means handlerMsg calls nothing.
int s_msgHandler = 0;

LuaStack* stack() {
  LuaEngine* engine = LuaEngine::getInstance();
  return engine ? engine->getStack() : nullptr;
}

// Calls the function under handler with the argc values push leaves.
template <class Push>
void callHandler(int handler, int argc, Push push) {
  // Zero is checked before the stack is touched, so nothing is pushed for an unset handler.
  if (handler == 0) return;
  LuaStack* s = stack();
  if (!s) return;
  push(s);
  s->executeFunctionByHandler(handler, argc);
  s->clean();
}

void callModule(const char* table, const char* function, const char* text) {
  LuaStack* s = stack();
  if (!s || !table || !function) return;
  lua_State* L = s->getState();
  // The height is remembered so that setTop below drops the table and whatever the call left,
  // whether or not the global was a table.
  const int top = s->getTop();
  s->getGlobal(table);
  if (lua_istable(L, -1)) {
    s->getField(-1, function);
    if (text) s->pushString(text);
    s->executeFunction(text ? 1 : 0);
  }
  s->setTop(top);
}

}  // namespace

void LuaTools::setMsgHandler(int handler) { s_msgHandler = handler; }

int LuaTools::getMsgHandler() { return s_msgHandler; }

void LuaTools::handlerMsg(kite::Ref* message) {
  if (!message) return;
  callHandler(s_msgHandler, 1, [message](LuaStack* s) { s->pushObject(message, "Ref"); });
}

void LuaTools::execute(int handler) {
  callHandler(handler, 0, [](LuaStack*) {});
}

void LuaTools::execute(int handler, bool value) {
  callHandler(handler, 1, [value](LuaStack* s) { s->pushBoolean(value); });
}

void LuaTools::execute(int handler, int value) {
  callHandler(handler, 1, [value](LuaStack* s) { s->pushInt(value); });
}

void LuaTools::execute(int handler, int value, float number) {
  callHandler(handler, 2, [value, number](LuaStack* s) {
    s->pushInt(value);
    s->pushFloat(number);
  });
}

void LuaTools::callModuleFunction(const char* table, const char* function) { callModule(table, function, nullptr); }

void LuaTools::callModuleFunction(const char* table, const char* function, const char* text) {
  // A null text becomes an empty string, so this form always passes one argument; the two-argument
  // form passes none.
  callModule(table, function, text ? text : "");
}
