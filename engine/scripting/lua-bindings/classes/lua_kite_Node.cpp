/*
 * Builds the kt.Node class table on top of Ref's table and registers it through
 * lua_register_kite_Node. The label, layer and menu tables in these bindings take it as their
 * base, directly or through Layer. Most entries pass straight to Node's methods: B::of fixes one
 * signature where a method is overloaded, luaDefaults fills trailing arguments, and notNull marks
 * entries that refuse nil. Two engine behaviours are held back from scripts: setParent goes
 * through nodeSetParent, which never changes the parent, and each of the four node-event callback
 * setters is followed by ignoredCallback with the one shared message.
 */
#include "scripting/lua-bindings/classes/lua_kite_Node.h"

#include "foundation/EventDispatcher.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"
#include "foundation/Touch.h"
#include "nodes/Action.h"
#include "nodes/ActionManager.h"
#include "nodes/Component.h"
#include "nodes/Node.h"
#include "nodes/Scene.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

namespace {

// A node's parent is what addChild and removeChild make it: a script may name
// only the one it has. Any other would let the parent chain loop, or point at
// a node that does not hold it and may be gone.
void nodeSetParent(Node* node, Node* parent) {
  // This only logs; the node's parent is never changed here. node:setParent(node:getParent())
  // passes silently, as does setParent(nil) on a node that has no parent. setParent(nil) on a
  // child, or passing any other node, logs the refusal and leaves the tree as it was.
  if (parent != node->getParent()) log("Node:setParent: refused; addChild and removeChild set a node's parent");
}

// What the node-event setters' ignored functions would have been told.
constexpr const char* kNodeEventsHook = "kt.Node:registerScriptHandler gets the node's events";

}  // namespace

