/*
 * Checks SpineAnimation nodes made by the SpineActor and SpineEffect factories, first directly and
 * then through the class tables Lua scripts use. The SpineActors fixture writes atlas and skeleton
 * JSON files under anim/ in a temporary folder, makes that folder the only search path, and purges
 * the file cache so lookups see the new files. skeleton builds a JSON with a chosen width and
 * height 60.9. turn builds one animation that rotates the root bone over a given number of
 * seconds. SpineActorTables adds a Lua engine with the three class tables registered as globals,
 * and runs scripts that return their error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTestSupport.h"
#include "classes/actors/SpineAnimation.h"
#include "editor-support/spine/AnimationState.h"
#include "editor-support/spine/Skeleton.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "foundation/FileUtils.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace kite;
using gametest::kAtlas;

namespace {

// The width goes through std::to_string, which prints six decimals. The factory test then expects
// only its whole-number part as the content width.
std::string skeleton(float width, const std::string& animations) {
  return R"({"skeleton":{"hash":"x","spine":"2","width":)" + std::to_string(width) +
         R"(,"height":60.9},"bones":[{"name":"root"}],"animations":{)" + animations + "}}";
}

// Builds an animation entry named name in which root turns from 0 to 90 degrees between time 0 and
// seconds, so the animation lasts seconds.
std::string turn(const char* name, float seconds) {
  return std::string("\"") + name + R"(":{"bones":{"root":{"rotate":[{"time":0,"angle":0},{"time":)" +
         std::to_string(seconds) + R"(,"angle":90}]}}})";
}

// Resources laid out as the game ships them, in a folder first on the search path.
class SpineActors : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved so TearDown can put back the search paths other tests rely on.
    saved = FileUtils::getInstance()->getSearchPaths();
    dir.write("anim/hero/hero.atlas", kAtlas);
    dir.write("anim/hero/hero.json", skeleton(40.7f, turn("idle", 1) + "," + turn("once", 0.5f)));
    dir.write("anim/effect/eff_effect_miss/eff_effect_miss.atlas", kAtlas);
    dir.write("anim/effect/eff_effect_miss/eff_effect_miss.json", skeleton(7, turn("Start", 0.5f)));
    dir.write("anim/effect/aura/aura.atlas", kAtlas);
    dir.write("anim/effect/aura/aura.json", skeleton(1, turn("Start", 0.5f) + "," + turn("Loop", 1)));
    dir.write("anim/effect/boom/boom.atlas", kAtlas);
    dir.write("anim/effect/boom/boom.json", skeleton(1, turn("Start", 0.5f)));
    FileUtils::getInstance()->setSearchPaths({dir.path()});
    // Without the purge, a path resolved before this test could still be served from the cache
    // instead of the temporary folder.
    FileUtils::getInstance()->purgeCachedEntries();
  }
  void TearDown() override {
    FileUtils::getInstance()->setSearchPaths(saved);
    FileUtils::getInstance()->purgeCachedEntries();
  }
  // Reads the time of track 0, so the node must have a skeleton with a current entry.
  static float trackTime(SpineAnimation* node) { return node->getSkeletonAnimation()->getCurrent(0)->time; }

  test::TempDir dir;
  std::vector<std::string> saved;
};

// Factories: the actor folder, node scale, whole-number content size, ".ktbi" first, the
// fallback skeleton without an atlas.
TEST_F(SpineActors, FactoriesAndFallbacks) {
  SpineAnimation* hero = SpineActor::create("hero", 2);
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(hero->getSkeletonAnimation(), nullptr);
  EXPECT_EQ(hero->getSkeletonAnimation()->getScale(), 2);
  // The JSON's width 40.7 and height 60.9 come out as 40 and 60.
  EXPECT_EQ(hero->getContentSize().width, 40);
  EXPECT_EQ(hero->getContentSize().height, 60);
  EXPECT_EQ(hero->getSkeletonAnimation()->getParent(), hero);

  // A .ktbi file next to the .json is preferred, and its width of 12 shows which file was read.
  // The cache purge makes the new file visible.
  dir.write("anim/hero/hero.ktbi", skeleton(12, ""));
  FileUtils::getInstance()->purgeCachedEntries();
  EXPECT_EQ(SpineActor::create("hero", 1)->getContentSize().width, 12);

  // No ghost folder exists, yet the node still gets a skeleton of width 7. That width matches the
  // eff_effect_miss file, which is the one loaded here.
  SpineAnimation* ghost = SpineActor::create("ghost", 1);
  ASSERT_NE(ghost->getSkeletonAnimation(), nullptr);
  EXPECT_EQ(ghost->getContentSize().width, 7);
  EXPECT_EQ(SpineEffect::create("aura", 1)->getContentSize().width, 1);
}

// Pending elapsed time is added once; invisible nodes do not advance.
TEST_F(SpineActors, ElapsedTimeAndVisibility) {
  SpineAnimation* hero = SpineActor::create("hero", 1);
  ASSERT_TRUE(hero->setAction("idle", true));
  // Right after setAction the track sits at 0.001. The pending 0.5 and the first update of 0.1
  // give 0.601; the next 0.1 gives 0.701, with no second 0.5 added.
  EXPECT_NEAR(trackTime(hero), 0.001f, 1e-6);
  hero->setActionElapsed(0.5f);
  hero->update(0.1f);
  EXPECT_NEAR(trackTime(hero), 0.601f, 1e-5);
  hero->update(0.1f);
  EXPECT_NEAR(trackTime(hero), 0.701f, 1e-5);
  // While the node is hidden, an update of 0.1 leaves the time at 0.701.
  hero->setVisible(false);
  hero->update(0.1f);
  EXPECT_NEAR(trackTime(hero), 0.701f, 1e-5);
  hero->setVisible(true);
  // A speeder of 2 doubles each step, so the update of 0.1 adds 0.2 and reaches 0.901.
  hero->setActionSpeeder(2);
  hero->update(0.1f);
  EXPECT_NEAR(trackTime(hero), 0.901f, 1e-5);
  EXPECT_FALSE(hero->isTerminated());
}

// A one-shot animation terminates on the update after the one that reached its end.
TEST_F(SpineActors, Termination) {
  SpineAnimation* hero = SpineActor::create("hero", 1);
  // With no action set, the node already counts as terminated.
  hero->update(0.1f);
  EXPECT_TRUE(hero->isTerminated());
  hero->setAction("once", false);
  EXPECT_TRUE(hero->isTerminated());
  hero->update(0.1f);
  EXPECT_FALSE(hero->isTerminated());
  // once lasts 0.5 s, so its end is reached after 0.1 + 0.5. isTerminated still reads false until
  // the update after that.
  hero->update(0.5f);
  EXPECT_FALSE(hero->isTerminated());
  hero->update(0.1f);
  EXPECT_TRUE(hero->isTerminated());
  hero->update(0.1f);
  EXPECT_TRUE(hero->isTerminated());

  // setAction reports true for a name the skeleton lacks, while setNextAction reports false for
  // it.
  EXPECT_TRUE(hero->setAction("missing", false));
  EXPECT_FALSE(hero->setNextAction("missing", false));
  hero->setAction("once", false);
  // Queuing a looping idle after once keeps the node running: five updates of 0.3 go well past
  // once's end and it is still not terminated.
  EXPECT_TRUE(hero->setNextAction("idle", true));
  for (int i = 0; i < 5; ++i) hero->update(0.3f);
  EXPECT_FALSE(hero->isTerminated());
}

// Effect ids grow from 1; "Start" then "Loop"; without "Loop" an effect removes itself.
TEST_F(SpineActors, Effects) {
  SpineAnimation* hero = SpineActor::create("hero", 1);
  test::LogCapture log;
  // Effect ids are handed out as 1, 2 in the order effects are added. The second argument becomes
  // the effect's local z order, as aura's 3 shows.
  EXPECT_EQ(hero->addEffect("aura", 3), 1);
  EXPECT_EQ(hero->addEffect("boom", -1), 2);
  // boom has no Loop animation, and the failed lookup is logged by the time addEffect returns.
  EXPECT_TRUE(log.contains("Spine: Animation not found: Loop"));
  SpineAnimation* aura = hero->getEffectWithID(1);
  SpineAnimation* boom = hero->getEffectWithID(2);
  ASSERT_NE(aura, nullptr);
  ASSERT_NE(boom, nullptr);
  EXPECT_EQ(aura->getLocalZOrder(), 3);
  // Each effect is added as a child tagged with its id.
  EXPECT_EQ(hero->getChildByTag(2), boom);
  EXPECT_EQ(hero->getEffectWithID(7), nullptr);
  EXPECT_STREQ(aura->getSkeletonAnimation()->getCurrent(0)->animation->name, "Start");

  // Four updates of 0.2 carry both Start animations past 0.5 s. boom, having no Loop, is removed
  // along with its child, while aura moves on to Loop.
  for (int i = 0; i < 4; ++i) hero->update(0.2f);
  EXPECT_EQ(hero->getEffectWithID(2), nullptr);
  EXPECT_EQ(hero->getChildByTag(2), nullptr);
  ASSERT_EQ(hero->getEffectWithID(1), aura);
  EXPECT_STREQ(aura->getSkeletonAnimation()->getCurrent(0)->animation->name, "Loop");

  hero->removeEffectWithID(1);
  EXPECT_EQ(hero->getEffectWithID(1), nullptr);
  EXPECT_EQ(hero->getChildByTag(1), nullptr);
  // Ids are not reused: after 1 is removed, the next id is 3.
  EXPECT_EQ(hero->addEffect("aura", 0), 3);
}

// Scripts may take the skeleton and effects away (alone, all children at once,
// an effect by its tag): the node forgets them and goes on without them.
TEST_F(SpineActors, ChildrenTakenAwayAreForgotten) {
  // Each way names what it takes away and whether the skeleton and the effect must then read as
  // gone.
  struct Way {
    const char* name;
    void (*take)(SpineAnimation*);
    bool skeletonGone, effectGone;
  };
  const std::vector<Way> ways = {
      {"skeleton removed", [](SpineAnimation* hero) { hero->getSkeletonAnimation()->removeFromParent(); }, true, false},
      {"all children removed", [](SpineAnimation* hero) { hero->removeAllChildren(); }, true, true},
      {"effect removed by tag", [](SpineAnimation* hero) { hero->removeChildByTag(1); }, false, true},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    SpineAnimation* hero = SpineActor::create("hero", 1);
    // Once the pool is cleared, the retain is what keeps hero alive; the release at the end
    // balances it.
    hero->retain();
    ASSERT_EQ(hero->addEffect("aura", 0), 1);
    test::clearPool();
    way.take(hero);
    // Clearing the pool after the removal lets the removed children go. Every call below must then
    // run without touching them.
    test::clearPool();
    EXPECT_EQ(hero->getSkeletonAnimation() == nullptr, way.skeletonGone);
    EXPECT_EQ(hero->getEffectWithID(1) == nullptr, way.effectGone);
    hero->update(0.1f);
    hero->setAction("idle", true);
    hero->setNextAction("once", false);
    hero->tint(1, 2, 3);
    hero->setActionSpeeder(2);
    hero->useDefaultShader();
    hero->removeEffectWithID(1);
    hero->release();
  }

  // A listener that removes the node while the node updates its skeleton.
  Node* parent = Node::create();
  SpineAnimation* hero = SpineActor::create("hero", 1);
  parent->addChild(hero);
  parent->retain();
  hero->setAction("once", false);
  // The listener fires when once completes during update(1) and removes hero from parent in the
  // middle of hero's own update. parent is retained so it outlives the pool clear and the check.
  hero->getSkeletonAnimation()->setCompleteListener([hero](int, int) { hero->removeFromParent(); });
  test::clearPool();
  // After the pool clear, parent holds the only reference to hero, so the removal can free hero
  // while its update is still running.
  hero->update(1);
  EXPECT_TRUE(parent->getChildren().empty());
  parent->release();
}

// Tint keeps the low bytes; shaders switch and come back; a node without skeleton refuses.
TEST_F(SpineActors, TintShadersAndEmptyNode) {
  SpineAnimation* hero = SpineActor::create("hero", 1);
  // Each color component keeps its low 8 bits: 300 becomes 300 - 256 = 44.
  hero->tint(300, 0, 0);
  const Color3B color = hero->getSkeletonAnimation()->getColor();
  EXPECT_EQ(color.r, 44);
  EXPECT_EQ(color.g, 0);
  GLProgram* original = hero->getSkeletonAnimation()->getGLProgram();
  // An unknown shader name leaves the current program in place.
  hero->useShader("no_such_shader");
  EXPECT_EQ(hero->getSkeletonAnimation()->getGLProgram(), original);
  hero->useDefaultShader();
  EXPECT_EQ(hero->getSkeletonAnimation()->getGLProgram(), original);

  // Made with new and never initialized, so it has no skeleton. Each call must return false or do
  // nothing, and release frees it.
  SpineAnimation* empty = new SpineAnimation();
  EXPECT_FALSE(empty->setAction("idle", true));
  EXPECT_FALSE(empty->setNextAction("idle", true));
  empty->update(1);
  empty->tint(1, 2, 3);
  EXPECT_EQ(empty->getSkeletonAnimation(), nullptr);
  empty->release();
}

}  // namespace

#include <lua.hpp>
#include <tolua++.h>

#include "app/Director.h"
#include "classes/actors/lua_braskclasses_actors.h"
#include "foundation/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace {

// The actor class tables as scripts see them, in the global namespace.
class SpineActorTables : public SpineActors {
 protected:
  // Registering the three classes between tolua_beginmodule and tolua_endmodule with a null module
  // name makes SpineEffect, SpineActor and SpineAnimation global tables.
  void SetUp() override {
    SpineActors::SetUp();
    auto* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    L = engine->getStack()->getState();
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    lua_register_braskclasses_SpineEffect(L);
    lua_register_braskclasses_SpineActor(L);
    lua_register_braskclasses_SpineAnimation(L);
    tolua_endmodule(L);
  }
  void TearDown() override {
    // The engine is removed and the pool cleared before the base TearDown restores the search
    // paths, so nodes made by scripts are released first.
    ScriptEngineManager::getInstance()->removeScriptEngine();
    PoolManager::getInstance()->getCurrentPool()->clear();
    SpineActors::TearDown();
  }
  // Returns the empty string on success and the Lua error message otherwise, and leaves the stack
  // empty in both cases.
  std::string run(const std::string& code) {
    std::string out;
    if (luaL_dostring(L, code.c_str()) != 0) out = lua_tostring(L, -1);
    lua_settop(L, 0);
    return out;
  }
  std::string errorOf(const std::string& call) {
    // Runs the call under pcall and raises its error again at level 0, so no position prefix is
    // added. A call that succeeds produces 'no error' instead.
    return run("local ok, e = pcall(" + call + ") if ok then error('no error') end error(e, 0)");
  }
  lua_State* L = nullptr;
};

// Scripts make actors and effects and drive them through the tables.
TEST_F(SpineActorTables, ScriptsDriveActors) {
  // Any failed assert makes run return its message, so the test passes only on an empty string.
  // create hands back a SpineAnimation, while SpineActor:new gives a SpineActor.
  EXPECT_EQ(run(R"(
    local hero = SpineActor:create("hero", 2)
    assert(tolua.type(hero) == "SpineAnimation")
    assert(hero:setAction("idle", true) == true)
    assert(hero:setNextAction("missing", false) == false)
    assert(select('#', hero:update(0.1)) == 0)
    assert(hero:isTerminated() == false)
    assert(hero:addEffect("aura", 2) == 1)
    assert(tolua.type(hero:getEffectWithID(1)) == "SpineAnimation")
    assert(hero:getEffectWithID(5) == nil)
    assert(hero:getChildrenCount() == 2)
    hero:tint(300, 0, 0)
    hero:setLoop(true)
    assert(select('#', SpineActor:gc(1)) == 0)
    local effect = SpineEffect:create("boom")
    assert(tolua.type(effect) == "SpineAnimation")
    local fresh = SpineAnimation:new()
    assert(fresh:setAction("idle", true) == false)
    assert(fresh:init("anim/hero/hero") == true)
    assert(fresh:setAction("idle", true) == true)
    assert(tolua.type(SpineActor:new()) == "SpineActor")
  )"),
            "");
}

// The contract's error texts: member and static counts, failed readers.
TEST_F(SpineActorTables, ErrorTexts) {
  run("hero = SpineActor:create('hero')");
  // The texts differ in spacing and in where the newline falls between member and static forms, so
  // each is compared whole.
  EXPECT_EQ(errorOf("hero.init, hero"), "SpineAnimation:init has wrong number of arguments: 0, was expecting 1 \n");
  EXPECT_EQ(errorOf("SpineActor.create, SpineActor"),
            "SpineActor:create has wrong number of arguments: 0, was expecting 1\n ");
  EXPECT_EQ(errorOf("SpineAnimation.new, SpineAnimation, 1"),
            "SpineAnimation:SpineAnimation has wrong number of arguments: 1, was expecting 0 \n");
  // A table passed where a string is expected fails the argument check. Only the part naming the
  // binding function is matched.
  EXPECT_NE(errorOf("hero.addEffect, hero, {}, 1").find("invalid arguments in function "
                                                        "'lua_braskclasses_SpineAnimation_addEffect'"),
            std::string::npos);
}

}  // namespace
