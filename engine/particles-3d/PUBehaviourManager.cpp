/*
 * A single manager built on first use registers the Slave type, with its translator and factory,
 * in one type table serving both lookups.
 */
#include "particles-3d/PUBehaviourManager.h"

#include "particles-3d/PUBehaviour.h"
#include "particles-3d/PUBehaviourTranslator.h"

namespace kite {

PUBehaviourManager* PUBehaviourManager::Instance() {
  // Shared by every caller.
  static PUBehaviourManager manager;
  return &manager;
}

PUBehaviourManager::PUBehaviourManager() {
  _types.add("Slave", std::make_unique<PUSlaveBehaviourTranslator>(), &puMakePart<PUSlaveBehaviour, PUBehaviour>);
}

PUScriptTranslator* PUBehaviourManager::getTranslator(const std::string& type) { return _types.translator(type); }

PUBehaviour* PUBehaviourManager::createBehaviour(const std::string& type) { return _types.make(type); }

}  // namespace kite
