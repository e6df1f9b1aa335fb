// Vector of Ref-derived pointers that holds one reference per element.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

#include "foundation/Ref.h"

namespace kite {

// Wraps std::vector<T> and keeps one retain per stored slot: adding retains, removing releases,
// and copies retain again. A pointer stored twice holds two references.
template <class T>
class Vector {
 public:
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;
  using reverse_iterator = typename std::vector<T>::reverse_iterator;
  using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

  iterator begin() { return _data.begin(); }
  const_iterator begin() const { return _data.begin(); }
  iterator end() { return _data.end(); }
  const_iterator end() const { return _data.end(); }
  const_iterator cbegin() const { return _data.cbegin(); }
  const_iterator cend() const { return _data.cend(); }
  reverse_iterator rbegin() { return _data.rbegin(); }
  const_reverse_iterator rbegin() const { return _data.rbegin(); }
  reverse_iterator rend() { return _data.rend(); }
  const_reverse_iterator rend() const { return _data.rend(); }

  // The Ref* check sits only in this constructor.
  Vector() { static_assert(std::is_convertible<T, Ref*>::value, "Vector holds Ref pointers"); }
  // A capacity of zero or less reserves nothing.
  explicit Vector(ssize_t capacity) { reserve(capacity); }
  ~Vector() { clear(); }

  // The copy shares the pointers and adds its own reference to each.
  Vector(const Vector& other) : _data(other._data) { addRefForAllObjects(); }
  // The references move over without any retain or release.
  Vector(Vector&& other) noexcept : _data(std::move(other._data)) {}

  // Releases the old contents before taking and retaining the new ones.
  Vector& operator=(const Vector& other) {
    if (this != &other) {
      clear();
      _data = other._data;
      addRefForAllObjects();
    }
    return *this;
  }
  Vector& operator=(Vector&& other) noexcept {
    if (this != &other) {
      clear();
      _data = std::move(other._data);
      // Clearing the source keeps it from releasing the moved pointers again in its destructor.
      other._data.clear();
    }
    return *this;
  }

  void reserve(ssize_t n) { if (n > 0) _data.reserve(static_cast<size_t>(n)); }
  ssize_t capacity() const { return static_cast<ssize_t>(_data.capacity()); }
  ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
  bool empty() const { return _data.empty(); }
  ssize_t max_size() const { return static_cast<ssize_t>(_data.max_size()); }

  // Gives the first slot holding object by pointer, or -1, e.g. [a, b, a] gives 0 for a.
  ssize_t getIndex(T object) const {
    auto it = std::find(_data.begin(), _data.end(), object);
    return it != _data.end() ? it - _data.begin() : -1;
  }
  const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
  iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }

  // Indexed access does not check; callers keep the index in range.
  T at(ssize_t index) const { return _data[static_cast<size_t>(index)]; }
  // front and back do not check for an empty vector; callers keep it non-empty.
  T front() const { return _data.front(); }
  T back() const { return _data.back(); }
  T getRandomObject() const;
  bool contains(T object) const { return find(object) != _data.end(); }

  // Compares pointer identity slot by slot, so the same objects in another order are not equal.
  bool equals(const Vector& other) const {
    if (size() != other.size()) return false;
    for (size_t i = 0; i < _data.size(); ++i)
      if (_data[i] != other._data[i]) return false;
    return true;
  }

  // A null pointer is ignored here, as in insert and replace.
  void pushBack(T object) {
    if (!object) return;
    _data.push_back(object);
    object->retain();
  }
  // Appends other's elements in order and retains each one.
  void pushBack(const Vector<T>& other) {
    for (const auto& obj : other) {
      _data.push_back(obj);
      obj->retain();
    }
  }
  // index may equal size() to append at the end. A null object or an out-of-range index does
  // nothing.
  void insert(ssize_t index, T object) {
    if (!object || index < 0 || index > size()) return;
    _data.insert(_data.begin() + index, object);
    object->retain();
  }

  void popBack() {
    if (_data.empty()) return;
    // The slot is removed before release, so the object may be destroyed without leaving a
    // dangling slot.
    T last = _data.back();
    _data.pop_back();
    last->release();
  }

  void eraseObject(T object, bool removeAll = false) {
    // By default only the first match is removed. removeAll drops every slot holding object and
    // releases once per slot, e.g. [a, b, a] loses both a's and releases a twice.
    if (removeAll) {
      for (auto it = _data.begin(); it != _data.end();) {
        if (*it == object) {
          it = _data.erase(it);
          object->release();
        } else {
          ++it;
        }
      }
    } else {
      auto it = std::find(_data.begin(), _data.end(), object);
      if (it != _data.end()) {
        _data.erase(it);
        object->release();
      }
    }
  }
  // position must point at an element; it is released before erasing.
  iterator erase(iterator position) {
    (*position)->release();
    return _data.erase(position);
  }
  iterator erase(iterator first, iterator last) {
    for (auto it = first; it != last; ++it) (*it)->release();
    return _data.erase(first, last);
  }
  // An out-of-range index returns end() and changes nothing.
  iterator erase(ssize_t index) {
    if (index < 0 || index >= size()) return _data.end();
    auto it = std::next(begin(), index);
    (*it)->release();
    return _data.erase(it);
  }

  // Releases every slot and then empties the vector; the destructor and both assignments rely on
  // it.
  void clear() {
    for (auto it = _data.begin(); it != _data.end(); ++it) (*it)->release();
    _data.clear();
  }

  // Swaps the first slots holding each object without changing any reference count. If either
  // object is absent, the order stays unchanged.
  void swap(T object1, T object2) {
    ssize_t i1 = getIndex(object1), i2 = getIndex(object2);
    if (i1 < 0 || i2 < 0) return;
    std::swap(_data[i1], _data[i2]);
  }
  void swap(ssize_t index1, ssize_t index2) {
    if (index1 < 0 || index2 < 0 || index1 >= size() || index2 >= size()) return;
    std::swap(_data[index1], _data[index2]);
  }

  // A null object or an out-of-range index does nothing.
  void replace(ssize_t index, T object) {
    if (!object || index < 0 || index >= size()) return;
    T old = _data[index];
    // Storing the same object again returns early, so its count is not touched.
    if (old == object) return;
    // The new object gains one reference and the old one loses one.
    object->retain();
    _data[index] = object;
    old->release();
  }

  // Only reorders the slots; reference counts stay the same.
  void reverse() { std::reverse(_data.begin(), _data.end()); }
  void shrinkToFit() { _data.shrink_to_fit(); }

 protected:
  void addRefForAllObjects() {
    for (const auto& obj : _data) obj->retain();
  }

  std::vector<T> _data;
};

template <class T>
T Vector<T>::getRandomObject() const {
  // An empty vector gives nullptr.
  if (_data.empty()) return nullptr;
  // Uses the C library's rand() modulo the size, sharing rand()'s global state and seeding with
  // every other caller.
  ssize_t index = static_cast<ssize_t>(rand() % _data.size());
  return _data[index];
}

}  // namespace kite
