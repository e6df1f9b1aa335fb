/*
 * Keeps one table of event handler types, filled once when the single instance is built, that maps
 * each type name to a script translator and a factory. Both lookups just forward to that table.
 */
#include "particles-3d/PUEventHandlerManager.h"

#include "particles-3d/PUEventHandlerTypes.h"

namespace kite {

PUEventHandlerManager* PUEventHandlerManager::Instance() {
  // A function-local static: built on the first call, with its initialization guarded by the
  // language, and kept until the program exits. Callers never own it.
  static PUEventHandlerManager manager;
  return &manager;
}

PUEventHandlerManager::PUEventHandlerManager() {
  // In lookup order.
  _types.add("DoAffector", std::make_unique<PUDoAffectorEventHandlerTranslator>(),
             &puMakePart<PUDoAffectorEventHandler, PUEventHandler>);
  _types.add("DoEnableComponent", std::make_unique<PUDoEnableComponentEventHandlerTranslator>(),
             &puMakePart<PUDoEnableComponentEventHandler, PUEventHandler>);
  _types.add("DoExpire", std::make_unique<PUDoExpireEventHandlerTranslator>(),
             &puMakePart<PUDoExpireEventHandler, PUEventHandler>);
  _types.add("DoFreeze", std::make_unique<PUDoFreezeEventHandlerTranslator>(),
             &puMakePart<PUDoFreezeEventHandler, PUEventHandler>);
  _types.add("DoPlacementParticle", std::make_unique<PUDoPlacementParticleEventHandlerTranslator>(),
             &puMakePart<PUDoPlacementParticleEventHandler, PUEventHandler>);
  _types.add("DoScale", std::make_unique<PUDoScaleEventHandlerTranslator>(),
             &puMakePart<PUDoScaleEventHandler, PUEventHandler>);
  _types.add("DoStopSystem", std::make_unique<PUDoStopSystemEventHandlerTranslator>(),
             &puMakePart<PUDoStopSystemEventHandler, PUEventHandler>);
}

PUScriptTranslator* PUEventHandlerManager::getTranslator(const std::string& type) { return _types.translator(type); }

// Each call makes a new handler through the factory registered for that name.
PUEventHandler* PUEventHandlerManager::createEventHandler(const std::string& type) { return _types.make(type); }

}  // namespace kite
