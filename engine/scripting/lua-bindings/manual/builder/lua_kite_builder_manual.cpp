/*
 * Hand-written Lua entries for the builder: the class kt.KTBProxy on base kt.Layer with five
 * functions, plus kt.KTBReader:load and kt.KTBAnimationManager:setCallFuncForLuaCallbackNamed.
 * Each entry takes its receiver with luaHookSelf, checks the count from luaMethodArgCount and
 * reads arguments from slot 2 on. Results are pushed with object_to_luaval, and the entry returns
 * no values when that push fails. register_all_kite_builder_manual registers the proxy class
 * before adding the other entries.
 */
#include "scripting/lua-bindings/manual/builder/lua_kite_builder_manual.h"

#include <string>

#include "actions/ActionInstant.h"
#include "editor-support/builder/KTBAnimationManager.h"
#include "editor-support/builder/KTBReader.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/builder/KTBProxy.h"
#include "scripting/lua-bindings/manual/builder/lua_kite_builder.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {
namespace {

using kitebuilder::KTBAnimationManager;
using kitebuilder::KTBReader;


// An object argument of luaType or nil (null); any other value raises the
// invalid-arguments error of function.
template <class T>
T* objectOrNil(lua_State* L, int lo, const char* luaType, const char* function) {
  // nil is accepted as a null object before any type check.
  if (lua_isnil(L, lo)) return nullptr;
  T* obj = luaHookObject<T>(L, lo, luaType);
  if (!obj) luaInvalidArguments(L, function);
  return obj;
}

// A string or number argument's text, else null.
const char* cStringArg(lua_State* L, int lo) { return lua_isstring(L, lo) ? lua_tostring(L, lo) : nullptr; }

// lua-form kt.KTBProxy:create () → kt.KTBProxy
int proxyCreate(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  // Takes no arguments beyond the class and pushes the autoreleased proxy from KTBProxy::create.
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.KTBProxy:create function of KTBProxy", argc, 0);
  return object_to_luaval(L, "kt.KTBProxy", KTBProxy::create()) ? 1 : 0;
}

// lua-form kt.KTBProxy:createKTBReader () → kt.KTBReader
int proxyCreateReader(lua_State* L) {
  auto* proxy = luaHookSelf<KTBProxy>(L, "kt.KTBProxy", "tolua_kite_KTBProxy_createKTBReader");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.KTBProxy:createKTBReader function of KTBProxy ", argc, 0);
  return object_to_luaval(L, "kt.KTBReader", proxy->createKTBReader()) ? 1 : 0;
}

// lua-form kt.KTBProxy:readKTBFromFile (string file, kt.KTBReader or nil, [boolean setOwner]) → kt.Node
int proxyReadFile(lua_State* L) {
  static const char* const function = "tolua_kite_KTBProxy_readKTBFromFile";
  auto* proxy = luaHookSelf<KTBProxy>(L, "kt.KTBProxy", function);
  const int argc = luaMethodArgCount(L);
  // Accepts two or three arguments after self; the count error reports 2 as the expected count.
  if (argc != 2 && argc != 3) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.KTBReader:readKTBFromFile function of KTBProxy ", argc, 2);
  // A file that is neither a string nor a number gives null, and readKTBFromFile then returns
  // null.
  const char* file = cStringArg(L, 2);
  auto* reader = objectOrNil<KTBReader>(L, 3, "kt.KTBReader", function);
  // setOwner defaults to true; a third argument of false or nil turns ownership off.
  const bool setOwner = argc == 3 ? lua_toboolean(L, 4) != 0 : true;
  return object_to_luaval(L, "kt.Node", proxy->readKTBFromFile(file, reader, setOwner)) ? 1 : 0;
}

// lua-form kt.KTBProxy:getNodeTypeName (kt.Node or nil) → string
int proxyNodeTypeName(lua_State* L) {
  static const char* const function = "tolua_kite_KTBProxy_getNodeTypeName";
  auto* proxy = luaHookSelf<KTBProxy>(L, "kt.KTBProxy", function);
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL, " kt.KTBProxy:getNodeTypeName", argc, 1);
  tolua_pushstring(L, proxy->getNodeTypeName(objectOrNil<Node>(L, 2, "kt.Node", function)));
  return 1;
}

