/*
 * Builds the Lua class tables for the camera, its four background-brush classes and the five light
 * classes, then registers them. Each accessor builds its table once, as a function-local static. A
 * derived table takes a pointer to its base's table, so asking for a derived class first builds
 * every table above it: luaClassColorBrush asks for DepthBrush, which asks for Brush, which asks
 * for Ref, before its own table is made. All the accessors sit in an unnamed namespace, so other
 * files reach these tables only through the lua_register_kite_* functions at the end.
 */
#include "scripting/lua-bindings/classes/lua_kite_Camera.h"

#include "nodes/AABB.h"
#include "nodes/Camera.h"
#include "nodes/CameraBackgroundBrush.h"
#include "nodes/Light.h"
#include "nodes/Scene.h"
#include "renderer/FrameBuffer.h"
#include "renderer/TextureCube.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"

namespace kite {

// Viewports have no Lua form.
template <>
struct LuaNoConversion<experimental::Viewport> : std::true_type {};

namespace {

using Str = const std::string&;

const LuaClass& luaClassBrush() {
  using B = CameraBackgroundBrush;
  static const LuaClass table = LuaClassBuilder<B>("CameraBackgroundBrush", &luaClassRef())
                                    .constructor<>()
                                    .member("getBrushType", &B::getBrushType)
                                    .member("drawBackground", &B::drawBackground)
                                    .member("init", &B::init)
                                    .statics("createSkyboxBrush", &B::createSkyboxBrush)
                                    .statics("createColorBrush", &B::createColorBrush)
                                    .statics("createNoneBrush", &B::createNoneBrush)
                                    .statics("createDepthBrush", luaDefaults(&B::createDepthBrush, 1.0f))
                                    .build();
  return table;
}

// The color-brush table below names this one as its base, so building the color brush first builds
// this table.
const LuaClass& luaClassDepthBrush() {
  using B = CameraBackgroundDepthBrush;
  static const LuaClass table = LuaClassBuilder<B>("CameraBackgroundDepthBrush", &luaClassBrush())
                                    .constructor<>()
                                    .member("setDepth", &B::setDepth)
                                    .statics("create", &B::create)
                                    .build();
  return table;
}

// Based on the depth-brush table rather than the plain brush table, so the chain for this class
// runs ColorBrush, DepthBrush, Brush, Ref.
const LuaClass& luaClassColorBrush() {
  using B = CameraBackgroundColorBrush;
  static const LuaClass table = LuaClassBuilder<B>("CameraBackgroundColorBrush", &luaClassDepthBrush())
                                    .constructor<>()
                                    .member("setColor", &B::setColor)
                                    .statics("create", &B::create)
                                    .build();
  return table;
}

// create has two forms, told apart by exact signature through B::of: one with no arguments and one
// with six strings. &S::create on its own could not be taken, because the name is overloaded.
const LuaClass& luaClassSkyBoxBrush() {
  using B = LuaClassBuilder<CameraBackgroundSkyBoxBrush>;
  using S = CameraBackgroundSkyBoxBrush;
  static const LuaClass table =
      B("CameraBackgroundSkyBoxBrush", &luaClassBrush())
          .constructor<>()
          .member("setTexture", &S::setTexture)
          .staticOverloads("create", B::of<S*()>(&S::create), B::of<S*(Str, Str, Str, Str, Str, Str)>(&S::create))
          .build();
  return table;
}

// luaDefaults fills lookAt's last parameter with the +Y unit vector (0, 1, 0) when a script leaves
// it out. The static create and the createPerspective and createOrthographic statics are the
// engine's own factories, beside the bare object that new gives.
const LuaClass& luaClassCamera() {
  using B = LuaClassBuilder<Camera>;
  using C = Camera;
  // The constructor is not public: new gives a bare camera (luaNewFresh).
  static const LuaClass table =
      B("Camera", &luaClassNode())
          .constructorFrom(&luaNewFresh<C>)
          .member("getDepth", &C::getDepth)
          .member("getViewProjectionMatrix", &C::getViewProjectionMatrix)
          .member("applyViewport", &C::applyViewport)
          .member("setBackgroundBrush", &C::setBackgroundBrush)
          .member("lookAt", luaDefaults(&C::lookAt, Vec3(0, 1, 0)))
          .member("apply", &C::apply)
          .member("getBackgroundBrush", &C::getBackgroundBrush)
          .member("getProjectionMatrix", &C::getProjectionMatrix)
          .member("getDepthInView", &C::getDepthInView)
          .member("clearBackground", &C::clearBackground)
          .member("setAdditionalProjection", &C::setAdditionalProjection)
          .member("setViewport", &C::setViewport)
          .member("initDefault", &C::initDefault)
          .member("getCameraFlag", &C::getCameraFlag)
          .member("getType", &C::getType)
          .member("initOrthographic", &C::initOrthographic)
          .member("getRenderOrder", &C::getRenderOrder)
          .member("setDepth", &C::setDepth)
          .member("setScene", &C::setScene)
          .member("projectGL", &C::projectGL)
          .member("getViewMatrix", &C::getViewMatrix)
          .member("getNearPlane", &C::getNearPlane)
          .member("project", &C::project)
          .member("setCameraFlag", &C::setCameraFlag)
          .member("getFarPlane", &C::getFarPlane)
          .member("applyFrameBufferObject", &C::applyFrameBufferObject)
          .member("setFrameBufferObject", &C::setFrameBufferObject)
          .member("isViewProjectionUpdated", &C::isViewProjectionUpdated)
          .member("isVisibleInFrustum", &C::isVisibleInFrustum)
          .member("initPerspective", &C::initPerspective)
          .statics("createOrthographic", &C::createOrthographic)
          .statics("getVisitingCamera", &C::getVisitingCamera)
          .statics("create", &C::create)
          .statics("createPerspective", &C::createPerspective)
          .statics("getDefaultViewport", &C::getDefaultViewport)
          .statics("setDefaultViewport", &C::setDefaultViewport)
          .statics("getDefaultCamera", &C::getDefaultCamera)
          .build();
  return table;
}

// ---- lights ----

const LuaClass& luaClassBaseLight() {
  using L = BaseLight;
  // No constructor is registered for the base light; each of the four concrete light tables below
  // adds its own through luaNewFresh.
  static const LuaClass table = LuaClassBuilder<L>("BaseLight", &luaClassNode())
                                    .member("setEnabled", &L::setEnabled)
                                    .member("getIntensity", &L::getIntensity)
                                    .member("isEnabled", &L::isEnabled)
                                    .member("getLightType", &L::getLightType)
                                    .member("setLightFlag", &L::setLightFlag)
                                    .member("setIntensity", &L::setIntensity)
                                    .member("getLightFlag", &L::getLightFlag)
                                    .build();
  return table;
}

// The light constructors are not public: new gives a default-made light
// through luaNewFresh.

const LuaClass& luaClassSpotLight() {
  using L = SpotLight;
  // A spot light carries range, direction and both the inner and outer angles. The cosine getters
  // are bound alongside the angle getters, and getDirectionInWorld sits next to getDirection.
  static const LuaClass table = LuaClassBuilder<L>("SpotLight", &luaClassBaseLight())
                                    .constructorFrom(&luaNewFresh<L>)
                                    .member("getRange", &L::getRange)
                                    .member("setDirection", &L::setDirection)
                                    .member("getCosInnerAngle", &L::getCosInnerAngle)
                                    .member("getOuterAngle", &L::getOuterAngle)
                                    .member("getInnerAngle", &L::getInnerAngle)
                                    .member("getDirection", &L::getDirection)
                                    .member("getCosOuterAngle", &L::getCosOuterAngle)
                                    .member("setOuterAngle", &L::setOuterAngle)
                                    .member("setInnerAngle", &L::setInnerAngle)
                                    .member("getDirectionInWorld", &L::getDirectionInWorld)
                                    .member("setRange", &L::setRange)
                                    .statics("create", &L::create)
                                    .build();
  return table;
}

// A direction light binds only its direction, in local and in world form, on top of the base light
// entries.
const LuaClass& luaClassDirectionLight() {
  using L = DirectionLight;
  static const LuaClass table = LuaClassBuilder<L>("DirectionLight", &luaClassBaseLight())
                                    .constructorFrom(&luaNewFresh<L>)
                                    .member("getDirection", &L::getDirection)
                                    .member("getDirectionInWorld", &L::getDirectionInWorld)
                                    .member("setDirection", &L::setDirection)
                                    .statics("create", &L::create)
                                    .build();
  return table;
}

// A point light adds only range, on top of the base light entries.
const LuaClass& luaClassPointLight() {
  using L = PointLight;
  static const LuaClass table = LuaClassBuilder<L>("PointLight", &luaClassBaseLight())
                                    .constructorFrom(&luaNewFresh<L>)
                                    .member("getRange", &L::getRange)
                                    .member("setRange", &L::setRange)
                                    .statics("create", &L::create)
                                    .build();
  return table;
}

// An ambient light adds no members of its own; it has just the two ways of being made.
const LuaClass& luaClassAmbientLight() {
  using L = AmbientLight;
  static const LuaClass table = LuaClassBuilder<L>("AmbientLight", &luaClassBaseLight())
                                    .constructorFrom(&luaNewFresh<L>)
                                    .statics("create", &L::create)
                                    .build();
  return table;
}

}  // namespace

}  // namespace kite

// Each of these registration functions hands one table to luaRegisterClass and returns that call's
// result.
int lua_register_kite_CameraBackgroundBrush(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassBrush()); }
int lua_register_kite_CameraBackgroundDepthBrush(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassDepthBrush());
}
int lua_register_kite_CameraBackgroundColorBrush(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassColorBrush());
}
int lua_register_kite_Camera(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassCamera()); }
int lua_register_kite_CameraBackgroundSkyBoxBrush(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassSkyBoxBrush());
}
// Registers the five light tables with one call, where the other classes in this file each have
// their own function.
int lua_register_kite_lights(lua_State* L) {
  using namespace kite;
  // BaseLight comes first, ahead of its four subclasses. Asking for any subclass would build
  // BaseLight's table anyway, through its base pointer.
  for (const LuaClass* c : {&luaClassBaseLight(), &luaClassSpotLight(), &luaClassDirectionLight(),
                            &luaClassPointLight(), &luaClassAmbientLight()})
    luaRegisterClass(L, *c);
  // The five luaRegisterClass results are not looked at; the function returns 1 after the loop
  // whatever they were.
  return 1;
}
