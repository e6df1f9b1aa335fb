// Makes observers and their script translators by type name.
#pragma once

#include <string>

#include "particles-3d/PUTypeTable.h"

namespace kite {

class PUObserver;

class PUObserverManager {
 public:
  static PUObserverManager* Instance();

  // Null for a name outside the type table; names are case-sensitive.
  PUScriptTranslator* getTranslator(const std::string& type);
  // Autoreleased, or null for a name outside the type table.
  PUObserver* createObserver(const std::string& type);

 private:
  PUObserverManager();

  PUTypeTable<PUObserver> _types;
};

}  // namespace kite
