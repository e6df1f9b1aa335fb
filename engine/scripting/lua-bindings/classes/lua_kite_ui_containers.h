// Class tables of ktui's scrolling containers (ktui.ScrollView and
// ktui.PageView on ktui.Layout, ktui.ListView on ktui.ScrollView), the
// nine-slice sprite ktui.Scale9Sprite (base kt.Node) and
// ktui.LayoutComponent (base kt.Component).
#pragma once

struct lua_State;

int lua_register_kite_ui_ScrollView(lua_State* L);
int lua_register_kite_ui_ListView(lua_State* L);
int lua_register_kite_ui_PageView(lua_State* L);
int lua_register_kite_ui_Scale9Sprite(lua_State* L);
int lua_register_kite_ui_LayoutComponent(lua_State* L);
