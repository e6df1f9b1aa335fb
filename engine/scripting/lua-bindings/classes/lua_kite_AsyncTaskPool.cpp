/*
 * Exposes the engine's worker pool to Lua as kt.AsyncTaskPool, with a script constructor,
 * stopTasks and the two instance statics. Task-type arguments are read as integers and
 * range-checked by luaReadTaskType before any pool method sees them. The class table is built
 * once, on the first request, and lua_register_kite_AsyncTaskPool hands it to luaRegisterClass and
 * returns that call's result.
 */
#include "scripting/lua-bindings/classes/lua_kite_AsyncTaskPool.h"

#include "foundation/AsyncTaskPool.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"

namespace kite {

// A task type outside the pool's queues fails its conversion.
bool luaReadTaskType(lua_State* L, int lo, int* type, const char* fn) {
  // The && order reads *type only after the integer conversion has succeeded; -1, or any value at
  // or past TASK_MAX_TYPE, fails the argument.
  return luaval_to_int32(L, lo, type, fn) && *type >= 0 &&
         *type < static_cast<int>(AsyncTaskPool::TaskType::TASK_MAX_TYPE);
}
template <>
struct LuaArg<AsyncTaskPool::TaskType> : LuaArgVia<AsyncTaskPool::TaskType, int, luaReadTaskType> {};

const LuaClass& luaClassAsyncTaskPool() {
  using P = AsyncTaskPool;
  static const LuaClass table = LuaClassBuilder<P>("AsyncTaskPool")
                                    .constructor<>()
                                    .member("stopTasks", &P::stopTasks)
                                    .statics("getInstance", &P::getInstance)
                                    // The pool tells scripts before it goes: old values empty.
                                    .statics("destoryInstance", &P::destoryInstance)
                                    .build();
  return table;
}

}  // namespace kite

int lua_register_kite_AsyncTaskPool(lua_State* L) {
  using namespace kite;
  return luaRegisterClass(L, luaClassAsyncTaskPool());
}
