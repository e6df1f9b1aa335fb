// Turns a handler block inside an observer block into a handler of its type
// on that observer; every property goes to the type's translator.
#pragma once

#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PUEventHandler;

class PUEventHandlerTranslator : public PUScriptTranslator {
 public:
  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

  // The handler made last; owned by its observer once attached.
  PUEventHandler* getEventHandler() const { return _eventHandler; }

 private:
  PUEventHandler* _eventHandler = nullptr;
};

}  // namespace kite
