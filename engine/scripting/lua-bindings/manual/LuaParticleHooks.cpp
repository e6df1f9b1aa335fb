// The two-number setBlendFunc of kt.ParticleSystem (inherited by the quad
// systems and the effects) and of kt.ParticleBatchNode.
#include "particles-tilemaps/ParticleBatchNode.h"
#include "particles-tilemaps/ParticleSystem.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"

namespace kite {

namespace {

constexpr char kSystemType[] = "kt.ParticleSystem";
constexpr char kSystemBlend[] = "tolua_kite_ParticleSystem_setBlendFunc01";
constexpr char kParticleBatchType[] = "kt.ParticleBatchNode";
constexpr char kParticleBatchBlend[] = "tolua_kite_ParticleBatchNode_setBlendFunc01";

}  // namespace

void luaAddParticleHooks(lua_State* L) {
  luaReplaceBlendEntry(L, kSystemType, luaGuarded<luaSetBlendFunc01<ParticleSystem, kSystemType, kSystemBlend>>);
  luaReplaceBlendEntry(L, kParticleBatchType,
                       luaGuarded<luaSetBlendFunc01<ParticleBatchNode, kParticleBatchType, kParticleBatchBlend>>);
}

}  // namespace kite
