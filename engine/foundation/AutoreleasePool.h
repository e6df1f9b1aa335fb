// Autorelease pools: objects added here are released once per entry when the
// pool is cleared (the director clears the current pool after every frame).
#pragma once

#include <string>
#include <vector>

namespace kite {

class Ref;

class AutoreleasePool {
 public:
  explicit AutoreleasePool(const std::string& name);
  ~AutoreleasePool();

  void addObject(Ref* object);
  void clear();
  bool contains(Ref* object) const;
  size_t getObjectCount() const { return _managedObjectArray.size(); }
  const std::string& getName() const { return _name; }

 private:
  std::vector<Ref*> _managedObjectArray;
  std::string _name;
};

class PoolManager {
 public:
  static PoolManager* getInstance();
  static void destroyInstance();

  AutoreleasePool* getCurrentPool() const;
  bool isObjectInPools(Ref* object) const;

 private:
  friend class AutoreleasePool;
  PoolManager();
  ~PoolManager();
  void push(AutoreleasePool* pool);
  void pop();

  static PoolManager* s_singleInstance;
  std::vector<AutoreleasePool*> _releasePoolStack;
};

}  // namespace kite