// Entries whose engine method dereferences its object argument refuse nil
// (notNull) instead of passing a null pointer.
const LuaClass& luaClassNode() {
  using B = LuaClassBuilder<Node>;
  using N = Node;
  using Str = const std::string&;
  // Built once, on the first call, as a function-local static. addChild has four forms: a node
  // alone, a node and an int, a node and two ints, or a node, an int and a string. The last two
  // take three arguments each and differ only in the third one's type. convertTouchToNodeSpace,
  // convertTouchToNodeSpaceAR, visit and draw are each followed by notNull(0). For visit and draw,
  // that modifier follows the overload set whose three-argument form takes a Renderer pointer.
  // setMessageRect is followed by noResult, so the script gets nothing back from it.
  static const LuaClass table =
      B("Node", &luaClassRef())
          .constructor<>()
          .memberOverloads("addChild", B::of<void(N*, int)>(&N::addChild), B::of<void(N*, int, int)>(&N::addChild),
                           B::of<void(N*)>(&N::addChild), B::of<void(N*, int, Str)>(&N::addChild))
          .memberOverloads("removeComponent", B::of<bool(Component*)>(&N::removeComponent),
                           B::of<bool(Str)>(&N::removeComponent))
          .member("getDescription", &N::getDescription)
          .member("setRotationSkewY", &N::setRotationSkewY)
          .member("setOpacityModifyRGB", &N::setOpacityModifyRGB)
          .member("setCascadeOpacityEnabled", &N::setCascadeOpacityEnabled)
          .member("getChildren", B::of<const Vector<N*>&() const>(&N::getChildren))
          .member("setOnExitCallback", &N::setOnExitCallback)
          .ignoredCallback(kNodeEventsHook)
          .member("pause", &N::pause)
          .member("convertToWorldSpaceAR", &N::convertToWorldSpaceAR)
          .member("isIgnoreAnchorPointForPosition", &N::isIgnoreAnchorPointForPosition)
          .member("getChildByName", B::of<N*(Str) const>(&N::getChildByName))
          .member("updateDisplayedOpacity", &N::updateDisplayedOpacity)
          .member("init", &N::init)
          .member("getCameraMask", &N::getCameraMask)
          .member("setRotation", &N::setRotation)
          .member("setScaleZ", &N::setScaleZ)
          .member("setScaleY", &N::setScaleY)
          .member("setScaleX", &N::setScaleX)
          .member("setRotationSkewX", &N::setRotationSkewX)
          .member("setMessageRect", &N::setMessageRect)
          .noResult()
          .member("setonEnterTransitionDidFinishCallback", &N::setonEnterTransitionDidFinishCallback)
          .ignoredCallback(kNodeEventsHook)
          .member("removeAllComponents", &N::removeAllComponents)
          .member("getOpacity", &N::getOpacity)
          .member("setCameraMask", luaDefaults(&N::setCameraMask, true))
          .member("getTag", &N::getTag)
          .member("getGLProgram", &N::getGLProgram)
          .member("getNodeToWorldTransform", &N::getNodeToWorldTransform)
          .member("getPosition3D", &N::getPosition3D)
          .member("removeChild", luaDefaults(&N::removeChild, true))
          .member("convertToWorldSpace", &N::convertToWorldSpace)
          .member("getScene", &N::getScene)
          .member("getEventDispatcher", &N::getEventDispatcher)
          .member("setSkewX", &N::setSkewX)
          .member("setGLProgramState", &N::setGLProgramState)
          .member("setOnEnterCallback", &N::setOnEnterCallback)
          .ignoredCallback(kNodeEventsHook)
          .member("stopActionsByFlags", &N::stopActionsByFlags)
          .member("setNormalizedPosition", &N::setNormalizedPosition)
          .member("setonExitTransitionDidStartCallback", &N::setonExitTransitionDidStartCallback)
          .ignoredCallback(kNodeEventsHook)
          .member("convertTouchToNodeSpace", &N::convertTouchToNodeSpace)
          .notNull(0)
          .memberOverloads("removeAllChildren", &N::removeAllChildrenWithCleanup, &N::removeAllChildren)
          .function("removeAllChildrenWithCleanup")
          .memberOverloads("getNodeToParentAffineTransform",
                           B::of<AffineTransform(N*) const>(&N::getNodeToParentAffineTransform),
                           B::of<AffineTransform() const>(&N::getNodeToParentAffineTransform))
          .member("isCascadeOpacityEnabled", &N::isCascadeOpacityEnabled)
          .member("setParent", luaWithSelf(&nodeSetParent))
          .member("getName", &N::getName)
          .member("resume", &N::resume)
          .member("getRotation3D", &N::getRotation3D)
          .memberOverloads("getNodeToParentTransform", B::of<Mat4(N*) const>(&N::getNodeToParentTransform),
                           B::of<const Mat4&() const>(&N::getNodeToParentTransform))
          .member("convertTouchToNodeSpaceAR", &N::convertTouchToNodeSpaceAR)
          .notNull(0)
          .member("convertToNodeSpace", &N::convertToNodeSpace)
          .memberOverloads("setPosition", B::of<void(float, float)>(&N::setPosition),
                           B::of<void(const Vec2&)>(&N::setPosition))
          .member("stopActionByTag", &N::stopActionByTag)
          .member("reorderChild", &N::reorderChild)
          .member("ignoreAnchorPointForPosition", &N::ignoreAnchorPointForPosition)
          .member("setSkewY", &N::setSkewY)
          .member("setPositionZ", &N::setPositionZ)
          .member("setRotation3D", &N::setRotation3D)
          .member("setPositionX", &N::setPositionX)
          .member("setNodeToParentTransform", &N::setNodeToParentTransform)
          .member("getAnchorPoint", &N::getAnchorPoint)
          .member("getNumberOfRunningActions", &N::getNumberOfRunningActions)
          .member("updateTransform", &N::updateTransform)
          .member("isVisible", &N::isVisible)
          .member("getChildrenCount", &N::getChildrenCount)
          .member("convertToNodeSpaceAR", &N::convertToNodeSpaceAR)
          .member("addComponent", &N::addComponent)
          .member("runAction", &N::runAction)
          .memberOverloads("visit", B::of<void()>(&N::visit),
                           B::of<void(Renderer*, const Mat4&, uint32_t)>(&N::visit))
          .notNull(0)
          .member("isOpacityModifyRGB", &N::isOpacityModifyRGB)
          .member("getRotation", &N::getRotation)
          .member("getAnchorPointInPoints", &N::getAnchorPointInPoints)
          .member("removeChildByName", luaDefaults(&N::removeChildByName, true))
          .member("getGLProgramState", &N::getGLProgramState)
          .member("setScheduler", &N::setScheduler)
          .member("stopAllActions", &N::stopAllActions)
          .member("getSkewX", &N::getSkewX)
          .member("getSkewY", &N::getSkewY)
          .member("getDisplayedColor", &N::getDisplayedColor)
          .member("getActionByTag", &N::getActionByTag)
          .member("setName", &N::setName)
          .member("getDisplayedOpacity", &N::getDisplayedOpacity)
          .member("getLocalZOrder", &N::getLocalZOrder)
          .member("getScheduler", B::of<Scheduler*()>(&N::getScheduler))
          .member("getParentToNodeAffineTransform", &N::getParentToNodeAffineTransform)
          .member("getOrderOfArrival", &N::getOrderOfArrival)
          .member("setActionManager", &N::setActionManager)
          .member("setColor", &N::setColor)
          .member("isRunning", &N::isRunning)
          .member("getParent", B::of<N*()>(&N::getParent))
          .member("getPositionZ", &N::getPositionZ)
          .member("getPositionY", &N::getPositionY)
          .member("getPositionX", &N::getPositionX)
          .member("removeChildByTag", luaDefaults(&N::removeChildByTag, true))
          .member("setPositionY", &N::setPositionY)
          .member("getNodeToWorldAffineTransform", &N::getNodeToWorldAffineTransform)
          .member("updateDisplayedColor", &N::updateDisplayedColor)
          .member("setVisible", &N::setVisible)
          .member("getParentToNodeTransform", &N::getParentToNodeTransform)
          .member("isScheduled", &N::isScheduled)
          .member("setGlobalZOrder", &N::setGlobalZOrder)
          .memberOverloads("setScale", B::of<void(float, float)>(&N::setScale), B::of<void(float)>(&N::setScale))
          .member("getChildByTag", &N::getChildByTag)
          .member("setOrderOfArrival", &N::setOrderOfArrival)
          .member("getScaleZ", &N::getScaleZ)
          .member("getScaleY", &N::getScaleY)
          .member("getScaleX", &N::getScaleX)
          .member("setLocalZOrder", &N::setLocalZOrder)
          .member("getWorldToNodeAffineTransform", &N::getWorldToNodeAffineTransform)
          .member("setCascadeColorEnabled", &N::setCascadeColorEnabled)
          .member("setOpacity", &N::setOpacity)
          .member("cleanup", &N::cleanup)
          .member("getComponent", &N::getComponent)
          .member("getContentSize", &N::getContentSize)
          .member("stopAllActionsByTag", &N::stopAllActionsByTag)
          .member("getColor", &N::getColor)
          .member("getBoundingBox", &N::getBoundingBox)
          .member("setEventDispatcher", &N::setEventDispatcher)
          .member("getGlobalZOrder", &N::getGlobalZOrder)
          .memberOverloads("draw", B::of<void()>(&N::draw),
                           B::of<void(Renderer*, const Mat4&, uint32_t)>(&N::draw))
          .notNull(0)
          .member("setUserObject", &N::setUserObject)
          .memberOverloads("removeFromParent", &N::removeFromParentAndCleanup, &N::removeFromParent)
          .function("removeFromParentAndCleanup")
          .member("setPosition3D", &N::setPosition3D)
          .member("update", &N::update)
          .member("sortAllChildren", &N::sortAllChildren)
          .member("getWorldToNodeTransform", &N::getWorldToNodeTransform)
          .member("setGLProgram", &N::setGLProgram)
          .member("getScale", &N::getScale)
          .member("getNormalizedPosition", &N::getNormalizedPosition)
          .member("getMessageRect", &N::getMessageRect)
          .member("getRotationSkewX", &N::getRotationSkewX)
          .member("getRotationSkewY", &N::getRotationSkewY)
          .member("setTag", &N::setTag)
          .member("isCascadeColorEnabled", &N::isCascadeColorEnabled)
          .member("stopAction", &N::stopAction)
          .member("getActionManager", B::of<ActionManager*()>(&N::getActionManager))
          .statics("create", &N::create)
          .build();
  // B::of picks one engine overload by signature: the const forms of getChildren and
  // getChildByName, and the non-const forms of getScheduler, getParent and getActionManager.
  // getNodeToParentTransform offers a form that takes a node pointer and returns a Mat4 by value,
  // and a no-argument form that returns a const reference. removeChild, removeChildByName,
  // removeChildByTag and setCameraMask default their last argument to true, so
  // node:removeChild(child) runs removeChild(child, true). removeAllChildren and removeFromParent
  // each join a cleanup form and a plain form under one Lua name, followed by a .function modifier
  // carrying the cleanup method's name.
  return table;
}

}  // namespace kite

// Hands the one shared table to luaRegisterClass for the given state and returns what that call
// returns.
int lua_register_kite_Node(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassNode()); }
