#include "scripting/lua-bindings/manual/3d/lua_kite_3d_manual.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "3d/Bundle3D.h"
#include "3d/OBB.h"
#include "3d/Ray.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Terrain.h"
#include "foundation/Log.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "scripting/lua-bindings/classes/lua_kite_3d.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"

namespace kite {

// ---- kt.Bundle3D and kt.Sprite3DCache made by new ----------------------------

namespace {

// Bundles that Lua's collector owns (kept past static destruction: the Lua
// state may close after it).
std::unordered_set<Bundle3D*>& lua3DOwnedBundles() {
  static auto* bundles = new std::unordered_set<Bundle3D*>();
  return *bundles;
}

// new of a class that is not reference counted: owned by Lua, freed by the
// class's collector.
// lua-form kt.Bundle3D:new () → kt.Bundle3D owned by Lua
// lua-form kt.Sprite3DCache:new () → kt.Sprite3DCache owned by Lua
template <class C, const char* Type, const char* Name>
int lua3DNewPlain(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, Name, argc, 0);
  C* obj = new Lua3DPlainFresh<C>();
  if constexpr (std::is_same<C, Bundle3D>::value) lua3DOwnedBundles().insert(obj);
  tolua_pushusertype(L, obj, Type);
  tolua_register_gc(L, lua_gettop(L));
  return 1;
}

// The statics' wrong-count text.

constexpr char kBundleType[] = "kt.Bundle3D";
constexpr char kBundleNew[] = "kt.Bundle3D:Bundle3D";
constexpr char kCacheType[] = "kt.Sprite3DCache";
constexpr char kCacheNew[] = "kt.Sprite3DCache:Sprite3DCache";

}  // namespace

int lua3DCollectBundle(lua_State* L) {
  auto* bundle = static_cast<Bundle3D*>(luaTakeCollected(L, lua3DCollectBundle));
  if (bundle && lua3DOwnedBundles().erase(bundle)) delete static_cast<Lua3DPlainFresh<Bundle3D>*>(bundle);
  return 0;
}

void lua3DDestroyBundle(Bundle3D* bundle) {
  if (lua3DOwnedBundles().count(bundle)) {
    log("kt.Bundle3D:destroyBundle: the bundle was made by new and is freed by Lua's collector; not destroyed");
    return;
  }
  Bundle3D::destroyBundle(bundle);
}

namespace {

// ---- kt.Sprite3D ---------------------------------------------------------------

constexpr char kSpriteType[] = "kt.Sprite3D";
constexpr char kSpriteBlend[] = "lua_kite_3d_Sprite3D_setBlendFunc";

// The sprite's own box: no collector; emptied when the sprite is destroyed.
// lua-form kt.Sprite3D:getAABB () → kt.AABB, the sprite's own box
int spriteGetAABB(lua_State* L) {
  auto* sprite = luaHookSelf<Sprite3D>(L, kSpriteType, "lua_kite_3d_Sprite3D_getAABB");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Sprite3D:getAABB", argc, 0);
  object_to_luaval(L, "kt.AABB", const_cast<AABB*>(&sprite->getAABB()));
  return 1;
}

// The handler is called once with the sprite (nil when loading failed);
// when the model is cached, that happens inside this call, and the call
// then gives nil.
// lua-form kt.Sprite3D:createAsync (string model, function (sprite)) · (string model, string texture, function (sprite)): sprite nil when loading failed
int spriteCreateAsync(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  std::string model, texture;
  const bool withTexture = argc == 3;
  bool ok = (argc == 2 || argc == 3) && luaval_to_std_string(L, 2, &model);
  if (ok && withTexture) ok = luaval_to_std_string(L, 3, &texture);
  if (!ok)
    return luaWrongCount(L, KT_LUA_COUNT_BARE, "kt.Sprite3D:createAsync", argc,
                         3);
  auto handler = std::make_shared<LuaOneShotHandler>(L, toluafix_ref_function(L, argc + 1, 0));
  auto ran = std::make_shared<bool>(false);
  const Sprite3D::AsyncCallback callback = [handler, ran](Sprite3D* sprite, void*) {
    *ran = true;
    handler->run([sprite](lua_State* S) {
      if (sprite)
        toluafix_pushusertype_ktobject(S, static_cast<int>(sprite->_ID), &sprite->_luaID, sprite, kSpriteType);
      else lua_pushnil(S);
      return 1;
    });
  };
  if (withTexture) Sprite3D::createAsync(model, texture, callback, nullptr);
  else Sprite3D::createAsync(model, callback, nullptr);
  lua_settop(L, 1);
  if (*ran) lua_pushnil(L);
  return 1;
}

// ---- kt.Terrain ----------------------------------------------------------------

// One detail-map table into map (a value that is no table changes nothing).
void lua3DReadDetailMap(lua_State* L, int lo, Terrain::DetailMap* map) {
  if (!lua_istable(L, lo)) return;
  lua_getfield(L, lo, "_detailMapSrc");
  const char* src = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
  map->_detailMapSrc = src ? src : "";
  lua_pop(L, 1);
  lua_getfield(L, lo, "_detailMapSize");
  map->_detailMapSize = lua_isnil(L, -1) ? 0.0f : static_cast<float>(lua_tonumber(L, -1));
  lua_pop(L, 1);
}

float lua3DNumberField(lua_State* L, int lo, const char* key, float fallback) {
  lua_getfield(L, lo, key);
  const float v = lua_isnil(L, -1) ? fallback : static_cast<float>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return v;
}

}  // namespace

