/*
 * Implements intrusive reference counting. Each object starts with a count of one and gets an id
 * from an atomic counter. A weak handle is cleared when destruction begins. On destruction the
 * object is also removed from the script engine.
 */
#include "foundation/Ref.h"

#include <atomic>

#include "foundation/AutoreleasePool.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"

namespace kite {

namespace {
// Wraps silently; atomic, as loaders make objects on worker threads too.
std::atomic<unsigned int> s_lastObjectId{0};
}

Ref::Ref() : _ID(++s_lastObjectId) {}

Ref::WeakHandle Ref::getWeakHandle() {
  // The handle is made on first request and shared by every later caller.
  if (!_weak.handle) _weak.handle = std::make_shared<Ref*>(this);
  return _weak.handle;
}

Ref::~Ref() {
  // The handle is cleared first, so WeakRef reads null for the rest of the teardown.
  expireWeakHandle();
  // With a Lua id the manager is always queried. Otherwise it is queried only if it exists and the
  // engine is JavaScript.
  if (_luaID) {
    if (auto* engine = ScriptEngineManager::getInstance()->getScriptEngine())
      engine->removeScriptObjectByObject(this);
  } else if (ScriptEngineManager::hasInstance()) {
    auto* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (engine && engine->getScriptType() == kScriptTypeJavascript)
      engine->removeScriptObjectByObject(this);
  }
}

void Ref::retain() { ++_referenceCount; }

void Ref::release() {
  if (_referenceCount == 0) {
    // Outside the contract; refuse rather than wrap and double-delete.
    log("Ref::release: object %p (id %u) has no reference left", static_cast<void*>(this), _ID);
    return;
  }
  // The object must have been allocated with new.
  if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
  PoolManager::getInstance()->getCurrentPool()->addObject(this);
  return this;
}

}  // namespace kite
