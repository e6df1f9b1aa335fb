#include "scripting/lua-bindings/classes/lua_kite_AsyncTaskPool.h"

#include "foundation/AsyncTaskPool.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"

namespace kite {

// A task type outside the pool's queues fails its conversion.
bool luaReadTaskType(lua_State* L, int lo, int* type, const char* fn) {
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
                                    .build();
  return table;
}

namespace {

const char* const KT_POOL_TYPE = "kt.AsyncTaskPool";

// destoryInstance(): empties the shared pool's Lua value before the pool
// goes, so a kept value raises instead of reaching freed memory; returns
// the class table.
int destroySharedPool(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  if (argc != 0) {
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n ",
                      "kt.AsyncTaskPool:destoryInstance", argc, 0);
  }
  AsyncTaskPool* shared = AsyncTaskPool::getInstance();
  if (shared) toluafix_clear_userdata(L, shared, KT_POOL_TYPE);
  AsyncTaskPool::destoryInstance();
  lua_settop(L, 1);
  return 1;
}

}  // namespace

}  // namespace kite

int lua_register_kite_AsyncTaskPool(lua_State* L) {
  using namespace kite;
  luaRegisterClass(L, luaClassAsyncTaskPool());
  luaAddEntries(L, KT_POOL_TYPE, {{"destoryInstance", luaGuarded<destroySharedPool>}});
  return 1;
}
