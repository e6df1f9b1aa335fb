/*
 * Tests the client's Lua registrations on top of the engine's Lua stack. They cover the start-up
 * module list and its order, each game and channel class's Lua type, base and type-map entries,
 * script access to those classes, the Spine skeleton binding reached through an actor, the studio
 * and builder tables, and the shutdown list of services. The fixture registers the modules in
 * SetUp and puts a temporary folder holding a Spine atlas and skeleton first in the search paths.
 * TearDown restores the search paths, clears the current autorelease pool and removes the script
 * engine. Tests that touch singletons either destroy them or balance each retain with a release.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "channel/ChannelCallbacks.h"
#include "channel/GameProxy.h"
#include "channel/QPUser.h"
#include "classes/GameLuaModule.h"
#include "classes/GameServices.h"
#include "classes/actors/SpineAnimation.h"
#include "classes/net/BaseMessage.h"
#include "classes/net/SocketMsgService.h"
#include "classes/services/FileDataFromDLServer.h"
#include "classes/services/HttpDownload.h"
#include "classes/services/HttpMsgService.h"
#include "classes/services/LoadResources.h"
#include "classes/services/MultiSprite.h"
#include "classes/services/PlatformBridge.h"
#include "classes/services/UtilityTools.h"
#include "editor-support/studio/timeline/SkeletonNode.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/FileUtils.h"
#include "foundation/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/builder/lua_kite_builder.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"
#include "support/LuaEval.h"
#include "support/TempDir.h"
#include "game/GameTestSupport.h"

using namespace kite;
using gametest::kAtlas;

namespace {

// One bone turning in "idle" with a "hit" event at 0.25 s; "once" is short.
const char* kSkeleton =
    R"({"skeleton":{"hash":"x","spine":"2","width":10,"height":10},"bones":[{"name":"root"}],)"
    R"("events":{"hit":{"int":3,"float":0.5,"string":"pow"}},)"
    R"("animations":{"idle":{"bones":{"root":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":90}]}},)"
    R"("events":[{"time":0.25,"name":"hit"}]},)"
    R"("once":{"bones":{"root":{"rotate":[{"time":0,"angle":0},{"time":0.5,"angle":45}]}}}}})";

// The client's registrations over the engine stack, as the start-up runs them.
class GameLuaModuleTest : public ::testing::Test {
 protected:
  // The engine must be installed before its stack's state is read, and lua_module_register then
  // runs the whole registration order on that state.
  void SetUp() override {
    ScriptEngineManager::getInstance()->setScriptEngine(LuaEngine::getInstance());
    L = LuaEngine::getInstance()->getStack()->getState();
    lua_module_register(L);
    saved = FileUtils::getInstance()->getSearchPaths();
    // The files sit under anim/hero so that scripts can open 'anim/hero/hero.json' and its atlas
    // relative to the search path set below.
    dir.write("anim/hero/hero.atlas", kAtlas);
    dir.write("anim/hero/hero.json", kSkeleton);
    FileUtils::getInstance()->setSearchPaths({dir.path()});
    // Purging drops any full paths cached while the previous search paths were active, so lookups
    // resolve in the new folder.
    FileUtils::getInstance()->purgeCachedEntries();
  }
  // Undoes SetUp in reverse: paths first, then the pool, then the engine, so autoreleased objects
  // made by scripts are freed while the engine still exists.
  void TearDown() override {
    FileUtils::getInstance()->setSearchPaths(saved);
    FileUtils::getInstance()->purgeCachedEntries();
    PoolManager::getInstance()->getCurrentPool()->clear();
    ScriptEngineManager::getInstance()->removeScriptEngine();
  }
  // Runs code; its result (a string) or the error text.
  std::string run(const std::string& code) { return test::luaRunToString(L, code); }

  // Owned by the engine's stack; the fixture only borrows it.
  lua_State* L = nullptr;
  test::TempDir dir;
  // The search paths that were active before SetUp, put back in TearDown.
  std::vector<std::string> saved;
};

// The start-up's module list: builder, studio, ui and Spine tables before the game's classes,
// then the hand-written additions in their order.
TEST_F(GameLuaModuleTest, ModuleOrder) {
  std::vector<std::string> names;
  // The list ends at an entry whose open is null, so the loop stops there without needing a count.
  for (const GameLuaModule* m = gameLuaModules(); m->open; ++m) names.push_back(m->name);
  EXPECT_EQ(names, (std::vector<std::string>{"register_kitesound_module", "register_network_module",
                                             "register_kitebuilder_module", "register_kitestudio_module",
                                             "register_ui_moudle", "register_extension_module",
                                             "register_spine_module", "register_kite3d_module",
                                             "register_audioengine_module", "register_all_braskclasses",
                                             "tolua_SocketMsgService_open", "tolua_UtilityTools_open",
                                             "tolua_HttpMsgService_open", "tolua_HttpDownloadPFile_open",
                                             "tolua_FileDataFromDLServerPFile_open", "register_all_GameProxy"}));
}

// After the whole order every game and channel class has its Lua type, under
// the base the last registration gave it (the hand-written additions re-base
// three services on "Ref"; no base reads as tolua's common class), and both
// type maps name it.
TEST_F(GameLuaModuleTest, WholeOrderBasesAndTypeMaps) {
  // Ties a Lua type to the base name its metatable should resolve to and to the C++ type the maps
  // are keyed by.
  struct Case {
    const char* luaType;
    const char* base;
    const std::type_info& type;
  };
  // The registry name that a class's base metatable resolves to when no base was registered for
  // it.
  const char* none = "tolua_commonclass";
  const Case cases[] = {
      {"SocketMsgService", "Ref", typeid(SocketMsgService)}, {"SpineEffect", "kt.Ref", typeid(SpineEffect)},
      {"HttpMsgService", "Ref", typeid(HttpMsgService)},     {"MultiSprite", "kt.Sprite", typeid(MultiSprite)},
      {"SpineActor", "kt.Ref", typeid(SpineActor)},          {"BaseMessage", "kt.Ref", typeid(BaseMessage)},
      {"PlatformBridge", none, typeid(PlatformBridge)},      {"SpineAnimation", "kt.Node", typeid(SpineAnimation)},
      {"UtilityTools", "Ref", typeid(UtilityTools)},         {"LoadResources", none, typeid(LoadResources)},
      {"QPUser", "kt.Ref", typeid(QPUser)},                  {"GameProxy", none, typeid(GameProxy)},
      {"ExitCallBack", none, typeid(ExitCallBack)},          {"PayCallBack", none, typeid(PayCallBack)},
      {"QPUserListener", none, typeid(QPUserListener)},
  };
  // The script takes the metatable of the type's metatable and returns the string registry key
  // that holds it, or '?' if none does.
  for (const Case& c : cases) {
    EXPECT_EQ(run(std::string("local registry = debug.getregistry() local base = getmetatable(registry['") +
                  c.luaType + "']) for k, v in pairs(registry) do "
                  "if type(k) == 'string' and v == base then return k end end return '?'"),
              c.base)
        << c.luaType;
    // g_luaType is keyed by the C++ type's name and g_typeCast by the Lua type; both must lead
    // back to the same Lua type.
    EXPECT_EQ(g_luaType[c.type.name()], c.luaType);
    EXPECT_EQ(g_typeCast[c.luaType], c.luaType);
  }
  // Spot-checks one method each from the hand-written LoadResources addition and the channel's
  // QPUser and GameProxy bindings.
  EXPECT_EQ(run("return tostring(LoadResources.getCode ~= nil and tovarn.QPUser.setToken ~= nil and "
                "tovarn.GameProxy.Pay ~= nil)"),
            "true");
}

// Every game class is a global table whose objects carry its own Lua type, with the
// base methods of its registered base and the hand-written additions in place.
TEST_F(GameLuaModuleTest, ScriptSeesEveryGameClass) {
  // Singletons are reached through getInstance and the rest through new. The index into made is
  // fixed: 1 is SocketMsgService, 3 is HttpMsgService, 7 is SpineAnimation and 8 is UtilityTools.
  EXPECT_EQ(run(R"(
    local made = {
      {"SocketMsgService", SocketMsgService:getInstance()},
      {"SpineEffect", SpineEffect:new()},
      {"HttpMsgService", HttpMsgService:getInstance()},
      {"SpineActor", SpineActor:new()},
      {"BaseMessage", BaseMessage:createSendMessage()},
      {"PlatformBridge", PlatformBridge:getInstance()},
      {"SpineAnimation", SpineAnimation:new()},
      {"UtilityTools", UtilityTools:getInstance()},
    }
    local out = {}
    for _, m in ipairs(made) do out[#out + 1] = m[1] .. "=" .. tolua.type(m[2]) end
    -- Inherited and added methods (a sprite needs a GL context: its class table only).
    out[#out + 1] = tostring(MultiSprite.setMultiSprite ~= nil and MultiSprite.setTexture ~= nil and
                             made[7][2].addChild ~= nil)
    out[#out + 1] = tostring(made[1][2].registerNetBrokenScriptHandler ~= nil and
                             made[8][2].registerRevMessageScriptHandler ~= nil and
                             made[3][2].registerScriptHandler ~= nil)
    out[#out + 1] = tostring(HttpDownload ~= nil and FileDataFromDLServer ~= nil)
    made[5][2]:release()  -- a new send message belongs to its creator
    return table.concat(out, " "))"),
            "SocketMsgService=SocketMsgService SpineEffect=SpineEffect HttpMsgService=HttpMsgService "
            "SpineActor=SpineActor BaseMessage=BaseMessage "
            "PlatformBridge=PlatformBridge SpineAnimation=SpineAnimation UtilityTools=UtilityTools "
            "true true true");
  // The script created these singletons; destroying them keeps later tests from inheriting their
  // state.
  UtilityTools::destroyInstance();
  HttpMsgService::destroyInstance();
}

// An actor's skeleton reaches scripts as sp.SkeletonAnimation: renderer and animation
// entries, the name-taking track functions, the blend forms and the event handler.
TEST_F(GameLuaModuleTest, SkeletonAnimationOfAnActor) {
  // The actor is retained and kept in the global actor_ so that it survives the chunk for the
  // later runs, which release it at the end. The expectation shows several rules. An animation
  // made with new has no skeleton, so its skeleton reads nil. The number form of setBlendFunc
  // returns nothing, while the table form returns the node. setSkin with an unknown name gives
  // false. addAnimation with a table in place of the name gives nil.
  EXPECT_EQ(run(R"(
    local actor = SpineActor:create("hero")
    actor:retain()
    actor_ = actor
    local sk = actor:getSkeletonAnimation()
    local out = {tolua.type(sk), tostring(SpineAnimation:new():getSkeletonAnimation())}
    sk:setTimeScale(2)
    out[#out + 1] = sk:getTimeScale()
    out[#out + 1] = tostring(sk:getSkeleton() == sk and sk:setAnimation(0, "idle", true) == sk)
    out[#out + 1] = tostring(sk:addAnimation(1, "once", false) == sk and sk:addAnimation(1, {}, true) == nil)
    out[#out + 1] = tostring(sk:setBlendFunc(770, 771) == nil)
    local bf = sk:getBlendFunc()
    out[#out + 1] = bf.src .. "," .. bf.dst
    out[#out + 1] = tostring(sk:setBlendFunc({src = 1, dst = 771}) == sk and sk:getBlendFunc().src == 1)
    out[#out + 1] = tostring(sk:setSkin("nope"))
    seen = {}
    sk:registerSpineEventHandler(function(e)
      seen[#seen + 1] = e.type .. ":" .. e.trackIndex .. ":" .. e.animation .. ":" .. e.eventData.name .. ":" ..
                        e.eventData.intValue .. ":" .. e.eventData.floatValue .. ":" .. e.eventData.stringValue
    end, 3)
    sk:registerSpineEventHandler(function() end, 9)
    return table.concat(out, " "))"),
            "sp.SkeletonAnimation nil 2 true true true 770,771 true false");
  // The node's time scale doubles the step: 0.15 s reaches the event at 0.25 s.
  EXPECT_EQ(run("actor_:update(0.15) return table.concat(seen, ' ')"), "event:0:idle:hit:3:0.5:pow");
  // Unregistering type 3 removes the recording handler. Restarting idle and stepping 0.15 s (0.3 s
  // of animation) passes 0.25 s again, yet seen stays at one entry. The track is left at 0.3 s, so
  // the next update(0.4), doubled to 0.8 s, carries it past idle's 1 s end.
  EXPECT_EQ(run("actor_:getSkeletonAnimation():unregisterSpineEventHandler(3) "
                "actor_:getSkeletonAnimation():setAnimation(0, 'idle', true) actor_:update(0.15) "
                "return #seen"),
            "1");
  // Complete on the loop's end, with its loop count.
  EXPECT_EQ(run("actor_:getSkeletonAnimation():registerSpineEventHandler(function(e) "
                "done_ = e.type .. ':' .. e.trackIndex .. ':' .. e.animation .. ':' .. e.loopCount .. ':' .. "
                "tostring(e.eventData) end, 2) actor_:update(0.4) return done_"),
            "complete:0:idle:1:nil");
  // Balances the retain taken in the first script so the actor can be freed.
  run("actor_:release() actor_ = nil");
}

// Wrong counts and types raise their texts; create makes an animation node or nil.
TEST_F(GameLuaModuleTest, SkeletonAnimationErrorsAndCreate) {
  // Each code string runs after a fresh sk is made; expected only needs to appear somewhere in the
  // result.
  struct Case {
    const char* code;
    const char* expected;
  };
  const Case cases[] = {
      {"sk:setAnimation(0, 'idle')", "setAnimation has wrong number of arguments: 2, was expecting 3 \n"},
      {"sk:addAnimation(0)", "addAnimation has wrong number of arguments: 1, was expecting 3 \n"},
      {"sk:clearTrack(0, 1)", "sp.SkeletonAnimation:clearTrack has wrong number of arguments: 2, was expecting 0 \n"},
      {"sk:setTrackEventListener(nil, nil)",
       "invalid arguments in function 'lua_kite_spine_SkeletonAnimation_setTrackEventListener'"},
      {"sk:initWithData(nil)", "invalid arguments in function 'lua_kite_spine_SkeletonRenderer_initWithData'"},
      {"sk:initWithFile('a')", "sp.SkeletonRenderer:initWithFile has wrong number of arguments: 1, was expecting 2 \n"},
      {"sp.SkeletonAnimation:create('a')",
       "'createWithFile' function of SkeletonAnimation has wrong number of arguments: 1, was expecting 2\n"},
      {"sk:registerSpineEventHandler('x', 0)", "error in function 'registerSpineEventHandler'."},
  };
  // A new chunk per case keeps one raised error from affecting the next case's node.
  for (const Case& c : cases) {
    const std::string out = run(std::string("local sk = sp.SkeletonAnimation:create('anim/hero/hero.json', "
                                            "'anim/hero/hero.atlas') ") + c.code);
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.code << " gave " << out;
  }
  // An extra third argument to create still gives an animation node, and missing files give nil.
  // The expectation also records that SkeletonAnimation:createWithFile yields the renderer type.
  EXPECT_EQ(run("local sk = sp.SkeletonAnimation:create('anim/hero/hero.json', 'anim/hero/hero.atlas', 2) "
                "local r = sp.SkeletonRenderer:createWithFile('anim/hero/hero.json', 'anim/hero/hero.atlas') "
                "return tolua.type(sk) .. ' ' .. tolua.type(r) .. ' ' .. "
                "tostring(sp.SkeletonAnimation:create('none.json', 'none.atlas')) .. ' ' .. "
                "tolua.type(sp.SkeletonRenderer:new()) .. ' ' .. "
                "tolua.type(sp.SkeletonAnimation:createWithFile('anim/hero/hero.json', 'anim/hero/hero.atlas'))"),
            "sp.SkeletonAnimation sp.SkeletonRenderer nil sp.SkeletonRenderer sp.SkeletonRenderer");
}

// After start-up kts holds every studio class present in its place's order, each under
// its base, then kts.CustomGUIReader; the builder's classes and its proxy are in kt and
// no table ktb exists.
TEST_F(GameLuaModuleTest, StudioAndBuilderTables) {
  // The studio list has 58 slots. A slot with a registration function is expected as a table in
  // kts, and one without is expected to be absent.
  const LuaClassList studio = luaStudioClasses();
  ASSERT_EQ(studio.count, 58u);
  std::string present;
  std::string absent;
  for (size_t i = 0; i < studio.count; ++i) {
    const std::string type = studio.slots[i].luaType;
    // The prefix check guarantees that name:sub(5) in the script below strips exactly "kts.".
    ASSERT_EQ(type.compare(0, 4, "kts."), 0) << type;
    (studio.slots[i].registration ? present : absent) += type + " ";
  }
  // Splits each space-separated list and collects every name that breaks its rule, so an empty
  // result means all present classes are tables and all absent ones are nil.
  EXPECT_EQ(run("local out = {} for name in string.gmatch('" + present + "', '%S+') do "
                "if not (type(kts[name:sub(5)]) == 'table') then out[#out + 1] = name end end "
                "for name in string.gmatch('" + absent + "', '%S+') do "
                "if kts[name:sub(5)] ~= nil then out[#out + 1] = name end end return table.concat(out, ' ')"),
            "");
  // Exactly two builder slots, in this order, both under kt rather than a ktb table.
  const LuaClassList builder = luaBuilderClasses();
  ASSERT_EQ(builder.count, 2u);
  EXPECT_STREQ(builder.slots[0].luaType, "kt.KTBAnimationManager");
  EXPECT_STREQ(builder.slots[1].luaType, "kt.KTBReader");

  // A skeleton node reaches scripts under its own type, with kt.Node's entries through
  // kts.BoneNode; a class naming kts.ProcessBase inherits nothing.
  auto* skeleton = kitestudio::timeline::SkeletonNode::create();
  // The node is pushed with the name kt.Node, yet the expectation reads kts.SkeletonNode. The
  // object's own registered type therefore decides the Lua type.
  object_to_luaval<Node>(L, "kt.Node", skeleton);
  lua_setglobal(L, "skeleton_");
  EXPECT_EQ(run("return tolua.type(skeleton_) .. ' ' .. tostring(skeleton_.addChild ~= nil) .. ' ' .. "
                "tostring(kts.Tween.retain == nil and kts.ArmatureAnimation.retain == nil) .. ' ' .. "
                "tostring(kts.Skin.setSpriteFrame ~= nil) .. ' ' .. tostring(ktb) .. ' ' .. "
                "tostring(kt.StudioLoader ~= nil and kt.KTBReader ~= nil and kt.KTBProxy ~= nil) .. ' ' .. "
                "tostring(type(kts.CustomGUIReader) == 'table' and kts.CustomGUIReader.create ~= nil)"),
            "kts.SkeletonNode true true true nil true true");
  // Drops the global so the script no longer holds the node.
  run("skeleton_ = nil");
}

// Shutdown runs the services' lines in order, each releasing its own service.
TEST_F(GameLuaModuleTest, ShutdownListInOrder) {
  // As with the module list, a null name ends the service list.
  std::vector<std::string> names;
  for (const GameService* s = gameServices(); s->name; ++s) names.push_back(s->name);
  EXPECT_EQ(names, (std::vector<std::string>{"SocketMsgService", "UtilityTools", "PlatformBridge",
                                             "HttpMsgService", "HttpDownload", "FileDataFromDLServer",
                                             "SimpleAudioEngine", "AudioEngine"}));

  // Held here so each release is seen as a count dropping by one.
  std::vector<std::pair<std::string, Ref*>> held = {
      {"SocketMsgService", SocketMsgService::getInstance()}, {"UtilityTools", UtilityTools::getInstance()},
      {"HttpMsgService", HttpMsgService::getInstance()},     {"HttpDownload", HttpDownload::getInstance()},
      {"FileDataFromDLServer", FileDataFromDLServer::getInstance()}};
  // The extra retain lets the test see a release: after a line's shutdown drops one reference, the
  // count reaches 1.
  for (auto& h : held) h.second->retain();
  std::vector<std::string> released;
  // The shutdown line is checked for null before it is called, so a missing line fails the test
  // instead of crashing it.
  for (const GameService* s = gameServices(); s->name; ++s) {
    ASSERT_NE(s->shutdown, nullptr) << s->name;
    s->shutdown();
    // Every held service is checked after each line, so a line releasing some other service would
    // be recorded under that line's name. A nulled entry is skipped from then on.
    for (auto& h : held)
      if (h.second && h.second->getReferenceCount() == 1) {
        released.push_back(h.first + "@" + s->name);
        h.second->release();
        h.second = nullptr;
      }
  }
  // PlatformBridge and the two audio engines are not held, so only the five held services appear,
  // each freed by its own line.
  EXPECT_EQ(released, (std::vector<std::string>{"SocketMsgService@SocketMsgService", "UtilityTools@UtilityTools",
                                                "HttpMsgService@HttpMsgService", "HttpDownload@HttpDownload",
                                                "FileDataFromDLServer@FileDataFromDLServer"}));
  // Shutdown leaves no instance behind for the two downloader services.
  EXPECT_EQ(HttpDownload::peekInstance(), nullptr);
  EXPECT_EQ(FileDataFromDLServer::peekInstance(), nullptr);
}

}  // namespace
