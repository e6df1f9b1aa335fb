// Reference-counted array of retained objects over ktArray. Index-based
// calls refuse indexes out of range.
#pragma once

#include <sys/types.h>

#include <string>

#include "foundation/Clonable.h"
#include "foundation/Ref.h"
#include "foundation/ktArray.h"

namespace kite {

class __Array : public Ref, public Clonable {
 public:
  static __Array* create();
  static __Array* createWithObject(Ref* object);
  static __Array* createWithCapacity(ssize_t capacity);
  // A clone of the other array; null for a null one.
  static __Array* createWithArray(__Array* otherArray);
  // The property-list array in the file, each element as a __String of its
  // text form (nested containers give empty strings); autoreleased.
  static __Array* createWithContentsOfFile(const std::string& fileName);
  // The same, owned by the caller (not autoreleased).
  static __Array* createWithContentsOfFileThreadSafe(const std::string& fileName);

  __Array() = default;
  ~__Array() override;

  bool init();
  bool initWithObject(Ref* object);
  bool initWithCapacity(ssize_t capacity);

  ssize_t count() const { return _data->num; }
  ssize_t capacity() const { return _data->max; }
  // Null when the index is out of range.
  Ref* getObjectAtIndex(ssize_t index) const;
  Ref* getLastObject() const;
  ssize_t getIndexOfObject(Ref* object) const;
  bool containsObject(Ref* object) const;
  Ref* getRandomObject() const;
  // True when every entry of this array is at the same index in the other.
  bool isEqualToArray(__Array* otherArray) const;

  void addObject(Ref* object);
  void addObjectsFromArray(__Array* otherArray);
  void insertObject(Ref* object, ssize_t index);
  void removeLastObject(bool releaseObj = true);
  void removeObject(Ref* object, bool releaseObj = true);
  void removeObjectAtIndex(ssize_t index, bool releaseObj = true);
  void removeObjectsInArray(__Array* otherArray);
  void removeAllObjects();
  void fastRemoveObject(Ref* object);
  void fastRemoveObjectAtIndex(ssize_t index);
  void exchangeObject(Ref* object1, Ref* object2);
  void exchangeObjectAtIndex(ssize_t index1, ssize_t index2);
  // The replaced object is released whatever releaseObject says.
  void replaceObjectAtIndex(ssize_t index, Ref* object, bool releaseObject = true);
  void reverseObjects();
  void reduceMemoryFootprint();

  virtual void acceptVisitor(DataVisitor& visitor);
  __Array* clone() const override;

  ktArray* _data = nullptr;
};

}  // namespace kite
