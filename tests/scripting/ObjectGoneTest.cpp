// Objects that are not reference counted: when their owner deletes them
// from C++, the Lua values kept from before hold no object and calls through
// them raise the receiver error (the audio profiles: AudioScriptTest).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "audio/SimpleAudioEngine.h"
#include "editor-support/studio/StudioLoader.h"
#include "foundation/AsyncTaskPool.h"
#include "scripting/ScriptTablesFixture.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/lua_kite_audioengine_manual.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"

using namespace kite;

namespace {

class ObjectGoneTest : public test::ScriptTablesTest {
 protected:
  void SetUp() override {
    ScriptTablesTest::SetUp();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    register_kitesound_module(L);
    lua_settop(L, 0);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    register_kitestudio_module(L);
    lua_settop(L, 0);
  }
  void TearDown() override {
    KiteSound::SimpleAudioEngine::end();
    ScriptTablesTest::TearDown();
  }
};

}  // namespace

// Each owner's C++ teardown empties the values scripts kept (their own
// fields too); a fresh value afterwards works.
TEST_F(ObjectGoneTest, OwnersTellScriptsBeforeDeleting) {
  const struct {
    const char* what;
    const char* keep;                // Lua run before the teardown
    std::function<void()> teardown;  // from C++, not through a binding
    const char* stale;               // a call through the kept value
    const char* error;               // the text it raises
    const char* after;               // Lua that must run through afterwards
  } cases[] = {
      {"simple audio engine", "kept = kt.SimpleAudioEngine:getInstance() kept.note = 1",
       [] { KiteSound::SimpleAudioEngine::end(); }, "kept:getEffectsVolume()",
       "invalid 'self' in function 'lua_kite_sound_SimpleAudioEngine_getEffectsVolume'",
       "assert(kept.note == nil) local e = kt.SimpleAudioEngine:getInstance() assert(e ~= kept)\n"
       "assert(type(e:getEffectsVolume()) == 'number')"},
      {"shared task pool", "kept = kt.AsyncTaskPool:getInstance()", [] { AsyncTaskPool::destoryInstance(); },
       "kept:stopTasks(0)", "invalid 'self' in function 'lua_kite_AsyncTaskPool_stopTasks'",
       "local p = kt.AsyncTaskPool:getInstance() assert(p ~= kept and p:stopTasks(0) == p)"},
      {"shared layout loader, another loader pushed between",
       "kept = kt.StudioLoader:getInstance() other = kt.StudioLoader:new()",
       [] { StudioLoader::destroyInstance(); }, "kept:getJsonPath()",
       "invalid 'self' in function 'lua_kite_studioloader_StudioLoader_getJsonPath'",
       "local s = kt.StudioLoader:getInstance() assert(s ~= kept and s:getJsonPath() == '') other = nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run(c.keep), "");
    c.teardown();
    EXPECT_NE(run(c.stale).find(c.error), std::string::npos) << run(c.stale);
    EXPECT_EQ(run(c.after), "");
    ASSERT_EQ(run("kept = nil collectgarbage()"), "");
  }
}

// The notice empties values of classes that are not counted only, and a
// pointer no value holds is a no-op.
TEST_F(ObjectGoneTest, ForgetTouchesOnlyUncountedValues) {
  ASSERT_EQ(run("node = kt.Node:create() node:retain() pool = kt.AsyncTaskPool:getInstance()"), "");
  lua_getglobal(L, "node");
  void* node = *static_cast<void**>(lua_touserdata(L, -1));
  lua_settop(L, 0);
  EXPECT_EQ(luaForgetObject(L, node), 0);
  EXPECT_EQ(run("assert(node:getReferenceCount() == 2) node:release()"), "");
  int unrelated = 0;
  EXPECT_EQ(luaForgetObject(L, &unrelated), 0);
  EXPECT_EQ(luaForgetObject(L, AsyncTaskPool::getInstance()), 1);
  EXPECT_NE(run("pool:stopTasks(0)"), "");
}
