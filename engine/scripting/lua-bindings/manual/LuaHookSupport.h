// What the hand-written bindings share: the error texts (LuaErrorTexts), adding
// entries to a registered class table, and checked receivers and object
// arguments (a hook refuses a value that is not a live object of its type).
#pragma once

#include <functional>
#include <initializer_list>

#include "foundation/Types.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaErrorTexts.h"

extern "C" {
#include "lauxlib.h"
}

namespace kite {

// The arguments of a method call, not counting its receiver.
inline int luaMethodArgCount(lua_State* L) { return lua_gettop(L) - 1; }

// Sets the entries in the class table registered for luaType; a type that
// is not registered is skipped silently.
void luaAddEntries(lua_State* L, const char* luaType, std::initializer_list<luaL_Reg> entries);

// The object at lo as a T of luaType (or a derived type); null for nil, a
// destroyed object or any other value.
template <class T>
T* luaHookObject(lua_State* L, int lo, const char* luaType) {
  T* obj = nullptr;
  if (!luaval_to_object(L, lo, luaType, &obj)) return nullptr;
  return obj;
}

// The receiver (index 1) of a hook; raises "invalid 'self' in function
// '<function>'" when it is not a live object of luaType.
template <class T>
T* luaHookSelf(lua_State* L, const char* luaType, const char* function) {
  T* self = luaHookObject<T>(L, 1, luaType);
  if (!self) luaInvalidSelf(L, function);
  return self;
}

// setBlendFunc(src, dst): two numbers set T's blend function (no value
// returned, or the receiver with ReturnsSelf; a number that does not convert
// is ignored and nothing is returned); any other count goes to the entry it
// replaced, kept as upvalue 1 by luaReplaceBlendEntry.
template <class T, const char* Type, const char* Name, bool ReturnsSelf = false>
int luaSetBlendFunc01(lua_State* L) {
  if (lua_gettop(L) != 3) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
  }
  T* self = luaHookSelf<T>(L, Type, Name);
  int src = 0;
  int dst = 0;
  if (!luaval_to_int32(L, 2, &src) || !luaval_to_int32(L, 3, &dst)) return 0;
  self->setBlendFunc(BlendFunc{static_cast<uint32_t>(src), static_cast<uint32_t>(dst)});
  if (!ReturnsSelf) return 0;
  lua_settop(L, 1);
  return 1;
}

// Replaces the class's own setBlendFunc by fn, with the replaced entry as
// fn's upvalue; a type that is not registered is skipped silently.
void luaReplaceBlendEntry(lua_State* L, const char* luaType, lua_CFunction fn);

class LuaStack;

// Calls the function of handler with the numArgs values on top of the
// stack, leaving the stack below them as it was (a hook may run inside a
// binding's frame, which emptying the stack would destroy). The result as
// an integer.
int luaCallHandlerInPlace(LuaStack* stack, int handler, int numArgs);

// The running Lua engine's stack, or null.
LuaStack* luaCurrentStack();

// The running Lua engine's stack when L is its state or one of its
// coroutines, else null (the state a callback was made in may be gone when
// the engine calls back).
LuaStack* luaStackFor(lua_State* L);

// A handler id owned by a native callback: call() runs its function on the
// engine's state it belongs to, as often as the engine asks; the id is
// released with the last copy of the callback (hold it in a shared_ptr).
class LuaHeldHandler {
 public:
  // L may be a coroutine: the calls run on the engine's state it belongs to.
  LuaHeldHandler(lua_State* L, int handler);
  ~LuaHeldHandler() { release(); }
  LuaHeldHandler(const LuaHeldHandler&) = delete;
  LuaHeldHandler& operator=(const LuaHeldHandler&) = delete;

  // Pushes what push leaves (returning the count) and calls the function;
  // its result as an integer, 0 when nothing ran.
  int call(const std::function<int(lua_State*)>& push);

 protected:
  void release();
  LuaStack* stack() const;
  lua_State* _L;  // the engine's main state, or the foreign state given
  int _handler;
};

// A handler id for one call back into Lua: run() calls the function once,
// then releases the id; an id never run is released with the last copy of
// the callback.
class LuaOneShotHandler : public LuaHeldHandler {
 public:
  using LuaHeldHandler::LuaHeldHandler;
  void run(const std::function<int(lua_State*)>& push);
};

// Fills the Lua engine's reads of touches and acceleration samples.
void luaInstallEngineHooks();

}  // namespace kite
