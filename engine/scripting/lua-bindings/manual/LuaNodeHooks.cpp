// kt.Node script hooks: node events, the Lua update, two-number position,
// size and anchor forms, child enumeration and the extra transforms.
#include "foundation/Log.h"
#include "nodes/Node.h"
#include "nodes/Scene.h"
#include "physics/PhysicsBody.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {

namespace {

constexpr const char* kNode = "kt.Node";

Node* nodeSelf(lua_State* L, const char* function) { return luaHookSelf<Node>(L, kNode, function); }

// lua-form kt.Node:registerScriptHandler (function (event)): event is "enter", "exit", "enterTransitionFinish", "exitTransitionStart" or "cleanup"
int registerScriptHandler(lua_State* L) {
  Node* node = nodeSelf(L, "tolua_kite_Node_registerScriptHandler");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.Node:registerScriptHandler", argc, 1);
  const int handler = toluafix_ref_function(L, 2, 0);
  ScriptHandlerMgr::getInstance()->addObjectHandler(node, handler, ScriptHandlerMgr::HandlerType::NODE);
  return 0;
}

// lua-form kt.Node:unregisterScriptHandler ()
int unregisterScriptHandler(lua_State* L) {
  Node* node = nodeSelf(L, "tolua_kite_Node_unregisterScriptHandler");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.Node:unregisterScriptHandler", argc, 0);
  ScriptHandlerMgr::getInstance()->removeObjectHandler(node, ScriptHandlerMgr::HandlerType::NODE);
  return 0;
}

// lua-form kt.Node:scheduleUpdateWithPriorityLua (function (dt), int priority): called every frame
int scheduleUpdateWithPriorityLua(lua_State* L) {
  Node* node = nodeSelf(L, "tolua_Kite_Node_scheduleUpdateWithPriorityLua");
  const int argc = luaMethodArgCount(L);
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.Node:scheduleUpdateWithPriorityLua", argc, 2);
  const int handler = toluafix_ref_function(L, 2, 0);
  int priority = 0;
  if (!luaval_to_int32(L, 3, &priority, "kt.Node:scheduleUpdateWithPriorityLua")) {
    // The function is not used: its reference goes again.
    if (handler) LuaEngine::getInstance()->removeScriptHandler(handler);
    return 0;
  }
  node->scheduleUpdateWithPriorityLua(handler, priority);
  return 0;
}

// lua-form kt.Node:unscheduleUpdate ()
int unscheduleUpdate(lua_State* L) {
  Node* node = nodeSelf(L, "tolua_kite_Node_unscheduleUpdate");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.Node:unscheduleUpdate", argc, 0);
  node->unscheduleUpdate();
  return 0;
}

// lua-form kt.Node:getPosition () → number x, number y (two results, not a Vec2)
int getPosition(lua_State* L) {
  Node* node = nodeSelf(L, "tolua_kite_Node_getPosition");
  const int argc = luaMethodArgCount(L);
  if (argc < 0 || argc > 2)
    return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.Node:getPosition function in Node", argc, 0);
  float x = static_cast<float>(tolua_tonumber(L, 2, 0));
  float y = static_cast<float>(tolua_tonumber(L, 3, 0));
  node->getPosition(&x, &y);
  lua_pushnumber(L, x);
  lua_pushnumber(L, y);
  return 2;
}

// setContentSize and setAnchorPoint: two numbers or one record; a failed
// conversion changes nothing and returns no value.
template <class T, bool (*Read)(lua_State*, int, T*, const char*), void (Node::*Set)(const T&)>
int setPair(lua_State* L, const char* function, const char* name) {
  Node* node = nodeSelf(L, function);
  const int argc = luaMethodArgCount(L);
  if (argc == 2) {
    double a = 0, b = 0;
    if (!luaval_to_number(L, 2, &a, name) || !luaval_to_number(L, 3, &b, name)) return 0;
    (node->*Set)(T(static_cast<float>(a), static_cast<float>(b)));
    lua_settop(L, 1);
    return 1;
  }
  if (argc == 1) {
    T value;
    if (!Read(L, 2, &value, name)) return 0;
    (node->*Set)(value);
    lua_settop(L, 1);
    return 1;
  }
  return luaWrongCount(L, KT_LUA_COUNT_SP, name, argc, 1);
}

// lua-form kt.Node:setContentSize (number width, number height) → the node · (Size) → the node
int setContentSize(lua_State* L) {
  return setPair<Size, luaval_to_size, &Node::setContentSize>(L, "tolua_kite_Node_setContentSize",
                                                              "kt.Node:setContentSize");
}
// lua-form kt.Node:setAnchorPoint (number x, number y) → the node · (Vec2) → the node
int setAnchorPoint(lua_State* L) {
  return setPair<Vec2, luaval_to_vec2, &Node::setAnchorPoint>(L, "tolua_kite_Node_setAnchorPoint",
                                                              "kt.Node:setAnchorPoint");
}

// lua-form kt.Node:enumerateChildren (string name, function (child)) → the node: true from the function stops the walk
int enumerateChildren(lua_State* L) {
  Node* node = nodeSelf(L, "lua_kite_Node_enumerateChildren");
  const int argc = luaMethodArgCount(L);
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_SP, "enumerateChildren", argc, 2);
  const char* text = lua_isstring(L, 2) ? lua_tostring(L, 2) : "";
  const std::string name = text ? text : "";
  const int handler = toluafix_ref_function(L, 3, 0);
  // The function runs on the engine's state, L may be a coroutine of it: the
  // child goes where the call is made.
  LuaStack* stack = luaStackFor(L);
  if (stack && handler) {
    lua_State* S = stack->getState();
    node->enumerateChildren(name, [S, handler, stack](Node* child) {
      toluafix_pushusertype_ktobject(S, static_cast<int>(child->_ID), &child->_luaID, child, kNode);
      return luaCallHandlerInPlace(stack, handler, 1) != 0;
    });
  }
  if (handler) toluafix_remove_function_by_refid(L, handler);
  lua_settop(L, 1);
  return 1;
}

