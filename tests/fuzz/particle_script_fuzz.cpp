// Particle and material scripts from untrusted bytes: the input is lexed,
// parsed and compiled, then translated as a particle script (every object
// through the section dispatch and as a dynamic attribute) and as a material
// script into a cache of its own; the built system then runs some frames
// (updates with their emitters and affectors, and its renders' geometry).
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Mat4.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUDynamicAttribute.h"
#include "particles-3d/PUMaterialSystem.h"
#include "particles-3d/PUTranslateManager.h"

namespace {

using namespace kite;

void particleScriptWalk(const PUAbstractNodeList& nodes, PUScriptTranslator& translator,
                        PUDynamicAttributeTranslator& dynamic) {
  for (PUAbstractNode* node : nodes) {
    if (node->kind == ANT_PROPERTY) {
      particleScriptWalk(static_cast<PUPropertyAbstractNode*>(node)->values, translator, dynamic);
      continue;
    }
    if (node->kind != ANT_OBJECT) continue;
    translator.processNode(PUScriptCompiler::Instance(), node);
    if (dynamic.translate(PUScriptCompiler::Instance(), node)) {
      PUDynamicAttribute* attribute = dynamic.getDynamicAttribute();
      PUDynamicAttribute* copy = attribute->clone();
      for (float x : {-1.0f, 0.0f, 0.5f, 3.0f}) {
        attribute->getValue(x);
        copy->getValue(x);
      }
      copy->release();
      attribute->release();
      node->context = nullptr;
    }
    particleScriptWalk(static_cast<PUObjectAbstractNode*>(node)->children, translator, dynamic);
  }
}

// A few frames of the system built from the nodes: short frames and a long one.
void particleScriptRun(const PUAbstractNodeList* nodes) {
  PUParticleSystem3D* system = PUParticleSystem3D::create();
  PUTranslateManager::Instance()->translateParticleSystem(system, nodes);
  system->startParticleSystem();
  for (int frame = 0; frame < 8; ++frame) {
    const float dt = frame == 5 ? 0.5f : 1.0f / 60;
    system->update(dt);
    for (Node* child : system->getChildren()) {
      child->update(dt);
      // A null renderer builds the geometry and queues nothing.
      child->draw(nullptr, Mat4::IDENTITY, 0);
    }
  }
  system->stopParticleSystem();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(PUScriptCompiler::MAX_FILE_SIZE)) return 0;
  fuzz::headlessContext();
  const std::string text(reinterpret_cast<const char*>(data), size);
  PUScriptCompiler* compiler = PUScriptCompiler::Instance();
  for (const char* name : {"fuzz.pu", "fuzz.material"}) {
    PUScriptTokenList tokens;
    PUScriptLexer().openLexer(text, name, &tokens);
    PUConcreteNodeList concrete;
    PUScriptParser().parse(concrete, tokens);
    // Each input replaces the entry of the last one.
    if (compiler->compile(concrete, name)) {
      bool first = false;
      const PUAbstractNodeList* nodes = compiler->compile(name, first);
      for (const PUAbstractNode* node : *nodes) delete node->clone();
      PUTranslateManager::Instance()->translateParticleSystem(nullptr, nodes);
      particleScriptRun(nodes);
      PUScriptTranslator translator;
      PUDynamicAttributeTranslator dynamic;
      particleScriptWalk(*nodes, translator, dynamic);
      PUMaterialCache cache;
      PUTranslateManager::Instance()->translateMaterialSystem(&cache, nodes);
      PoolManager::getInstance()->getCurrentPool()->clear();
    }
    for (PUConcreteNode* node : concrete) delete node;
    for (PUScriptToken* token : tokens) delete token;
  }
  return 0;
}
