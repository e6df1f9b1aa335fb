/*
 * Builds reference-counted arrays on top of the ktArray helpers, which hold the storage in _data
 * and do the appends, removals and swaps. The create functions allocate without throwing, run one
 * of the init functions and hand back an autoreleased array, or null if either step fails. Every
 * method other than init reads _data directly, so it needs a successful init first. Index checks
 * are done only in getObjectAtIndex and replaceObjectAtIndex; the other index-based calls pass the
 * index straight to ktArray.
 */
#include "foundation/LegacyArray.h"

#include <cstdlib>
#include <new>

#include "foundation/FileUtils.h"
#include "foundation/LegacyString.h"
#include "foundation/Log.h"
#include "foundation/Value.h"

namespace kite {

namespace {

// A failed init is deleted directly rather than autoreleased, so no half-built array reaches the
// autorelease pool; deleting null is harmless.
__Array* autoreleased(__Array* arr, bool ok) {
  if (arr && ok) {
    arr->autorelease();
    return arr;
  }
  delete arr;
  return nullptr;
}

}  // namespace

__Array* __Array::create() {
  auto* arr = new (std::nothrow) __Array();
  return autoreleased(arr, arr && arr->init());
}

__Array* __Array::createWithObject(Ref* object) {
  auto* arr = new (std::nothrow) __Array();
  return autoreleased(arr, arr && arr->initWithObject(object));
}

__Array* __Array::createWithCapacity(ssize_t capacity) {
  auto* arr = new (std::nothrow) __Array();
  return autoreleased(arr, arr && arr->initWithCapacity(capacity));
}

__Array* __Array::createWithArray(__Array* otherArray) { return otherArray ? otherArray->clone() : nullptr; }

__Array* __Array::createWithContentsOfFile(const std::string& fileName) {
  __Array* ret = createWithContentsOfFileThreadSafe(fileName);
  if (ret) ret->autorelease();
  return ret;
}

// If there is no FileUtils instance, the list is empty and the capacity passed to initWithCapacity
// is 0.
__Array* __Array::createWithContentsOfFileThreadSafe(const std::string& fileName) {
  FileUtils* fu = FileUtils::getInstance();
  ValueVector arr = fu ? fu->getValueVectorFromFile(fileName) : ValueVector();
  auto* ret = new (std::nothrow) __Array();
  if (!ret || !ret->initWithCapacity(static_cast<ssize_t>(arr.size()))) {
    delete ret;
    return nullptr;
  }
  // Each value is stored as its text form, and the array retains the autoreleased string, so it
  // owns the only lasting reference.
  for (const auto& value : arr) ret->addObject(__String::create(value.asString()));
  return ret;
}

__Array::~__Array() { ktArrayFree(_data); }

bool __Array::init() { return initWithCapacity(7); }

bool __Array::initWithObject(Ref* object) {
  if (!initWithCapacity(7)) return false;
  addObject(object);
  return true;
}

// Any storage from an earlier init is freed first, so calling init again starts from a new, empty
// store.
bool __Array::initWithCapacity(ssize_t capacity) {
  ktArrayFree(_data);
  _data = ktArrayNew(capacity);
  return _data != nullptr;
}

Ref* __Array::getObjectAtIndex(ssize_t index) const {
  if (index < 0 || index >= _data->num) {
    log("__Array: index %zd out of range (count %zd)", index, _data->num);
    return nullptr;
  }
  return _data->arr[index];
}

Ref* __Array::getLastObject() const { return _data->num > 0 ? _data->arr[_data->num - 1] : nullptr; }

ssize_t __Array::getIndexOfObject(Ref* object) const { return ktArrayGetIndexOfObject(_data, object); }

bool __Array::containsObject(Ref* object) const { return ktArrayContainsObject(_data, object); }

Ref* __Array::getRandomObject() const {
  if (_data->num == 0) return nullptr;
  // Scales rand() to a fraction r of the full 31-bit range, and an r of exactly 1 is folded to 0.
  // With a count of 10 and r = 0.35, the index is 3.
  float r = static_cast<float>(rand()) * (1.0f / 2147483648.0f);
  if (r == 1.0f) r = 0.0f;
  auto index = static_cast<ssize_t>(static_cast<float>(_data->num) * r);
  // Float rounding may reach the count itself on large arrays.
  if (index >= _data->num) index = _data->num - 1;
  return _data->arr[index];
}

bool __Array::isEqualToArray(__Array* otherArray) const {
  if (!otherArray) return false;
  // A shorter array has nothing at the indexes past its end.
  if (otherArray->_data->num < _data->num) return false;
  // Only the first count() entries are compared, by pointer, so identical objects are required
  // rather than equal ones.
  for (ssize_t i = 0; i < _data->num; ++i) {
    if (_data->arr[i] != otherArray->_data->arr[i]) return false;
  }
  return true;
}

void __Array::addObject(Ref* object) { ktArrayAppendObjectWithResize(_data, object); }

void __Array::addObjectsFromArray(__Array* otherArray) {
  if (otherArray) ktArrayAppendArrayWithResize(_data, otherArray->_data);
}

void __Array::insertObject(Ref* object, ssize_t index) { ktArrayInsertObjectAtIndex(_data, object, index); }

void __Array::removeLastObject(bool releaseObj) {
  if (_data->num > 0) ktArrayRemoveObjectAtIndex(_data, _data->num - 1, releaseObj);
}

void __Array::removeObject(Ref* object, bool releaseObj) { ktArrayRemoveObject(_data, object, releaseObj); }

void __Array::removeObjectAtIndex(ssize_t index, bool releaseObj) {
  ktArrayRemoveObjectAtIndex(_data, index, releaseObj);
}

void __Array::removeObjectsInArray(__Array* otherArray) {
  if (otherArray) ktArrayRemoveArray(_data, otherArray->_data);
}

void __Array::removeAllObjects() { ktArrayRemoveAllObjects(_data); }

void __Array::fastRemoveObject(Ref* object) { ktArrayFastRemoveObject(_data, object); }

void __Array::fastRemoveObjectAtIndex(ssize_t index) { ktArrayFastRemoveObjectAtIndex(_data, index); }

void __Array::exchangeObject(Ref* object1, Ref* object2) {
  ssize_t index1 = ktArrayGetIndexOfObject(_data, object1);
  ssize_t index2 = ktArrayGetIndexOfObject(_data, object2);
  // ktArrayGetIndexOfObject returns -1 for an absent object; if either object is missing, nothing
  // is swapped.
  if (index1 == -1 || index2 == -1) return;
  ktArraySwapObjectsAtIndexes(_data, index1, index2);
}

void __Array::exchangeObjectAtIndex(ssize_t index1, ssize_t index2) {
  ktArraySwapObjectsAtIndexes(_data, index1, index2);
}

void __Array::replaceObjectAtIndex(ssize_t index, Ref* object, bool /*releaseObject*/) {
  if (index < 0 || index >= _data->num || !object) {
    log("__Array: cannot replace at index %zd (count %zd)", index, _data->num);
    return;
  }
  // The new object is inserted at the index, which pushes the old one to index + 1, and that one
  // is then removed with release. The removal runs only if the count actually grew, so a failed
  // insert leaves the old entry in place.
  ssize_t before = _data->num;
  ktArrayInsertObjectAtIndex(_data, object, index);
  if (_data->num > before) ktArrayRemoveObjectAtIndex(_data, index + 1, true);
}

void __Array::reverseObjects() {
  if (_data->num < 2) return;
  // Swaps mirror pairs up to the middle. With 5 entries it swaps (0,4) and (1,3), and index 2
  // stays where it is.
  for (ssize_t i = 0; i < _data->num / 2; ++i) ktArraySwapObjectsAtIndexes(_data, i, _data->num - 1 - i);
}

void __Array::reduceMemoryFootprint() { ktArrayShrink(_data); }

void __Array::acceptVisitor(DataVisitor& visitor) { visitor.visit(this); }

__Array* __Array::clone() const {
  // Asks for a capacity of at least 1, so an empty source still gets a non-zero request. The
  // result comes from createWithCapacity and is therefore autoreleased.
  __Array* ret = createWithCapacity(_data->num > 0 ? _data->num : 1);
  if (!ret) return nullptr;
  // Copying stops at the first null entry. Entries that are not Clonable, or whose clone is not a
  // Ref, are left out, so the copy can be shorter than the source.
  for (ssize_t i = 0; i < _data->num && _data->arr[i]; ++i) {
    auto* source = dynamic_cast<Clonable*>(_data->arr[i]);
    if (!source) continue;
    if (auto* copy = dynamic_cast<Ref*>(source->clone())) ret->addObject(copy);
  }
  return ret;
}

}  // namespace kite
