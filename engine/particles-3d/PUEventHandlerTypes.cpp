/*
 * Implements the event handler types attached to observers, and the translators that fill their
 * settings from script properties. Each handler acts on the given technique and, for most types,
 * on the observed particle. Handlers that reach other components find them by name, first in the
 * given technique and then in the other techniques of its parent system, through two local search
 * helpers. The placement handler also listens to the system whose emitter it forces: it caches
 * that system on first use and marks the observed particle as the base while forcing emission. It
 * then copies chosen attributes to each particle that emitter emits in that window.
 */
#include "particles-3d/PUEventHandlerTypes.h"

#include "particles-3d/PUAffector.h"
#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUObserver.h"
#include "particles-3d/PUPartSection.h"
#include "particles-3d/PUPropertyReader.h"

namespace kite {

namespace {

// The technique itself when has(technique) holds, else the first technique of
// its parent system that has it; null when none has.
template <typename F>
PUParticleSystem3D* puHandlerTechniqueWith(PUParticleSystem3D* technique, F has) {
  // A null technique matches nothing, and has is never called for it.
  if (!technique) return nullptr;
  // The technique is tested first, so a match there beats any sibling holding a component of the
  // same name.
  if (has(technique)) return technique;
  PUParticleSystem3D* parent = technique->getParentParticleSystem();
  // A technique without a parent system has no siblings to search.
  if (!parent) return nullptr;
  // Children are tested in the parent's order and the first match is returned. Children that are
  // not particle systems are skipped.
  for (Node* child : parent->getChildren()) {
    auto* system = dynamic_cast<PUParticleSystem3D*>(child);
    if (system && has(system)) return system;
  }
  return nullptr;
}

// A component found by name in the technique, else in the other techniques of its system.
template <typename T>
T* puHandlerSearch(PUParticleSystem3D* technique, const std::string& name,
                   T* (PUParticleSystem3D::*get)(const std::string&)) {
  T* found = nullptr;
  // The lambda stores each lookup in found, and the search stops at the first non-null result.
  // When nothing matches, the last lookup has left found null, so found is either the match or
  // null.
  puHandlerTechniqueWith(technique, [&](PUParticleSystem3D* system) { return (found = (system->*get)(name)); });
  return found;
}

}  // namespace

// Expire, freeze, stop.

PUDoExpireEventHandler* PUDoExpireEventHandler::create() { return puCreatePart<PUDoExpireEventHandler>(); }

void PUDoExpireEventHandler::handle(PUParticleSystem3D*, PUParticle3D* particle, float) {
  // An event that comes without a particle changes nothing.
  if (particle) particle->timeToLive = 0.0f;
}

PUDoFreezeEventHandler* PUDoFreezeEventHandler::create() { return puCreatePart<PUDoFreezeEventHandler>(); }

void PUDoFreezeEventHandler::handle(PUParticleSystem3D*, PUParticle3D* particle, float) {
  if (particle) particle->frozen = true;
}

PUDoStopSystemEventHandler* PUDoStopSystemEventHandler::create() { return puCreatePart<PUDoStopSystemEventHandler>(); }

void PUDoStopSystemEventHandler::handle(PUParticleSystem3D* technique, PUParticle3D*, float) {
  // Stops the parent system as a whole, not only this technique. A technique with no parent keeps
  // running.
  if (technique && technique->getParentParticleSystem()) technique->getParentParticleSystem()->stopParticleSystem();
}

// Scale.

PUDoScaleEventHandler* PUDoScaleEventHandler::create() { return puCreatePart<PUDoScaleEventHandler>(); }

void PUDoScaleEventHandler::handle(PUParticleSystem3D*, PUParticle3D* particle, float timeElapsed) {
  if (!particle) return;
  // With fraction 0.2 and 0.5 elapsed, VELOCITY multiplies the direction by 1.1 and TIME_TO_LIVE
  // multiplies the remaining time to live by 0.9. The change is relative to the current value and
  // grows with the elapsed time.
  if (_scaleType == VELOCITY) {
    particle->direction += particle->direction * (_scaleFraction * timeElapsed);
  } else if (_scaleType == TIME_TO_LIVE) {
    // A fraction times elapsed time above 1 takes the time to live below zero.
    particle->timeToLive -= _scaleFraction * timeElapsed * particle->timeToLive;
  }
}

void PUDoScaleEventHandler::copyAttributesTo(PUEventHandler* eventHandler) {
  PUEventHandler::copyAttributesTo(eventHandler);
  // static_cast assumes the target has this same handler type, so callers must pass one.
  auto* target = static_cast<PUDoScaleEventHandler*>(eventHandler);
  target->_scaleFraction = _scaleFraction;
  target->_scaleType = _scaleType;
}

// Affector.

PUDoAffectorEventHandler* PUDoAffectorEventHandler::create() { return puCreatePart<PUDoAffectorEventHandler>(); }

void PUDoAffectorEventHandler::handle(PUParticleSystem3D* technique, PUParticle3D* particle, float timeElapsed) {
  // The affector is looked up by name on every call, with nothing cached, so each event sees the
  // current components. With no match, nothing runs.
  PUAffector* affector = puHandlerSearch<PUAffector>(technique, _affectorName, &PUParticleSystem3D::getAffector);
  if (!affector) return;
  // With pre_post set, the affector's pre- and post-update steps wrap the single-particle update.
  if (_prePost) affector->preUpdateAffector(timeElapsed);
  if (particle) affector->updatePUAffector(particle, timeElapsed);
  if (_prePost) affector->postUpdateAffector(timeElapsed);
}

void PUDoAffectorEventHandler::copyAttributesTo(PUEventHandler* eventHandler) {
  PUEventHandler::copyAttributesTo(eventHandler);
  auto* target = static_cast<PUDoAffectorEventHandler*>(eventHandler);
  target->_affectorName = _affectorName;
  target->_prePost = _prePost;
}

// Enable component.

PUDoEnableComponentEventHandler* PUDoEnableComponentEventHandler::create() {
  return puCreatePart<PUDoEnableComponentEventHandler>();
}

void PUDoEnableComponentEventHandler::handle(PUParticleSystem3D* technique, PUParticle3D*, float) {
  if (!technique) return;
  // A type value outside the four cases falls to the default and changes nothing.
  switch (_componentType) {
    case CT_TECHNIQUE: {
      // A technique is found only among the parent's children, by node name. The first match is
      // switched and the search stops there.
      PUParticleSystem3D* parent = technique->getParentParticleSystem();
      if (!parent) return;
      for (Node* child : parent->getChildren()) {
        auto* system = dynamic_cast<PUParticleSystem3D*>(child);
        if (system && system->getName() == _componentName) {
          system->setEnabled(_componentEnabled);
          return;
        }
      }
      return;
    }
    case CT_EMITTER:
      // Emitters, affectors and observers are searched by name in this technique first, then in
      // its siblings.
      if (PUEmitter* emitter = puHandlerSearch<PUEmitter>(technique, _componentName, &PUParticleSystem3D::getEmitter))
        emitter->setEnabled(_componentEnabled);
      return;
    case CT_AFFECTOR:
      if (PUAffector* affector =
              puHandlerSearch<PUAffector>(technique, _componentName, &PUParticleSystem3D::getAffector))
        affector->setEnabled(_componentEnabled);
      return;
    case CT_OBSERVER:
      if (PUObserver* observer =
              puHandlerSearch<PUObserver>(technique, _componentName, &PUParticleSystem3D::getObserver))
        observer->setEnabled(_componentEnabled);
      return;
    default:
      return;
  }
}

void PUDoEnableComponentEventHandler::copyAttributesTo(PUEventHandler* eventHandler) {
  PUEventHandler::copyAttributesTo(eventHandler);
  auto* target = static_cast<PUDoEnableComponentEventHandler*>(eventHandler);
  target->_componentName = _componentName;
  target->_componentType = _componentType;
  target->_componentEnabled = _componentEnabled;
}

// Placement.

PUDoPlacementParticleEventHandler* PUDoPlacementParticleEventHandler::create() {
  return puCreatePart<PUDoPlacementParticleEventHandler>();
}

void PUDoPlacementParticleEventHandler::handle(PUParticleSystem3D* technique, PUParticle3D* particle, float) {
  // Without an observed particle there is no base to place particles at, so nothing is forced.
  if (!particle) return;
  // The first call finds the technique that holds the named emitter and caches it. Later calls
  // reuse the cache until listeningEnded clears it.
  if (!_found) {
    PUParticleSystem3D* system = puHandlerTechniqueWith(
        technique, [&](PUParticleSystem3D* s) { return s->getEmitter(_forceEmitterName) != nullptr; });
    if (!system) return;
    _placementSystem = system;
    _forceEmitter = system->getEmitter(_forceEmitterName);
    // Registering as a listener routes emitted particles to particleEmitted and lets
    // listeningEnded drop the cache.
    system->addListener(this);
    _found = true;
  }
  // _baseParticle is set only around forceEmission, so particleEmitted copies attributes only
  // while particles are forced here.
  _baseParticle = particle;
  _placementSystem->forceEmission(_forceEmitter, _numberOfParticles);
  _baseParticle = nullptr;
}

void PUDoPlacementParticleEventHandler::listeningEnded(PUParticleSystem3D* system) {
  // Any system other than the cached one is ignored.
  if (system != _placementSystem) return;
  _placementSystem = nullptr;
  _forceEmitter = nullptr;
  _found = false;
}

void PUDoPlacementParticleEventHandler::particleEmitted(PUParticleSystem3D*, PUParticle3D* particle) {
  // Acts only inside forceEmission from handle, and only on particles whose parent emitter is the
  // cached one.
  if (!_baseParticle || particle->parentEmitter != _forceEmitter) return;
  PUParticle3D* base = _baseParticle;
  // Orientation, texture, colour and size are copied only between two visual particles. Position,
  // direction, time to live and mass are copied for any particle type.
  const bool bothVisual = base->particleType == PUParticle3D::VISUAL && particle->particleType == PUParticle3D::VISUAL;
  if (_inheritPosition) {
    particle->position = base->position;
    particle->originalPosition = base->position;
  }
  if (_inheritDirection) {
    particle->direction = base->direction;
    particle->originalDirection = base->direction;
    particle->originalDirectionLength = base->originalDirectionLength;
    particle->originalScaledDirectionLength = base->originalScaledDirectionLength;
    particle->originalVelocity = base->originalVelocity;
  }
  if (_inheritOrientation && bothVisual) {
    particle->orientation = base->orientation;
    particle->originalOrientation = base->orientation;
  }
  if (_inheritTimeToLive) {
    particle->timeToLive = base->timeToLive;
    particle->totalTimeToLive = base->totalTimeToLive;
    particle->timeFraction = base->timeFraction;
  }
  if (_inheritMass) particle->mass = base->mass;
  if (_inheritTextureCoordinate && bothVisual) {
    particle->textureAnimationTimeStep = base->textureAnimationTimeStep;
    particle->textureAnimationTimeStepCount = base->textureAnimationTimeStepCount;
    particle->textureCoordsCurrent = base->textureCoordsCurrent;
    particle->textureAnimationDirectionUp = base->textureAnimationDirectionUp;
  }
  if (_inheritColour && bothVisual) {
    particle->color = base->color;
    particle->originalColor = base->originalColor;
  }
  // Each size call rereads the particle's current dimensions. So with width and height both
  // inherited, the height call keeps the width just copied.
  if (_inheritParticleWidth && bothVisual) particle->setOwnDimensions(base->width, particle->height, particle->depth);
  if (_inheritParticleHeight && bothVisual) particle->setOwnDimensions(particle->width, base->height, particle->depth);
  if (_inheritParticleDepth && bothVisual) particle->setOwnDimensions(particle->width, particle->height, base->depth);
}

void PUDoPlacementParticleEventHandler::copyAttributesTo(PUEventHandler* eventHandler) {
  // The cached system, emitter and found flag are not copied, so a copy searches for its own
  // placement technique on first use.
  PUEventHandler::copyAttributesTo(eventHandler);
  auto* target = static_cast<PUDoPlacementParticleEventHandler*>(eventHandler);
  target->_forceEmitterName = _forceEmitterName;
  target->_numberOfParticles = _numberOfParticles;
  target->_inheritPosition = _inheritPosition;
  target->_inheritDirection = _inheritDirection;
  target->_inheritOrientation = _inheritOrientation;
  target->_inheritTimeToLive = _inheritTimeToLive;
  target->_inheritMass = _inheritMass;
  target->_inheritTextureCoordinate = _inheritTextureCoordinate;
  target->_inheritColour = _inheritColour;
  target->_inheritParticleWidth = _inheritParticleWidth;
  target->_inheritParticleHeight = _inheritParticleHeight;
  target->_inheritParticleDepth = _inheritParticleDepth;
}

// Translators.

bool PUDoScaleEventHandlerTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  // A property that is not inside a scale handler section is refused.
  auto* handler = prop ? puSectionTargetOf<PUDoScaleEventHandler>(prop) : nullptr;
  if (!handler) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("scale_fraction")) return puPropertyRow(read, handler, &PUDoScaleEventHandler::setScaleFraction);
  if (read.nameIs("scale_type")) {
    typedef PUDoScaleEventHandler Handler;
    std::string word;
    Handler::ScaleType type;
    // The word is looked up in the keyword table. An unread value or a word outside the table
    // refuses the property and leaves the type unchanged.
    if (!read.read(&word) || !puKeywordValue<Handler::ScaleType>(word,
                                                                 {{97, Handler::TIME_TO_LIVE},
                                                                  {364, Handler::TIME_TO_LIVE},
                                                                  {15, Handler::VELOCITY},
                                                                  {365, Handler::VELOCITY}},
                                                                 &type))
      return false;
    handler->setScaleType(type);
    return true;
  }
  return false;
}

bool PUDoAffectorEventHandlerTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* handler = prop ? puSectionTargetOf<PUDoAffectorEventHandler>(prop) : nullptr;
  if (!handler) return false;
  PUPropertyReader read(*this, compiler, prop);
  // force_affector sets the name searched for at handle time; pre_post takes one boolean.
  if (read.nameIs("force_affector")) return puPropertyRow(read, handler, &PUDoAffectorEventHandler::setAffectorName);
  if (read.nameIs("pre_post")) return puPropertyRow(read, handler, &PUDoAffectorEventHandler::setPrePost);
  return false;
}

bool PUDoEnableComponentEventHandlerTranslator::translateChildProperty(PUScriptCompiler*, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* handler = prop ? puSectionTargetOf<PUDoEnableComponentEventHandler>(prop) : nullptr;
  // Only enable_component is handled. It needs exactly three values: component type, component
  // name and enabled flag, in that order.
  if (!handler || prop->name != "enable_component") return false;
  if (prop->values.size() != 3) return false;
  auto value = prop->values.begin();
  std::string word;
  if (!getString(**value, &word)) return false;
  int32_t type;
  // A first word outside the keyword table keeps the current type, and reading still goes on to
  // the name and flag.
  if (puKeywordValue<int32_t>(word,
                              {{346, PUDoEnableComponentEventHandler::CT_EMITTER},
                               {347, PUDoEnableComponentEventHandler::CT_AFFECTOR},
                               {349, PUDoEnableComponentEventHandler::CT_OBSERVER},
                               {348, PUDoEnableComponentEventHandler::CT_TECHNIQUE}},
                              &type))
    handler->setComponentType(type);
  std::string name;
  // Name and flag are set one at a time, so a flag that fails to read leaves the new name in place
  // while the property is refused.
  if (!getString(**++value, &name)) return false;
  handler->setComponentName(name);
  bool enabled = false;
  if (!getBoolean(**++value, &enabled)) return false;
  handler->setComponentEnabled(enabled);
  return true;
}

