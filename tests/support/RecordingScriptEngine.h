// A script engine that records what the engine sends it; install it with
// ScopedScriptEngine, which removes it again at the end of the scope.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/ScriptSupport.h"

namespace kite::test {

// Each sendEvent is recorded into events and handed to onEvent; the other protocol calls do
// nothing and return 0 or false. Tests set type and result to choose the answers and read events
// and removedHandlers.
class RecordingScriptEngine : public ScriptEngineProtocol {
 public:
  // Fields the event's type does not fill stay 0 or null.
  struct Sent {
    int type;
    int handler;       // timer and named events
    float elapse;      // timer events
    void* object;      // pair data: native object; timer data: node
    int action;        // pair data whose value is an int
  };

  // When deletions is given, it is incremented on destruction, so a test can see whether the
  // engine was deleted.
  explicit RecordingScriptEngine(int* deletions = nullptr) : _deletions(deletions) {}
  ~RecordingScriptEngine() override {
    if (_deletions) ++*_deletions;
  }

  ScriptType getScriptType() override { return type; }
  void removeScriptObjectByObject(Ref*) override {}
  void removeScriptHandler(int handler) override { removedHandlers.push_back(handler); }
  int executeString(const char*) override { return 0; }
  int executeScriptFile(const char*) override { return 0; }
  int executeGlobalFunction(const char*) override { return 0; }
  // Schedule events read ScriptTimerData. Node events read ScriptPairData, whose value must point
  // to an int. Other types are recorded with their type only.
  int sendEvent(ScriptEvent* evt) override {
    Sent sent{evt->type, 0, 0.0f, nullptr, 0};
    if (evt->type == kScheduleEvent) {
      auto* data = static_cast<ScriptTimerData*>(evt->data);
      sent.handler = data->handler;
      sent.elapse = data->elapse;
      sent.object = data->node;
    } else if (evt->type == kNodeEvent) {
      auto* data = static_cast<ScriptPairData*>(evt->data);
      sent.object = data->nativeObject;
      sent.action = *static_cast<int*>(data->value);
    }
    events.push_back(sent);
    // onEvent runs after the record is stored, so events already includes sent.
    if (onEvent) onEvent(sent);
    // Every event gets the same answer, result.
    return result;
  }
  bool handleAssert(const char*) override { return false; }
  void setCalledFromScript(bool called) override { calledFromScript = called; }
  bool isCalledFromScript() override { return calledFromScript; }
  bool parseConfig(ConfigType, const std::string&) override { return false; }

  ScriptType type = kScriptTypeLua;
  int result = 0;
  bool calledFromScript = false;
  std::vector<Sent> events;
  std::vector<int> removedHandlers;
  std::function<void(const Sent&)> onEvent;

 private:
  int* _deletions;
};

// Installs the engine as the manager's script engine for this object's lifetime;
// removeScriptEngine runs on destruction.
class ScopedScriptEngine {
 public:
  explicit ScopedScriptEngine(RecordingScriptEngine* engine) : _engine(engine) {
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
  }
  ~ScopedScriptEngine() { ScriptEngineManager::getInstance()->removeScriptEngine(); }
  // Lets a test write scoped->events.
  RecordingScriptEngine* operator->() const { return _engine; }
  RecordingScriptEngine& get() const { return *_engine; }

 private:
  RecordingScriptEngine* _engine;
};

}  // namespace kite::test
