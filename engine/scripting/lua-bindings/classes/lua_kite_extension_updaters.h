// Class tables of the updaters: kt.AssetsManager (base kt.Node), the
// manifest-driven kt.AssetsManagerEx and kt.Manifest (base kt.Ref), its event
// kt.EventAssetsManagerEx (base kt.EventCustom) and listener
// kt.EventListenerAssetsManagerEx (base kt.EventListenerCustom). The package
// updater's delegate and the listener's create are hand-written
// (manual/extension).
#pragma once

struct lua_State;

int lua_register_kite_extension_AssetsManager(lua_State* L);
int lua_register_kite_extension_EventAssetsManagerEx(lua_State* L);
int lua_register_kite_extension_Manifest(lua_State* L);
int lua_register_kite_extension_AssetsManagerEx(lua_State* L);
int lua_register_kite_extension_EventListenerAssetsManagerEx(lua_State* L);
