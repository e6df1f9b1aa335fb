/*
 * Reads an observer block from a particle script. The shared section routine makes an observer of
 * the block's type, names it, attaches it to the technique and stores it in _observer. Each
 * property goes first to translateBaseProperty for the fields every observer has; what it declines
 * goes to the type's own translator.
 */
#include "particles-3d/PUObserverTranslator.h"

#include "particles-3d/PUObserver.h"
#include "particles-3d/PUObserverManager.h"
#include "particles-3d/PUPartSection.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUPropertyReader.h"

namespace kite {

bool PUObserverTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // The descriptor supplies the factory, the setters for type and name, and the technique method
  // that takes the new observer.
  const PUPartSection<PUObserver, PUParticleSystem3D, PUObserverManager> section{
      PUObserverManager::Instance(), &PUObserverManager::createObserver, &PUObserver::setObserverType,
      &PUParticleSystem3D::addObserver, &PUObserver::setName};
  return puTranslatePartSection(*this, compiler, node, section, &_observer,
                                [&](PUPropertyAbstractNode* prop) { return translateBaseProperty(compiler, prop); });
}

bool PUObserverTranslator::translateBaseProperty(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop) {
  PUPropertyReader read(*this, compiler, prop);
  PUObserver* observer = _observer;
  if (read.nameIs("enabled")) {
    puPropertyRow(read, observer, &PUObserver::setEnabled);
    return true;
  }
  if (read.nameIs("observe_particle_type")) {
    std::string word;
    PUParticle3D::ParticleType type;
    // A word outside the keyword table leaves the type filter unset, yet the property still counts
    // as handled.
    if (read.read(&word) && puKeywordValue<PUParticle3D::ParticleType>(word,
                                                                       {{35, PUParticle3D::VISUAL},
                                                                        {36, PUParticle3D::EMITTER},
                                                                        {37, PUParticle3D::AFFECTOR},
                                                                        {38, PUParticle3D::TECHNIQUE},
                                                                        {39, PUParticle3D::SYSTEM}},
                                                                       &type))
      observer->setParticleTypeToObserve(type);
    return true;
  }
  if (read.nameIs("observe_interval")) {
    // Setting an interval also turns on the interval gating in preUpdateObserver.
    puPropertyRow(read, observer, &PUObserver::setObserverInterval);
    return true;
  }
  if (read.nameIs("observe_until_event")) {
    puPropertyRow(read, observer, &PUObserver::setObserveUntilEvent);
    return true;
  }
  // A false return leaves the property for the caller to pass on.
  return false;
}

}  // namespace kite
