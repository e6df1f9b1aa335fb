/*
 * Builds the Lua class tables for the 2D particle systems and registers each with a thin wrapper.
 * The chain runs Node, then ParticleSystem, then ParticleSystemQuad, then each effect. Each
 * accessor passes its base accessor's result to the builder, so asking for any effect builds the
 * whole chain once, in that order. ParticleBatchNode sits directly under Node. The eleven effects
 * share one template, luaClassEffect, which differs per effect only in the class name and in
 * whether the init entries are bound. Every table lives in a function-local static and is never
 * rebuilt.
 */
#include "scripting/lua-bindings/classes/lua_kite_particles.h"

#include "foundation/EventCustom.h"
#include "nodes/SpriteFrame.h"
#include "particles-tilemaps/ParticleBatchNode.h"
#include "particles-tilemaps/ParticleExamples.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

namespace {

// Binds the emitter API on top of Node; no member here uses luaDefaults, unlike the statics of
// ParticleBatchNode.
const LuaClass& luaClassParticleSystem() {
  using B = LuaClassBuilder<ParticleSystem>;
  using P = ParticleSystem;
  // initWithDictionary has two forms: a ValueMap with a string, and a ValueMap alone. A call with
  // one argument can only match the second.
  static const LuaClass table =
      B("ParticleSystem", &luaClassNode())
          .constructor<>()
          .member("getStartSizeVar", &P::getStartSizeVar)
          .member("getTexture", &P::getTexture)
          .member("isFull", &P::isFull)
          .member("getBatchNode", &P::getBatchNode)
          .member("getStartColor", &P::getStartColor)
          .member("getPositionType", &P::getPositionType)
          .member("setPosVar", &P::setPosVar)
          .member("getEndSpin", &P::getEndSpin)
          .member("setRotatePerSecondVar", &P::setRotatePerSecondVar)
          .member("getStartSpinVar", &P::getStartSpinVar)
          .member("getRadialAccelVar", &P::getRadialAccelVar)
          .member("getEndSizeVar", &P::getEndSizeVar)
          .member("setTangentialAccel", &P::setTangentialAccel)
          .member("getRadialAccel", &P::getRadialAccel)
          .member("setStartRadius", &P::setStartRadius)
          .member("setRotatePerSecond", &P::setRotatePerSecond)
          .member("setEndSize", &P::setEndSize)
          .member("getGravity", &P::getGravity)
          .member("getTangentialAccel", &P::getTangentialAccel)
          .member("setEndRadius", &P::setEndRadius)
          .member("getSpeed", &P::getSpeed)
          .member("getAngle", &P::getAngle)
          .member("setEndColor", &P::setEndColor)
          .member("setStartSpin", &P::setStartSpin)
          .member("setDuration", &P::setDuration)
          .member("initWithTotalParticles", &P::initWithTotalParticles)
          .member("setTexture", &P::setTexture)
          .member("getPosVar", &P::getPosVar)
          .member("updateWithNoTime", &P::updateWithNoTime)
          .member("isBlendAdditive", &P::isBlendAdditive)
          .member("getSpeedVar", &P::getSpeedVar)
          .member("setPositionType", &P::setPositionType)
          .member("stopSystem", &P::stopSystem)
          .member("getSourcePosition", &P::getSourcePosition)
          .member("setLifeVar", &P::setLifeVar)
          .member("setTotalParticles", &P::setTotalParticles)
          .member("setEndColorVar", &P::setEndColorVar)
          .member("getAtlasIndex", &P::getAtlasIndex)
          .member("getStartSize", &P::getStartSize)
          .member("setStartSpinVar", &P::setStartSpinVar)
          .member("resetSystem", &P::resetSystem)
          .member("setAtlasIndex", &P::setAtlasIndex)
          .member("setTangentialAccelVar", &P::setTangentialAccelVar)
          .member("setEndRadiusVar", &P::setEndRadiusVar)
          .member("getEndRadius", &P::getEndRadius)
          .member("isActive", &P::isActive)
          .member("setRadialAccelVar", &P::setRadialAccelVar)
          .member("setStartSize", &P::setStartSize)
          .member("setSpeed", &P::setSpeed)
          .member("getStartSpin", &P::getStartSpin)
          .member("getRotatePerSecond", &P::getRotatePerSecond)
          .member("setEmitterMode", &P::setEmitterMode)
          .member("getDuration", &P::getDuration)
          .member("setSourcePosition", &P::setSourcePosition)
          .member("getEndSpinVar", &P::getEndSpinVar)
          .member("setBlendAdditive", &P::setBlendAdditive)
          .member("setLife", &P::setLife)
          .member("setAngleVar", &P::setAngleVar)
          .member("setRotationIsDir", &P::setRotationIsDir)
          .member("setEndSizeVar", &P::setEndSizeVar)
          .member("setAngle", &P::setAngle)
          .member("setBatchNode", &P::setBatchNode)
          .member("getTangentialAccelVar", &P::getTangentialAccelVar)
          .member("getEmitterMode", &P::getEmitterMode)
          .member("setEndSpinVar", &P::setEndSpinVar)
          .member("initWithFile", &P::initWithFile)
          .member("getAngleVar", &P::getAngleVar)
          .member("setStartColor", &P::setStartColor)
          .member("getRotatePerSecondVar", &P::getRotatePerSecondVar)
          .member("getEndSize", &P::getEndSize)
          .member("getLife", &P::getLife)
          .member("setSpeedVar", &P::setSpeedVar)
          .member("setAutoRemoveOnFinish", &P::setAutoRemoveOnFinish)
          .member("setGravity", &P::setGravity)
          .member("postStep", &P::postStep)
          .member("setEmissionRate", &P::setEmissionRate)
          .member("getEndColorVar", &P::getEndColorVar)
          .member("getRotationIsDir", &P::getRotationIsDir)
          .member("getEmissionRate", &P::getEmissionRate)
          .member("getEndColor", &P::getEndColor)
          .member("getLifeVar", &P::getLifeVar)
          .member("setStartSizeVar", &P::setStartSizeVar)
          .member("addParticle", &P::addParticle)
          .member("getStartRadius", &P::getStartRadius)
          .member("getParticleCount", &P::getParticleCount)
          .member("getStartRadiusVar", &P::getStartRadiusVar)
          .member("getBlendFunc", &P::getBlendFunc)
          .member("setStartColorVar", &P::setStartColorVar)
          .member("setEndSpin", &P::setEndSpin)
          .member("setRadialAccel", &P::setRadialAccel)
          .memberOverloads("initWithDictionary", B::of<bool(ValueMap&, const std::string&)>(&P::initWithDictionary),
                           B::of<bool(ValueMap&)>(&P::initWithDictionary))
          .reports(1)
          .member("isAutoRemoveOnFinish", &P::isAutoRemoveOnFinish)
          .member("getTotalParticles", &P::getTotalParticles)
          .member("setStartRadiusVar", &P::setStartRadiusVar)
          .member("setBlendFunc", &P::setBlendFunc)
          .member("getEndRadiusVar", &P::getEndRadiusVar)
          .member("getStartColorVar", &P::getStartColorVar)
          .statics("create", &P::create)
          .statics("createWithTotalParticles", &P::createWithTotalParticles)
          .build();
  return table;
}

// ParticleSystemQuad lists only frame and texture setters, the renderer listener and its own
// statics, with ParticleSystem as its base table.
const LuaClass& luaClassParticleSystemQuad() {
  using B = LuaClassBuilder<ParticleSystemQuad>;
  using Q = ParticleSystemQuad;
  // create with no argument, with a string, or with a ValueMap reaches three separate C++
  // overloads.
  static const LuaClass table =
      B("ParticleSystemQuad", &luaClassParticleSystem())
          .constructor<>()
          .member("setDisplayFrame", &Q::setDisplayFrame)
          .member("setTextureWithRect", &Q::setTextureWithRect)
          .member("listenRendererRecreated", &Q::listenRendererRecreated)
          .staticOverloads("create", B::of<Q*(const std::string&)>(&Q::create), B::of<Q*()>(&Q::create),
                           B::of<Q*(ValueMap&)>(&Q::create))
          .reports(1)
          .statics("createWithTotalParticles", &Q::createWithTotalParticles)
          .build();
  return table;
}

// ParticleBatchNode takes the Node table as base directly, not ParticleSystem.
const LuaClass& luaClassParticleBatchNode() {
  using B = LuaClassBuilder<ParticleBatchNode>;
  using N = ParticleBatchNode;
  // The capacity is read into a local and handed to luaDefaults; it only feeds the table when the
  // static is first built.
  const int capacity = N::DEFAULT_CAPACITY;
  // Both statics take N::DEFAULT_CAPACITY when Lua omits the last argument, so a call without a
  // capacity behaves as one that passes N::DEFAULT_CAPACITY.
  static const LuaClass table =
      B("ParticleBatchNode", &luaClassNode())
          .constructor<>()
          .member("setTexture", &N::setTexture)
          .member("initWithTexture", &N::initWithTexture)
          .member("disableParticle", &N::disableParticle)
          .member("getTexture", &N::getTexture)
          .member("setTextureAtlas", &N::setTextureAtlas)
          .member("initWithFile", &N::initWithFile)
          .member("setBlendFunc", &N::setBlendFunc)
          .member("removeAllChildrenWithCleanup", &N::removeAllChildrenWithCleanup)
          .member("getTextureAtlas", &N::getTextureAtlas)
          .member("getBlendFunc", &N::getBlendFunc)
          .member("insertChild", &N::insertChild)
          .member("removeChildAtIndex", &N::removeChildAtIndex)
          .statics("create", luaDefaults(&N::create, capacity))
          .statics("createWithTexture", luaDefaults(&N::createWithTexture, capacity))
          .build();
  return table;
}

// One shape for every effect; the fire has no init entries of its own.
template <class E>
const LuaClass& luaClassEffect(const char* name, bool initEntries) {
  using B = LuaClassBuilder<E>;
  // The static is per instantiation, so each effect class E gets one table. name and initEntries
  // are read only on that E's first call, and a later call with other values would return the
  // first table.
  static const LuaClass table = [&] {
    // Every effect takes the ParticleSystemQuad table as base, building it first if needed.
    B b(name, &luaClassParticleSystemQuad());
    // The template keyword is required because the type of b depends on E, so constructor is a
    // dependent member template.
    b.template constructor<>();
    // The check is a runtime if, so &E::init and &E::initWithTotalParticles must still name
    // members for every E, the fire included; only their binding is skipped.
    if (initEntries) {
      b.member("init", &E::init);
      b.member("initWithTotalParticles", &E::initWithTotalParticles);
    }
    // create and createWithTotalParticles are bound for every effect, the fire included.
    b.statics("create", &E::create);
    b.statics("createWithTotalParticles", &E::createWithTotalParticles);
    // build runs inside the lambda, so the whole table, members and statics alike, is complete
    // before the static is initialized.
    return b.build();
  }();
  // The returned reference stays valid for the program's life.
  return table;
}

}  // namespace

}  // namespace kite

