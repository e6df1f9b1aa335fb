// Scene triggers: handed to the real Lua engine as JSON text, or built as
// trigger objects from conditions and actions registered by name that act
// on custom events.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/SceneFixtures.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/TriggerObj.h"
#include "foundation/EventDispatcher.h"
#include "foundation/ObjectFactory.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "support/LogCapture.h"
#include "support/LuaEval.h"

namespace kitestudio {
namespace {

using test::sceneRoot;

// Shared by every test here: TestCondition::detect and TestAction::done append to it, SetUp and
// dispatch clear it, and the tests read it to see which conditions were asked, in what order, and
// which actions ran.
std::vector<std::string> gTriggerLog;

// Reads its "name" and "holds" data items in either form.
class TestCondition : public BaseTriggerCondition {
 public:
  // Walks every entry of "dataitems" and keeps the last "name" and "holds" it meets; entries with
  // other keys are ignored, and any nonzero integer makes holds true.
  void serialize(const rapidjson::Value& val) override {
    DictionaryHelper* dict = DictionaryHelper::getInstance();
    for (int i = 0; i < dict->getArrayCount_json(val, "dataitems"); ++i) {
      const rapidjson::Value& item = dict->getSubDictionary_json(val, "dataitems", i);
      const std::string key = dict->getStringValue_json(item, "key", "");
      if (key == "name") name = dict->getStringValue_json(item, "value", "");
      if (key == "holds") holds = dict->getIntValue_json(item, "value") != 0;
    }
  }
  // In the binary form each item is a node whose child 0 holds the key text and child 1 the value
  // text, so "holds" is parsed from text with textToInt32.
  void serialize(KiteLoader* loader, stExpKiteNode* items) override {
    for (int i = 0; i < binaryChildCount(loader, items); ++i) {
      stExpKiteNode* item = binaryChild(loader, items, i);
      const std::string key = binaryValue(loader, binaryChild(loader, item, 0));
      const char* value = binaryValue(loader, binaryChild(loader, item, 1));
      if (key == "name") name = value;
      if (key == "holds") holds = kite::utils::textToInt32(value) != 0;
    }
  }
  // Logs "ask <name>" before answering, so a test can tell an asked condition that failed from one
  // never asked; the answer is fixed at load.
  bool detect() override {
    gTriggerLog.push_back("ask " + name);
    return holds;
  }
  std::string name;
  bool holds = false;
};

class TestAction : public BaseTriggerAction {
 public:
  // Takes the value of the first data item only, whatever its key.
  void serialize(const rapidjson::Value& val) override {
    DictionaryHelper* dict = DictionaryHelper::getInstance();
    name = dict->getStringValue_json(dict->getDictionaryFromArray_json(val, "dataitems", 0), "value", "");
  }
  // Child 1 of the first item is its value, as in TestCondition's binary reader.
  void serialize(KiteLoader* loader, stExpKiteNode* items) override {
    name = binaryValue(loader, binaryChild(loader, binaryChild(loader, items, 0), 1));
  }
  void done() override { gTriggerLog.push_back("act " + name); }
  std::string name;
};

// For example, condition("B", true) gives
// {"classname":"TestCondition","dataitems":[{"key":"name","value":"B"},{"key":"holds","value":1}]};
// names are spliced in as they stand, so they must hold no quote.
std::string condition(const std::string& name, bool holds) {
  return R"({"classname":"TestCondition","dataitems":[{"key":"name","value":")" + name +
         R"("},{"key":"holds","value":)" + (holds ? "1" : "0") + "}]}";
}
std::string action(const std::string& name) {
  return R"({"classname":"TestAction","dataitems":[{"key":"name","value":")" + name + "\"}]}";
}
// Event ids are written unquoted, so "-1" or a 20-digit id reaches the loader as a raw JSON
// number, which lets the tests feed ids outside any integer range.
std::string trigger(int id, const std::vector<std::string>& conditions, const std::vector<std::string>& actions,
                    const std::vector<std::string>& events) {
  std::vector<std::string> eventObjects;
  for (const std::string& e : events) eventObjects.push_back("{\"id\":" + e + "}");
  return "{\"id\":" + std::to_string(id) + ",\"conditions\":" + test::list(conditions) +
         ",\"actions\":" + test::list(actions) + ",\"events\":" + test::list(eventObjects) + "}";
}

