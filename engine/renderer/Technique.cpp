/*
 * Builds techniques, each attached to a material. create gives an empty, autoreleased technique
 * with the material as parent. createWithGLProgramState adds one pass made from a program state.
 * clone copies the render state and each pass, and sets the new technique as the parent of each
 * pass copy.
 */
#include "renderer/Technique.h"

#include <new>

#include "renderer/Material.h"

namespace kite {

Technique* Technique::create(Material* parent) {
  auto* technique = new (std::nothrow) Technique();
  if (!technique) return nullptr;
  technique->setParent(parent);
  technique->autorelease();
  return technique;
}

Technique* Technique::createWithGLProgramState(Material* parent, GLProgramState* state) {
  Technique* technique = create(parent);
  if (!technique) return nullptr;
  if (Pass* pass = Pass::createWithGLProgramState(technique, state)) technique->addPass(pass);
  return technique;
}

Technique::~Technique() = default;

void Technique::addPass(Pass* pass) {
  if (pass) _passes.pushBack(pass);
}

Technique* Technique::clone() const {
  auto* technique = new (std::nothrow) Technique();
  if (!technique) return nullptr;
  cloneInto(technique);
  for (Pass* pass : _passes) {
    Pass* copy = pass->clone();
    // A pass that fails to clone is skipped, so the copy can hold fewer passes than this
    // technique.
    if (!copy) continue;
    copy->setParent(technique);
    technique->addPass(copy);
  }
  technique->autorelease();
  return technique;
}

}  // namespace kite