using kite::luaClassEffect;
using kite::luaRegisterClass;

// Each wrapper forwards its table to luaRegisterClass and returns the result; the ParticleSystem
// table is built here if no subclass has asked for it earlier.
int lua_register_kite_ParticleSystem(lua_State* L) { return luaRegisterClass(L, kite::luaClassParticleSystem()); }
int lua_register_kite_ParticleSystemQuad(lua_State* L) {
  return luaRegisterClass(L, kite::luaClassParticleSystemQuad());
}
// This registration does not touch the particle system tables.
int lua_register_kite_ParticleBatchNode(lua_State* L) { return luaRegisterClass(L, kite::luaClassParticleBatchNode()); }
int lua_register_kite_ParticleSpiral(lua_State* L) {
  // Each effect passes its own class name and true, which binds both init entries.
  return luaRegisterClass(L, luaClassEffect<kite::ParticleSpiral>("ParticleSpiral", true));
}
int lua_register_kite_ParticleFireworks(lua_State* L) {
  return luaRegisterClass(L, luaClassEffect<kite::ParticleFireworks>("ParticleFireworks", true));
}
int lua_register_kite_ParticleFire(lua_State* L) {
  // The only effect built with initEntries false.
  return luaRegisterClass(L, luaClassEffect<kite::ParticleFire>("ParticleFire", false));
}
int lua_register_kite_ParticleSmoke(lua_State* L) {
  return luaRegisterClass(L, luaClassEffect<kite::ParticleSmoke>("ParticleSmoke", true));
}
int lua_register_kite_ParticleSnow(lua_State* L) {
  return luaRegisterClass(L, luaClassEffect<kite::ParticleSnow>("ParticleSnow", true));
}
int lua_register_kite_ParticleSun(lua_State* L) {
  return luaRegisterClass(L, luaClassEffect<kite::ParticleSun>("ParticleSun", true));
}
int lua_register_kite_ParticleFlower(lua_State* L) {
  return luaRegisterClass(L, luaClassEffect<kite::ParticleFlower>("ParticleFlower", true));
}
int lua_register_kite_ParticleExplosion(lua_State* L) {
  return luaRegisterClass(L, luaClassEffect<kite::ParticleExplosion>("ParticleExplosion", true));
}
int lua_register_kite_ParticleGalaxy(lua_State* L) {
  return luaRegisterClass(L, luaClassEffect<kite::ParticleGalaxy>("ParticleGalaxy", true));
}
int lua_register_kite_ParticleMeteor(lua_State* L) {
  return luaRegisterClass(L, luaClassEffect<kite::ParticleMeteor>("ParticleMeteor", true));
}
int lua_register_kite_ParticleRain(lua_State* L) {
  return luaRegisterClass(L, luaClassEffect<kite::ParticleRain>("ParticleRain", true));
}
