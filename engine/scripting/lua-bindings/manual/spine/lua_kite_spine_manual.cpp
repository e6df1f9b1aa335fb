/*
 * Hand-written Lua entries for sp.SkeletonAnimation and for the node subclass that scripts create.
 * LuaSkeletonAnimation::createWithFile makes autoreleased nodes. registerSpineEventHandler
 * installs a Spine listener for one event kind that forwards to executeSpineEvent, and it records
 * the Lua function id with ScriptHandlerMgr against the node, so the node's destructor drops every
 * id. executeSpineEvent calls a table-building function compiled once per Lua state from an
 * embedded script and cached in the registry under a light userdata key.
 * register_all_kite_spine_manual writes the entries raw into the class metatable and records the
 * type-name mappings.
 */
#include <cstdint>
#include <new>
#include <string>

#include "foundation/Log.h"
#include "scripting/lua-bindings/manual/EmbeddedLua.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaErrorTexts.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/spine/LuaSkeletonAnimation.h"
#include "scripting/lua-bindings/manual/spine/lua_kite_spine.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace kite {

// pushEventTableMaker compiles and runs only the first element of this array.
extern const EmbeddedLuaModule kLuaSpineEventScript[];

// Returns null when allocation fails or when no skeleton was loaded (the node is then deleted).
// Otherwise the node is autoreleased, so a caller that keeps it must retain it.
LuaSkeletonAnimation* LuaSkeletonAnimation::createWithFile(const char* skeletonDataFile, const char* atlasFile,
                                                           float scale) {
  auto* node = new (std::nothrow) LuaSkeletonAnimation(skeletonDataFile, atlasFile, scale);
  if (!node) return nullptr;
  if (!node->getSkeleton()) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

// Null file names become empty strings before they reach the base constructor.
LuaSkeletonAnimation::LuaSkeletonAnimation(const char* skeletonDataFile, const char* atlasFile, float scale)
    : SkeletonAnimation(skeletonDataFile ? skeletonDataFile : "", atlasFile ? atlasFile : "", scale) {}

// Drops every handler registered against this node, including those that registerSpineEventHandler
// added for the four Spine kinds.
LuaSkeletonAnimation::~LuaSkeletonAnimation() { ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this); }

namespace {

// Its address keys the event-table constructor in the registry.
const char kEventTableMaker = 0;

// Pushes the state's event-table constructor, compiled on first use and kept
// in the registry; false (nothing pushed) when it cannot be had.
bool pushEventTableMaker(lua_State* L) {
  // The key is the address of kEventTableMaker, and rawget reads the registry without calling any
  // metamethods.
  lua_pushlightuserdata(L, const_cast<char*>(&kEventTableMaker));
  lua_rawget(L, LUA_REGISTRYINDEX);
  // Cached path: exactly one value (the function) is left pushed.
  if (lua_isfunction(L, -1)) return true;
  lua_pop(L, 1);
  const EmbeddedLuaModule& m = kLuaSpineEventScript[0];
  // In each failure case (a load error, a run error, or a chunk that returns something other than
  // a function) exactly one value is on top: the error text or the bad result. The single pop
  // clears it.
  if (luaL_loadbuffer(L, m.source, m.length, "=spine_event") != 0 || lua_pcall(L, 0, 1, 0) != 0 ||
      !lua_isfunction(L, -1)) {
    log("Spine events: no event table constructor: %s", lua_isstring(L, -1) ? lua_tostring(L, -1) : "not a function");
    lua_pop(L, 1);
    return false;
  }
  // Stores a copy under the key, leaving the original on the stack as the pushed result.
  lua_pushlightuserdata(L, const_cast<char*>(&kEventTableMaker));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return true;
}

}  // namespace

