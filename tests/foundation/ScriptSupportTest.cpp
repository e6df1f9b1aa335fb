#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/AutoreleasePool.h"
#include "foundation/LegacyArray.h"
#include "foundation/Scheduler.h"
#include "foundation/ScriptSupport.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "support/RecordingScriptEngine.h"

using namespace kite;
using kite::test::RecordingScriptEngine;
using kite::test::ScopedScriptEngine;
using kite::test::clearPool;

namespace {
Node* fakeNode() { return reinterpret_cast<Node*>(static_cast<uintptr_t>(0x1000)); }
}  // namespace

// Installing the same engine keeps it; installing another deletes the old one.
TEST(ScriptEngineManager, SetScriptEngine) {
  int deletedA = 0, deletedB = 0;
  auto* a = new RecordingScriptEngine(&deletedA);
  auto* manager = ScriptEngineManager::getInstance();
  manager->setScriptEngine(a);
  manager->setScriptEngine(a);
  EXPECT_EQ(deletedA, 0);
  EXPECT_EQ(manager->getScriptEngine(), a);
  manager->setScriptEngine(new RecordingScriptEngine(&deletedB));
  EXPECT_EQ(deletedA, 1);
  manager->removeScriptEngine();
  EXPECT_EQ(deletedB, 1);
  EXPECT_EQ(manager->getScriptEngine(), nullptr);
}

// Entry ids count up by one across entries; destroying one releases its timer and its handler once.
TEST(ScriptEngineManager, SchedulerEntryLifecycle) {
  ScopedScriptEngine engine(new RecordingScriptEngine());
  auto* first = SchedulerScriptHandlerEntry::create(21, 0.5f, true);
  auto* second = SchedulerScriptHandlerEntry::create(0, 0.5f, false);
  EXPECT_EQ(second->getEntryId(), first->getEntryId() + 1);
  EXPECT_EQ(first->getHandler(), 21);
  EXPECT_TRUE(first->isPaused());
  EXPECT_FALSE(first->isMarkedForDeletion());
  ASSERT_NE(first->getTimer(), nullptr);
  EXPECT_EQ(first->getTimer()->getScriptHandler(), 21);
  EXPECT_FLOAT_EQ(first->getTimer()->getInterval(), 0.5f);
  clearPool();
  EXPECT_EQ(engine->removedHandlers, (std::vector<int>{21}));
}

// Node events: Lua always sends; JS skips and clears a call from script; JS-extended skips and keeps it.
TEST(ScriptEngineManager, SendNodeEvents) {
  ScopedScriptEngine engine(new RecordingScriptEngine());
  ScriptEngineManager::sendNodeEventToLua(fakeNode(), 4);
  ASSERT_EQ(engine->events.size(), 1u);
  EXPECT_EQ(engine->events[0].type, kNodeEvent);
  EXPECT_EQ(engine->events[0].object, fakeNode());
  EXPECT_EQ(engine->events[0].action, 4);

  engine->result = 1;
  EXPECT_TRUE(ScriptEngineManager::sendNodeEventToJS(fakeNode(), 0));
  EXPECT_TRUE(ScriptEngineManager::sendNodeEventToJSExtended(fakeNode(), 1));
  engine->result = 0;
  EXPECT_FALSE(ScriptEngineManager::sendNodeEventToJS(fakeNode(), 0));
  EXPECT_EQ(engine->events.size(), 4u);

  engine->calledFromScript = true;
  EXPECT_FALSE(ScriptEngineManager::sendNodeEventToJSExtended(fakeNode(), 2));
  EXPECT_TRUE(engine->calledFromScript);
  EXPECT_FALSE(ScriptEngineManager::sendNodeEventToJS(fakeNode(), 2));
  EXPECT_FALSE(engine->calledFromScript);
  EXPECT_EQ(engine->events.size(), 4u);
}

// Without an engine the senders log and send nothing.
TEST(ScriptEngineManager, SendWithoutEngine) {
  kite::test::LogCapture logs;
  ScriptEngineManager::getInstance()->removeScriptEngine();
  ScriptEngineManager::sendNodeEventToLua(fakeNode(), 0);
  EXPECT_FALSE(ScriptEngineManager::sendNodeEventToJS(fakeNode(), 0));
  EXPECT_TRUE(logs.contains("no script engine installed"));
}

// Named event texts are cut to 63 bytes and terminated; a missing class name is zero-filled.
TEST(ScriptEngineManager, NamedEventDataBounds) {
  const std::string longName(100, 'n');
  const std::string exact(64, 'e');
  struct Case {
    const char* name;
    const char* className;
    std::string expectName;
    std::string expectClass;
  } cases[] = {
      {"click", "Button", "click", "Button"},
      {longName.c_str(), exact.c_str(), std::string(63, 'n'), std::string(63, 'e')},
      {nullptr, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    ScriptNamedEventData data(3, c.name, nullptr, c.className);
    EXPECT_EQ(std::string(data.eventName), c.expectName);
    EXPECT_EQ(std::string(data.eventSourceClassName), c.expectClass);
    EXPECT_EQ(data.eventName[63], '\0');
    EXPECT_EQ(data.eventSourceClassName[63], '\0');
    if (!c.className) {
      for (char ch : data.eventSourceClassName) EXPECT_EQ(ch, '\0');
    }
  }
}

namespace {
// A centre whose observer list the test fills.
class FilledCenter : public __NotificationCenter {
 public:
  void add(const std::string& name, int handler) {
    auto* observer = new NotificationObserver(name, handler);
    _observers->addObject(observer);
    observer->release();
  }
};
}  // namespace

// The first observer with the name wins; an empty name or no match gives 0.
TEST(NotificationCenter, ObserverHandlerByName) {
  auto* center = new FilledCenter();
  center->add("", 4);
  center->add("login", 7);
  center->add("login", 8);
  center->add("pay", 9);
  EXPECT_EQ(center->getObserverHandlerByName("login"), 7);
  EXPECT_EQ(center->getObserverHandlerByName("pay"), 9);
  EXPECT_EQ(center->getObserverHandlerByName(""), 0);
  EXPECT_EQ(center->getObserverHandlerByName("logout"), 0);
  center->release();
  EXPECT_EQ(__NotificationCenter::getInstance()->getObserverHandlerByName("login"), 0);
  __NotificationCenter::destroyInstance();
}
