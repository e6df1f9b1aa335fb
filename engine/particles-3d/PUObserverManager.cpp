#include "particles-3d/PUObserverManager.h"

namespace kite {

PUObserverManager* PUObserverManager::Instance() {
  static PUObserverManager manager;
  return &manager;
}

PUScriptTranslator* PUObserverManager::getTranslator(const std::string&) { return nullptr; }

PUObserver* PUObserverManager::createObserver(const std::string&) { return nullptr; }

}  // namespace kite
