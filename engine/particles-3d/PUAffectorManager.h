// Makes affectors and their script translators by type name.
#pragma once

#include <string>

namespace kite {

class PUAffector;
class PUScriptTranslator;

class PUAffectorManager {
 public:
  static PUAffectorManager* Instance();

  // Null for a name outside the type table (which the types fill as they join).
  PUScriptTranslator* getTranslator(const std::string& type);
  // Autoreleased, or null for a name outside the type table.
  PUAffector* createAffector(const std::string& type);

 private:
  PUAffectorManager() = default;
};

}  // namespace kite
