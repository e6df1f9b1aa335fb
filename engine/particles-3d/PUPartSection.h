// The start that the sections of a technique's parts share (an emitter or
// affector block): the block's name is the part's type; without a translator
// or a part for the type nothing is made and no child is to be visited. A part
// made is added to the technique the parent block stands in (the parent's
// object may be of another kind when a script nests blocks oddly), takes the
// first header value as its name and becomes the block's context.
#pragma once

#include <string>

#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUScriptTranslator.h"

namespace kite {

template <typename Part>
struct PUPartSection {
  PUObjectAbstractNode* object = nullptr;
  PUScriptTranslator* typeTranslator = nullptr;
  Part* part = nullptr;
};

// The manager gives the type's translator and creates the part; setType and
// attach are the part's type setter and the technique's adder for the part.
template <typename Part, typename Manager, typename Attach>
PUPartSection<Part> puBeginPartSection(const PUScriptTranslator& translator, PUAbstractNode* node, Manager* manager,
                                       Part* (Manager::*create)(const std::string&),
                                       void (Part::*setType)(const std::string&), Attach attach) {
  PUPartSection<Part> section;
  if (!node || node->kind != ANT_OBJECT) return section;
  auto* object = static_cast<PUObjectAbstractNode*>(node);
  const std::string& type = object->name;
  PUScriptTranslator* typeTranslator = manager->getTranslator(type);
  if (!typeTranslator) return section;
  Part* part = (manager->*create)(type);
  if (!part) return section;
  (part->*setType)(type);
  if (auto* technique = object->parent ? dynamic_cast<PUParticleSystem3D*>(object->parent->context) : nullptr)
    (technique->*attach)(part);
  if (!object->values.empty()) {
    std::string name;
    if (translator.getString(*object->values.front(), &name)) part->setName(name);
  }
  object->context = part;
  section.object = object;
  section.typeTranslator = typeTranslator;
  section.part = part;
  return section;
}

}  // namespace kite
