// Turns an affector block into an affector of its type on the technique it
// stands in; what the base does not read goes to the type's translator.
#pragma once

#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PUAffector;

class PUAffectorTranslator : public PUScriptTranslator {
 public:
  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

  // The affector made last; owned by its technique once attached.
  PUAffector* getAffector() const { return _affector; }

 private:
  // True when the property is one of the base's (read or skipped).
  bool translateBaseProperty(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop);

  PUAffector* _affector = nullptr;
};

}  // namespace kite
