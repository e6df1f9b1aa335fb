// The one registry of section translators: picks the translator of an object
// node by its class and its parent's class.
#pragma once

#include <memory>

#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PUMaterialCache;
class PUParticleSystem3D;
class PUParticleSystem3DTranslator;
class KTPUMaterialTranslator;

class PUTranslateManager {
 public:
  // One translator per section, in this order.
  enum Section {
    SECTION_SYSTEM,
    SECTION_TECHNIQUE,
    SECTION_RENDERER,
    SECTION_EMITTER,
    SECTION_AFFECTOR,
    SECTION_MATERIAL,
    SECTION_EVENT_HANDLER,
    SECTION_OBSERVER,
    SECTION_BEHAVIOUR,
    SECTION_NONE,
  };

  static PUTranslateManager* Instance();

  virtual PUScriptTranslator* getTranslator(PUAbstractNode* node);
  virtual ~PUTranslateManager();

  // The section an object node belongs to; SECTION_NONE for other nodes.
  static Section getSection(const PUAbstractNode* node);
  PUScriptTranslator* getSectionTranslator(Section section) const;

  // Every top-level node of a particle script goes to the system translator.
  void translateParticleSystem(PUParticleSystem3D* system, const PUAbstractNodeList* nodes);
  // Every top-level node of a material script goes to the material translator.
  void translateMaterialSystem(PUMaterialCache* cache, const PUAbstractNodeList* nodes);

 private:
  PUTranslateManager();

  std::unique_ptr<PUScriptTranslator> _translators[SECTION_NONE];
  PUParticleSystem3DTranslator* _systemTranslator = nullptr;
  KTPUMaterialTranslator* _materialTranslator = nullptr;
};

}  // namespace kite
