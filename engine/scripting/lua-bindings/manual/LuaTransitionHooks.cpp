// Hand-written transition entry: kt.TransitionEaseScene:easeActionWithAction.
// A script's self is the object's Ref part, never its ease part, so the
// interface is reached by dynamic_cast from the Ref.
#include "actions/ActionInterval.h"
#include "actions/TransitionScene.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"

namespace kite {

namespace {

constexpr const char* kEaseFunction = "lua_kite_TransitionEaseScene_easeActionWithAction";

// lua-form kt.TransitionEaseScene:easeActionWithAction (kt.ActionInterval) → kt.ActionInterval
int easeActionWithAction(lua_State* L) {
  Ref* ref = luaHookObject<Ref>(L, 1, "kt.Ref");
  auto* ease = dynamic_cast<TransitionEaseScene*>(ref);
  if (!ease) return luaInvalidSelf(L, kEaseFunction);
  const int argc = luaMethodArgCount(L);
  if (argc != 1)
    return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.TransitionEaseScene:easeActionWithAction", argc, 1);
  ActionInterval* action = nullptr;
  if (!luaval_to_object(L, 2, "kt.ActionInterval", &action)) return luaInvalidArguments(L, kEaseFunction);
  luaPushObject(L, ease->easeActionWithAction(action), typeid(ActionInterval));
  return 1;
}

}  // namespace

void luaAddTransitionHooks(lua_State* L) {
  luaAddEntries(L, "kt.TransitionEaseScene", {{"easeActionWithAction", luaGuarded<easeActionWithAction>}});
}

}  // namespace kite
