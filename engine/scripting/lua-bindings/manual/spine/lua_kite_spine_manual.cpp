#include <cstdint>
#include <new>
#include <string>

#include "foundation/Log.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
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

LuaSkeletonAnimation::LuaSkeletonAnimation(const char* skeletonDataFile, const char* atlasFile, float scale)
    : SkeletonAnimation(skeletonDataFile ? skeletonDataFile : "", atlasFile ? atlasFile : "", scale) {}

LuaSkeletonAnimation::~LuaSkeletonAnimation() { ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this); }

namespace {

void spineSetField(lua_State* L, const char* key, const char* value) {
  lua_pushstring(L, key);
  lua_pushstring(L, value);
  lua_rawset(L, -3);
}

void spineSetField(lua_State* L, const char* key, lua_Number value) {
  lua_pushstring(L, key);
  lua_pushnumber(L, value);
  lua_rawset(L, -3);
}

void spineSetField(lua_State* L, const char* key, int value) {
  lua_pushstring(L, key);
  lua_pushinteger(L, value);
  lua_rawset(L, -3);
}

}  // namespace

int executeSpineEvent(spine::SkeletonAnimation* node, int handler, spEventType type, int trackIndex, int loopCount,
                      spEvent* event) {
  if (!node || handler == 0) return 0;
  LuaStack* stack = LuaEngine::getInstance()->getStack();
  if (!stack || !stack->getState()) return 0;

  static const char* const kTypes[] = {"start", "end", "complete", "event"};
  const spTrackEntry* entry = spAnimationState_getCurrent(node->getState(), trackIndex);
  const char* animation = entry && entry->animation && entry->animation->name ? entry->animation->name : "";

  // The event table is built on the stack directly: a notification may
  // come every frame for every node.
  lua_State* L = stack->getState();
  lua_createtable(L, 0, event ? 5 : 4);
  spineSetField(L, "type", type >= 0 && type <= 3 ? kTypes[type] : "");
  spineSetField(L, "trackIndex", trackIndex);
  spineSetField(L, "animation", animation);
  spineSetField(L, "loopCount", loopCount);
  if (event) {
    lua_pushliteral(L, "eventData");
    lua_createtable(L, 0, 4);
    spineSetField(L, "name", event->data && event->data->name ? event->data->name : "");
    spineSetField(L, "intValue", event->intValue);
    spineSetField(L, "floatValue", static_cast<lua_Number>(event->floatValue));
    spineSetField(L, "stringValue", event->stringValue ? event->stringValue : "");
    lua_rawset(L, -3);
  }
  return stack->executeFunctionByHandler(handler, 1);
}

namespace {

constexpr const char* kType = "sp.SkeletonAnimation";

// The node at index 1, or null when index 1 holds no animation node.
spine::SkeletonAnimation* nodeAt(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, kType, 0, &err)) return nullptr;
  return static_cast<spine::SkeletonAnimation*>(static_cast<Ref*>(tolua_tousertype(L, 1, nullptr)));
}

int invalidSelf(lua_State* L, const char* fn) { return luaL_error(L, "invalid 'self' in function '%s'", fn); }

int createWithFile(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  if (argc != 2 && argc != 3)
    return luaL_error(L, "'createWithFile' function of SkeletonAnimation has wrong number of arguments: %d, "
                         "was expecting %d\n",
                      argc, 2);
  std::string json;
  std::string atlas;
  double scale = 1;
  bool ok = luaval_to_std_string(L, 2, &json, "sp.SkeletonAnimation:create");
  ok = luaval_to_std_string(L, 3, &atlas, "sp.SkeletonAnimation:create") && ok;
  if (argc == 3) ok = luaval_to_number(L, 4, &scale, "sp.SkeletonAnimation:create") && ok;
  if (!ok) return luaL_error(L, "invalid arguments in function 'lua_kite_KTSkeletonAnimation_createWithFile'");
  LuaSkeletonAnimation* node =
      LuaSkeletonAnimation::createWithFile(json.c_str(), atlas.c_str(), static_cast<float>(scale));
  object_to_luaval(L, kType, node);
  return 1;
}

int registerSpineEventHandler(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, kType, 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
      !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
    tolua_error(L, "#ferror in function 'registerSpineEventHandler'.", &err);
    return 0;
  }
  auto* node = static_cast<spine::SkeletonAnimation*>(static_cast<Ref*>(tolua_tousertype(L, 1, nullptr)));
  if (!node) return 0;
  const int type = static_cast<int>(tolua_tonumber(L, 3, 0));
  if (type < SP_ANIMATION_START || type > SP_ANIMATION_EVENT) {
    // No listener would ever hold the function: it is not kept.
    log("registerSpineEventHandler: no Spine event type %d, nothing registered", type);
    return 0;
  }
  const int handler = toluafix_ref_function(L, 2, 0);
  using T = ScriptHandlerMgr::HandlerType;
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

