// A part manager's table: case-sensitive type names, each with the translator
// of the type's own properties and the function that makes a part of it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "particles-3d/PUScriptTranslator.h"

namespace kite {

template <typename Part>
class PUTypeTable {
 public:
  typedef Part* (*Maker)();

  // Names are looked up in the order they were added.
  void add(const char* name, std::unique_ptr<PUScriptTranslator> translator, Maker make) {
    _entries.push_back(Entry{name, std::move(translator), make});
  }
  // Null for a name outside the table.
  PUScriptTranslator* translator(const std::string& type) const {
    const Entry* entry = find(type);
    return entry ? entry->translator.get() : nullptr;
  }
  // Autoreleased, or null for a name outside the table.
  Part* make(const std::string& type) const {
    const Entry* entry = find(type);
    return entry && entry->make ? entry->make() : nullptr;
  }

 private:
  struct Entry {
    const char* name;
    std::unique_ptr<PUScriptTranslator> translator;
    Maker make;
  };
  const Entry* find(const std::string& type) const {
    for (const Entry& entry : _entries) {
      if (type == entry.name) return &entry;
    }
    return nullptr;
  }

  std::vector<Entry> _entries;
};

// The maker of a table row: T's create() as a Part.
template <typename T, typename Part>
Part* puMakePart() {
  return T::create();
}

}  // namespace kite
