// Turns a technique's renderer block into the render of its kind, with the
// technique's material applied.
#pragma once

#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PURender;

class PURendererTranslator : public PUScriptTranslator {
 public:
  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

  // The render of the block in hand; null when it made none.
  PURender* getRender() const { return _render; }

 private:
  PURender* _render = nullptr;  // owned by the technique once set
};

}  // namespace kite