int unregisterSpineEventHandler(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, kType, 0, &err) || !tolua_isnumber(L, 2, 0, &err) || !tolua_isnoobj(L, 3, &err)) {
    tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &err);
    return 0;
  }
  auto* node = static_cast<spine::SkeletonAnimation*>(static_cast<Ref*>(tolua_tousertype(L, 1, nullptr)));
  if (!node) return 0;
  const int type = static_cast<int>(tolua_tonumber(L, 2, 0));
  const int kind = static_cast<int>(ScriptHandlerMgr::HandlerType::EVENT_SPINE_ANIMATION_START) +
                   (type >= 0 && type <= 3 ? type : 0);
  ScriptHandlerMgr::getInstance()->removeObjectHandler(node, static_cast<ScriptHandlerMgr::HandlerType>(kind));
  return 0;
}

// Two numbers set the factors; any other call goes to the renderer's entry.
int setBlendFunc(lua_State* L) {
  if (lua_gettop(L) != 3) {
    luaL_getmetatable(L, "sp.SkeletonRenderer");
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "setBlendFunc");
      lua_remove(L, -2);
    }
    if (!lua_isfunction(L, -1)) return luaL_error(L, "invalid 'self' in function 'setBlendFunc'");
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
  }
  spine::SkeletonAnimation* node = nodeAt(L);
  if (!node) return invalidSelf(L, "tolua_spine_SkeletoneAnimation_setBlendFunc");
  int src = 0;
  int dst = 0;
  bool ok = luaval_to_int32(L, 2, &src, "sp.SkeletonAnimation:setBlendFunc");
  ok = luaval_to_int32(L, 3, &dst, "sp.SkeletonAnimation:setBlendFunc") && ok;
  if (ok) node->setBlendFunc({static_cast<uint32_t>(src), static_cast<uint32_t>(dst)});
  return 0;
}

int addAnimation(lua_State* L) {
  spine::SkeletonAnimation* node = nodeAt(L);
  if (!node) return invalidSelf(L, "lua_kite_spine_SkeletonAnimation_addAnimation");
  const int argc = lua_gettop(L) - 1;
  if (argc != 3 && argc != 4)
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d \n", "addAnimation", argc, 3);
  int track = 0;
  std::string name;
  bool loop = false;
  double delay = 0;
  bool ok = luaval_to_int32(L, 2, &track, "sp.SkeletonAnimation:addAnimation");
  ok = luaval_to_std_string(L, 3, &name, "sp.SkeletonAnimation:addAnimation") && ok;
  ok = luaval_to_boolean(L, 4, &loop, "sp.SkeletonAnimation:addAnimation") && ok;
  if (argc == 4) ok = luaval_to_number(L, 5, &delay, "sp.SkeletonAnimation:addAnimation") && ok;
  if (!ok) return 0;
  node->addAnimation(track, name, loop, static_cast<float>(delay));
  lua_settop(L, 1);
  return 1;
}

int setAnimation(lua_State* L) {
  spine::SkeletonAnimation* node = nodeAt(L);
  if (!node) return invalidSelf(L, "lua_kite_spine_SkeletonAnimation_setAnimation");
  const int argc = lua_gettop(L) - 1;
  if (argc != 3)
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d \n", "setAnimation", argc, 3);
  int track = 0;
  std::string name;
  bool loop = false;
  bool ok = luaval_to_int32(L, 2, &track, "sp.SkeletonAnimation:setAnimation");
  ok = luaval_to_std_string(L, 3, &name, "sp.SkeletonAnimation:setAnimation") && ok;
  ok = luaval_to_boolean(L, 4, &loop, "sp.SkeletonAnimation:setAnimation") && ok;
  if (!ok) return 0;
  node->setAnimation(track, name, loop);
  lua_settop(L, 1);
  return 1;
}

}  // namespace

}  // namespace kite

int register_all_kite_spine_manual(lua_State* L) {
  using namespace kite;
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
      lua_rawset(L, -3);
    }
  }
  lua_pop(L, 1);
  g_luaType[typeid(LuaSkeletonAnimation).name()] = kType;
  g_typeCast["SkeletonAnimation"] = kType;
  return 0;
}