class TriggerTest : public test::SceneTest {
 protected:
  // The loader makes conditions and actions from their "classname" through the object factory, so
  // both test classes are registered by name; the factory functions hand back autoreleased
  // objects.
  void SetUp() override {
    SceneTest::SetUp();
    if (IsSkipped()) return;
    kite::ObjectFactory* factory = kite::ObjectFactory::getInstance();
    factory->registerType(kite::ObjectFactory::TInfo("TestCondition", kite::ObjectFactory::InstanceFunc([] {
                                                       return static_cast<kite::Ref*>(
                                                           (new TestCondition())->autorelease());
                                                     })));
    factory->registerType(kite::ObjectFactory::TInfo(
        "TestAction",
        kite::ObjectFactory::InstanceFunc([] { return static_cast<kite::Ref*>((new TestAction())->autorelease()); })));
    // Starts each test with an empty log, whatever an earlier test left.
    gTriggerLog.clear();
  }
  // The log of one custom event, sorted (triggers of one priority may be
  // served in any order).
  static std::vector<std::string> dispatch(const std::string& event) {
    // Cleared first so the result holds only what this one event caused.
    gTriggerLog.clear();
    kite::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event);
    std::vector<std::string> sorted = gTriggerLog;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }
  // True only if both entries were logged and the first occurrence of the first comes earlier than
  // that of the second.
  static bool before(const std::string& first, const std::string& second) {
    auto a = std::find(gTriggerLog.begin(), gTriggerLog.end(), first);
    auto b = std::find(gTriggerLog.begin(), gTriggerLog.end(), second);
    return a != gTriggerLog.end() && b != gTriggerLog.end() && a < b;
  }
  kite::Node* loadTriggers(const std::string& triggers, bool binary) {
    // The given trigger objects are joined into the scene's triggers array and loaded in JSON or
    // binary form.
    return load("triggers", sceneRoot({}, {}, {}, "[" + triggers + "]"), binary);
  }
};

using V = std::vector<std::string>;

// Without a script engine: a trigger acts when one of its conditions holds,
// asks them in order and stops at the first that holds; one without
// conditions always acts; unknown classes and classes of the other base are
// skipped.
TEST_F(TriggerTest, ConditionsAndActionsByName) {
  // Trigger 1 lists A (false), B (true), then an action class, an unknown class and an entry
  // without a class, and has a condition class among its actions; trigger 2 has C (true) before D
  // (false).
  const std::string triggers = trigger(1,
                                       {condition("A", false), condition("B", true), action("wrong base"),
                                        R"({"classname":"Nope"})", R"({"dataitems":[]})"},
                                       {action("one"), condition("X", true)}, {"1", "2"}) +
                               "," + trigger(2, {condition("C", true), condition("D", false)}, {action("two")}, {"2"}) +
                               "," + trigger(3, {}, {action("three")}, {"1"}) + "," +
                               trigger(4, {condition("E", false)}, {action("four")}, {"1"});
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "json");
    ASSERT_NE(loadTriggers(triggers, binary), nullptr);
    // Draining the autorelease pool checks that the manager holds the triggers and their parts.
    kite::test::clearPool();
    EXPECT_EQ(TriggerMng::getInstance()->getTriggerCount(), 4u);
    // Event 1 reaches triggers 1, 3 and 4: trigger 1 asks A, then B, which holds, so it acts
    // "one"; trigger 3 acts without asking; trigger 4 asks E, which fails. No "act X" shows, since
    // the condition class among the actions was skipped.
    EXPECT_EQ(dispatch("1"), (V{"act one", "act three", "ask A", "ask B", "ask E"}));
    EXPECT_TRUE(before("ask A", "ask B") && before("ask B", "act one"));
    // Event 2 reaches triggers 1 and 2; trigger 2 stops at C, so D is never asked.
    EXPECT_EQ(dispatch("2"), (V{"act one", "act two", "ask A", "ask B", "ask C"}));
    EXPECT_EQ(dispatch("3"), V{});
    // With trigger 3 disabled, event 1 gives the same log minus "act three".
    TriggerMng::getInstance()->getTriggerObj(3)->setEnabled(false);
    EXPECT_EQ(dispatch("1"), (V{"act one", "ask A", "ask B", "ask E"}));
    TriggerMng::getInstance()->removeAll();
    EXPECT_EQ(dispatch("1"), V{});
  }
}

