// Class tables of the menu and its items: kt.MenuItem (base kt.Node), the
// sprite, image, label, font, atlas-font and toggle items, and kt.Menu (base
// kt.Layer). Their create entries, tap handlers and row/column layouts are
// hand-written (LuaMenuHooks).
#pragma once

struct lua_State;

int lua_register_kite_MenuItem(lua_State* L);
int lua_register_kite_MenuItemSprite(lua_State* L);
int lua_register_kite_MenuItemImage(lua_State* L);
int lua_register_kite_MenuItemLabel(lua_State* L);
int lua_register_kite_Menu(lua_State* L);
int lua_register_kite_MenuItemAtlasFont(lua_State* L);
int lua_register_kite_MenuItemFont(lua_State* L);
int lua_register_kite_MenuItemToggle(lua_State* L);
