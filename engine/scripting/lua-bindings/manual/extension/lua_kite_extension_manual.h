// The extension module for scripts: the extension unit's class tables and
// their hand-written entries (control event handlers, the views' delegates,
// data source and create, the updaters' delegate and listener).
#pragma once

struct lua_State;

// Sets the hand-written entries in the extension class tables (a class that
// is not registered is skipped); returns 0.
int register_all_kite_extension_manual(lua_State* L);
// The start-up entry, when the global table is a table: the extension
// tables, then their entries; returns 1.
int register_extension_module(lua_State* L);
