// The ui module for scripts: ktui's class tables and their hand-written
// entries (widget listeners, layout-parameter margins, the edit box's handler).
#pragma once

struct lua_State;

// Sets the hand-written entries in ktui's class tables (a class that is
// not registered is skipped); returns 0.
int register_all_kite_ui_manual(lua_State* L);
// The start-up entry, when the global table is a table: ktui's tables and
// their entries, the video player's and the web view's tables and entries,
// then the focus listener's create, registerScriptHandler and clone;
// otherwise only a log line. Returns 1.
int register_ui_moudle(lua_State* L);
