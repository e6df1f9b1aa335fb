#pragma once

#include "3d/Bundle3DData.h"
#include "3d/OBB.h"
#include "3d/Terrain.h"
#include "nodes/AABB.h"
#include "renderer/MeshVertexSource.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// The 3D unit: kt.Sprite3D, "kt.Sprite3D:getMesh", lua_kite_3d_Sprite3D_getMesh.
// A result of no Lua form (a bone) gives argument 1.
inline constexpr LuaUnit KT_LUA_UNIT_3D = {"kt", "kt.", "lua_kite_3d_", true};

// A box or an oriented box passed by reference: an object of its Lua type
// (the entries taking one refuse nil with notNull).
template <class T>
struct Lua3DObjectRef {
  using Storage = void*;
  static constexpr LuaParam param() { return {&luaargs::kObject, &typeid(T), nullptr, true}; }
  static const T& get(void* v) { return *static_cast<const T*>(*static_cast<void**>(v)); }
};
template <>
struct LuaArg<AABB> : Lua3DObjectRef<AABB> {};
template <>
struct LuaArg<OBB> : Lua3DObjectRef<OBB> {};

template <>
struct LuaArg<Texture2D::TexParams> : LuaArgRecord<Texture2D::TexParams, luaval_to_texparams> {};
template <>
struct LuaResult<MeshVertexAttrib> : LuaResultVia<MeshVertexAttrib, mesh_vertex_attrib_to_luaval> {};

// The model readers' records, detail maps and terrain descriptions have no
// Lua form: the entries taking one always raise the invalid-arguments error.
template <>
struct LuaNoConversion<Animation3DData> : std::true_type {};
template <>
struct LuaNoConversion<Animation3DData*> : std::true_type {};
template <>
struct LuaNoConversion<SkinData*> : std::true_type {};
// A record taken by a non-constant reference: no value ever converts, so
// get is never reached.
template <class T>
struct Lua3DNoForm {
  using Storage = char;
  static constexpr LuaParam param() { return {&luaargs::kNone}; }
  static T& get(void*) {
    static T none;
    return none;
  }
};
template <>
struct LuaArg<MaterialDatas> : Lua3DNoForm<MaterialDatas> {};
template <>
struct LuaArg<NodeDatas> : Lua3DNoForm<NodeDatas> {};
template <>
struct LuaArg<Terrain::TerrainData> : Lua3DNoForm<Terrain::TerrainData> {};

// A class that is not reference counted and whose constructor and
// destructor are not public, made and freed as a subclass that adds nothing.
template <class C>
struct Lua3DPlainFresh final : C {};

class Bundle3D;
// A bundle made by new belongs to Lua's collector (lua3DCollectBundle), which
// frees it; destroyBundle refuses such a bundle with a log line.
void lua3DDestroyBundle(Bundle3D* bundle);
int lua3DCollectBundle(lua_State* L);

}  // namespace kite

// The module's twelve classes, in their registration order.
int register_all_kite_3d(lua_State* L);
// kt.AABB, kt.OBB and kt.Ray.
int register_all_kite3d_manual_class(lua_State* L);

int lua_register_kite_3d_Animate3D(lua_State* L);
int lua_register_kite_3d_Sprite3D(lua_State* L);
int lua_register_kite_3d_AttachNode(lua_State* L);
int lua_register_kite_3d_TextureCube(lua_State* L);
int lua_register_kite_3d_Sprite3DCache(lua_State* L);
int lua_register_kite_3d_Terrain(lua_State* L);
int lua_register_kite_3d_Skybox(lua_State* L);
int lua_register_kite_3d_Bundle3D(lua_State* L);
int lua_register_kite_3d_Skeleton3D(lua_State* L);
int lua_register_kite_3d_BillBoard(lua_State* L);
int lua_register_kite_3d_Animation3D(lua_State* L);
int lua_register_kite_3d_Mesh(lua_State* L);
int lua_register_kite_3d_AABB(lua_State* L);
int lua_register_kite_3d_OBB(lua_State* L);
int lua_register_kite_3d_Ray(lua_State* L);
