// The updaters from scripts against the test server: the package updater's
// script delegate (progress, success, errors; the kinds replaced one at a
// time; its functions released with it; one made by create), and the
// manifest updater's script listener (its events, its function released
// with it, the generated init refused by the dispatcher).
#include <gtest/gtest.h>

#include <cstring>
#include <lua.hpp>
#include <string>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EventDispatcher.h"
#include "foundation/FileUtils.h"
#include "foundation/UserDefault.h"
#include "network/NetworkFixture.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/extension/lua_kite_extension_manual.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "support/LuaEval.h"
#include "support/PackageFixtures.h"

namespace kite::test {
namespace {

class ExtensionUpdaterScriptTest : public NetworkFixture {
 protected:
  void SetUp() override {
    NetworkFixture::SetUp();
    auto* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    L = engine->getStack()->getState();
    register_extension_module(L);
    fu = FileUtils::getInstance();
    savedPaths = fu->getSearchPaths();
    UserDefault::destroyInstance();
    fu->setWritablePath(dir.path());
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    set("STORAGE", dir.path() + "upd/");
    set("PKG", server.url("/pkg"));
    set("VERSION", server.url("/version"));
    run("heard = {} weak = setmetatable({}, {__mode = 'v'})"
        "function hear(s) heard[#heard + 1] = s end");
  }
  void TearDown() override {
    run("if keep then keep:release() keep = nil end");
    Director::getInstance()->getEventDispatcher()->setEnabled(wasEnabled);
    clearPool();
    lua_settop(L, 0);
    ScriptEngineManager::getInstance()->removeScriptEngine();
    UserDefault::destroyInstance();
    fu->setSearchPaths(savedPaths);
    fu->setWritablePath("");
    NetworkFixture::TearDown();
  }

  void set(const char* name, const std::string& value) {
    lua_pushstring(L, value.c_str());
    lua_setglobal(L, name);
  }
  // The error text, empty when the code runs through.
  std::string run(const std::string& code) {
    std::string out;
    if (luaL_dostring(L, code.c_str()) != 0) out = lua_tostring(L, -1);
    lua_settop(L, 0);
    return out;
  }
  std::string heard() {
    run("heardText = table.concat(heard, ' ')");
    lua_getglobal(L, "heardText");
    std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return out;
  }
  bool heardEnd(const char* last) {
    return pumpUntil([&] {
      const std::string h = heard();
      return h.size() >= std::strlen(last) && h.compare(h.size() - std::strlen(last), std::string::npos, last) == 0;
    });
  }
  // Whether the weak table still holds key once the garbage is collected.
  bool alive(const char* key) {
    run(std::string("collectgarbage() collectgarbage() aliveFlag = weak['") + key + "'] ~= nil");
    lua_getglobal(L, "aliveFlag");
    const bool out = lua_toboolean(L, -1);
    lua_settop(L, 0);
    return out;
  }
  void serve(const std::string& path, const std::string& body) {
    HttpTestServer::Resource r;
    r.body = body;
    server.serve(path, r);
  }

