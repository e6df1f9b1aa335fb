#include "particles-3d/PUAffectorManager.h"

namespace kite {

PUAffectorManager* PUAffectorManager::Instance() {
  static PUAffectorManager manager;
  return &manager;
}

PUScriptTranslator* PUAffectorManager::getTranslator(const std::string&) { return nullptr; }

PUAffector* PUAffectorManager::createAffector(const std::string&) { return nullptr; }

}  // namespace kite