// Returns 0 for a null node, for handler 0 or when there is no Lua state; otherwise it returns
// what executeFunction returns. The maker function is called with the handler and the fields as
// arguments: 5 values (handler, type, track, animation name, loop count), or 9 when an spEvent
// adds its name, int, float and string.
int executeSpineEvent(spine::SkeletonAnimation* node, int handler, spEventType type, int trackIndex, int loopCount,
                      spEvent* event) {
  if (!node || handler == 0) return 0;
  LuaStack* stack = LuaEngine::getInstance()->getStack();
  if (!stack || !stack->getState()) return 0;

  // The entry is null when the track holds no animation, and the name then falls back to an empty
  // string.
  const spTrackEntry* entry = spAnimationState_getCurrent(node->getState(), trackIndex);
  const char* animation = entry && entry->animation && entry->animation->name ? entry->animation->name : "";

  // A notification may come every frame for every node: a Lua constructor
  // over constant keys makes the table and passes it to the handler, all in
  // the one protected call the handler needs anyway.
  // Start and end arrive inside setAnimation and clearTrack(s): the caller's
  // stack stays as it was.
  lua_State* L = stack->getState();
  // The saved top lets every exit after the first push restore the stack exactly.
  const int top = lua_gettop(L);
  if (!pushEventTableMaker(L)) return 0;
  // If the handler id resolves to no function, the maker already pushed is dropped as well.
  if (!stack->pushFunctionByHandler(handler)) {
    lua_settop(L, top);
    return 0;
  }
  lua_pushinteger(L, type);
  lua_pushinteger(L, trackIndex);
  lua_pushstring(L, animation);
  lua_pushinteger(L, loopCount);
  // The count includes the handler itself, which sits just above the maker. With no event the call
  // is maker(handler, type, track, name, loops).
  int args = 5;
  if (event) {
    lua_pushstring(L, event->data && event->data->name ? event->data->name : "");
    lua_pushinteger(L, event->intValue);
    lua_pushnumber(L, static_cast<lua_Number>(event->floatValue));
    lua_pushstring(L, event->stringValue ? event->stringValue : "");
    args = 9;
  }
  const int ret = stack->executeFunction(args);
  // Removes anything executeFunction left, so the stack is back at the saved top.
  lua_settop(L, top);
  return ret;
}

namespace {

// kType is the metatable name used both for the self check and for registration.
constexpr const char* kType = "sp.SkeletonAnimation";

// The node at index 1, or null when index 1 holds no animation node.
spine::SkeletonAnimation* nodeAt(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, kType, 0, &err)) return nullptr;
  return static_cast<spine::SkeletonAnimation*>(static_cast<Ref*>(tolua_tousertype(L, 1, nullptr)));
}


// lua-form sp.SkeletonAnimation:create (string jsonFile, string atlasFile, [number scale]) → sp.SkeletonAnimation
int createWithFile(lua_State* L) {
  // Index 1 is the class table of the colon call, so the arguments start at 2. create(json, atlas)
  // gives argc 2, and a scale makes it 3.
  const int argc = lua_gettop(L) - 1;
  if (argc != 2 && argc != 3)
    return luaWrongCount(L, KT_LUA_COUNT_NL, "'createWithFile' function of SkeletonAnimation", argc, 2);
  std::string json;
  std::string atlas;
  double scale = 1;
  // Each conversion is called before "&& ok", so a later argument is still converted after an
  // earlier one fails.
  bool ok = luaval_to_std_string(L, 2, &json, "sp.SkeletonAnimation:create");
  ok = luaval_to_std_string(L, 3, &atlas, "sp.SkeletonAnimation:create") && ok;
  if (argc == 3) ok = luaval_to_number(L, 4, &scale, "sp.SkeletonAnimation:create") && ok;
  if (!ok) return luaInvalidArguments(L, "lua_kite_KTSkeletonAnimation_createWithFile");
  LuaSkeletonAnimation* node =
      LuaSkeletonAnimation::createWithFile(json.c_str(), atlas.c_str(), static_cast<float>(scale));
  // The result is pushed under sp.SkeletonAnimation, even though it is created as the
  // LuaSkeletonAnimation subclass.
  object_to_luaval(L, kType, node);
  return 1;
}

