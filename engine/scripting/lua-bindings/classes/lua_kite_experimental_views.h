// The platform-view units of ktexp: ktexp.WebView (unit experimental_webview)
// and ktexp.VideoPlayer (unit experimental_video), both on ktui.Widget; their
// callbacks are hand-written (manual/ui).
#pragma once

struct lua_State;

int lua_register_kite_experimental_webview_WebView(lua_State* L);
int lua_register_kite_experimental_video_VideoPlayer(lua_State* L);
// Each fills table ktexp (made, or reused when it exists); returns 1.
int register_all_kite_experimental_webview(lua_State* L);
int register_all_kite_experimental_video(lua_State* L);