// Of two triggers with one id only the first is stored and acts, also after
// the pool let go of the second; event ids outside 0 to 999,999,999 are
// skipped and logged.
TEST_F(TriggerTest, DuplicateIdsAndEventIds) {
  // Of trigger 7's six event ids only 5 and 999999999 lie in range; the second trigger 7 differs
  // only in its action, so the log shows which one was kept.
  const std::string triggers =
      trigger(7, {}, {action("first")}, {"5", "-1", "1000000000", "5000000000", "99999999999999999999", "999999999"}) +
      "," + trigger(7, {}, {action("second")}, {"5"});
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "json");
    kite::test::LogCapture log;
    ASSERT_NE(loadTriggers(triggers, binary), nullptr);
    kite::test::clearPool();
    EXPECT_TRUE(log.contains("event id -1 skipped"));
    EXPECT_TRUE(log.contains("event id 1000000000 skipped"));
    EXPECT_TRUE(log.contains("a second trigger of id 7 is not stored"));
    ASSERT_EQ(TriggerMng::getInstance()->getTriggerCount(), 1u);
    // Two listeners: one per in-range event id, none for the skipped ones.
    EXPECT_EQ(TriggerMng::getInstance()->getTriggerObj(7)->getListenerCount(), 2u);
    EXPECT_EQ(dispatch("5"), V{"act first"});
    EXPECT_EQ(dispatch("999999999"), V{"act first"});
    EXPECT_EQ(dispatch("1000000000"), V{});
    EXPECT_EQ(dispatch("2147483647"), V{});
    // Destroying the manager also removes its listeners, so event 5 then does nothing.
    TriggerMng::destroyInstance();
    EXPECT_EQ(dispatch("5"), V{});
  }
}

// With the Lua engine: the scripts get kind 1 and compact JSON: a JSON
// scene's array as it stands, a binary scene's built from its members;
// nothing for an empty list.
class TriggerScriptTest : public TriggerTest {
 protected:
  // The hook counts its calls and records the kind and text of the last one; it returns true.
  void SetUp() override {
    TriggerTest::SetUp();
    if (IsSkipped()) return;
    lua = kite::LuaEngine::getInstance();
    kite::ScriptEngineManager::getInstance()->setScriptEngine(lua);
    lua->executeString(
        "calls = 0 "
        "function __onParseConfig(kind, text) calls = calls + 1 seenKind = kind seenText = text return true end");
  }
  // Only when SetUp got as far as the engine is the hook cleared and the engine removed, before
  // the base fixture tears down.
  void TearDown() override {
    if (lua) {
      lua->executeString("__onParseConfig = nil");
      kite::ScriptEngineManager::getInstance()->removeScriptEngine();
    }
    TriggerTest::TearDown();
  }
  // Returns the Lua expression's value as text, so numbers compare as strings like "1".
  std::string eval(const char* expr) { return kite::test::luaEvalToString(lua->getStack()->getState(), expr); }

  kite::LuaEngine* lua = nullptr;
};

TEST_F(TriggerScriptTest, ScriptsReceiveJson) {
  // Carries an extra "note" member and a float 0.1, to show what survives each form.
  const std::string triggers =
      R"({"id":3,"conditions":[{"classname":"C","note":"x","dataitems":[{"key":"k","value":2},)"
      R"({"key":"f","value":2.5},{"key":"s","value":"2"},{"key":"t","value":0.1}]}],)"
      R"("actions":[{"classname":"A","dataitems":[]}],"events":[{"id":1},{"id":2},{"id":3}]})";
  ASSERT_NE(loadTriggers(triggers, false), nullptr);
  EXPECT_EQ(eval("calls"), "1");
  EXPECT_EQ(eval("seenKind"), "1");
  // For a JSON scene the array text is handed over as written, "note" included.
  EXPECT_EQ(eval("seenText"), "[" + triggers + "]");
  // After the scripts get the text, the manager holds no triggers.
  EXPECT_EQ(TriggerMng::getInstance()->getTriggerCount(), 0u);

  ASSERT_NE(loadTriggers(triggers, true), nullptr);
  EXPECT_EQ(eval("calls"), "2");
  EXPECT_EQ(eval("seenKind"), "1");
  // Rebuilt from the binary members: "note" is gone and 0.1, stored as a float, prints as
  // 0.10000000149011612.
  EXPECT_EQ(eval("seenText"),
            R"([{"id":3,"conditions":[{"classname":"C","dataitems":[{"key":"k","value":2},)"
            R"({"key":"f","value":2.5},{"key":"s","value":"2"},{"key":"t","value":0.10000000149011612}]}],)"
            R"("actions":[{"classname":"A","dataitems":[]}],"events":[{"id":1},{"id":2},{"id":3}]}])");

  // A scene with an empty trigger list, in either form, does not call the hook.
  for (const bool binary : {false, true}) {
    ASSERT_NE(load("none", sceneRoot({}, {}), binary), nullptr);
    EXPECT_EQ(eval("calls"), "2");
  }
  // Nor does a scene with no "triggers" member at all.
  ASSERT_NE(load("missing", "{\"classname\":\"KTNode\"}", false), nullptr);
  EXPECT_EQ(eval("calls"), "2");
}

}  // namespace
}  // namespace kitestudio
