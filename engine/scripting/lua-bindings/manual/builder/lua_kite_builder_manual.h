// The hand-written builder entries: the class kt.KTBProxy, kt.KTBReader:load
// and kt.KTBAnimationManager:setCallFuncForLuaCallbackNamed.
#pragma once

struct lua_State;

// kt.KTBProxy (base kt.Layer) with its five functions; returns 1.
int register_kite_extension_KTBProxy(lua_State* L);
// kt.KTBProxy, then the two additions (skipped for a class not registered); returns 0.
int register_all_kite_builder_manual(lua_State* L);
