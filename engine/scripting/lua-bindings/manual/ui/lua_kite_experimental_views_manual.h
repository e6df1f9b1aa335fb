// The hand-written entries of ktexp's platform views: the web view's three
// load callbacks and the video player's event listener, set after their
// class tables are registered.
#pragma once

struct lua_State;

// ktexp.WebView's setOnShouldStartLoading, setOnDidFinishLoading and
// setOnDidFailLoading; returns 0 (nothing for a null state).
int register_all_kite_experimental_webview_manual(lua_State* L);
// ktexp.VideoPlayer's addEventListener; returns 0 (nothing for a null state).
int register_all_kite_experimental_video_manual(lua_State* L);
