#include "scripting/lua-bindings/generated/lua_kite_auto.h"

#include "scripting/lua-bindings/generated/lua_kite_Node.h"
#include "scripting/lua-bindings/generated/lua_kite_Ref.h"
#include "scripting/lua-bindings/generated/lua_kite_Scene.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

int register_all_kite(lua_State* L) {
  kite::luaBeginModuleKt(L);
  lua_register_kite_Ref(L);
  lua_register_kite_Node(L);
  lua_register_kite_Scene(L);
  kite::luaEndModuleKt(L);
  return 1;
}
