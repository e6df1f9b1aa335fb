/*
 * Releases pooled objects when their pool is cleared, and keeps the pools on a stack. Each
 * AutoreleasePool pushes itself onto the PoolManager stack when built. When destroyed it clears
 * itself and then pops the top entry, so pools must be destroyed in reverse order of creation. The
 * manager is created on first use together with a default pool.
 */
#include "foundation/AutoreleasePool.h"

#include <algorithm>
#include <new>

#include "foundation/Ref.h"

namespace kite {

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
  _managedObjectArray.reserve(150);
  PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
  clear();
  PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object) { _managedObjectArray.push_back(object); }

void AutoreleasePool::clear() {
  // Move the entries out first: objects autoreleased by destructors that run
  // below land in the fresh sequence and wait for the next clear.
  std::vector<Ref*> releasings;
  releasings.swap(_managedObjectArray);
  // An object added twice is released twice.
  for (Ref* obj : releasings) obj->release();
}

bool AutoreleasePool::contains(Ref* object) const {
  return std::find(_managedObjectArray.begin(), _managedObjectArray.end(), object) !=
         _managedObjectArray.end();
}

PoolManager* PoolManager::s_singleInstance = nullptr;

PoolManager* PoolManager::getInstance() {
  if (!s_singleInstance) {
    s_singleInstance = new (std::nothrow) PoolManager();
    // s_singleInstance is already set, so the pool's constructor, which calls getInstance, pushes
    // onto this manager instead of creating another.
    new AutoreleasePool("kite autorelease pool");
  }
  return s_singleInstance;
}

void PoolManager::destroyInstance() {
  delete s_singleInstance;
  s_singleInstance = nullptr;
}

PoolManager::PoolManager() { _releasePoolStack.reserve(10); }

// Each pool deleted here pops itself through getInstance, which still returns this manager until
// destroyInstance nulls the pointer, so the stack shrinks and the loop ends.
PoolManager::~PoolManager() {
  while (!_releasePoolStack.empty()) delete _releasePoolStack.back();
}

AutoreleasePool* PoolManager::getCurrentPool() const { return _releasePoolStack.back(); }

bool PoolManager::isObjectInPools(Ref* object) const {
  for (const auto* pool : _releasePoolStack)
    if (pool->contains(object)) return true;
  return false;
}

void PoolManager::push(AutoreleasePool* pool) { _releasePoolStack.push_back(pool); }
void PoolManager::pop() { _releasePoolStack.pop_back(); }

}  // namespace kite
