// Hand-written tile-map entries: kt.TMXLayer:getTileGIDAt (the GID and its
// flip flags), kt.TMXLayer:setTiles (a table as the tile array) and
// kt.TMXTiledMap:getPropertiesForGID; ktexp.TMXLayer:getTileGIDAt.
#include <cstdint>
#include <cstdlib>

#include "foundation/Log.h"
#include "particles-tilemaps/FastTMXLayer.h"
#include "particles-tilemaps/TMXLayer.h"
#include "particles-tilemaps/TMXTiledMap.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/lua_kite_experimental_manual.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"

namespace kite {

namespace {

constexpr char kLayerType[] = "kt.TMXLayer";

// getTileGIDAt(pos [, flags]): the GID, then the flags as a signed 32-bit
// number (0 without the second argument). Where Outside is set, a position
// off the layer gives nothing.
// lua-form kt.TMXLayer:getTileGIDAt (Vec2 tile, [int]) → integer gid, integer flags
// lua-form ktexp.TMXLayer:getTileGIDAt (Vec2 tile, [int]) → integer gid, integer flags; nothing off the layer
template <class Layer, const char* Type, const char* Message, const char* Function, bool Outside>
int getTileGIDAt(lua_State* L) {
  auto* layer = luaHookSelf<Layer>(L, Type, Function);
  const int argc = luaMethodArgCount(L);
  if (argc != 1 && argc != 2) return luaWrongCount(L, KT_LUA_COUNT_SP, Message, argc, 1);
  Vec2 pos;
  int unused = 0;
  if (!luaval_to_vec2(L, 2, &pos, Message)) return 0;
  if (argc == 2 && !luaval_to_int32(L, 3, &unused, Message)) return 0;
  if (Outside) {
    const Size& size = layer->getLayerSize();
    if (!(pos.x >= 0 && pos.y >= 0 && pos.x < size.width && pos.y < size.height)) return 0;
  }
  TMXTileFlags flags = TMXTileFlags(0);
  const uint32_t gid = layer->getTileGIDAt(pos, argc == 2 ? &flags : nullptr);
  lua_pushnumber(L, double(gid));
  lua_pushinteger(L, lua_Integer(int32_t(uint32_t(flags))));
  return 2;
}

constexpr char kGIDMessage[] = "kt.TMXLayer:getTileGIDAt";
constexpr char kGIDFunction[] = "lua_kite_TMXLayer_getTileGIDAt";
constexpr char kFastLayerType[] = "ktexp.TMXLayer";
constexpr char kFastGIDMessage[] = "ktexp.TMXLayer:getTileGIDAt";
constexpr char kFastGIDFunction[] = "lua_kite_experimental_TMXLayer_getTileGIDAt";

// setTiles(table): a fresh array of the layer's cells from the table's
// elements (missing ones 0, extra ones ignored).
// lua-form kt.TMXLayer:setTiles (array of integer gids, row by row)
int setTiles(lua_State* L) {
  auto* layer = luaHookSelf<TMXLayer>(L, kLayerType, "lua_kite_TMXLayer_setTiles");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.TMXLayer:setTiles", argc, 1);
  if (!lua_istable(L, 2)) return luaInvalidArguments(L, "lua_kite_TMXLayer_setTiles");
  const auto length = static_cast<int64_t>(lua_objlen(L, 2));
  if (length == 0) return luaL_error(L, "Table's len equal 0");
  const Size& size = layer->getLayerSize();
  const double cells = double(int64_t(size.width)) * double(int64_t(size.height));
  if (!(size.width >= 0 && size.height >= 0) || cells > double(TMXMapInfo::getMaxLayerCells())) {
    log("TMXLayer:setTiles: layer \"%s\" of %g x %g cells refused", layer->getLayerName().c_str(), size.width,
        size.height);
    lua_settop(L, 1);
    return 1;
  }
  const auto count = static_cast<int64_t>(cells);
  auto* tiles = static_cast<uint32_t*>(std::calloc(size_t(count > 0 ? count : 1), sizeof(uint32_t)));
  if (!tiles) return luaL_error(L, "setTiles: out of memory");
  for (int64_t i = 0; i < count && i < length; ++i) {
    lua_rawgeti(L, 2, int(i + 1));
    if (lua_isnumber(L, -1)) tiles[i] = uint32_t(luaval_number_to_int64(L, -1));
    lua_pop(L, 1);
  }
  layer->setTiles(tiles);
  lua_settop(L, 1);
  return 1;
}

// lua-form kt.TMXTiledMap:getPropertiesForGID (int gid) → table, nil for a gid without properties
int getPropertiesForGID(lua_State* L) {
  auto* map = luaHookSelf<TMXTiledMap>(L, "kt.TMXTiledMap", "lua_kite_TMXTiledMap_getPropertiesForGID");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.TMXTiledMap:getPropertiesForGID", argc, 1);
  int gid = 0;
  if (!luaval_to_int32(L, 2, &gid, "kt.TMXTiledMap:getPropertiesForGID")) return 0;
  ktvalue_to_luaval(L, map->getPropertiesForGID(gid));  // nil for a GID without properties
  return 1;
}

}  // namespace

void luaAddTileMapHooks(lua_State* L) {
  // getTileGIDAt gives two results, which the one-result stack guard does not take.
  luaAddEntries(L, kLayerType, {{"getTileGIDAt", getTileGIDAt<TMXLayer, kLayerType, kGIDMessage, kGIDFunction, false>},
                                 {"setTiles", luaGuarded<setTiles>}});
  luaAddEntries(L, "kt.TMXTiledMap", {{"getPropertiesForGID", luaGuarded<getPropertiesForGID>}});
}

}  // namespace kite

int register_all_kite_experimental_manual(lua_State* L) {
  if (!L) return 0;
  using kite::experimental::TMXLayer;
  kite::luaAddEntries(
      L, kite::kFastLayerType,
      {{"getTileGIDAt",
        kite::getTileGIDAt<TMXLayer, kite::kFastLayerType, kite::kFastGIDMessage, kite::kFastGIDFunction, true>}});
  return 0;
}
