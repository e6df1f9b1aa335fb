// Class tables of the 3D particle systems: kt.ParticleSystem3D (base
// kt.Node) and kt.PUParticleSystem3D on it; the particle pool and its
// particles (kt.ParticlePool, kt.Particle3D) are types without a base.
#pragma once

struct lua_State;

int lua_register_kite_extension_ParticleSystem3D(lua_State* L);
int lua_register_kite_extension_PUParticleSystem3D(lua_State* L);
int lua_register_kite_extension_ParticlePool(lua_State* L);
int lua_register_kite_extension_Particle3D(lua_State* L);