bool luaval_to_terraindata(lua_State* L, int lo, Terrain::TerrainData* data, const char*) {
  if (!L || !data) return false;
  lo = luaval_abs_index(L, lo);
  if (!lua_istable(L, lo)) return false;
  lua_getfield(L, lo, "_chunkSize");
  data->_chunkSize = Size(32, 32);
  if (!lua_isnil(L, -1)) luaval_to_size(L, -1, &data->_chunkSize);
  lua_pop(L, 1);
  lua_getfield(L, lo, "_heightMapSrc");
  const char* height = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
  data->_heightMapSrc = height ? height : "";
  lua_pop(L, 1);
  lua_getfield(L, lo, "_alphaMapSrc");
  const char* alpha = lua_isstring(L, -1) ? lua_tostring(L, -1) : nullptr;
  data->_alphaMapSrc = alpha && *alpha ? alpha : nullptr;
  lua_pop(L, 1);
  lua_getfield(L, lo, "_detailMaps");
  if (lua_istable(L, -1)) {
    const int n = static_cast<int>(lua_objlen(L, -1));
    if (n > Terrain::DETAIL_MAP_SLOTS)
      log("kt.Terrain:create: %d detail maps given; the terrain takes %d, the rest are ignored", n,
          Terrain::DETAIL_MAP_SLOTS);
    for (int i = 1; i <= n && i <= Terrain::DETAIL_MAP_SLOTS; ++i) {
      lua_rawgeti(L, -1, i);
      lua3DReadDetailMap(L, lua_gettop(L), &data->_detailMaps[i - 1]);
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  data->_mapHeight = lua3DNumberField(L, lo, "_mapHeight", 2.0f);
  data->_mapScale = lua3DNumberField(L, lo, "_mapScale", 0.1f);
  data->_detailMapAmount = static_cast<int>(lua3DNumberField(L, lo, "_detailMapAmount", 0.0f));
  data->_skirtHeightRatio = lua3DNumberField(L, lo, "_skirtHeightRatio", 1.0f);
  return true;
}

namespace {

// The detail map has no Lua form: with two arguments always the
// invalid-arguments error.
// lua-form kt.Terrain:setDetailMap (int index, any): the detail map has no Lua form, so the call is always refused
int terrainSetDetailMap(lua_State* L) {
  luaHookSelf<Terrain>(L, "kt.Terrain", "lua_kite_3d_Terrain_setDetailMap");
  const int argc = luaMethodArgCount(L);
  if (argc != 2) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Terrain:setDetailMap", argc, 2);
  return luaInvalidArguments(L, "lua_kite_3d_Terrain_setDetailMap");
}

// lua-form kt.Terrain:create (terrain data table, [int crackFixedType]) → kt.Terrain
int terrainCreate(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 1 && argc != 2) return luaWrongCount(L, KT_LUA_COUNT_NL_SP, "kt.Terrain:create", argc, 1);
  Terrain::TerrainData data;
  int crack = 1;
  bool ok = luaval_to_terraindata(L, 2, &data, "kt.Terrain:create");
  if (argc == 2) ok = luaval_to_int32(L, 3, &crack) && ok;
  if (!ok) return luaInvalidArguments(L, "lua_kite_3d_Terrain_create");
  luaPushObject(L, Terrain::create(data, static_cast<Terrain::CrackFixedType>(crack)), typeid(Terrain));
  return 1;
}

// getHeight(point), (point, nil), (x, z) or (x, z, normal table): the height,
// and the surface normal when a normal table was given.
// lua-form kt.Terrain:getHeight (Vec2) → number · (number x, number z) → number · (number x, number z, Vec3 normal) → number height, Vec3 normal
int terrainGetHeight(lua_State* L) {
  auto* terrain = luaHookSelf<Terrain>(L, "kt.Terrain", "lua_kite_3d_Terrain_getHeight");
  const int argc = luaMethodArgCount(L);
  Vec2 pos;
  Vec3* none = nullptr;
  double x = 0, z = 0;
  Vec3 normal;
  if (argc == 1 && luaval_to_vec2(L, 2, &pos)) {
    lua_pushnumber(L, terrain->getHeight(pos, nullptr));
    return 1;
  }
  if (argc == 2 && luaval_to_vec2(L, 2, &pos) && luaval_to_object(L, 3, "kt.Vec3", &none)) {
    lua_pushnumber(L, terrain->getHeight(pos, nullptr));
    return 1;
  }
  if (argc == 2 && luaval_to_number(L, 2, &x) && luaval_to_number(L, 3, &z)) {
    lua_pushnumber(L, terrain->getHeight(float(x), float(z), nullptr));
    return 1;
  }
  if (argc == 3 && luaval_to_number(L, 2, &x) && luaval_to_number(L, 3, &z) && luaval_to_vec3(L, 4, &normal)) {
    const float height = terrain->getHeight(float(x), float(z), &normal);
    lua_settop(L, 0);
    lua_pushnumber(L, height);
    vec3_to_luaval(L, normal);
    return 2;
  }
  return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Terrain:getHeight", argc, 2);
}

// ---- kt.Bundle3D -----------------------------------------------------------------

// lua-form kt.Bundle3D:getTrianglesList (string path) → array of Vec3
int bundleGetTrianglesList(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL_SP, "kt.Bundle3D:getTrianglesList", argc, 1);
  std::string path;
  if (!luaval_to_std_string(L, 2, &path)) return luaInvalidArguments(L, "lua_kite_3d_Bundle3D_getTrianglesList");
  std_vector_vec3_to_luaval(L, Bundle3D::getTrianglesList(path));
  return 1;
}

// ---- kt.OBB and kt.Ray -------------------------------------------------------------

// getCorners(array): the eight corners written over the array's first eight
// places (a shorter array is worked on as eight); a new array of the
// argument's length.
// lua-form kt.OBB:getCorners (array) → array of eight Vec3
int obbGetCorners(lua_State* L) {
  auto* obb = luaHookSelf<OBB>(L, "kt.OBB", "lua_kite_3d_OBB_getCorners");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.OBB:getCorners", argc, 1);
  const int n = lua_istable(L, 2) ? static_cast<int>(lua_objlen(L, 2)) : 0;
  if (n == 0) return luaL_error(L, "Table's len equal 0");
  std::vector<Vec3> corners(static_cast<size_t>(n < 8 ? 8 : n));
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, 2, i);
    if (!lua_isnil(L, -1)) luaval_to_vec3(L, -1, &corners[i - 1]);
    lua_pop(L, 1);
  }
  obb->getCorners(corners.data());
  lua_newtable(L);
  for (int i = 1; i <= n; ++i) {
    vec3_to_luaval(L, corners[i - 1]);
    lua_rawseti(L, -2, i);
  }
  return 1;
}

