/*
 * Keeps one process-wide registry holding a translator per script section and routes script object
 * nodes to them. getSection classifies a node by its own class name and, for nested sections, by
 * its parent's class. A technique counts only under a system, renderers, emitters, affectors,
 * behaviours and observers only under a technique, and handlers only under an observer; an alias
 * parent passes every parent check. The two translate entry points feed each top-level node to the
 * system or material translator, binding the target for the length of the loop.
 */
#include "particles-3d/PUTranslateManager.h"

#include "particles-3d/PUAffectorTranslator.h"
#include "particles-3d/PUBehaviourTranslator.h"
#include "particles-3d/PUEmitterTranslator.h"
#include "particles-3d/PUEventHandlerTranslator.h"
#include "particles-3d/PUMaterialSystem.h"
#include "particles-3d/PUObserverTranslator.h"
#include "particles-3d/PUParticleSystem3DTranslator.h"
#include "particles-3d/PURendererTranslator.h"

namespace kite {

PUTranslateManager* PUTranslateManager::Instance() {
  // A function-local static is built on the first call and destroyed at exit; the constructor is
  // private, so this is the only instance.
  static PUTranslateManager manager;
  return &manager;
}

PUTranslateManager::PUTranslateManager() {
  auto system = std::make_unique<PUParticleSystem3DTranslator>();
  // The raw pointer is taken before the unique_ptr moves into the array, which owns it, so the
  // pointer stays valid as long as the manager.
  _systemTranslator = system.get();
  _translators[SECTION_SYSTEM] = std::move(system);
  _translators[SECTION_TECHNIQUE] = std::make_unique<PUTechniqueTranslator>();
  _translators[SECTION_RENDERER] = std::make_unique<PURendererTranslator>();
  _translators[SECTION_EMITTER] = std::make_unique<PUEmitterTranslator>();
  _translators[SECTION_AFFECTOR] = std::make_unique<PUAffectorTranslator>();
  auto material = std::make_unique<KTPUMaterialTranslator>();
  _materialTranslator = material.get();
  _translators[SECTION_MATERIAL] = std::move(material);
  _translators[SECTION_EVENT_HANDLER] = std::make_unique<PUEventHandlerTranslator>();
  _translators[SECTION_OBSERVER] = std::make_unique<PUObserverTranslator>();
  _translators[SECTION_BEHAVIOUR] = std::make_unique<PUBehaviourTranslator>();
  // The sections whose translators are not built yet accept nothing.
  for (auto& translator : _translators) {
    // Filling any empty slot with a base translator means getSectionTranslator returns null only
    // for SECTION_NONE.
    if (!translator) translator = std::make_unique<PUScriptTranslator>();
  }
}

PUTranslateManager::~PUTranslateManager() = default;

PUTranslateManager::Section PUTranslateManager::getSection(const PUAbstractNode* node) {
  // Null and non-object nodes have no class name and so no section.
  if (!node || node->kind != ANT_OBJECT) return SECTION_NONE;
  const std::string& cls = static_cast<const PUObjectAbstractNode*>(node)->className;
  const PUAbstractNode* up = node->parent;
  // parentClass stays null when the parent is missing or not an object, and then every parent test
  // below fails.
  const std::string* parentClass =
      up && up->kind == ANT_OBJECT ? &static_cast<const PUObjectAbstractNode*>(up)->className : nullptr;
  auto parentIs = [parentClass](int first, int second) {
    return parentClass && (*parentClass == token[first] || *parentClass == token[second]);
  };

  // System and material match on class name alone; the rest also need the right parent. The checks
  // run in order and the first match wins.
  if (cls == token[TOKEN_SYSTEM]) return SECTION_SYSTEM;
  if (cls == token[TOKEN_MATERIAL]) return SECTION_MATERIAL;
  if (cls == token[TOKEN_TECHNIQUE] && parentIs(TOKEN_SYSTEM, TOKEN_ALIAS)) return SECTION_TECHNIQUE;
  if (cls == token[TOKEN_RENDERER] && parentIs(TOKEN_TECHNIQUE, TOKEN_ALIAS)) return SECTION_RENDERER;
  if (cls == token[TOKEN_EMITTER] && parentIs(TOKEN_TECHNIQUE, TOKEN_ALIAS)) return SECTION_EMITTER;
  if (cls == token[TOKEN_AFFECTOR] && parentIs(TOKEN_TECHNIQUE, TOKEN_ALIAS)) return SECTION_AFFECTOR;
  if (cls == token[TOKEN_BEHAVIOUR] && parentIs(TOKEN_TECHNIQUE, TOKEN_ALIAS)) return SECTION_BEHAVIOUR;
  if (cls == token[TOKEN_OBSERVER] && parentIs(TOKEN_TECHNIQUE, TOKEN_ALIAS)) return SECTION_OBSERVER;
  // A handler under an observer gives SECTION_EVENT_HANDLER; the same handler directly under a
  // technique gives SECTION_NONE.
  if (cls == token[TOKEN_HANDLER] && parentIs(TOKEN_OBSERVER, TOKEN_ALIAS)) return SECTION_EVENT_HANDLER;
  return SECTION_NONE;
}

PUScriptTranslator* PUTranslateManager::getSectionTranslator(Section section) const {
  // SECTION_NONE is also the array length, so it yields null instead of reading past the array.
  return section < SECTION_NONE ? _translators[section].get() : nullptr;
}

PUScriptTranslator* PUTranslateManager::getTranslator(PUAbstractNode* node) {
  return getSectionTranslator(getSection(node));
}

void PUTranslateManager::translateParticleSystem(PUParticleSystem3D* system, const PUAbstractNodeList* nodes) {
  if (!nodes) return;
  for (PUAbstractNode* node : *nodes) {
    // The target is bound again before every node and cleared after the loop, so the translator
    // keeps no pointer to the system between calls.
    _systemTranslator->setParticleSystem3D(system);
    _systemTranslator->translate(PUScriptCompiler::Instance(), node);
  }
  _systemTranslator->setParticleSystem3D(nullptr);
}

void PUTranslateManager::translateMaterialSystem(PUMaterialCache* cache, const PUAbstractNodeList* nodes) {
  if (!nodes) return;
  for (PUAbstractNode* node : *nodes) {
    // The same binding pattern as for particle systems: set per node, cleared afterwards.
    _materialTranslator->setMaterialSystem(cache);
    _materialTranslator->translate(PUScriptCompiler::Instance(), node);
  }
  _materialTranslator->setMaterialSystem(nullptr);
}

}  // namespace kite