bool PUDoPlacementParticleEventHandlerTranslator::translateChildProperty(PUScriptCompiler* compiler,
                                                                         PUAbstractNode* node) {
  typedef PUDoPlacementParticleEventHandler Handler;
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* handler = prop ? puSectionTargetOf<Handler>(prop) : nullptr;
  if (!handler) return false;
  PUPropertyReader read(*this, compiler, prop);
  // force_emitter and number_of_particles go through setters. Each inherit_ keyword writes its
  // flag directly through a member pointer.
  if (read.nameIs("force_emitter")) return puPropertyRow(read, handler, &Handler::setForceEmitterName);
  if (read.nameIs("number_of_particles")) return puPropertyRow(read, handler, &Handler::setNumberOfParticles);
  static const struct {
    const char* name;
    bool Handler::*flag;
  } flags[] = {
      {"inherit_position", &Handler::_inheritPosition},
      {"inherit_direction", &Handler::_inheritDirection},
      {"inherit_orientation", &Handler::_inheritOrientation},
      {"inherit_time_to_live", &Handler::_inheritTimeToLive},
      {"inherit_mass", &Handler::_inheritMass},
      {"inherit_texture_coord", &Handler::_inheritTextureCoordinate},
      {"inherit_colour", &Handler::_inheritColour},
      {"inherit_width", &Handler::_inheritParticleWidth},
      {"inherit_height", &Handler::_inheritParticleHeight},
      {"inherit_depth", &Handler::_inheritParticleDepth},
  };
  for (const auto& row : flags) {
    // The first row with a matching name decides. The result is whether its boolean value read.
    if (read.nameIs(row.name)) return read.read(&(handler->*row.flag));
  }
  return false;
}

}  // namespace kite
