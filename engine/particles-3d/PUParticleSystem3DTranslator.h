// Applies a top-level object of a particle script to the system being
// loaded, and turns each "technique" block into a child technique.
#pragma once

#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PUParticleSystem3D;

class PUParticleSystem3DTranslator : public PUScriptTranslator {
 public:
  void setParticleSystem3D(PUParticleSystem3D* system) { _system = system; }
  PUParticleSystem3D* getParticleSystem3D() const { return _system; }

  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
  bool isParticleSystemTranslator() const override { return true; }

 private:
  PUParticleSystem3D* _system = nullptr;  // not owned
};

class PUTechniqueTranslator : public PUScriptTranslator {
 public:
  bool translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

 private:
  PUParticleSystem3D* _system = nullptr;  // owned by the node tree it joined
};

}  // namespace kite
