// Makes observers and their script translators by type name.
#pragma once

#include <string>

namespace kite {

class PUObserver;
class PUScriptTranslator;

class PUObserverManager {
 public:
  static PUObserverManager* Instance();

  // Null for a name outside the type table (which the types fill as they join).
  PUScriptTranslator* getTranslator(const std::string& type);
  // Autoreleased, or null for a name outside the type table.
  PUObserver* createObserver(const std::string& type);

 private:
  PUObserverManager() = default;
};

}  // namespace kite
