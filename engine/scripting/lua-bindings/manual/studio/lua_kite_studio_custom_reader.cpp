#include "scripting/lua-bindings/manual/studio/lua_kite_studio_custom_reader.h"

#include <string>

#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/studio/CustomGUIReader.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {
namespace {

// create(className, createFn, setPropsFn): a class name that does not read
// counts as a wrong count; a value that is no function gives no handler.
// lua-form kts.CustomGUIReader:create (string className, function createFn, function setPropsFn) → kts.CustomGUIReader
int customReaderCreate(lua_State* L) {
  static const char* const call = "kts.CustomGUIReader:create";
  const int argc = luaMethodArgCount(L);
  std::string className;
  if (argc != 3 || !luaval_to_std_string(L, 2, &className, call))
    return luaWrongCount(L, KT_LUA_COUNT_BARE, call, argc, 3);
  const int createFunc = toluafix_ref_function(L, 3, 0);
  const int setPropsFunc = toluafix_ref_function(L, 4, 0);
  auto* reader = kitestudio::CustomGUIReader::create(className, createFunc, setPropsFunc);
  return object_to_luaval(L, "kts.CustomGUIReader", reader) ? 1 : 0;
}

}  // namespace
}  // namespace kite

int lua_register_kite_studio_CustomGUIReader(lua_State* L) {
  using kite::LuaClass;
  static const LuaClass table = kite::LuaClassBuilder<kitestudio::CustomGUIReader>(
                                    kite::KT_LUA_UNIT_STUDIO, "CustomGUIReader", kite::LuaNamedBase{"kt.Ref"})
                                    .build();
  kite::luaRegisterClass(L, table);
  kite::luaAddEntries(L, "kts.CustomGUIReader", {{"create", kite::luaGuarded<kite::customReaderCreate>}});
  return 1;
}
