#include "scripting/lua-bindings/manual/studio/lua_kite_studioloader_manual.h"

#include <string>

#include "editor-support/studio/StudioLoader.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {
namespace {

// lua-form kt.StudioLoader:createTimeline (string file) → kts.ActionTimeline
int studioLoaderCreateTimeline(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 1)
    return luaWrongCount(L, KT_LUA_COUNT_NL_SP,
                         "kt.StudioLoader:createTimeline", argc, 1);
  std::string file;
  if (!luaval_to_std_string(L, 2, &file, "kt.StudioLoader:createTimeline")) return 0;
  return object_to_luaval(L, "kts.ActionTimeline", StudioLoader::createTimeline(file)) ? 1 : 0;
}

// Pushes each node the loader builds and calls the handler with it, on the
// engine's state; a failing function is reported there and loading goes on.
StudioLoader::Callback nodeCallback(lua_State* L, int handler) {
  return [L, handler](Ref* obj) {
    LuaStack* stack = luaStackFor(L);
    if (!obj || !stack || handler == 0) return;
    if (object_to_luaval(stack->getState(), "kt.Ref", obj)) luaCallHandlerInPlace(stack, handler, 1);
  };
}

// lua-form kt.StudioLoader:createNode (string file) → kt.Node · (string file, function (object)) → kt.Node: the function sees each object the loader builds
int studioLoaderCreateNode(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  std::string file;
  if ((argc != 1 && argc != 2) || !luaval_to_std_string(L, 2, &file, "kt.StudioLoader:createNode"))
    return luaWrongCount(L, KT_LUA_COUNT_BARE, "kt.StudioLoader:createNode",
                         argc, 1);
  Node* node = nullptr;
  if (argc == 1) {
    node = StudioLoader::createNode(file);
  } else {
    const int handler = toluafix_ref_function(L, 3, 0);
    node = StudioLoader::createNode(file, nodeCallback(L, handler));
    // The function lives as long as the node; with no node it goes at once.
    if (node && handler) {
      ScriptHandlerMgr::getInstance()->addCustomHandler(node, handler);
    } else if (handler) {
      toluafix_remove_function_by_refid(L, handler);
    }
  }
  return object_to_luaval(L, "kt.Node", node) ? 1 : 0;
}

}  // namespace
}  // namespace kite

int register_all_kite_studioloader_manual(lua_State* L) {
  kite::luaAddEntries(L, "kt.StudioLoader",
                      {{"createTimeline", kite::luaGuarded<kite::studioLoaderCreateTimeline>},
                       {"createNode", kite::luaGuarded<kite::studioLoaderCreateNode>}});
  return 0;
}
