// Makes event handlers and their script translators by type name.
#pragma once

#include <string>

#include "particles-3d/PUTypeTable.h"

namespace kite {

class PUEventHandler;

class PUEventHandlerManager {
 public:
  static PUEventHandlerManager* Instance();

  // Null for a name outside the type table; names are case-sensitive.
  PUScriptTranslator* getTranslator(const std::string& type);
  // Autoreleased, or null for a name outside the type table.
  PUEventHandler* createEventHandler(const std::string& type);

 private:
  PUEventHandlerManager();

  PUTypeTable<PUEventHandler> _types;
};

}  // namespace kite
