// The older script interface, registered after every other binding: the
// value constructors KTPoint, KTSize and KTRect, the legacy string and array
// classes KTString and KTArray, the older labels kt.LabelBMFont and
// kt.LabelTTF, the kmGL* matrix-stack globals, and a
// tolua.cast that also takes class and old type names.
#pragma once

struct lua_State;

// The globals above into the global table; returns 0.
int register_all_kite_deprecated(lua_State* L);
// Replaces tolua.cast when _G.tolua is a table; returns 0 (also for a null
// state).
int register_all_kite_manual_deprecated(lua_State* L);
