// Callbacks of the platform views call Lua on the engine's stack when the
// view reports, whatever state the registering call ran in.
#include "scripting/lua-bindings/manual/ui/lua_kite_experimental_views_manual.h"

#include <memory>
#include <string>

#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "ui/VideoPlayer.h"
#include "ui/WebView.h"

namespace kite {

namespace {

using experimental::ui::VideoPlayer;
using experimental::ui::WebView;


void viewsPushRef(lua_State* L, Ref* obj, const char* type) {
  if (obj) toluafix_pushusertype_ktobject(L, static_cast<int>(obj->_ID), &obj->_luaID, obj, type);
  else lua_pushnil(L);
}

// Calls handler with (web view, url); its result as an integer.
int webViewCall(int handler, WebView* view, const std::string& url) {
  LuaStack* stack = luaCurrentStack();
  if (!stack) return 0;
  lua_State* L = stack->getState();
  viewsPushRef(L, view, "ktexp.WebView");
  tolua_pushstring(L, url.c_str());
  return luaCallHandlerInPlace(stack, handler, 2);
}

// One web-view callback entry: its Lua name and how it is installed.
struct WebViewHookRow {
  const char* luaName;   // "setOnShouldStartLoading"
  const char* function;  // in the invalid-self message
  void (*install)(WebView* view, int handler);
};

// The load goes on only for true or a non-zero number.
const WebViewHookRow kWebViewHooks[] = {
    // lua-form ktexp.WebView:setOnShouldStartLoading (function (view, url)): true or a non-zero number lets the load go on
    {"setOnShouldStartLoading", "tolua_kite_experimental_webview_WebView_setOnShouldStartLoading",
     [](WebView* view, int h) {
       view->setOnShouldStartLoading(
           [h](WebView* sender, const std::string& url) { return webViewCall(h, sender, url) != 0; });
     }},
    // lua-form ktexp.WebView:setOnDidFinishLoading (function (view, url))
    {"setOnDidFinishLoading", "tolua_kite_experimental_webview_WebView_setOnDidFinishLoading",
     [](WebView* view, int h) {
       view->setOnDidFinishLoading([h](WebView* sender, const std::string& url) { webViewCall(h, sender, url); });
     }},
    // lua-form ktexp.WebView:setOnDidFailLoading (function (view, url))
    {"setOnDidFailLoading", "tolua_kite_experimental_webview_WebView_setOnDidFailLoading",
     [](WebView* view, int h) {
       view->setOnDidFailLoading([h](WebView* sender, const std::string& url) { webViewCall(h, sender, url); });
     }},
};

// The handler is recorded for the web view: released when it dies.
template <int I>
int webViewSetHook(lua_State* L) {
  const WebViewHookRow& row = kWebViewHooks[I];
  auto* view = luaHookSelf<WebView>(L, "ktexp.WebView", row.function);
  const int argc = luaMethodArgCount(L);
  if (argc != 1) {
    const std::string name = std::string("ktexp.WebView:") + row.luaName;
    return luaWrongCount(L, KT_LUA_COUNT_NL_SP, name.c_str(), argc, 1);
  }
  const int handler = toluafix_ref_function(L, 2, 0);
  ScriptHandlerMgr::getInstance()->addCustomHandler(view, handler);
  row.install(view, handler);
  return 0;
}

// The listener owns its handler: released when the listener is replaced or
// the player (with every clone sharing the listener) is gone.
// lua-form ktexp.VideoPlayer:addEventListener (function (player, eventType)): see Video player events
int videoAddEventListener(lua_State* L) {
  auto* player =
      luaHookSelf<VideoPlayer>(L, "ktexp.VideoPlayer", "tolua_kite_experimental_video_VideoPlayer_addEventListener");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL_SP, "ktexp.VideoPlayer:addEventListener", argc, 1);
  auto held = std::make_shared<LuaHeldHandler>(L, toluafix_ref_function(L, 2, 0));
  player->addEventListener([held](Ref* sender, VideoPlayer::EventType event) {
    held->call([&](lua_State* S) {
      viewsPushRef(S, sender, "kt.Ref");
      lua_pushinteger(S, static_cast<int>(event));
      return 2;
    });
  });
  return 0;
}

}  // namespace

}  // namespace kite

int register_all_kite_experimental_webview_manual(lua_State* L) {
  if (!L) return 0;
  kite::luaAddEntries(L, "ktexp.WebView",
                      {{kite::kWebViewHooks[0].luaName, kite::luaGuarded<kite::webViewSetHook<0>>},
                       {kite::kWebViewHooks[1].luaName, kite::luaGuarded<kite::webViewSetHook<1>>},
                       {kite::kWebViewHooks[2].luaName, kite::luaGuarded<kite::webViewSetHook<2>>}});
  return 0;
}

int register_all_kite_experimental_video_manual(lua_State* L) {
  if (!L) return 0;
  kite::luaAddEntries(L, "ktexp.VideoPlayer", {{"addEventListener", kite::luaGuarded<kite::videoAddEventListener>}});
  return 0;
}
