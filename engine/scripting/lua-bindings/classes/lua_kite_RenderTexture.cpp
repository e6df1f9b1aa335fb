/*
 * Builds the Lua class tables for AutoPolygon, RenderTexture, PolygonInfo, ProgressTimer and
 * MotionStreak, and gives each one a registration entry point. Each accessor builds its table
 * once, as a function-local static, and its lua_register function passes that table to
 * luaRegisterClass. The LuaNoConversion specialization sits at namespace scope, ahead of the
 * tables, so it is visible when the PolygonInfo builder instantiates setQuad's argument handling.
 * Overloaded engine methods are listed with B::of and a full signature per form, usually the
 * longest form first.
 */
#include "scripting/lua-bindings/classes/lua_kite_RenderTexture.h"

#include "foundation/Image.h"
#include "nodes/AutoPolygon.h"
#include "nodes/MotionStreak.h"
#include "nodes/ProgressTimer.h"
#include "nodes/RenderTexture.h"
#include "nodes/Sprite.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// A vertex quad has no Lua form: setQuad always refuses its argument.
template <>
struct LuaNoConversion<V3F_C4B_T2F_Quad*> : std::true_type {};

namespace {

// AutoPolygon has no base table, and its only entry is a constructor taking one string, so the
// table exposes no methods to scripts.
const LuaClass& luaClassAutoPolygon() {
  static const LuaClass table =
      LuaClassBuilder<AutoPolygon>("AutoPolygon").constructor<const std::string&>().build();
  return table;
}

// The save callback is counted, never read: no script function runs when a
// save completes.
const LuaClass& luaClassRenderTexture() {
  using R = RenderTexture;
  using B = LuaClassBuilder<R>;
  using Str = const std::string&;
  using Format = Texture2D::PixelFormat;
  using Save = R::SaveCallback;
  // end is a reserved word in Lua, so obj:end() does not parse. endToLua binds the same
  // RenderTexture::end under a callable name. The reports(1) call qualifies saveToFile, the entry
  // just before it. Both saveToFile forms get the same two luaDefaults values. beginWithClear
  // lists its four-, five- and six-argument forms. initWithWidthAndHeight and create place the
  // form with the trailing uint32_t ahead of the shorter forms, and create also accepts just a
  // width and height.
  static const LuaClass table =
      B("RenderTexture", &luaClassNode())
          .constructor<>()
          .member("setVirtualViewport", &R::setVirtualViewport)
          .member("clearStencil", &R::clearStencil)
          .member("getClearDepth", &R::getClearDepth)
          .member("getClearStencil", &R::getClearStencil)
          .member("end", &R::end)
          .member("setClearStencil", &R::setClearStencil)
          .member("setSprite", &R::setSprite)
          .member("getSprite", &R::getSprite)
          .member("isAutoDraw", &R::isAutoDraw)
          .member("setKeepMatrix", &R::setKeepMatrix)
          .member("setClearFlags", &R::setClearFlags)
          .member("begin", &R::begin)
          .memberOverloads("saveToFile",
                           luaDefaults(B::of<bool(Str, Image::Format, bool, Save)>(&R::saveToFile), true, '\0'),
                           luaDefaults(B::of<bool(Str, bool, Save)>(&R::saveToFile), true, '\0'))
          .reports(1)
          .member("setAutoDraw", &R::setAutoDraw)
          .member("setClearColor", &R::setClearColor)
          .member("endToLua", &R::end)
          .memberOverloads("beginWithClear", B::of<void(float, float, float, float)>(&R::beginWithClear),
                           B::of<void(float, float, float, float, float)>(&R::beginWithClear),
                           B::of<void(float, float, float, float, float, int)>(&R::beginWithClear))
          .member("clearDepth", &R::clearDepth)
          .member("getClearColor", &R::getClearColor)
          .member("clear", &R::clear)
          .member("getClearFlags", &R::getClearFlags)
          .member("newImage", luaDefaults(&R::newImage, true))
          .member("setClearDepth", &R::setClearDepth)
          .memberOverloads("initWithWidthAndHeight",
                           B::of<bool(int, int, Format, uint32_t)>(&R::initWithWidthAndHeight),
                           B::of<bool(int, int, Format)>(&R::initWithWidthAndHeight))
          .staticOverloads("create", B::of<R*(int, int, Format, uint32_t)>(&R::create),
                           B::of<R*(int, int, Format)>(&R::create), B::of<R*(int, int)>(&R::create))
          .build();
  return table;
}

// PolygonInfo has no base table. getTriaglesCount keeps the engine's spelling, so scripts must
// call it by exactly that name.
const LuaClass& luaClassPolygonInfo() {
  using P = PolygonInfo;
  static const LuaClass table = LuaClassBuilder<P>("PolygonInfo")
                                    .constructor<>()
                                    .member("getArea", &P::getArea)
                                    .member("getTriaglesCount", &P::getTriaglesCount)
                                    .member("getVertCount", &P::getVertCount)
                                    .member("setQuad", &P::setQuad)
                                    .build();
  return table;
}

// setReverseDirection reports under the engine's setReverseProgress, and a
// value that is not a boolean reports the count.
const LuaClass& luaClassProgressTimer() {
  using P = ProgressTimer;
  // setReverseDirection is entered through memberOverloads even though it has a single candidate.
  // The message call that follows applies to that entry.
  static const LuaClass table = LuaClassBuilder<P>("ProgressTimer", &luaClassNode())
                                    .constructor<>()
                                    .member("initWithSprite", &P::initWithSprite)
                                    .member("isReverseDirection", &P::isReverseDirection)
                                    .member("setBarChangeRate", &P::setBarChangeRate)
                                    .member("getPercentage", &P::getPercentage)
                                    .member("setSprite", &P::setSprite)
                                    .member("getType", &P::getType)
                                    .member("getSprite", &P::getSprite)
                                    .member("setMidpoint", &P::setMidpoint)
                                    .member("getBarChangeRate", &P::getBarChangeRate)
                                    .memberOverloads("setReverseDirection", &P::setReverseDirection)
                                    .message("setReverseProgress")
                                    .member("getMidpoint", &P::getMidpoint)
                                    .member("setPercentage", &P::setPercentage)
                                    .member("setType", &P::setType)
                                    .statics("create", &P::create)
                                    .build();
  return table;
}

// The texture form of initWithFade and create is tried before the file form.
const LuaClass& luaClassMotionStreak() {
  using M = MotionStreak;
  using B = LuaClassBuilder<M>;
  using Str = const std::string&;
  using Col = const Color3B&;
  // The two initWithFade forms, like the two create forms, differ only in their last argument: a
  // Texture2D pointer or a string. B::of therefore spells out all five parameter types for each
  // form.
  static const LuaClass table =
      B("MotionStreak", &luaClassNode())
          .constructor<>()
          .member("reset", &M::reset)
          .member("setTexture", &M::setTexture)
          .member("getTexture", &M::getTexture)
          .member("tintWithColor", &M::tintWithColor)
          .member("setBlendFunc", &M::setBlendFunc)
          .member("setStartingPositionInitialized", &M::setStartingPositionInitialized)
          .member("getBlendFunc", &M::getBlendFunc)
          .member("isStartingPositionInitialized", &M::isStartingPositionInitialized)
          .member("isFastMode", &M::isFastMode)
          .member("getStroke", &M::getStroke)
          .memberOverloads("initWithFade", B::of<bool(float, float, float, Col, Texture2D*)>(&M::initWithFade),
                           B::of<bool(float, float, float, Col, Str)>(&M::initWithFade))
          .member("setFastMode", &M::setFastMode)
          .member("setStroke", &M::setStroke)
          .staticOverloads("create", B::of<M*(float, float, float, Col, Texture2D*)>(&M::create),
                           B::of<M*(float, float, float, Col, Str)>(&M::create))
          .build();
  return table;
}

}  // namespace

}  // namespace kite

// Each entry point builds its table on first call and returns luaRegisterClass's result unchanged.
int lua_register_kite_AutoPolygon(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassAutoPolygon()); }
int lua_register_kite_RenderTexture(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassRenderTexture()); }
int lua_register_kite_PolygonInfo(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassPolygonInfo()); }
int lua_register_kite_ProgressTimer(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassProgressTimer()); }
int lua_register_kite_MotionStreak(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassMotionStreak()); }
