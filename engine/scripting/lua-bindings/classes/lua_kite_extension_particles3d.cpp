/*
 * Builds the Lua class tables of the 3D particle system and its PU subclass, along with bare
 * tables for the particle pool and a single particle, all in the extension unit declared by the
 * controls header. ParticleSystem3D takes kt.Node as its base by name, and PUParticleSystem3D
 * takes the ParticleSystem3D table, so building the subclass first builds its base. Each table is
 * a function-local static made on the first call, and each register function passes it to
 * luaRegisterClass.
 */
#include "scripting/lua-bindings/classes/lua_kite_extension_particles3d.h"

#include "particles-3d/PUBehaviour.h"
#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUObserver.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/Particle3DRender.h"
#include "particles-3d/ParticleSystem3D.h"
#include "scripting/lua-bindings/classes/lua_kite_extension_controls.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// A single particle has no Lua form as an argument.
template <>
struct LuaNoConversion<PUParticle3D*> : std::true_type {};

namespace {

// No static create is bound here, unlike in the subclass; a plain system comes only from the
// default constructor.
const LuaClass& luaClassExtParticleSystem3D() {
  using P = ParticleSystem3D;
  // KT_LUA_UNIT_EXTENSION comes from the controls header, so these tables go into the same kt
  // table, with the same function prefix, as the controls.
  static const LuaClass table = LuaClassBuilder<P>(KT_LUA_UNIT_EXTENSION, "ParticleSystem3D", LuaNamedBase{"kt.Node"})
                                    .constructor<>()
                                    .member("removeAffector", &P::removeAffector)
                                    .member("resumeParticleSystem", &P::resumeParticleSystem)
                                    .member("removeAllAffector", &P::removeAllAffector)
                                    .member("addAffector", &P::addAffector)
                                    .member("startParticleSystem", &P::startParticleSystem)
                                    .member("isEnabled", &P::isEnabled)
                                    .member("setEmitter", &P::setEmitter)
                                    .member("isKeepLocal", &P::isKeepLocal)
                                    .member("setEnabled", &P::setEnabled)
                                    .member("getParticleQuota", &P::getParticleQuota)
                                    .member("getBlendFunc", &P::getBlendFunc)
                                    .member("pauseParticleSystem", &P::pauseParticleSystem)
                                    .member("getState", &P::getState)
                                    .member("getAliveParticleCount", &P::getAliveParticleCount)
                                    .member("setParticleQuota", &P::setParticleQuota)
                                    .member("setBlendFunc", &P::setBlendFunc)
                                    .member("setRender", &P::setRender)
                                    .member("stopParticleSystem", &P::stopParticleSystem)
                                    .member("setKeepLocal", &P::setKeepLocal)
                                    .build();
  return table;
}

// Emitters, listeners and the copy target cannot be nil.
const LuaClass& luaClassExtPUParticleSystem3D() {
  using P = PUParticleSystem3D;
  using B = LuaClassBuilder<P>;
  using Str = const std::string&;
  // Each notNull(0) follows the entry it guards: forceEmission, addListener and copyAttributesTo,
  // each on its first argument. create has three forms, listed in this order: two strings, no
  // argument, and one string.
  static const LuaClass table =
      B(KT_LUA_UNIT_EXTENSION, "PUParticleSystem3D", &luaClassExtParticleSystem3D())
          .constructor<>()
          .member("initWithFilePath", &P::initWithFilePath)
          .member("getParticleSystemScaleVelocity", &P::getParticleSystemScaleVelocity)
          .member("setEmittedSystemQuota", &P::setEmittedSystemQuota)
          .member("getDefaultDepth", &P::getDefaultDepth)
          .member("getEmittedSystemQuota", &P::getEmittedSystemQuota)
          .member("initWithFilePathAndMaterialPath", &P::initWithFilePathAndMaterialPath)
          .member("clearAllParticles", &P::clearAllParticles)
          .member("getMaterialName", &P::getMaterialName)
          .member("calulateRotationOffset", &P::calulateRotationOffset)
          .member("getMaxVelocity", &P::getMaxVelocity)
          .member("forceUpdate", &P::forceUpdate)
          .member("getTimeElapsedSinceStart", &P::getTimeElapsedSinceStart)
          .member("removeAllBehaviourTemplate", &P::removeAllBehaviourTemplate)
          .member("getEmittedEmitterQuota", &P::getEmittedEmitterQuota)
          .member("forceEmission", &P::forceEmission)
          .notNull(0)
          .member("addListener", &P::addListener)
          .notNull(0)
          .member("isMarkedForEmission", &P::isMarkedForEmission)
          .member("getDefaultWidth", &P::getDefaultWidth)
          .member("setEmittedEmitterQuota", &P::setEmittedEmitterQuota)
          .member("setMarkedForEmission", &P::setMarkedForEmission)
          .member("clone", &P::clone)
          .member("addEmitter", &P::addEmitter)
          .member("addBehaviourTemplate", &P::addBehaviourTemplate)
          .member("setDefaultWidth", &P::setDefaultWidth)
          .member("copyAttributesTo", &P::copyAttributesTo)
          .notNull(0)
          .member("setMaterialName", &P::setMaterialName)
          .member("getParentParticleSystem", &P::getParentParticleSystem)
          .member("removeListener", &P::removeListener)
          .member("setMaxVelocity", &P::setMaxVelocity)
          .member("getDefaultHeight", &P::getDefaultHeight)
          .member("getDerivedPosition", &P::getDerivedPosition)
          .member("rotationOffset", &P::rotationOffset)
          .member("removeAllEmitter", &P::removeAllEmitter)
          .member("setParticleSystemScaleVelocity", &P::setParticleSystemScaleVelocity)
          .member("getDerivedScale", &P::getDerivedScale)
          .member("setDefaultHeight", &P::setDefaultHeight)
          .member("removeAllListener", &P::removeAllListener)
          .member("makeParticleLocal", &P::makeParticleLocal)
          .member("removerAllObserver", &P::removerAllObserver)
          .member("setDefaultDepth", &P::setDefaultDepth)
          .member("addObserver", &P::addObserver)
          .staticOverloads("create", B::of<P*(Str, Str)>(&P::create), B::of<P*()>(&P::create),
                           B::of<P*(Str)>(&P::create))
          .reports(2)
          .build();
  return table;
}

// The pool is its system's member: gone with it. Its function is
// hand-written (manual/extension).
const LuaClass& luaClassExtParticlePool() {
  // The builder gets only the unit and the name: no base, constructor or members are given.
  // Scripts therefore cannot construct a pool through this table.
  static const LuaClass table = LuaClassBuilder<ParticlePool>(KT_LUA_UNIT_EXTENSION, "ParticlePool").build();
  return table;
}

// Particle3D gets the same bare table. The LuaNoConversion specialization above covers
// PUParticle3D*, not this type.
const LuaClass& luaClassExtParticle3D() {
  static const LuaClass table = LuaClassBuilder<Particle3D>(KT_LUA_UNIT_EXTENSION, "Particle3D").build();
  return table;
}

}  // namespace

}  // namespace kite

// There is one wrapper per table, each returning luaRegisterClass's result for that table.
int lua_register_kite_extension_ParticleSystem3D(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtParticleSystem3D());
}
int lua_register_kite_extension_PUParticleSystem3D(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtPUParticleSystem3D());
}
int lua_register_kite_extension_ParticlePool(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtParticlePool());
}
int lua_register_kite_extension_Particle3D(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtParticle3D());
}
