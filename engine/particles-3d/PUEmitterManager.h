// Makes emitters and their script translators by type name.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kite {

class PUEmitter;
class PUScriptTranslator;

class PUEmitterManager {
 public:
  static PUEmitterManager* Instance();
  ~PUEmitterManager();

  // Null for a name outside the type table; names are case-sensitive.
  PUScriptTranslator* getTranslator(const std::string& type);
  // Autoreleased, or null for a name outside the type table.
  PUEmitter* createEmitter(const std::string& type);

 private:
  PUEmitterManager();

  struct Type {
    const char* name;
    std::unique_ptr<PUScriptTranslator> translator;
    PUEmitter* (*create)();
  };
  const Type* findType(const std::string& type) const;

  std::vector<Type> _types;
};

}  // namespace kite
