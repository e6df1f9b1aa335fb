#include "scripting/lua-bindings/generated/lua_kite_auto.h"

#include "scripting/lua-bindings/generated/lua_kite_Ref.h"
#include "tolua++.h"

int register_all_kite(lua_State* L) {
  tolua_open(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_module(L, "kt", 0);
  tolua_beginmodule(L, "kt");
  lua_register_kite_Ref(L);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}
