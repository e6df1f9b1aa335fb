// The event handler types: expire, freeze or rescale the observed particle,
// run an affector on it, switch a component on or off, place particles of
// another emitter at it, stop the system; and the translators of their
// script properties.
#pragma once

#include <cstdint>
#include <string>

#include "particles-3d/PUEventHandler.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PUEmitter;

// Ends the observed particle's life by setting its time to live to zero.
class PUDoExpireEventHandler : public PUEventHandler {
 public:
  static PUDoExpireEventHandler* create();
  void handle(PUParticleSystem3D* technique, PUParticle3D* particle, float timeElapsed) override;
};

// Marks the observed particle frozen; the randomiser, for one, then leaves its position alone.
class PUDoFreezeEventHandler : public PUEventHandler {
 public:
  static PUDoFreezeEventHandler* create();
  void handle(PUParticleSystem3D* technique, PUParticle3D* particle, float timeElapsed) override;
};

// Stops the technique's parent system; the particle argument is unused.
class PUDoStopSystemEventHandler : public PUEventHandler {
 public:
  static PUDoStopSystemEventHandler* create();
  void handle(PUParticleSystem3D* technique, PUParticle3D* particle, float timeElapsed) override;
};

// Shrinks the observed particle's time to live or grows its direction by a fraction per unit of
// elapsed time.
class PUDoScaleEventHandler : public PUEventHandler {
 public:
  enum ScaleType {
    TIME_TO_LIVE,
    VELOCITY,
  };

  static PUDoScaleEventHandler* create();
  void handle(PUParticleSystem3D* technique, PUParticle3D* particle, float timeElapsed) override;
  void copyAttributesTo(PUEventHandler* eventHandler) override;

  float getScaleFraction() const { return _scaleFraction; }
  void setScaleFraction(float fraction) { _scaleFraction = fraction; }
  ScaleType getScaleType() const { return _scaleType; }
  void setScaleType(ScaleType type) { _scaleType = type; }

 private:
  // A relative change per unit of elapsed time: 0.2 over an elapsed 1 changes the value by a
  // fifth, and a negative fraction reverses the direction of change.
  float _scaleFraction = 0.2f;
  ScaleType _scaleType = TIME_TO_LIVE;
};

// Runs a named affector on the observed particle.
class PUDoAffectorEventHandler : public PUEventHandler {
 public:
  static PUDoAffectorEventHandler* create();
  // Without a particle only the pre- and post-update steps run (with pre_post).
  void handle(PUParticleSystem3D* technique, PUParticle3D* particle, float timeElapsed) override;
  void copyAttributesTo(PUEventHandler* eventHandler) override;

  const std::string& getAffectorName() const { return _affectorName; }
  void setAffectorName(const std::string& name) { _affectorName = name; }
  bool getPrePost() const { return _prePost; }
  void setPrePost(bool prePost) { _prePost = prePost; }

 private:
  // Searched on each event, in the technique and then its sibling techniques. An unknown name
  // makes the handler do nothing.
  std::string _affectorName;
  bool _prePost = false;
};

// Enables or disables a named technique, emitter, affector or observer when the event fires.
class PUDoEnableComponentEventHandler : public PUEventHandler {
 public:
  enum ComponentType {
    CT_TECHNIQUE = 2,
    CT_EMITTER = 3,
    CT_AFFECTOR = 4,
    CT_OBSERVER = 5,
  };

  static PUDoEnableComponentEventHandler* create();
  void handle(PUParticleSystem3D* technique, PUParticle3D* particle, float timeElapsed) override;
  void copyAttributesTo(PUEventHandler* eventHandler) override;

  const std::string& getComponentName() const { return _componentName; }
  void setComponentName(const std::string& name) { _componentName = name; }
  // Held as a plain integer, so it can carry values outside ComponentType; handle ignores those.
  int32_t getComponentType() const { return _componentType; }
  void setComponentType(int32_t type) { _componentType = type; }
  bool isComponentEnabled() const { return _componentEnabled; }
  void setComponentEnabled(bool enabled) { _componentEnabled = enabled; }

 private:
  std::string _componentName;
  // By default the handler targets an emitter and enables it.
  int32_t _componentType = CT_EMITTER;
  bool _componentEnabled = true;
};

// Forces a named emitter to emit particles at the observed particle and copies chosen attributes
// onto them. It listens to the technique that owns that emitter.
class PUDoPlacementParticleEventHandler : public PUEventHandler, public PUListener {
 public:
  static PUDoPlacementParticleEventHandler* create();
  void handle(PUParticleSystem3D* technique, PUParticle3D* particle, float timeElapsed) override;
  void copyAttributesTo(PUEventHandler* eventHandler) override;
  void particleEmitted(PUParticleSystem3D* system, PUParticle3D* particle) override;

  const std::string& getForceEmitterName() const { return _forceEmitterName; }
  void setForceEmitterName(const std::string& name) { _forceEmitterName = name; }
  unsigned int getNumberOfParticles() const { return _numberOfParticles; }
  void setNumberOfParticles(unsigned int count) { _numberOfParticles = count; }
  // True once the emitter has been found and cached, until the listened system ends the listening.
  bool isFound() const { return _found; }
  PUParticleSystem3D* getPlacementSystem() const { return _placementSystem; }

 protected:
  // The placement technique went away or dropped this listener: look again next time.
  void listeningEnded(PUParticleSystem3D* system) override;

 private:
  // The translator writes the inherit flags directly through member pointers.
  friend class PUDoPlacementParticleEventHandlerTranslator;

  std::string _forceEmitterName;
  // The number of particles forced per event.
  unsigned int _numberOfParticles = 1;
  PUParticleSystem3D* _placementSystem = nullptr;  // not retained
  PUEmitter* _forceEmitter = nullptr;              // not retained
  // Whether _placementSystem and _forceEmitter hold a lookup result; while false, handle searches
  // again.
  bool _found = false;
  // The particle being placed at. It is non-null only during forceEmission inside handle.
  PUParticle3D* _baseParticle = nullptr;
  // Only position is inherited by default.
  bool _inheritPosition = true;
  bool _inheritDirection = false;
  bool _inheritOrientation = false;
  bool _inheritTimeToLive = false;
  bool _inheritMass = false;
  bool _inheritTextureCoordinate = false;
  bool _inheritColour = false;
  bool _inheritParticleWidth = false;
  bool _inheritParticleHeight = false;
  bool _inheritParticleDepth = false;
};

// DoExpire, DoFreeze and DoStopSystem take no property.
class PUDoExpireEventHandlerTranslator : public PUScriptTranslator {};
class PUDoFreezeEventHandlerTranslator : public PUScriptTranslator {};
class PUDoStopSystemEventHandlerTranslator : public PUScriptTranslator {};

// Reads scale_fraction and scale_type; any other name is refused.
class PUDoScaleEventHandlerTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUDoAffectorEventHandlerTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Reads the three-part enable_component property.
class PUDoEnableComponentEventHandlerTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Reads force_emitter, number_of_particles and the ten inherit_ flags.
class PUDoPlacementParticleEventHandlerTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace kite
