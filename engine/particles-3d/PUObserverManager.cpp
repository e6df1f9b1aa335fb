/*
 * Keeps one process-wide table that maps each observer type name to a script translator and a
 * factory for that type. Both lookups use the same table, so a name registered here is known to
 * the script compiler and to the factory at once. The private constructor fills the table on the
 * first call to Instance.
 */
#include "particles-3d/PUObserverManager.h"

#include "particles-3d/PUObserverTypes.h"

namespace kite {

PUObserverManager* PUObserverManager::Instance() {
  // A function-local static, built on the first call and shared by every later call.
  static PUObserverManager manager;
  return &manager;
}

PUObserverManager::PUObserverManager() {
  // In lookup order.
  _types.add("OnClear", std::make_unique<PUOnClearObserverTranslator>(), &puMakePart<PUOnClearObserver, PUObserver>);
  _types.add("OnCollision", std::make_unique<PUOnCollisionObserverTranslator>(),
             &puMakePart<PUOnCollisionObserver, PUObserver>);
  _types.add("OnCount", std::make_unique<PUOnCountObserverTranslator>(), &puMakePart<PUOnCountObserver, PUObserver>);
  _types.add("OnEmission", std::make_unique<PUOnEmissionObserverTranslator>(),
             &puMakePart<PUOnEmissionObserver, PUObserver>);
  _types.add("OnEventFlag", std::make_unique<PUOnEventFlagObserverTranslator>(),
             &puMakePart<PUOnEventFlagObserver, PUObserver>);
  _types.add("OnExpire", std::make_unique<PUOnExpireObserverTranslator>(), &puMakePart<PUOnExpireObserver, PUObserver>);
  _types.add("OnPosition", std::make_unique<PUOnPositionObserverTranslator>(),
             &puMakePart<PUOnPositionObserver, PUObserver>);
  _types.add("OnQuota", std::make_unique<PUOnQuotaObserverTranslator>(), &puMakePart<PUOnQuotaObserver, PUObserver>);
  _types.add("OnRandom", std::make_unique<PUOnRandomObserverTranslator>(), &puMakePart<PUOnRandomObserver, PUObserver>);
  _types.add("OnTime", std::make_unique<PUOnTimeObserverTranslator>(), &puMakePart<PUOnTimeObserver, PUObserver>);
  _types.add("OnVelocity", std::make_unique<PUOnVelocityObserverTranslator>(),
             &puMakePart<PUOnVelocityObserver, PUObserver>);
}

PUScriptTranslator* PUObserverManager::getTranslator(const std::string& type) { return _types.translator(type); }

PUObserver* PUObserverManager::createObserver(const std::string& type) { return _types.make(type); }

}  // namespace kite
