#pragma once

#include "3d/Terrain.h"
#include "tolua++.h"

namespace kite {

// The terrain description table; false for a value that is no table. The
// alpha-map path points into the table's string (the terrain copies it);
// an empty one means none. Detail maps beyond the description's four are
// ignored (logged).
bool luaval_to_terraindata(lua_State* L, int lo, Terrain::TerrainData* data, const char* funcName = "");

}  // namespace kite

// The 3D module's start-up entry (from the game's module list, after the
// Spine module): the twelve class tables, the hand-written 3D functions and
// kt.AABB, kt.OBB and kt.Ray.
int register_kite3d_module(lua_State* L);
