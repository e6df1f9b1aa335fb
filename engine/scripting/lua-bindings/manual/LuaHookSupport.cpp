/*
 * Shared helpers for the hand-written hooks: they add or replace entries in a class table found in
 * the registry, call a Lua handler without disturbing the caller's stack frame, and find the
 * engine's LuaStack for a state or one of its coroutines. LuaHeldHandler and LuaOneShotHandler
 * look up the stack again on every call through luaCurrentStack and compare it with the state they
 * captured, so a handler that outlives its engine runs nothing. luaInstallEngineHooks puts the
 * tag, touch and acceleration readers into LuaEngine's hook table, which is where the engine reads
 * them from.
 */
#include "scripting/lua-bindings/manual/LuaHookSupport.h"

#include "foundation/EventAcceleration.h"
#include "foundation/Touch.h"
#include "nodes/Node.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace kite {

void luaAddEntries(lua_State* L, const char* luaType, std::initializer_list<luaL_Reg> entries) {
  lua_pushstring(L, luaType);
  // The class table is looked up in the registry under its type name, the same key
  // luaL_getmetatable uses.
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    for (const luaL_Reg& e : entries) {
      lua_pushstring(L, e.name);
      lua_pushcfunction(L, e.func);
      lua_rawset(L, -3);
    }
  }
  lua_pop(L, 1);
}

void luaReplaceBlendEntry(lua_State* L, const char* luaType, lua_CFunction fn) {
  lua_pushstring(L, luaType);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    lua_pushstring(L, "setBlendFunc");
    // The current setBlendFunc is read from the same table and becomes upvalue 1 of fn.
    // luaSetBlendFunc01 falls back to it for any count other than two, so calling this twice on
    // one type wraps the earlier replacement.
    lua_pushstring(L, "setBlendFunc");
    lua_rawget(L, -3);
    lua_pushcclosure(L, fn, 1);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

int luaCallHandlerInPlace(LuaStack* stack, int handler, int numArgs) {
  lua_State* L = stack->getState();
  // base is the stack height below the arguments. The function is inserted beneath them, and
  // settop(base) drops whatever is left above base, whether or not a function was found for the
  // id.
  const int base = lua_gettop(L) - numArgs;
  int ret = 0;
  if (stack->pushFunctionByHandler(handler)) {
    lua_insert(L, -(numArgs + 1));
    ret = stack->executeFunction(numArgs);
  }
  lua_settop(L, base);
  return ret;
}

LuaStack* luaCurrentStack() {
  // With no manager, null is returned before getInstance is ever called.
  if (!ScriptEngineManager::hasInstance()) return nullptr;
  auto* engine = dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine());
  return engine ? engine->getStack() : nullptr;
}

LuaStack* luaStackFor(lua_State* L) {
  LuaStack* stack = L ? luaCurrentStack() : nullptr;
  if (!stack) return nullptr;
  lua_State* main = stack->getState();
  if (main == L) return stack;
  // A coroutine shares its main state's registry.
  lua_pushvalue(L, LUA_REGISTRYINDEX);
  // The two registries are compared by the address of their tables. Equal addresses mean L is a
  // thread of the engine's main state.
  const void* registry = lua_topointer(L, -1);
  lua_pop(L, 1);
  lua_pushvalue(main, LUA_REGISTRYINDEX);
  const bool same = lua_topointer(main, -1) == registry;
  lua_pop(main, 1);
  return same ? stack : nullptr;
}

LuaHeldHandler::LuaHeldHandler(lua_State* L, int handler) : _L(L), _handler(handler) {
  // The main state is kept in place of a coroutine, because the coroutine may be gone when the
  // callback fires. A state that does not belong to the engine is kept as given, and stack() later
  // matches it to nothing.
  if (LuaStack* stack = luaStackFor(L)) _L = stack->getState();
}

// Compared, never used, before it is known to be the engine's live state.
LuaStack* LuaHeldHandler::stack() const {
  LuaStack* stack = luaCurrentStack();
  return stack && stack->getState() == _L ? stack : nullptr;
}

int LuaHeldHandler::call(const std::function<int(lua_State*)>& push) {
  LuaStack* stack = _handler ? this->stack() : nullptr;
  if (!stack) return 0;
  return luaCallHandlerInPlace(stack, _handler, push(_L));
}

void LuaHeldHandler::release() {
  if (!_handler) return;
  if (LuaStack* stack = this->stack()) stack->removeScriptHandler(_handler);
  _handler = 0;
}

void LuaOneShotHandler::run(const std::function<int(lua_State*)>& push) {
  LuaStack* stack = _handler ? this->stack() : nullptr;
  if (!stack) return;
  // _handler is cleared before the call, so a release during or after it finds nothing to remove.
  // The id is removed here once the function has run.
  const int handler = _handler;
  _handler = 0;
  luaCallHandlerInPlace(stack, handler, push(_L));
  stack->removeScriptHandler(handler);
}

namespace {

bool touchInfo(Touch* touch, float* x, float* y, int* id) {
  if (!touch) return false;
  const Vec2 p = touch->getLocation();
  *x = p.x;
  *y = p.y;
  *id = touch->getID();
  return true;
}

int nodeTag(void* node) {
  // Only a Node gives a tag; any other Ref, or null, gives 0.
  auto* n = dynamic_cast<Node*>(static_cast<Ref*>(node));
  return n ? n->getTag() : 0;
}

bool accelerationInfo(void* acceleration, double values[4]) {
  auto* acc = static_cast<Acceleration*>(static_cast<Ref*>(acceleration));
  if (!acc) return false;
  values[0] = acc->x;
  values[1] = acc->y;
  values[2] = acc->z;
  values[3] = acc->timestamp;
  return true;
}

}  // namespace

void luaInstallEngineHooks() {
  LuaEngineHooks& hooks = LuaEngine::hooks();
  hooks.nodeTag = nodeTag;
  hooks.touchInfo = touchInfo;
  hooks.accelerationInfo = accelerationInfo;
}

}  // namespace kite
