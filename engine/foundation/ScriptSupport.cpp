#include "foundation/ScriptSupport.h"

#include <new>

namespace kite {

namespace {
ScriptEngineManager* s_pSharedScriptEngineManager = nullptr;
}

ScriptEngineManager::~ScriptEngineManager() { removeScriptEngine(); }

ScriptEngineManager* ScriptEngineManager::getInstance() {
  if (!s_pSharedScriptEngineManager) s_pSharedScriptEngineManager = new (std::nothrow) ScriptEngineManager();
  return s_pSharedScriptEngineManager;
}

void ScriptEngineManager::destroyInstance() {
  delete s_pSharedScriptEngineManager;
  s_pSharedScriptEngineManager = nullptr;
}

bool ScriptEngineManager::hasInstance() { return s_pSharedScriptEngineManager != nullptr; }

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* scriptEngine) {
  if (_scriptEngine == scriptEngine) return;
  removeScriptEngine();
  _scriptEngine = scriptEngine;
}

void ScriptEngineManager::removeScriptEngine() {
  if (_scriptEngine) {
    auto* engine = _scriptEngine;
    _scriptEngine = nullptr;
    delete engine;
  }
}

}  // namespace kite
