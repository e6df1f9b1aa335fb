// Makes behaviours and their script translators by type name.
#pragma once

#include <string>

#include "particles-3d/PUTypeTable.h"

namespace kite {

class PUBehaviour;

class PUBehaviourManager {
 public:
  static PUBehaviourManager* Instance();

  // Null for a name outside the type table; names are case-sensitive.
  PUScriptTranslator* getTranslator(const std::string& type);
  // Autoreleased, or null for a name outside the type table.
  PUBehaviour* createBehaviour(const std::string& type);

 private:
  PUBehaviourManager();

  PUTypeTable<PUBehaviour> _types;
};

}  // namespace kite