// lua-form kt.Node:setAdditionalTransform (AffineTransform) → the node · (Mat4) → the node
int setAdditionalTransform(lua_State* L) {
  Node* node = nodeSelf(L, "lua_kite_Node_setAdditionalTransform");
  const int argc = luaMethodArgCount(L);
  if (argc == 1) {
    AffineTransform t;
    if (luaval_to_affinetransform(L, 2, &t, "kt.Node:setAdditionalTransform")) {
      node->setAdditionalTransform(t);
      lua_settop(L, 1);
      return 1;
    }
    Mat4 m;
    if (luaval_to_mat4(L, 2, &m, "kt.Node:setAdditionalTransform")) {
      node->setAdditionalTransform(&m);
      lua_settop(L, 1);
      return 1;
    }
  }
  return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Node:setAdditionalTransform", argc, 1);
}

// lua-form kt.Node:setRotationQuat (Quaternion) → the node
int setRotationQuat(lua_State* L) {
  Node* node = nodeSelf(L, "lua_kite_Node_setRotationQuat");
  const int argc = luaMethodArgCount(L);
  Quaternion q;
  if (argc == 1 && luaval_to_quaternion(L, 2, &q, "kt.Node:setRotationQuat")) {
    node->setRotationQuat(q);
    lua_settop(L, 1);
    return 1;
  }
  return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Node:setRotationQuat", argc, 1);
}

// lua-form kt.Node:removeFromPhysicsWorld () → the node
int removeFromPhysicsWorld(lua_State* L) {
  Node* node = nodeSelf(L, "lua_kite_Node_removeFromPhysicsWorld");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Node:removeFromPhysicsWorld", argc, 0);
  node->removeFromPhysicsWorld();
  lua_settop(L, 1);
  return 1;
}

