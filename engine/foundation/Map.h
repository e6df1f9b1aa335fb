// Hash map from keys to Ref-derived pointers that holds one reference per value.
#pragma once

#include <sys/types.h>

#include <unordered_map>
#include <vector>

#include "foundation/Ref.h"

namespace kite {

// V is a pointer to a Ref-derived type. Values are retained on insert and released on erase, clear
// and destruction, and at returns nullptr for a missing key.
template <class K, class V>
class Map {
 public:
  using RefMap = std::unordered_map<K, V>;
  using iterator = typename RefMap::iterator;
  using const_iterator = typename RefMap::const_iterator;

  iterator begin() { return _data.begin(); }
  const_iterator begin() const { return _data.begin(); }
  iterator end() { return _data.end(); }
  const_iterator end() const { return _data.end(); }
  const_iterator cbegin() const { return _data.cbegin(); }
  const_iterator cend() const { return _data.cend(); }

  Map() = default;
  explicit Map(ssize_t capacity) { _data.reserve(capacity); }
  // The copy retains every value once more, so both maps own a reference and each one releases its
  // own.
  Map(const Map& other) : _data(other._data) { addRefForAllObjects(); }
  Map(Map&& other) noexcept : _data(std::move(other._data)) {}
  ~Map() { clear(); }

  Map& operator=(const Map& other) {
    if (this != &other) {
      clear();
      _data = other._data;
      addRefForAllObjects();
    }
    return *this;
  }
  Map& operator=(Map&& other) noexcept {
    if (this != &other) {
      clear();
      _data = std::move(other._data);
      other._data.clear();
    }
    return *this;
  }

  void reserve(ssize_t capacity) { _data.reserve(capacity); }
  ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
  bool empty() const { return _data.empty(); }

  std::vector<K> keys() const {
    std::vector<K> keys;
    keys.reserve(_data.size());
    for (const auto& e : _data) keys.push_back(e.first);
    return keys;
  }
  // Compares pointers, so a value stored under two keys yields both keys.
  std::vector<K> keys(V object) const {
    std::vector<K> keys;
    for (const auto& e : _data)
      if (e.second == object) keys.push_back(e.first);
    return keys;
  }

  V at(const K& key) const {
    auto it = _data.find(key);
    return it != _data.end() ? it->second : nullptr;
  }
  const_iterator find(const K& key) const { return _data.find(key); }
  iterator find(const K& key) { return _data.find(key); }

  void insert(const K& key, V object) {
    // Null values are ignored, so every stored value can be released without a check.
    if (!object) return;
    auto it = _data.find(key);
    if (it != _data.end()) {
      // Storing the same pointer again changes nothing. A different pointer is retained and the
      // previous value released, keeping one reference per entry.
      if (it->second == object) return;
      object->retain();
      V old = it->second;
      it->second = object;
      old->release();
      return;
    }
    object->retain();
    _data.emplace(key, object);
  }

  iterator erase(const_iterator position) {
    position->second->release();
    return _data.erase(position);
  }
  size_t erase(const K& k) {
    auto it = _data.find(k);
    if (it == _data.end()) return 0;
    V v = it->second;
    // The entry leaves the table before release runs, so the map no longer holds the pointer if
    // release destroys the object.
    _data.erase(it);
    v->release();
    return 1;
  }
  // Keys that are not present are skipped.
  void erase(const std::vector<K>& keys) {
    for (const auto& key : keys) erase(key);
  }

  void clear() {
    for (auto& e : _data) e.second->release();
    _data.clear();
  }

  V getRandomObject() const {
    if (_data.empty()) return nullptr;
    // Picks a position below the size and walks the iterator to it, which takes time linear in the
    // size.
    ssize_t n = rand() % _data.size();
    auto it = _data.begin();
    std::advance(it, n);
    return it->second;
  }

 protected:
  void addRefForAllObjects() {
    for (auto& e : _data) e.second->retain();
  }

  RefMap _data;
};

}  // namespace kite