  lua_State* L = nullptr;
  FileUtils* fu = nullptr;
  std::vector<std::string> savedPaths;
  bool wasEnabled = false;
};

// A package on the server: progress up to 100 and success reach the script
// delegate; the same version again is error 2 (no new version), heard by the
// second of two error handlers only. The delegate's functions go with it.
TEST_F(ExtensionUpdaterScriptTest, PackageUpdaterReportsToScriptDelegate) {
  serve("/version", "4\n");
  serve("/pkg/patch4/-4.zip", writeZipArchive(dir.path() + "patch.zip", {{"a.txt", "a4"}}));
  ASSERT_EQ(run("keep = kt.AssetsManager:new(PKG, VERSION, STORAGE) keep:retain()"
                "local last = 0 "
                "local function progress(p) if p == 100 then hear('p100') end last = p end "
                "local function success(...) hear('ok' .. select('#', ...)) end "
                "local function first(code) hear('first' .. code) end "
                "weak.progress = progress "
                "keep:setDelegate(progress, 0) keep:setDelegate(success, 1) keep:setDelegate(first, 2)"
                "keep:setDelegate(function(code) hear('e' .. code) end, 2)"
                "keep:update()"),
            "");
  ASSERT_TRUE(heardEnd("ok0"));
  EXPECT_EQ(heard(), "p100 ok0");
  EXPECT_EQ(readAll(dir.path() + "upd/a.txt"), "a4");
  // A new updater finds version 4 installed.
  run("heard = {} again = kt.AssetsManager:new(PKG, VERSION, STORAGE)"
      "again:setDelegate(function(code) hear('e' .. code) end, 2) again:update()");
  ASSERT_TRUE(heardEnd("e2"));
  EXPECT_EQ(heard(), "e2");

  EXPECT_TRUE(alive("progress"));
  run("keep:release() keep = nil");
  clearPool();
  EXPECT_FALSE(alive("progress"));
}

// An updater from the generated create holds three empty callbacks: a report
// then calls nothing. Its script delegate then hears it; the updater frees
// only the delegate it made (a double free shows under the sanitizer).
TEST_F(ExtensionUpdaterScriptTest, CreatedUpdaterTakesScriptDelegate) {
  serve("/version", "bad version!");
  ASSERT_EQ(run("local quiet = kt.AssetsManager:create(PKG, VERSION, STORAGE, nil, {}, 3) quiet:update()"
                "keep = kt.AssetsManager:create(PKG, VERSION, STORAGE, nil, {}, 3) keep:retain()"
                "keep:setDelegate(function(code) hear('e' .. code) end, 2) keep:update()"),
            "");
  ASSERT_TRUE(heardEnd("e1"));
  EXPECT_EQ(heard(), "e1");
  run("keep:release() keep = nil");
  clearPool();
}

// A manifest updater's events reach the script listener with their own type;
// the listener's function goes with the listener. A listener from new and
// init carries no callback, and the dispatcher refuses it.
TEST_F(ExtensionUpdaterScriptTest, ManifestUpdaterListenerHearsEvents) {
  const std::string manifest = "{\"version\": \"1.0\", \"packageUrl\": \"" + server.url("/pkg") +
                               "\", \"remoteManifestUrl\": \"" + server.url("/project.manifest") +
                               "\", \"remoteVersionUrl\": \"" + server.url("/version.manifest") +
                               "\", \"assets\": {}}";
  set("SHIPPED", dir.write("app/project.manifest", manifest));
  serve("/version.manifest", "{\"version\": \"1.0\"}");
  ASSERT_EQ(run("keep = kt.AssetsManagerEx:create(SHIPPED, STORAGE) keep:retain()"
                "local function heardEvent(e)"
                "  hear(tolua.type(e) .. ' ' .. e:getEventCode())"
                "  if e:getAssetsManagerEx() ~= keep then hear('wrong manager') end "
                "end "
                "weak.listen = heardEvent "
                "listener = kt.EventListenerAssetsManagerEx:create(keep, heardEvent)"
                "kt.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)"
                "keep:checkUpdate()"),
            "");
  ASSERT_TRUE(heardEnd("kt.EventAssetsManagerEx 4"));
  const std::string events = "kt.EventAssetsManagerEx 5 kt.EventAssetsManagerEx 4";
  EXPECT_EQ(heard(), events);
  EXPECT_EQ(luaEvalToString(L, "tolua.type(keep:getLocalManifest()) .. ' ' .. keep:getLocalManifest():getVersion()"
                               " .. ' ' .. type(keep:getLocalManifest():getSearchPaths()[1])"),
            "kt.Manifest 1.0 string");

  EXPECT_TRUE(alive("listen"));
  run("kt.Director:getInstance():getEventDispatcher():removeEventListener(listener) listener = nil");
  clearPool();
  EXPECT_FALSE(alive("listen"));

  LogCapture log;
  EXPECT_EQ(run("local bare = kt.EventListenerAssetsManagerEx:new()"
                "assert(bare:init(keep, function() hear('never') end) == true)"
                "kt.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(bare, 1)"
                "keep:checkUpdate()"),
            "");
  EXPECT_TRUE(log.contains("a required callback is not set"));
  pumpFor(100);
  EXPECT_EQ(heard().find("never"), std::string::npos);
  EXPECT_NE(run("kt.EventListenerAssetsManagerEx:create(kt.Node:create(), print)")
                .find("invalid arguments in function 'lua_kite_extension_EventListenerAssetsManagerEx_create'"),
            std::string::npos);
}

}  // namespace
}  // namespace kite::test