// The 2D physics world is no reference-counted object: a plain userdata
// under its registered type; nil when the scene has none or the physics
// module is not registered.
// lua-form kt.Scene:getPhysicsWorld () → kt.PhysicsWorld, nil for a scene made without physics
int getPhysicsWorld(lua_State* L) {
  auto* scene = luaHookSelf<Scene>(L, "kt.Scene", "lua_kite_Scene_getPhysicsWorld");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Scene:getPhysicsWorld", argc, 0);
  PhysicsWorld* world = scene->getPhysicsWorld();
  luaL_getmetatable(L, "kt.PhysicsWorld");
  const bool known = lua_istable(L, -1);
  lua_pop(L, 1);
  if (world && known) tolua_pushusertype(L, world, "kt.PhysicsWorld");
  else lua_pushnil(L);
  return 1;
}

// nil takes the node's body away.
// lua-form kt.Node:setPhysicsBody (kt.PhysicsBody) → the node · (nil) → the node: nil removes the body
int setPhysicsBody(lua_State* L) {
  Node* node = nodeSelf(L, "lua_kite_Node_setPhysicsBody");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Node:setPhysicsBody", argc, 1);
  PhysicsBody* body = nullptr;
  if (!luaval_to_object(L, 2, "kt.PhysicsBody", &body, "kt.Node:setPhysicsBody"))
    return luaInvalidArguments(L, "lua_kite_Node_setPhysicsBody");
  node->setPhysicsBody(body);
  lua_settop(L, 1);
  return 1;
}

// lua-form kt.Node:getPhysicsBody () → kt.PhysicsBody or nil
int getPhysicsBody(lua_State* L) {
  Node* node = nodeSelf(L, "lua_kite_Node_getPhysicsBody");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Node:getPhysicsBody", argc, 0);
  if (!object_to_luaval(L, "kt.PhysicsBody", node->getPhysicsBody())) lua_pushnil(L);
  return 1;
}

// lua-form kt.Scene:createWithPhysics () → kt.Scene (with a physics world)
int createWithPhysics(lua_State* L) {
  const int argc = lua_gettop(L) - 1;
  if (argc != 0)
    return luaWrongCount(L, KT_LUA_COUNT_NL_SP, "kt.Scene:createWithPhysics",
                         argc, 0);
  if (!object_to_luaval(L, "kt.Scene", Scene::createWithPhysics())) lua_pushnil(L);
  return 1;
}

}  // namespace

void luaAddNodeHooks(lua_State* L) {
  luaAddEntries(L, kNode,
                {{"registerScriptHandler", luaGuarded<registerScriptHandler>},
                 {"unregisterScriptHandler", luaGuarded<unregisterScriptHandler>},
                 {"scheduleUpdateWithPriorityLua", luaGuarded<scheduleUpdateWithPriorityLua>},
                 {"unscheduleUpdate", luaGuarded<unscheduleUpdate>},
                 {"getPosition", getPosition},
                 {"setContentSize", luaGuarded<setContentSize>},
                 {"setAnchorPoint", luaGuarded<setAnchorPoint>},
                 {"enumerateChildren", luaGuarded<enumerateChildren>},
                 {"setAdditionalTransform", luaGuarded<setAdditionalTransform>},
                 {"setRotationQuat", luaGuarded<setRotationQuat>},
                 {"removeFromPhysicsWorld", luaGuarded<removeFromPhysicsWorld>},
                 {"setPhysicsBody", luaGuarded<setPhysicsBody>},
                 {"getPhysicsBody", luaGuarded<getPhysicsBody>}});
  luaAddEntries(L, "kt.Scene",
                {{"getPhysicsWorld", luaGuarded<getPhysicsWorld>},
                 {"createWithPhysics", luaGuarded<createWithPhysics>}});
}

}  // namespace kite
