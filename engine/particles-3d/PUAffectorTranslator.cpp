/*
 * Builds affectors from script blocks. translate hands puTranslatePartSection a section made of
 * the manager's factory and the setters for type, technique and name. That call stores the new
 * affector in _affector and routes properties to translateBaseProperty, so each base property
 * lands on the affector made last.
 */
#include "particles-3d/PUAffectorTranslator.h"

#include "particles-3d/PUAffector.h"
#include "particles-3d/PUAffectorManager.h"
#include "particles-3d/PUPartSection.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUPropertyReader.h"

namespace kite {

bool PUAffectorTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPartSection<PUAffector, PUParticleSystem3D, PUAffectorManager,
                      void (ParticleSystem3D::*)(Particle3DAffector*)>
      section{PUAffectorManager::Instance(), &PUAffectorManager::createAffector, &PUAffector::setAffectorType,
              &PUParticleSystem3D::addAffector, &PUAffector::setName};
  return puTranslatePartSection(*this, compiler, node, section, &_affector,
                                [&](PUPropertyAbstractNode* prop) { return translateBaseProperty(compiler, prop); });
}

// Returns true for every base property name even when its values fail to read, so a bad value
// stops here; it returns false only for names outside the base set.
bool PUAffectorTranslator::translateBaseProperty(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop) {
  PUPropertyReader read(*this, compiler, prop);
  PUAffector* affector = _affector;
  if (read.nameIs("enabled")) {
    std::string word;
    if (read.read(&word)) affector->setEnabled(word == "true");
    return true;
  }
  if (read.nameIs("position")) {
    // Exactly three numbers; the vector check alone would take fewer.
    if (prop->values.size() == 3) puPropertyRow(read, affector, &PUAffector::setLocalPosition);
    return true;
  }
  if (read.nameIs("mass_affector")) {
    puPropertyRow(read, affector, &PUAffector::setMass);
    return true;
  }
  if (read.nameIs("affect_specialisation")) {
    static const char* const words[] = {"special_default", "special_ttl_increase", "special_ttl_decrease"};
    std::string word;
    if (!read.read(&word)) return true;
    // A word's index in words is the enum value, so "special_ttl_increase" becomes 1; an unknown
    // word leaves the setting unchanged.
    for (int i = 0; i < 3; ++i) {
      if (word == words[i]) affector->setAffectSpecialisation(static_cast<PUAffector::AffectSpecialisation>(i));
    }
    return true;
  }
  if (read.nameIs("exclude_emitter")) {
    if (prop->values.empty()) return true;
    // Values that do not read as strings are skipped, and every other value is added.
    for (PUAbstractNode* value : prop->values) {
      std::string word;
      if (getString(*value, &word)) affector->addEmitterToExclude(word);
    }
    return true;
  }
  return false;
}

}  // namespace kite
