/*
 * Builds the Lua class tables for Image, ProtectedNode and Component, and gives each one a
 * registration entry point. Each table is a function-local static, built by one chain of
 * LuaClassBuilder calls the first time its accessor runs. The entry point then hands the table to
 * luaRegisterClass. Base tables are reached by calling luaClassRef or luaClassNode inside the
 * builder call, so a base table is built before any table that names it. The three accessors sit
 * in an unnamed namespace, so other files reach these classes only through the register functions.
 */
#include "scripting/lua-bindings/classes/lua_kite_ProtectedNode.h"

#include "foundation/Image.h"
#include "nodes/Component.h"
#include "nodes/ProtectedNode.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"

namespace kite {

namespace {

const LuaClass& luaClassImage() {
  using I = Image;
  // Image names the Ref table as its base. saveToFile is wrapped by luaDefaults with the value
  // true. setPVRImagesHavePremultipliedAlpha is entered with statics because it takes no instance.
  static const LuaClass table = LuaClassBuilder<I>("Image", &luaClassRef())
                                    .constructor<>()
                                    .member("hasPremultipliedAlpha", &I::hasPremultipliedAlpha)
                                    .member("saveToFile", luaDefaults(&I::saveToFile, true))
                                    .member("hasAlpha", &I::hasAlpha)
                                    .member("isCompressed", &I::isCompressed)
                                    .member("getHeight", &I::getHeight)
                                    .member("initWithImageFile", &I::initWithImageFile)
                                    .member("getWidth", &I::getWidth)
                                    .member("getBitPerPixel", &I::getBitPerPixel)
                                    .member("getFileType", &I::getFileType)
                                    .member("getNumberOfMipmaps", &I::getNumberOfMipmaps)
                                    .member("getRenderFormat", &I::getRenderFormat)
                                    .statics("setPVRImagesHavePremultipliedAlpha", &I::setPVRImagesHavePremultipliedAlpha)
                                    .build();
  return table;
}

// The cascade switches are protected in the engine; scripts may call them.
struct LuaProtectedNodeAccess : ProtectedNode {
  using ProtectedNode::disableCascadeColor;
  using ProtectedNode::disableCascadeOpacity;
};

// Taking &A::disableCascadeColor gives a pointer to a member of ProtectedNode, not of
// LuaProtectedNodeAccess, because a using-declaration does not change which class a member belongs
// to. The two switches therefore bind to any ProtectedNode without a cast. addProtectedChild is
// overloaded, so a bare &P::addProtectedChild would be ambiguous, and B::of picks each of the
// one-, two- and three-argument forms by its full signature.
const LuaClass& luaClassProtectedNode() {
  using B = LuaClassBuilder<ProtectedNode>;
  using P = ProtectedNode;
  using A = LuaProtectedNodeAccess;
  // The constructor is not public: new gives a bare node (luaNewFresh).
  static const LuaClass table =
      B("ProtectedNode", &luaClassNode())
          .constructorFrom(&luaNewFresh<P>)
          .memberOverloads("addProtectedChild", B::of<void(Node*)>(&P::addProtectedChild),
                           B::of<void(Node*, int)>(&P::addProtectedChild),
                           B::of<void(Node*, int, int)>(&P::addProtectedChild))
          .member("disableCascadeColor", &A::disableCascadeColor)
          .member("removeProtectedChildByTag", luaDefaults(&P::removeProtectedChildByTag, true))
          .member("reorderProtectedChild", &P::reorderProtectedChild)
          .member("removeAllProtectedChildrenWithCleanup", &P::removeAllProtectedChildrenWithCleanup)
          .member("disableCascadeOpacity", &A::disableCascadeOpacity)
          .member("sortAllProtectedChildren", &P::sortAllProtectedChildren)
          .member("getProtectedChildByTag", &P::getProtectedChildByTag)
          .member("removeProtectedChild", luaDefaults(&P::removeProtectedChild, true))
          .member("removeAllProtectedChildren", &P::removeAllProtectedChildren)
          .statics("create", &P::create)
          .build();
  return table;
}

const LuaClass& luaClassComponent() {
  using C = Component;
  // Component gets no constructor entry, so scripts obtain instances only through the static
  // create. Its base is Ref, so it carries the reference-count methods but none of Node's.
  static const LuaClass table = LuaClassBuilder<C>("Component", &luaClassRef())
                                    .member("setEnabled", &C::setEnabled)
                                    .member("setName", &C::setName)
                                    .member("isEnabled", &C::isEnabled)
                                    .member("onRemove", &C::onRemove)
                                    .member("update", &C::update)
                                    .member("getOwner", &C::getOwner)
                                    .member("init", &C::init)
                                    .member("onAdd", &C::onAdd)
                                    .member("getName", &C::getName)
                                    .member("setOwner", &C::setOwner)
                                    .statics("create", &C::create)
                                    .build();
  return table;
}

}  // namespace

}  // namespace kite

// Each register function returns luaRegisterClass's result unchanged. Calling it again, even for
// another lua_State, reuses the same static table, because the builder chain runs only once.
int lua_register_kite_Image(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassImage()); }
int lua_register_kite_ProtectedNode(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassProtectedNode()); }
int lua_register_kite_Component(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassComponent()); }
