// The ui module's start-up entry, and the web view's load reports that only
// the platform view makes (no script can raise them).
#include <gtest/gtest.h>

#include <lua.hpp>
#include <optional>
#include <string>

#include "ScriptTablesFixture.h"
#include "platform/host/WebBrowserView.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "scripting/lua-bindings/manual/ui/lua_kite_ui_manual.h"
#include "support/LogCapture.h"
#include "support/LuaEval.h"
#include "ui/WebViewImpl.h"

namespace kite::test {
namespace {

// A state whose _G is no table gets nothing, says so and keeps its stack.
TEST(UiModuleStartUp, NothingWithoutGlobalTable) {
  lua_State* L = luaL_newstate();
  lua_pushinteger(L, 5);
  lua_setglobal(L, "_G");
  LogCapture log;
  EXPECT_EQ(register_ui_moudle(L), 1);
  EXPECT_EQ(lua_gettop(L), 0);
  lua_getglobal(L, "ktui");
  EXPECT_TRUE(lua_isnil(L, -1));
  EXPECT_TRUE(log.contains("register_ui_moudle: the global table _G is not a table; nothing registered"));
  lua_close(L);
}

class UiModuleTest : public ScriptTablesTest {
 protected:
  void SetUp() override {
    ScriptTablesTest::SetUp();
    register_ui_moudle(L);
  }
  // The platform view behind the web view held by global name.
  host::WebBrowserView* platformView(const char* name) {
    lua_getglobal(L, name);
    experimental::ui::WebView* view = nullptr;
    const bool ok = luaval_to_object(L, -1, "ktexp.WebView", &view);
    lua_settop(L, 0);
    if (!ok || !view) return nullptr;
    return view->getImpl()->wrapper()->uiWebView();
  }
};

// Finished and failed loads reach their own functions with the view and the
// URL, on the engine's state even when the callback was set in a coroutine
// that has ended; a failure without a URL reaches nothing.
TEST_F(UiModuleTest, WebViewFinishedAndFailedLoads) {
  ASSERT_EQ(run(R"(
    seen = ""
    web = ktexp.WebView:create()
    coroutine.wrap(function()
      web:setOnDidFinishLoading(function(v, url) seen = seen .. "finish " .. url .. (v == web and ";" or " ?;") end)
    end)()
    web:setOnDidFailLoading(function(v, url) seen = seen .. "fail " .. url .. (v == web and ";" or " ?;") end)
    web:loadURL("http://127.0.0.1/page")
  )"),
            "");
  lua_gc(L, LUA_GCCOLLECT, 0);
  host::WebBrowserView* view = platformView("web");
  ASSERT_NE(view, nullptr);
  view->finishLoad();
  view->failLoad(std::string("http://127.0.0.1/gone"));
  view->failLoad(std::nullopt);
  EXPECT_EQ(luaEvalToString(L, "seen"), "finish http://127.0.0.1/page;fail http://127.0.0.1/gone;");
}

}  // namespace
}  // namespace kite::test
