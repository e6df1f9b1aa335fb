// Shared state of the platform class bridges: the Lua state they serve and
// the ids under which Lua functions are handed to platform code.
#pragma once

#include "tolua++.h"

namespace kite {

// Error codes returned to scripts as the second result, after false.
enum : int {
  KT_LUABRIDGE_ERROR_INVALID_PARAMETERS = -1,
  KT_LUABRIDGE_ERROR_CLASS_NOT_FOUND = -2,
  KT_LUABRIDGE_ERROR_METHOD_NOT_FOUND = -3,
  KT_LUABRIDGE_ERROR_EXCEPTION_OCCURRED = -4,
  KT_LUABRIDGE_ERROR_METHOD_SIGNATURE_NOT_FOUND = -5,
};

class LuaBridge {
 public:
  // Gives the Lua function at index its id (one id per function, first id 1),
  // raises its retain count, stores the count in retainCountOut when not null
  // and returns the id. The stack is left as it was. Ids and counts only grow.
  static int retainLuaFunction(lua_State* L, int functionIndex, int* retainCountOut);

  static lua_State* s_luaState;
  static int s_newFunctionId;
};

}  // namespace kite
