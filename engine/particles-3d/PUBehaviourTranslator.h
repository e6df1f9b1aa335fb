// Turns a behaviour block into a behaviour template of the technique it
// stands in; its properties go to the type's translator.
#pragma once

#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PUBehaviour;

class PUBehaviourTranslator : public PUScriptTranslator {
 public:
  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

  // The behaviour made last; owned by its technique once attached.
  PUBehaviour* getBehaviour() const { return _behaviour; }

 private:
  PUBehaviour* _behaviour = nullptr;
};

// The slave behaviour takes no property and no nested block.
class PUSlaveBehaviourTranslator : public PUScriptTranslator {};

}  // namespace kite
