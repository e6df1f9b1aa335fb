/*
 * Runs behaviour blocks through the shared part-section translation with behaviour-specific hooks.
 */
#include "particles-3d/PUBehaviourTranslator.h"

#include "particles-3d/PUBehaviour.h"
#include "particles-3d/PUBehaviourManager.h"
#include "particles-3d/PUPartSection.h"
#include "particles-3d/PUParticleSystem3D.h"

namespace kite {

bool PUBehaviourTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // Behaviours come from the manager, are typed with setBehaviourType and added to the technique
  // as templates.
  const PUPartSection<PUBehaviour, PUParticleSystem3D, PUBehaviourManager> section{
      PUBehaviourManager::Instance(), &PUBehaviourManager::createBehaviour, &PUBehaviour::setBehaviourType,
      &PUParticleSystem3D::addBehaviourTemplate, nullptr};
  // The result lands in _behaviour; the lambda returns false for every property.
  return puTranslatePartSection(*this, compiler, node, section, &_behaviour,
                                [](PUPropertyAbstractNode*) { return false; });
}

}  // namespace kite
