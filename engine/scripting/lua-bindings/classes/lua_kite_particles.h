// Class tables of the 2D particle systems: kt.ParticleSystem,
// kt.ParticleSystemQuad, kt.ParticleBatchNode and the eleven effects.
#pragma once

// Forward declared so this header needs no Lua include; callers only pass the pointer through.
struct lua_State;

// Every function returns the result of luaRegisterClass for its table.
int lua_register_kite_ParticleSystem(lua_State* L);
int lua_register_kite_ParticleSystemQuad(lua_State* L);
int lua_register_kite_ParticleBatchNode(lua_State* L);
int lua_register_kite_ParticleSpiral(lua_State* L);
int lua_register_kite_ParticleFireworks(lua_State* L);
// Registers the fire effect, whose table lacks the init entries that the other ten effects bind.
int lua_register_kite_ParticleFire(lua_State* L);
int lua_register_kite_ParticleSmoke(lua_State* L);
int lua_register_kite_ParticleSnow(lua_State* L);
int lua_register_kite_ParticleSun(lua_State* L);
int lua_register_kite_ParticleFlower(lua_State* L);
int lua_register_kite_ParticleExplosion(lua_State* L);
int lua_register_kite_ParticleGalaxy(lua_State* L);
int lua_register_kite_ParticleMeteor(lua_State* L);
int lua_register_kite_ParticleRain(lua_State* L);
