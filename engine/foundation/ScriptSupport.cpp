/*
 * Backs script handler entries, the script engine manager singleton, the node-event helpers and
 * the legacy notification centre lookup. Each handler entry takes the next id from a file-level
 * counter. When an entry is destroyed, it asks the installed engine to drop its handler. The
 * manager owns its engine: replacing or removing that engine deletes it. Node events are wrapped
 * in stack-held ScriptPairData and ScriptEvent objects and passed to sendEvent.
 */
#include "foundation/ScriptSupport.h"

#include <cstring>
#include <new>

#include "foundation/LegacyArray.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/Scheduler.h"

namespace kite {

namespace {
ScriptEngineManager* s_pSharedScriptEngineManager = nullptr;
__NotificationCenter* s_sharedNotificationCenter = nullptr;
// The last id handed out; the first entry gets 1, so 0 never names an entry here.
int s_scriptHandlerEntryLastId = 0;

// Copies at most size-1 bytes and terminates; a null text gives "".
void copyBoundedText(char* out, size_t size, const char* text) {
  std::memset(out, 0, size);
  if (!text) return;
  size_t length = strnlen(text, size - 1);
  std::memcpy(out, text, length);
}

ScriptEngineProtocol* installedEngine(const char* caller) {
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine) log("ScriptEngineManager::%s: no script engine installed", caller);
  return engine;
}

// The action is passed by the address of this local copy, so it is valid only during sendEvent.
int sendNodeEvent(ScriptEngineProtocol* engine, Node* node, int action) {
  ScriptPairData data(node, &action);
  ScriptEvent event(kNodeEvent, &data);
  return engine->sendEvent(&event);
}
}  // namespace

// ------------------------------------------------------ handler entries

ScriptHandlerEntry::ScriptHandlerEntry(int handler) : _handler(handler), _entryId(++s_scriptHandlerEntryLastId) {}

ScriptHandlerEntry* ScriptHandlerEntry::create(int handler) {
  auto* entry = new (std::nothrow) ScriptHandlerEntry(handler);
  // The autoreleased entry must be retained by whoever keeps it.
  if (entry) entry->autorelease();
  return entry;
}

ScriptHandlerEntry::~ScriptHandlerEntry() {
  // Handler 0 means none; the engine is told to drop the handler only if an engine is installed.
  if (_handler != 0) {
    if (auto* engine = ScriptEngineManager::getInstance()->getScriptEngine()) engine->removeScriptHandler(_handler);
    _handler = 0;
  }
}

SchedulerScriptHandlerEntry::SchedulerScriptHandlerEntry(int handler) : ScriptHandlerEntry(handler) {}

SchedulerScriptHandlerEntry* SchedulerScriptHandlerEntry::create(int handler, float interval, bool paused) {
  auto* entry = new (std::nothrow) SchedulerScriptHandlerEntry(handler);
  if (entry && entry->init(interval, paused)) {
    entry->autorelease();
    return entry;
  }
  // Not yet autoreleased, so a failed init is deleted directly.
  delete entry;
  return nullptr;
}

bool SchedulerScriptHandlerEntry::init(float interval, bool paused) {
  // The entry owns this timer's reference and releases it in its destructor.
  _timer = new (std::nothrow) TimerScriptHandler();
  if (!_timer) return false;
  _timer->initWithScriptHandler(_handler, interval);
  _paused = paused;
  _markedForDeletion = false;
  return true;
}

SchedulerScriptHandlerEntry::~SchedulerScriptHandlerEntry() {
  if (_timer) _timer->release();
}

ScriptNamedEventData::ScriptNamedEventData(int inHandler, const char* inName, Ref* inSource,
                                           const char* inClassName)
    : handler(inHandler), eventSource(inSource) {
  copyBoundedText(eventName, sizeof(eventName), inName);
  copyBoundedText(eventSourceClassName, sizeof(eventSourceClassName), inClassName);
}

// --------------------------------------------------------------- manager

ScriptEngineManager::~ScriptEngineManager() { removeScriptEngine(); }

ScriptEngineManager* ScriptEngineManager::getInstance() {
  // Created on first use, with no locking.
  if (!s_pSharedScriptEngineManager) s_pSharedScriptEngineManager = new (std::nothrow) ScriptEngineManager();
  return s_pSharedScriptEngineManager;
}

void ScriptEngineManager::destroyInstance() {
  // The destructor deletes the installed engine too.
  delete s_pSharedScriptEngineManager;
  s_pSharedScriptEngineManager = nullptr;
}

bool ScriptEngineManager::hasInstance() { return s_pSharedScriptEngineManager != nullptr; }

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* scriptEngine) {
  // Installing the same engine again is a no-op, so it is not deleted.
  if (_scriptEngine == scriptEngine) return;
  removeScriptEngine();
  _scriptEngine = scriptEngine;
}

void ScriptEngineManager::sendObjectGone(void* object) {
  if (!object || !s_pSharedScriptEngineManager) return;
  // Does not create the manager when none exists.
  if (auto* engine = s_pSharedScriptEngineManager->getScriptEngine()) engine->removeScriptObjectByPointer(object);
}

void ScriptEngineManager::sendNodeEventToLua(Node* node, int action) {
  if (auto* engine = installedEngine("sendNodeEventToLua")) sendNodeEvent(engine, node, action);
}

bool ScriptEngineManager::sendNodeEventToJS(Node* node, int action) {
  auto* engine = installedEngine("sendNodeEventToJS");
  if (!engine) return false;
  // A call that came from script clears the flag and sends nothing, so the suppression lasts one
  // call; the extended variant leaves the flag set.
  if (engine->isCalledFromScript()) {
    engine->setCalledFromScript(false);
    return false;
  }
  return sendNodeEvent(engine, node, action) != 0;
}

bool ScriptEngineManager::sendNodeEventToJSExtended(Node* node, int action) {
  auto* engine = installedEngine("sendNodeEventToJSExtended");
  if (!engine || engine->isCalledFromScript()) return false;
  return sendNodeEvent(engine, node, action) != 0;
}

void ScriptEngineManager::removeScriptEngine() {
  if (_scriptEngine) {
    auto* engine = _scriptEngine;
    // Cleared before the delete, so code run by the engine's destructor that asks the manager for
    // the engine gets null.
    _scriptEngine = nullptr;
    delete engine;
  }
}

// ---------------------------------------------------- notification centre

__NotificationCenter* __NotificationCenter::getInstance() {
  if (!s_sharedNotificationCenter) s_sharedNotificationCenter = new (std::nothrow) __NotificationCenter();
  return s_sharedNotificationCenter;
}

void __NotificationCenter::destroyInstance() {
  KT_SAFE_RELEASE_NULL(s_sharedNotificationCenter);
}

__NotificationCenter::__NotificationCenter() {
  _observers = __Array::createWithCapacity(3);
  // Retained here and released in the destructor.
  if (_observers) _observers->retain();
}

__NotificationCenter::~__NotificationCenter() { KT_SAFE_RELEASE(_observers); }

int __NotificationCenter::getObserverHandlerByName(const std::string& name) {
  if (name.empty() || !_observers) return 0;
  for (ssize_t i = 0; i < _observers->count(); ++i) {
    Ref* object = _observers->getObjectAtIndex(i);
    // A null slot ends the search.
    if (!object) break;
    auto* observer = dynamic_cast<NotificationObserver*>(object);
    if (observer && observer->getName() == name) return observer->getHandler();
  }
  return 0;
}

}  // namespace kite
