// Class tables of the extension scroll view kt.ScrollView (base kt.Layer;
// ktui.ScrollView is the widget), kt.TableViewCell (base kt.Node) and
// kt.TableView (base kt.ScrollView). Delegates, the data source and the
// table view's create are hand-written (manual/extension).
#pragma once

struct lua_State;

int lua_register_kite_extension_ScrollView(lua_State* L);
int lua_register_kite_extension_TableViewCell(lua_State* L);
int lua_register_kite_extension_TableView(lua_State* L);
