/*
 * Builds the Lua class tables of the fast tile map and its layer, both with kt.Node's table as
 * base, and enters them into module table ktexp. Each luaClass function keeps its table in a
 * function-local static, so the builder chain runs once, on the first call, and later calls return
 * the same object. The two register functions hand those tables to luaRegisterClass.
 * register_all_kite_experimental places both calls between luaBeginModule and luaEndModule of the
 * same unit.
 */
#include "scripting/lua-bindings/classes/lua_kite_experimental.h"

#include "nodes/Sprite.h"
#include "particles-tilemaps/FastTMXLayer.h"
#include "particles-tilemaps/FastTMXTiledMap.h"
#include "particles-tilemaps/TMXObjectGroup.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

namespace {

// The three fields are the module table, the prefix of the Lua type names and the prefix of the
// function names. The view units reuse the first two, so their classes land in the same ktexp
// table.
constexpr LuaUnit KT_LUA_UNIT_EXPERIMENTAL = {"ktexp", "ktexp.", "lua_kite_experimental_"};

const LuaClass& luaClassFastTMXTiledMap() {
  using B = LuaClassBuilder<experimental::TMXTiledMap>;
  using M = experimental::TMXTiledMap;
  using Base = kite::TMXTiledMap;
  using Groups = Vector<TMXObjectGroup*>;
  // The static_cast is needed because getObjectGroups is overloaded: its address can only be taken
  // once a target type is given. The cast picks the const overload declared in Base; the other
  // entries name members of M whose addresses resolve without help.
  static const LuaClass table =
      B(KT_LUA_UNIT_EXPERIMENTAL, "TMXTiledMap", &luaClassNode())
          .member("setObjectGroups", &M::setObjectGroups)
          .member("getProperty", &M::getProperty)
          .member("setMapSize", &M::setMapSize)
          .member("getObjectGroup", &M::getObjectGroup)
          .member("getObjectGroups", static_cast<const Groups& (Base::*)() const>(&Base::getObjectGroups))
          .member("getTileSize", &M::getTileSize)
          .member("getMapSize", &M::getMapSize)
          .member("getProperties", &M::getProperties)
          .member("getPropertiesForGID", &M::getPropertiesForGID)
          .member("setTileSize", &M::setTileSize)
          .member("setProperties", &M::setProperties)
          .member("getLayer", &M::getLayer)
          .member("getMapOrientation", &M::getMapOrientation)
          .member("setMapOrientation", &M::setMapOrientation)
          .statics("create", &M::create)
          .statics("createWithXML", &M::createWithXML)
          .build();
  return table;
}

// The engine uses the records of create and the sprite of setupTileSprite
// without a test: nil is refused there.
const LuaClass& luaClassFastTMXLayer() {
  using B = LuaClassBuilder<experimental::TMXLayer>;
  using L = experimental::TMXLayer;
  // Each notNull(i) follows the entry it guards: one guards argument 0 of setupTileSprite, three
  // guard arguments 0 to 2 of the static create. setTileGID is bound twice under one name, with
  // and without the trailing TMXTileFlags.
  static const LuaClass table =
      B(KT_LUA_UNIT_EXPERIMENTAL, "TMXLayer", &luaClassNode())
          .constructor<>()
          .member("getPositionAt", &L::getPositionAt)
          .member("setLayerOrientation", &L::setLayerOrientation)
          .member("getLayerSize", &L::getLayerSize)
          .member("setMapTileSize", &L::setMapTileSize)
          .member("getLayerOrientation", &L::getLayerOrientation)
          .member("setProperties", &L::setProperties)
          .member("setLayerName", &L::setLayerName)
          .member("removeTileAt", &L::removeTileAt)
          .member("getProperties", &L::getProperties)
          .member("setupTiles", &L::setupTiles)
          .member("setupTileSprite", &L::setupTileSprite)
          .notNull(0)
          .memberOverloads("setTileGID", B::of<void(uint32_t, const Vec2&, TMXTileFlags)>(&L::setTileGID),
                           B::of<void(uint32_t, const Vec2&)>(&L::setTileGID))
          .member("getMapTileSize", &L::getMapTileSize)
          .member("getProperty", &L::getProperty)
          .member("setLayerSize", &L::setLayerSize)
          .member("getLayerName", &L::getLayerName)
          .member("setTileSet", &L::setTileSet)
          .member("getTileSet", &L::getTileSet)
          .member("getTileAt", &L::getTileAt)
          .statics("create", &L::create)
          .notNull(0)
          .notNull(1)
          .notNull(2)
          .build();
  return table;
}

}  // namespace

}  // namespace kite

int lua_register_kite_experimental_TMXTiledMap(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassFastTMXTiledMap());
}

int lua_register_kite_experimental_TMXLayer(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassFastTMXLayer());
}

// The map is registered before the layer. The int results of the two register calls are not read.
int register_all_kite_experimental(lua_State* L) {
  kite::luaBeginModule(L, kite::KT_LUA_UNIT_EXPERIMENTAL);
  lua_register_kite_experimental_TMXTiledMap(L);
  lua_register_kite_experimental_TMXLayer(L);
  kite::luaEndModule(L, kite::KT_LUA_UNIT_EXPERIMENTAL);
  return 1;
}
