// Turns an emitter block into an emitter of its type on the technique it
// stands in; what the base does not read goes to the type's translator.
#pragma once

#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PUEmitter;

class PUEmitterTranslator : public PUScriptTranslator {
 public:
  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

  // The emitter made last; owned by its technique once attached.
  PUEmitter* getEmitter() const { return _emitter; }

 private:
  // True when the property is one of the base's (read or skipped).
  bool translateBaseProperty(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop);

  PUEmitter* _emitter = nullptr;
};

}  // namespace kite