// intersects(obb): a boolean; nothing for a value that is no box.
// lua-form kt.Ray:intersects (kt.OBB) → boolean
int rayIntersects(lua_State* L) {
  auto* ray = luaHookSelf<Ray>(L, "kt.Ray", "lua_kite_3d_Ray_intersects");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Ray:intersects", argc, 1);
  OBB* obb = nullptr;
  if (!luaval_to_object(L, 2, "kt.OBB", &obb) || !obb) return 0;
  lua_pushboolean(L, ray->intersects(*obb, nullptr));
  return 1;
}

// ---- the module --------------------------------------------------------------------

int registerSprite3DEntries(lua_State* L) {
  luaReplaceBlendEntry(L, kSpriteType, luaGuarded<luaSetBlendFunc01<Sprite3D, kSpriteType, kSpriteBlend, true>>);
  luaAddEntries(L, kSpriteType,
                {{"getAABB", luaGuarded<spriteGetAABB>}, {"createAsync", luaGuarded<spriteCreateAsync>}});
  return 0;
}

int registerTerrainEntries(lua_State* L) {
  luaAddEntries(L, "kt.Terrain",
                {{"setDetailMap", luaGuarded<terrainSetDetailMap>},
                 {"create", luaGuarded<terrainCreate>},
                 {"getHeight", luaGuarded<terrainGetHeight>}});
  return 0;
}

int extendBundle3D(lua_State* L) {
  luaAddEntries(L, kBundleType, {{"getTrianglesList", luaGuarded<bundleGetTrianglesList>}});
  return 0;
}

int registerValueClasses(lua_State* L) {
  register_all_kite3d_manual_class(L);
  luaAddEntries(L, kBundleType, {{"new", luaGuarded<lua3DNewPlain<Bundle3D, kBundleType, kBundleNew>>}});
  luaAddEntries(L, kCacheType, {{"new", luaGuarded<lua3DNewPlain<Sprite3DCache, kCacheType, kCacheNew>>}});
  luaAddEntries(L, "kt.OBB", {{"getCorners", luaGuarded<obbGetCorners>}});
  luaAddEntries(L, "kt.Ray", {{"intersects", luaGuarded<rayIntersects>}});
  return 0;
}

}  // namespace

}  // namespace kite

int register_kite3d_module(lua_State* L) {
  static const lua_CFunction steps[] = {register_all_kite_3d, kite::registerSprite3DEntries,
                                        kite::registerTerrainEntries, kite::extendBundle3D,
                                        kite::registerValueClasses};
  return kite::luaRunModuleSteps(L, steps);
}
