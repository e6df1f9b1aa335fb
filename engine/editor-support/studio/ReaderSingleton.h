// The one instance of a layout reader, its factory entry and the converter's
// resource-type rule. A reader derives from ReaderSingleton<Reader, Bases...>
// instead of its bases and defines its own `__Type` record.
#pragma once

#include <new>
#include <string>

namespace kite {
class Ref;
}

namespace kitestudio {

// The converter's rule for an editor resource "Type".
int converterResourceType(const std::string& value);

template <class Self, class... Bases>
class ReaderSingleton : public Bases... {
 public:
  // Kept for the process's life: the object factory hands it out by name.
  static Self* getInstance() {
    static Self* instance = new (std::nothrow) Self();
    return instance;
  }
  static kite::Ref* createInstance() { return getInstance(); }

  int getResourceType(const std::string& value) { return converterResourceType(value); }
};

}  // namespace kitestudio