// lua-form sp.SkeletonAnimation:registerSpineEventHandler (function (event), int n): n 0 start, 1 end, 2 complete, 3 event; see the skeleton kinds
int registerSpineEventHandler(lua_State* L) {
  tolua_Error err;
  // Accepts exactly (node, function, number); a fourth value fails the tolua_isnoobj check.
  if (!tolua_isusertype(L, 1, kType, 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
      !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
    return luaFunctionError(L, "registerSpineEventHandler", &err);
  }
  auto* node = static_cast<spine::SkeletonAnimation*>(static_cast<Ref*>(tolua_tousertype(L, 1, nullptr)));
  if (!node) return 0;
  const int type = luaval_number_to_int32(L, 3);
  // The range is checked before toluafix_ref_function, so an out-of-range type takes no reference
  // on the function.
  if (type < SP_ANIMATION_START || type > SP_ANIMATION_EVENT) {
    // No listener would ever hold the function: it is not kept.
    log("registerSpineEventHandler: no Spine event type %d, nothing registered", type);
    return 0;
  }
  // The reference goes to the node's ScriptHandlerMgr record below; the node's destructor or
  // unregisterSpineEventHandler releases it.
  const int handler = toluafix_ref_function(L, 2, 0);
  using T = ScriptHandlerMgr::HandlerType;
  // Each case replaces the node's one listener of that kind. Start and end pass loop count 0 and
  // no event; complete passes the loop count; event passes the spEvent, which makes
  // executeSpineEvent push 9 values.
  switch (type) {
    case SP_ANIMATION_START:
      node->setStartListener([node, handler](int track) {
        executeSpineEvent(node, handler, SP_ANIMATION_START, track, 0, nullptr);
      });
      ScriptHandlerMgr::getInstance()->addObjectHandler(node, handler, T::EVENT_SPINE_ANIMATION_START);
      break;
    case SP_ANIMATION_END:
      node->setEndListener([node, handler](int track) {
        executeSpineEvent(node, handler, SP_ANIMATION_END, track, 0, nullptr);
      });
      ScriptHandlerMgr::getInstance()->addObjectHandler(node, handler, T::EVENT_SPINE_ANIMATION_END);
      break;
    case SP_ANIMATION_COMPLETE:
      node->setCompleteListener([node, handler](int track, int loops) {
        executeSpineEvent(node, handler, SP_ANIMATION_COMPLETE, track, loops, nullptr);
      });
      ScriptHandlerMgr::getInstance()->addObjectHandler(node, handler, T::EVENT_SPINE_ANIMATION_COMPLETE);
      break;
    case SP_ANIMATION_EVENT:
      node->setEventListener([node, handler](int track, spEvent* event) {
        executeSpineEvent(node, handler, SP_ANIMATION_EVENT, track, 0, event);
      });
      ScriptHandlerMgr::getInstance()->addObjectHandler(node, handler, T::EVENT_SPINE_ANIMATION_EVENT);
      break;
    default: break;
  }
  return 0;
}

// lua-form sp.SkeletonAnimation:unregisterSpineEventHandler (int n)
int unregisterSpineEventHandler(lua_State* L) {
  tolua_Error err;
  // Accepts exactly (node, number).
  if (!tolua_isusertype(L, 1, kType, 0, &err) || !tolua_isnumber(L, 2, 0, &err) || !tolua_isnoobj(L, 3, &err)) {
    return luaFunctionError(L, "unregisterScriptHandler", &err);
  }
  auto* node = static_cast<spine::SkeletonAnimation*>(static_cast<Ref*>(tolua_tousertype(L, 1, nullptr)));
  if (!node) return 0;
  const int type = luaval_number_to_int32(L, 2);
  // Types 0 to 3 map to EVENT_SPINE_ANIMATION_START plus the type; any other value maps to the
  // start kind. For example, 2 gives START+2 and 7 gives START. This relies on the four Spine
  // handler kinds being consecutive in the order start, end, complete, event.
  const int kind = static_cast<int>(ScriptHandlerMgr::HandlerType::EVENT_SPINE_ANIMATION_START) +
                   (type >= 0 && type <= 3 ? type : 0);
  ScriptHandlerMgr::getInstance()->removeObjectHandler(node, static_cast<ScriptHandlerMgr::HandlerType>(kind));
  return 0;
}

// Two numbers set the factors; any other call goes to the renderer's entry.
// lua-form sp.SkeletonAnimation:setBlendFunc (int src, int dst) · (BlendFunc) as sp.SkeletonRenderer takes it
int setBlendFunc(lua_State* L) {
  // Any count other than (self, src, dst) is forwarded to the setBlendFunc stored in the
  // sp.SkeletonRenderer metatable, with every argument passed and one result returned.
  if (lua_gettop(L) != 3) {
    luaL_getmetatable(L, "sp.SkeletonRenderer");
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "setBlendFunc");
      lua_remove(L, -2);
    }
    // When the renderer metatable is missing, luaL_getmetatable has left nil, so this check fails
    // as well.
    if (!lua_isfunction(L, -1)) return luaInvalidSelf(L, "setBlendFunc");
    // The found function is moved below the arguments, which is the layout lua_call expects.
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
  }
  spine::SkeletonAnimation* node = nodeAt(L);
  if (!node) return luaInvalidSelf(L, "tolua_spine_SkeletoneAnimation_setBlendFunc");
  int src = 0;
  int dst = 0;
  bool ok = luaval_to_int32(L, 2, &src, "sp.SkeletonAnimation:setBlendFunc");
  ok = luaval_to_int32(L, 3, &dst, "sp.SkeletonAnimation:setBlendFunc") && ok;
  // Both factors are converted even if one fails, and the blend function changes only when both
  // succeed. Negative values wrap in the conversion to uint32_t.
  if (ok) node->setBlendFunc({static_cast<uint32_t>(src), static_cast<uint32_t>(dst)});
  // Unlike the forwarded path, the two-number form returns nothing.
  return 0;
}

