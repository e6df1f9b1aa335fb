/*
 * Builds and registers the Lua class tables for the tile map types and for ParallaxNode. Each
 * accessor assembles its table once with a LuaClassBuilder chain in a function-local static and
 * returns that same object afterwards. Base tables are passed as pointers from their own accessors
 * (luaClassAtlasNode, luaClassRef, luaClassNode, luaClassSpriteBatchNode), so a base is built
 * before any class that names it. Several getters are overloaded in C++ with const and non-const
 * forms, and B::of selects the const one. The lua_register functions at the end each register one
 * table and return what luaRegisterClass returns.
 */
#include "scripting/lua-bindings/classes/lua_kite_tilemaps.h"

#include "nodes/Sprite.h"
#include "particles-tilemaps/ParallaxNode.h"
#include "particles-tilemaps/TMXLayer.h"
#include "particles-tilemaps/TMXMapInfo.h"
#include "particles-tilemaps/TMXObjectGroup.h"
#include "particles-tilemaps/TMXTiledMap.h"
#include "particles-tilemaps/TileMapAtlas.h"
#include "scripting/lua-bindings/classes/lua_kite_AtlasNode.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/classes/lua_kite_SpriteBatchNode.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

namespace {

const LuaClass& luaClassTileMapAtlas() {
  using B = LuaClassBuilder<TileMapAtlas>;
  using T = TileMapAtlas;
  // Its base is the AtlasNode table, which luaClassAtlasNode() builds before this chain runs.
  static const LuaClass table = B("TileMapAtlas", &luaClassAtlasNode())
                                    .constructor<>()
                                    .member("initWithTileFile", &T::initWithTileFile)
                                    .member("releaseMap", &T::releaseMap)
                                    .member("getTileAt", &T::getTileAt)
                                    .member("setTile", &T::setTile)
                                    .statics("create", &T::create)
                                    .build();
  return table;
}

const LuaClass& luaClassTMXTilesetInfo() {
  using B = LuaClassBuilder<TMXTilesetInfo>;
  // Binds only the constructor and getRectForGID on top of kt.Ref's table.
  static const LuaClass table = B("TMXTilesetInfo", &luaClassRef())
                                    .constructor<>()
                                    .member("getRectForGID", &TMXTilesetInfo::getRectForGID)
                                    .build();
  return table;
}

const LuaClass& luaClassTMXTiledMap() {
  using B = LuaClassBuilder<TMXTiledMap>;
  using M = TMXTiledMap;
  using Groups = Vector<TMXObjectGroup*>;
  // Groups names Vector<TMXObjectGroup*>, so getObjectGroups can be pinned to its const overload
  // returning a const reference. create and createWithXML are bound as statics, not members.
  static const LuaClass table =
      B("TMXTiledMap", &luaClassNode())
          .constructor<>()
          .member("setObjectGroups", &M::setObjectGroups)
          .member("getProperty", &M::getProperty)
          .member("setMapSize", &M::setMapSize)
          .member("getObjectGroup", &M::getObjectGroup)
          .member("getObjectGroups", B::of<const Groups&() const>(&M::getObjectGroups))
          .member("initWithXML", &M::initWithXML)
          .member("initWithTMXFile", &M::initWithTMXFile)
          .member("getTileSize", &M::getTileSize)
          .member("getMapSize", &M::getMapSize)
          .member("getProperties", &M::getProperties)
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

const LuaClass& luaClassTMXLayer() {
  using B = LuaClassBuilder<TMXLayer>;
  using L = TMXLayer;
  // Based on the SpriteBatchNode table. setTileGID has a form with a TMXTileFlags argument and one
  // without, both pinned by signature under one Lua name. getProperties is pinned to its const
  // form returning a const ValueMap&.
  static const LuaClass table =
      B("TMXLayer", &luaClassSpriteBatchNode())
          .constructor<>()
          .member("getPositionAt", &L::getPositionAt)
          .member("setLayerOrientation", &L::setLayerOrientation)
          .member("releaseMap", &L::releaseMap)
          .member("getLayerSize", &L::getLayerSize)
          .member("setMapTileSize", &L::setMapTileSize)
          .member("getLayerOrientation", &L::getLayerOrientation)
          .member("setProperties", &L::setProperties)
          .member("setLayerName", &L::setLayerName)
          .member("removeTileAt", &L::removeTileAt)
          .member("initWithTilesetInfo", &L::initWithTilesetInfo)
          .member("setupTiles", &L::setupTiles)
          .memberOverloads("setTileGID", B::of<void(uint32_t, const Vec2&, TMXTileFlags)>(&L::setTileGID),
                           B::of<void(uint32_t, const Vec2&)>(&L::setTileGID))
          .member("getMapTileSize", &L::getMapTileSize)
          .member("getProperty", &L::getProperty)
          .member("setLayerSize", &L::setLayerSize)
          .member("getLayerName", &L::getLayerName)
          .member("setTileSet", &L::setTileSet)
          .member("getTileSet", &L::getTileSet)
          .member("getProperties", B::of<const ValueMap&() const>(&L::getProperties))
          .member("getTileAt", &L::getTileAt)
          .statics("create", &L::create)
          .build();
  return table;
}

const LuaClass& luaClassTMXObjectGroup() {
  using B = LuaClassBuilder<TMXObjectGroup>;
  using G = TMXObjectGroup;
  // getObjects and getProperties are pinned to their const forms, which return const references to
  // the group's ValueVector and ValueMap.
  static const LuaClass table = B("TMXObjectGroup", &luaClassRef())
                                    .constructor<>()
                                    .member("setPositionOffset", &G::setPositionOffset)
                                    .member("getProperty", &G::getProperty)
                                    .member("getPositionOffset", &G::getPositionOffset)
                                    // lua-form kt.TMXObjectGroup:getObject (string name) → table: the object's properties; an empty table, not nil, for an unknown name
                                    .member("getObject", &G::getObject)
                                    .member("getObjects", B::of<const ValueVector&() const>(&G::getObjects))
                                    .member("setGroupName", &G::setGroupName)
                                    .member("getProperties", B::of<const ValueMap&() const>(&G::getProperties))
                                    .member("getGroupName", &G::getGroupName)
                                    .member("setProperties", &G::setProperties)
                                    .member("setObjects", &G::setObjects)
                                    .build();
  return table;
}

const LuaClass& luaClassTMXLayerInfo() {
  using B = LuaClassBuilder<TMXLayerInfo>;
  // getProperties is bound here with a plain member pointer, unlike TMXLayer and TMXObjectGroup,
  // which pin a const overload.
  static const LuaClass table = B("TMXLayerInfo", &luaClassRef())
                                    .constructor<>()
                                    .member("setProperties", &TMXLayerInfo::setProperties)
                                    .member("getProperties", &TMXLayerInfo::getProperties)
                                    .build();
  return table;
}

// Registered with an empty base: no kt.Ref entry reaches a map description.
const LuaClass& luaClassTMXMapInfo() {
  using B = LuaClassBuilder<TMXMapInfo>;
  using I = TMXMapInfo;
  using Layers = Vector<TMXLayerInfo*>;
  using Tilesets = Vector<TMXTilesetInfo*>;
  using Groups = Vector<TMXObjectGroup*>;
  // Layers, Tilesets and Groups name the vector types, so getLayers, getTilesets and
  // getObjectGroups bind their const overloads. create and createWithXML are the statics.
  static const LuaClass table =
      B("TMXMapInfo")
          .constructor<>()
          .member("setObjectGroups", &I::setObjectGroups)
          .member("setTileSize", &I::setTileSize)
          .member("initWithTMXFile", &I::initWithTMXFile)
          .member("getOrientation", &I::getOrientation)
          .member("isStoringCharacters", &I::isStoringCharacters)
          .member("setLayers", &I::setLayers)
          .member("parseXMLFile", &I::parseXMLFile)
          .member("getParentElement", &I::getParentElement)
          .member("setTMXFileName", &I::setTMXFileName)
          .member("parseXMLString", &I::parseXMLString)
          .member("getLayers", B::of<const Layers&() const>(&I::getLayers))
          .member("getTilesets", B::of<const Tilesets&() const>(&I::getTilesets))
          .member("getParentGID", &I::getParentGID)
          .member("setParentElement", &I::setParentElement)
          .member("initWithXML", &I::initWithXML)
          .member("setParentGID", &I::setParentGID)
          .member("getLayerAttribs", &I::getLayerAttribs)
          .member("getTileSize", &I::getTileSize)
          .member("getTileProperties", &I::getTileProperties)
          .member("getObjectGroups", B::of<const Groups&() const>(&I::getObjectGroups))
          .member("getTMXFileName", &I::getTMXFileName)
          .member("setCurrentString", &I::setCurrentString)
          .member("setProperties", &I::setProperties)
          .member("setOrientation", &I::setOrientation)
          .member("setTileProperties", &I::setTileProperties)
          .member("setMapSize", &I::setMapSize)
          .member("setStoringCharacters", &I::setStoringCharacters)
          .member("getMapSize", &I::getMapSize)
          .member("setTilesets", &I::setTilesets)
          .member("getProperties", &I::getProperties)
          .member("getCurrentString", &I::getCurrentString)
          .member("setLayerAttribs", &I::setLayerAttribs)
          .statics("create", &I::create)
          .statics("createWithXML", &I::createWithXML)
          .build();
  return table;
}

const LuaClass& luaClassParallaxNode() {
  using B = LuaClassBuilder<ParallaxNode>;
  using P = ParallaxNode;
  // addChild is pinned to the form taking a Node*, an int and two const Vec2&, and that form is
  // what this table binds under addChild.
  static const LuaClass table =
      B("ParallaxNode", &luaClassNode())
          .constructor<>()
          .member("addChild", B::of<void(Node*, int, const Vec2&, const Vec2&)>(&P::addChild))
          .member("removeAllChildrenWithCleanup", &P::removeAllChildrenWithCleanup)
          .statics("create", &P::create)
          .build();
  return table;
}

}  // namespace

}  // namespace kite

// Each registrar builds its class's table on first use, along with any base table it names.
int lua_register_kite_TileMapAtlas(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassTileMapAtlas()); }
int lua_register_kite_TMXTilesetInfo(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassTMXTilesetInfo()); }
int lua_register_kite_TMXTiledMap(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassTMXTiledMap()); }
int lua_register_kite_TMXLayer(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassTMXLayer()); }
int lua_register_kite_TMXObjectGroup(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassTMXObjectGroup()); }
int lua_register_kite_TMXLayerInfo(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassTMXLayerInfo()); }
int lua_register_kite_TMXMapInfo(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassTMXMapInfo()); }
int lua_register_kite_ParallaxNode(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassParallaxNode()); }
