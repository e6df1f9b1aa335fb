/*
 * Builds the Lua class tables of the web view and the video player, each with the ui Widget table
 * as base, and enters each into ktexp through its own unit. The two units differ only in their
 * function-name prefix, so the tables share one module table while their function names stay
 * distinct. As elsewhere, each table lives in a function-local static built on first use. The
 * per-class register functions pass that table to luaRegisterClass, and each register_all function
 * places its single class between luaBeginModule and luaEndModule.
 */
#include "scripting/lua-bindings/classes/lua_kite_experimental_views.h"

#include "scripting/lua-bindings/classes/lua_kite_ui_Widget.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "ui/VideoPlayer.h"
#include "ui/WebView.h"

namespace kite {

// A web view's callback has no Lua form: getOnJSCallback pushes nothing and
// so yields the web view.
template <>
struct LuaNoConversion<experimental::ui::WebView::ccWebViewCallback> : std::true_type {};

namespace {

// These units have the same module table and type prefix as the tile-map unit; only the third
// field tells the units apart.
constexpr LuaUnit KT_LUA_UNIT_WEBVIEW = {"ktexp", "ktexp.", "lua_kite_experimental_webview_"};
constexpr LuaUnit KT_LUA_UNIT_VIDEO = {"ktexp", "ktexp.", "lua_kite_experimental_video_"};

const LuaClass& luaClassWebView() {
  using W = experimental::ui::WebView;
  // luaDefaults pairs loadHTMLString with std::string() as a default value for an argument a
  // script may leave off. Every other entry binds the engine method as it stands.
  static const LuaClass table = LuaClassBuilder<W>(KT_LUA_UNIT_WEBVIEW, "WebView", &luaClassUiWidget())
                                    .constructor<>()
                                    .member("canGoBack", &W::canGoBack)
                                    .member("loadHTMLString", luaDefaults(&W::loadHTMLString, std::string()))
                                    .member("goForward", &W::goForward)
                                    .member("goBack", &W::goBack)
                                    .member("setScalesPageToFit", &W::setScalesPageToFit)
                                    .member("loadFile", &W::loadFile)
                                    .member("loadURL", &W::loadURL)
                                    .member("evaluateJS", &W::evaluateJS)
                                    .member("getOnJSCallback", &W::getOnJSCallback)
                                    .member("canGoForward", &W::canGoForward)
                                    .member("stopLoading", &W::stopLoading)
                                    .member("reload", &W::reload)
                                    .member("setJavascriptInterfaceScheme", &W::setJavascriptInterfaceScheme)
                                    .statics("create", &W::create)
                                    .build();
  return table;
}

const LuaClass& luaClassVideoPlayer() {
  using V = experimental::ui::VideoPlayer;
  // The player is bound in the same way as the web view, with a default constructor and a static
  // create. onPlayEvent is listed among the ordinary members, so scripts can call it like any
  // other method.
  static const LuaClass table = LuaClassBuilder<V>(KT_LUA_UNIT_VIDEO, "VideoPlayer", &luaClassUiWidget())
                                    .constructor<>()
                                    .member("getFileName", &V::getFileName)
                                    .member("getURL", &V::getURL)
                                    .member("play", &V::play)
                                    .member("setKeepAspectRatioEnabled", &V::setKeepAspectRatioEnabled)
                                    .member("stop", &V::stop)
                                    .member("setFullScreenEnabled", &V::setFullScreenEnabled)
                                    .member("setFileName", &V::setFileName)
                                    .member("setURL", &V::setURL)
                                    .member("isKeepAspectRatioEnabled", &V::isKeepAspectRatioEnabled)
                                    .member("onPlayEvent", &V::onPlayEvent)
                                    .member("isFullScreenEnabled", &V::isFullScreenEnabled)
                                    .member("isPlaying", &V::isPlaying)
                                    .member("seekTo", &V::seekTo)
                                    .statics("create", &V::create)
                                    .build();
  return table;
}

}  // namespace

}  // namespace kite

int lua_register_kite_experimental_webview_WebView(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassWebView());
}
int lua_register_kite_experimental_video_VideoPlayer(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassVideoPlayer());
}

// Each view unit is begun and ended on its own, so either table can be registered without the
// other. Both functions return 1 without reading the register result.
int register_all_kite_experimental_webview(lua_State* L) {
  kite::luaBeginModule(L, kite::KT_LUA_UNIT_WEBVIEW);
  lua_register_kite_experimental_webview_WebView(L);
  kite::luaEndModule(L, kite::KT_LUA_UNIT_WEBVIEW);
  return 1;
}

int register_all_kite_experimental_video(lua_State* L) {
  kite::luaBeginModule(L, kite::KT_LUA_UNIT_VIDEO);
  lua_register_kite_experimental_video_VideoPlayer(L);
  kite::luaEndModule(L, kite::KT_LUA_UNIT_VIDEO);
  return 1;
}