// lua-form sp.SkeletonAnimation:addAnimation (int track, string name, boolean loop, [number delay]) → the skeleton
int addAnimation(lua_State* L) {
  // The self check comes before the count check, so a bad self is reported even when the count is
  // also wrong.
  spine::SkeletonAnimation* node = nodeAt(L);
  if (!node) return luaInvalidSelf(L, "lua_kite_spine_SkeletonAnimation_addAnimation");
  const int argc = lua_gettop(L) - 1;
  if (argc != 3 && argc != 4)
    return luaWrongCount(L, KT_LUA_COUNT_SP, "addAnimation", argc, 3);
  int track = 0;
  std::string name;
  bool loop = false;
  double delay = 0;
  bool ok = luaval_to_int32(L, 2, &track, "sp.SkeletonAnimation:addAnimation");
  ok = luaval_to_std_string(L, 3, &name, "sp.SkeletonAnimation:addAnimation") && ok;
  ok = luaval_to_boolean(L, 4, &loop, "sp.SkeletonAnimation:addAnimation") && ok;
  if (argc == 4) ok = luaval_to_number(L, 5, &delay, "sp.SkeletonAnimation:addAnimation") && ok;
  // A failed conversion returns no result without raising a Lua error.
  if (!ok) return 0;
  node->addAnimation(track, name, loop, static_cast<float>(delay));
  // Leaving only the node on the stack returns it, so calls can be chained.
  lua_settop(L, 1);
  return 1;
}

// lua-form sp.SkeletonAnimation:setAnimation (int track, string name, boolean loop) → the skeleton
int setAnimation(lua_State* L) {
  spine::SkeletonAnimation* node = nodeAt(L);
  if (!node) return luaInvalidSelf(L, "lua_kite_spine_SkeletonAnimation_setAnimation");
  const int argc = lua_gettop(L) - 1;
  if (argc != 3)
    return luaWrongCount(L, KT_LUA_COUNT_SP, "setAnimation", argc, 3);
  int track = 0;
  std::string name;
  bool loop = false;
  bool ok = luaval_to_int32(L, 2, &track, "sp.SkeletonAnimation:setAnimation");
  ok = luaval_to_std_string(L, 3, &name, "sp.SkeletonAnimation:setAnimation") && ok;
  ok = luaval_to_boolean(L, 4, &loop, "sp.SkeletonAnimation:setAnimation") && ok;
  // As with addAnimation, a failed conversion returns no result without raising a Lua error.
  if (!ok) return 0;
  node->setAnimation(track, name, loop);
  lua_settop(L, 1);
  return 1;
}

}  // namespace

}  // namespace kite

int register_all_kite_spine_manual(lua_State* L) {
  using namespace kite;
  // Pushes the metatable, or nil when sp.SkeletonAnimation was never registered; in that case no
  // entries are added.
  luaL_getmetatable(L, kType);
  if (lua_istable(L, -1)) {
    const luaL_Reg entries[] = {
        {"create", luaGuarded<createWithFile>},
        {"registerSpineEventHandler", luaGuarded<registerSpineEventHandler>},
        {"unregisterSpineEventHandler", luaGuarded<unregisterSpineEventHandler>},
        {"setBlendFunc", luaGuarded<setBlendFunc>},
        {"addAnimation", luaGuarded<addAnimation>},
        {"setAnimation", luaGuarded<setAnimation>},
    };
    for (const luaL_Reg& e : entries) {
      lua_pushstring(L, e.name);
      lua_pushcfunction(L, e.func);
      // rawset writes into the metatable directly, replacing any entry of the same name.
      // setBlendFunc here then shadows the renderer's, which the forwarding path above still
      // reaches.
      lua_rawset(L, -3);
    }
  }
  // Pops the metatable or the nil in both cases.
  lua_pop(L, 1);
  // Maps the subclass's RTTI name and the plain class name to sp.SkeletonAnimation.
  g_luaType[typeid(LuaSkeletonAnimation).name()] = kType;
  g_typeCast["SkeletonAnimation"] = kType;
  return 0;
}
