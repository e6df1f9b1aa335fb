// Class table of kt.AsyncTaskPool, the worker pool (no base; not reference
// counted: a pool made by "new" belongs to its Lua value).
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassAsyncTaskPool();
}  // namespace kite

int lua_register_kite_AsyncTaskPool(lua_State* L);
