// Reference-counted dictionary of retained objects keyed by text or by
// integer (one kind per dictionary), iterated in insertion order.
#pragma once

#include <uthash.h>

#include <cstdint>
#include <string>

#include "foundation/Clonable.h"
#include "foundation/Ref.h"

namespace kite {

class DictElement {
 public:
  // Text keys keep at most their last 256 bytes.
  static constexpr size_t MAX_KEY_LEN = 256;

  DictElement(const std::string& key, Ref* object);
  DictElement(int64_t key, Ref* object);

  const char* getStrKey() const { return _strKey; }
  int64_t getIntKey() const { return _intKey; }
  Ref* getObject() const { return _object; }

  char _strKey[MAX_KEY_LEN + 1];
  int64_t _intKey;
  Ref* _object;
  UT_hash_handle hh;
};

class __Dictionary : public Ref, public Clonable {
 public:
  enum class DictType { NONE = 0, STRING, INT };

  static __Dictionary* create();

  __Dictionary() = default;
  ~__Dictionary() override;

  bool init() { return true; }

  // Retains the object; a key already present moves to the end of the order.
  void setObject(Ref* object, const std::string& key);
  void setObject(Ref* object, int64_t key);
  // Null when absent. The object is not retained.
  Ref* objectForKey(const std::string& key);
  Ref* objectForKey(int64_t key);
  void removeObjectForKey(const std::string& key);
  void removeObjectForKey(int64_t key);
  void removeObjectForElememt(DictElement* element);
  void removeAllObjects();

  DictType getDictType() const { return _dictType; }

  virtual void acceptVisitor(DataVisitor& visitor);
  __Dictionary* clone() const override;

  // Head of the element list, in insertion order; the hash table hangs off it.
  DictElement* _elements = nullptr;
  DictType _dictType = DictType::NONE;

 private:
  void setObjectUnSafe(Ref* object, const std::string& key);
  void setObjectUnSafe(Ref* object, int64_t key);
  bool canSet(Ref* object, DictType kind);
  bool useKind(DictType kind, bool setting);
};

}  // namespace kite

// Visits every element in insertion order; the current one may be removed.
#define KT_DICT_FOREACH(__dict__, __el__)                      \
  kite::DictElement* pTmp##__dict__##__el__ = nullptr;         \
  if (__dict__)                                                \
  HASH_ITER(hh, (__dict__)->_elements, __el__, pTmp##__dict__##__el__)