// lua-form kt.KTBProxy:setCallback (kt.Node or nil, function, [int controlEvents])
int proxySetCallback(lua_State* L) {
  static const char* const function = "tolua_kite_KTBProxy_setCallback";
  auto* proxy = luaHookSelf<KTBProxy>(L, "kt.KTBProxy", function);
  const int argc = luaMethodArgCount(L);
  if (argc != 2 && argc != 3) return luaWrongCount(L, KT_LUA_COUNT_NL, " kt.KTBProxy:setCallback", argc, 2);
  Node* node = objectOrNil<Node>(L, 2, "kt.Node", function);
  // Without a third argument, events is 1, which is bit 0 only, so a control gets kind 7.
  const int events = argc == 3 ? luaval_number_to_int32(L, 4) : 1;
  // The function is referenced before the node's type is known, so even a nil node yields an id
  // here.
  const int handler = toluafix_ref_function(L, 3, 0);
  // A function that nothing took is released at once.
  if (!proxy->setCallback(node, handler, events) && handler) toluafix_remove_function_by_refid(L, handler);
  return 0;
}

// lua-form kt.KTBReader:load (string file, [kt.Ref owner], [Size]) → kt.Node
int readerLoad(lua_State* L) {
  static const char* const function = "tolua_kite_KTBReader_load";
  auto* reader = luaHookSelf<KTBReader>(L, "kt.KTBReader", function);
  const int argc = luaMethodArgCount(L);
  // Accepts one to three arguments: the file, then an owner (nil allowed), then a Size.
  if (argc < 1 || argc > 3)
    return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.KTBReader:load", argc, 1);
  std::string file;
  // A file argument that is not a string ends the call with no values.
  if (!luaval_to_std_string(L, 2, &file, "kt.KTBReader:load")) return 0;
  Node* root = nullptr;
  if (argc == 1) {
    root = reader->readNodeGraphFromFile(file.c_str());
  } else {
    Ref* owner = objectOrNil<Ref>(L, 3, "kt.Ref", function);
    Size size;
    if (argc == 2) {
      // With two arguments only the owner is passed; a nil owner goes through as null.
      root = reader->readNodeGraphFromFile(file.c_str(), owner);
    } else if (luaval_to_size(L, 4, &size, "kt.KTBReader:load")) {
      root = reader->readNodeGraphFromFile(file.c_str(), owner, size);
    } else {
      // A third argument that is not a Size ends the call with no values and nothing loaded.
      return 0;
    }
  }
  return object_to_luaval(L, "kt.Node", root) ? 1 : 0;
}

// lua-form kt.KTBAnimationManager:setCallFuncForLuaCallbackNamed (kt.CallFunc, string name)
int managerSetCallFunc(lua_State* L) {
  static const char* const function = "tolua_kite_KTBAnimationManager_setCallFuncForLuaCallbackNamed";
  auto* manager = luaHookSelf<KTBAnimationManager>(L, "kt.KTBAnimationManager", function);
  const int argc = luaMethodArgCount(L);
  if (argc != 2)
    return luaWrongCount(L, KT_LUA_COUNT_NL,
                         "kt.KTBAnimationManager:setCallFuncForLuaCallbackNamed", argc, 2);
  auto* callFunc = luaHookObject<CallFunc>(L, 2, "kt.CallFunc");
  if (!callFunc) return luaInvalidArguments(L, function);
  const char* name = cStringArg(L, 3);
  // A missing or non-string name becomes the empty string.
  manager->setCallFunc(callFunc, name ? name : "");
  return 0;
}

const LuaClass& luaClassKTBProxy() {
  // Built once on the first call and reused afterwards; the base is named by its Lua type,
  // kt.Layer.
  static const LuaClass table = LuaClassBuilder<KTBProxy>(KT_LUA_UNIT_BUILDER, "KTBProxy", LuaNamedBase{"kt.Layer"}).build();
  return table;
}

}  // namespace
}  // namespace kite

int register_kite_extension_KTBProxy(lua_State* L) {
  kite::luaRegisterClass(L, kite::luaClassKTBProxy());
  g_typeCast.erase("KTBProxy");  // the proxy is not a cast target
  kite::luaAddEntries(L, "kt.KTBProxy",
                      {{"create", kite::luaGuarded<kite::proxyCreate>},
                       {"createKTBReader", kite::luaGuarded<kite::proxyCreateReader>},
                       {"readKTBFromFile", kite::luaGuarded<kite::proxyReadFile>},
                       {"getNodeTypeName", kite::luaGuarded<kite::proxyNodeTypeName>},
                       {"setCallback", kite::luaGuarded<kite::proxySetCallback>}});
  return 1;
}

int register_all_kite_builder_manual(lua_State* L) {
  register_kite_extension_KTBProxy(L);
  kite::luaAddEntries(L, "kt.KTBReader", {{"load", kite::luaGuarded<kite::readerLoad>}});
  kite::luaAddEntries(L, "kt.KTBAnimationManager",
                      {{"setCallFuncForLuaCallbackNamed", kite::luaGuarded<kite::managerSetCallFunc>}});
  return 0;
}
