// Class tables of the builder in kt: kt.KTBAnimationManager and kt.KTBReader
// (both on kt.Ref). The proxy and the reader's load are hand-written
// (manual/builder).
#pragma once

struct lua_State;

int lua_register_kite_builder_KTBAnimationManager(lua_State* L);
int lua_register_kite_builder_KTBReader(lua_State* L);
