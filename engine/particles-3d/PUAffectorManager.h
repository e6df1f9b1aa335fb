// Makes affectors and their script translators by type name.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kite {

class PUAffector;
class PUScriptTranslator;

class PUAffectorManager {
 public:
  static PUAffectorManager* Instance();
  ~PUAffectorManager();

  // Null for a name outside the type table; names are case-sensitive.
  PUScriptTranslator* getTranslator(const std::string& type);
  // Autoreleased, or null for a name outside the type table and for the
  // abstract bases' names, which have a translator only.
  PUAffector* createAffector(const std::string& type);

 private:
  PUAffectorManager();

  struct Type {
    const char* name;
    std::unique_ptr<PUScriptTranslator> translator;
    PUAffector* (*create)();
  };
  const Type* findType(const std::string& type) const;

  std::vector<Type> _types;
};

}  // namespace kite
