// Turns an observer block into an observer of its type on the technique it
// stands in; what the base does not read goes to the type's translator.
#pragma once

#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PUObserver;

class PUObserverTranslator : public PUScriptTranslator {
 public:
  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

  // The observer made last; owned by its technique once attached.
  PUObserver* getObserver() const { return _observer; }

 private:
  // True when the property is one of the base's (read or skipped).
  bool translateBaseProperty(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop);

  PUObserver* _observer = nullptr;
};

}  // namespace kite
