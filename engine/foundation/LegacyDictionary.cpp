/*
 * Maps either text keys or 64-bit integer keys to retained objects in a uthash table that is
 * linked through each DictElement's hh handle. The first successful setObject fixes the
 * dictionary's key kind. After that, any set, lookup or removal with the other kind is refused.
 * Text keys are cut to their last MAX_KEY_LEN bytes before hashing, so two long keys with the same
 * tail share one slot. Removing an element unlinks it from the table, frees it and then releases
 * its object.
 */
#include "foundation/LegacyDictionary.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/Log.h"
#include "foundation/Macros.h"

namespace kite {

namespace {

// The stored form of a text key: its last MAX_KEY_LEN bytes.
std::string storedKey(const std::string& key) {
  // A key that is 3 bytes over MAX_KEY_LEN loses its first 3 bytes.
  if (key.size() <= DictElement::MAX_KEY_LEN) return key;
  return key.substr(key.size() - DictElement::MAX_KEY_LEN);
}

// Adds the object under the key, first removing an element that holds another
// object there; that object stays alive until the new element is in.
template <class AddFn>
void replaceOrAdd(__Dictionary* dict, Ref* object, const void* key, size_t length, AddFn add) {
  DictElement* element = nullptr;
  HASH_FIND(hh, dict->_elements, key, length, element);
  // Setting the same object again under its key changes nothing, so no release and retain pair is
  // made on it.
  if (element && element->_object == object) return;
  Ref* old = element ? element->_object : nullptr;
  KT_SAFE_RETAIN(old);
  // When the key is new, the element is null and this call returns at once, so the code simply
  // adds.
  dict->removeObjectForElememt(element);
  add();
  KT_SAFE_RELEASE(old);
}

}  // namespace

DictElement::DictElement(const std::string& key, Ref* object) : _intKey(0), _object(object) {
  std::string stored = storedKey(key);
  // This cannot overflow _strKey because storedKey keeps at most MAX_KEY_LEN bytes and one byte is
  // left for the terminator.
  memcpy(_strKey, stored.data(), stored.size());
  _strKey[stored.size()] = '\0';
  // The hash handle starts zeroed before the element goes into the table.
  memset(&hh, 0, sizeof(hh));
}

DictElement::DictElement(int64_t key, Ref* object) : _intKey(key), _object(object) {
  _strKey[0] = '\0';
  memset(&hh, 0, sizeof(hh));
}

__Dictionary* __Dictionary::create() {
  auto* ret = new (std::nothrow) __Dictionary();
  if (ret) ret->autorelease();
  return ret;
}

__Dictionary::~__Dictionary() { removeAllObjects(); }

bool __Dictionary::canSet(Ref* object, DictType kind) {
  if (!object) {
    log("__Dictionary: refusing a null object");
    return false;
  }
  return useKind(kind, true);
}

// A set on an untyped dictionary adopts the given kind. A lookup or removal on an untyped
// dictionary fails without a log. A kind mismatch is logged and refused.
bool __Dictionary::useKind(DictType kind, bool setting) {
  if (_dictType == DictType::NONE && setting) _dictType = kind;
  if (_dictType == kind) return true;
  if (_dictType != DictType::NONE) log("__Dictionary: key of the wrong kind for this dictionary");
  return false;
}

void __Dictionary::setObject(Ref* object, const std::string& key) {
  if (!canSet(object, DictType::STRING)) return;
  std::string stored = storedKey(key);
  replaceOrAdd(this, object, stored.data(), stored.size(), [&] { setObjectUnSafe(object, stored); });
}

void __Dictionary::setObject(Ref* object, int64_t key) {
  if (!canSet(object, DictType::INT)) return;
  replaceOrAdd(this, object, &key, sizeof(key), [&] { setObjectUnSafe(object, key); });
}

void __Dictionary::setObjectUnSafe(Ref* object, const std::string& key) {
  object->retain();
  auto* element = new DictElement(key, object);
  // No check is made that the key is absent; setObject removes any existing element first. The
  // table points at the element's own _strKey, so the key lives exactly as long as the element.
  size_t length = std::min(key.size(), DictElement::MAX_KEY_LEN);
  HASH_ADD_KEYPTR(hh, _elements, element->_strKey, length, element);
}

void __Dictionary::setObjectUnSafe(Ref* object, int64_t key) {
  object->retain();
  auto* element = new DictElement(key, object);
  // The integer key is hashed as its 8 raw bytes, and lookups pass the same size.
  HASH_ADD(hh, _elements, _intKey, sizeof(element->_intKey), element);
}

Ref* __Dictionary::objectForKey(const std::string& key) {
  // An empty table, or a key of the other kind, gives null.
  if (!_elements || !useKind(DictType::STRING, false)) return nullptr;
  std::string stored = storedKey(key);
  DictElement* element = nullptr;
  HASH_FIND(hh, _elements, stored.data(), stored.size(), element);
  return element ? element->_object : nullptr;
}

Ref* __Dictionary::objectForKey(int64_t key) {
  if (!_elements || !useKind(DictType::INT, false)) return nullptr;
  DictElement* element = nullptr;
  HASH_FIND(hh, _elements, &key, sizeof(key), element);
  return element ? element->_object : nullptr;
}

void __Dictionary::removeObjectForKey(const std::string& key) {
  if (!_elements || !useKind(DictType::STRING, false)) return;
  std::string stored = storedKey(key);
  DictElement* element = nullptr;
  HASH_FIND(hh, _elements, stored.data(), stored.size(), element);
  removeObjectForElememt(element);
}

void __Dictionary::removeObjectForKey(int64_t key) {
  if (!_elements || !useKind(DictType::INT, false)) return;
  DictElement* element = nullptr;
  HASH_FIND(hh, _elements, &key, sizeof(key), element);
  removeObjectForElememt(element);
}

void __Dictionary::removeObjectForElememt(DictElement* element) {
  if (!element) return;
  // The element is unlinked and freed before its object is released, so a release that destroys
  // the object never finds the element still in the table.
  HASH_DEL(_elements, element);
  Ref* object = element->_object;
  delete element;
  object->release();
}

void __Dictionary::removeAllObjects() {
  DictElement* element = nullptr;
  DictElement* tmp = nullptr;
  // HASH_ITER keeps the next element in tmp, so removing the current one does not break the walk.
  // The destructor relies on this to empty the table.
  HASH_ITER(hh, _elements, element, tmp) { removeObjectForElememt(element); }
}

void __Dictionary::acceptVisitor(DataVisitor& visitor) { visitor.visit(this); }

__Dictionary* __Dictionary::clone() const {
  __Dictionary* ret = create();
  if (!ret) return nullptr;
  // Walks the table in insertion order through hh.next and rebuilds each text key from keylen
  // bytes. Entries whose object cannot be cloned into a Ref are skipped, so if every entry is
  // skipped, the copy stays untyped.
  for (DictElement* element = _elements; element; element = static_cast<DictElement*>(element->hh.next)) {
    auto* source = dynamic_cast<Clonable*>(element->_object);
    Ref* copy = source ? dynamic_cast<Ref*>(source->clone()) : nullptr;
    if (!copy) continue;
    if (_dictType == DictType::STRING) {
      ret->setObject(copy, std::string(element->_strKey, element->hh.keylen));
    } else if (_dictType == DictType::INT) {
      ret->setObject(copy, element->_intKey);
    }
  }
  return ret;
}

}  // namespace kite
