#include "particles-3d/PUParticleSystem3DTranslator.h"

namespace kite {

bool PUParticleSystem3DTranslator::translate(PUScriptCompiler*, PUAbstractNode* node) {
  if (node->kind != ANT_OBJECT || !_system) return false;
  const auto* object = static_cast<PUObjectAbstractNode*>(node);
  // An unnamed system block applies nothing; the system's own settings come with the system node.
  return !object->name.empty();
}

}  // namespace kite
