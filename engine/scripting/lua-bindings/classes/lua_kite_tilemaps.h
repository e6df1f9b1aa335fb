// Class tables of the tile maps (kt.TileMapAtlas, kt.TMXTilesetInfo, kt.TMXTiledMap,
// kt.TMXLayer, kt.TMXObjectGroup, kt.TMXLayerInfo, kt.TMXMapInfo) and of
// kt.ParallaxNode.
#pragma once

struct lua_State;

int lua_register_kite_TileMapAtlas(lua_State* L);
int lua_register_kite_TMXTilesetInfo(lua_State* L);
int lua_register_kite_TMXTiledMap(lua_State* L);
int lua_register_kite_TMXLayer(lua_State* L);
int lua_register_kite_TMXObjectGroup(lua_State* L);
int lua_register_kite_TMXLayerInfo(lua_State* L);
int lua_register_kite_TMXMapInfo(lua_State* L);
int lua_register_kite_ParallaxNode(lua_State* L);
