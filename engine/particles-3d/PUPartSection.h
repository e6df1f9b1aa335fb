// What the section translators of the parts (observers, event handlers,
// behaviours) share: making a part of its type, creating and naming it,
// attaching it to its owner, and creating its parts.
#pragma once

#include <functional>
#include <string>

#include "particles-3d/PUScriptTranslator.h"

namespace kite {

// A new part, autoreleased: the body of each part type's create().
template <typename T>
T* puCreatePart() {
  auto* part = new T();
  part->autorelease();
  return part;
}

// How one kind of part is made from its section and attached to the owner the parent section built.
template <typename Part, typename Owner, typename Manager>
struct PUPartSection {
  Manager* manager;
  Part* (Manager::*make)(const std::string&);
  void (Part::*setType)(const std::string&);
  void (Owner::*attach)(Part*);
  // Null when the header value names nothing.
  void (Part::*setName)(const std::string&);
};

// The type is the object's name: without a translator or a part of that type
// nothing happens. The part (also left in *made) becomes the object's built
// object, and the children go to translatePartChildren with baseProperty.
template <typename Part, typename Owner, typename Manager>
bool puTranslatePartSection(PUScriptTranslator& translator, PUScriptCompiler* compiler, PUAbstractNode* node,
                            const PUPartSection<Part, Owner, Manager>& section, Part** made,
                            const std::function<bool(PUPropertyAbstractNode*)>& baseProperty) {
  if (!node || node->kind != ANT_OBJECT) return false;
  auto* object = static_cast<PUObjectAbstractNode*>(node);
  const std::string& type = object->name;
  PUScriptTranslator* typeTranslator = section.manager->getTranslator(type);
  if (!typeTranslator) return false;
  Part* part = (section.manager->*section.make)(type);
  if (!part) return false;
  *made = part;
  (part->*section.setType)(type);
  if (auto* owner = object->parent ? dynamic_cast<Owner*>(object->parent->context) : nullptr)
    (owner->*section.attach)(part);
  std::string name;
  if (section.setName && translator.getHeaderName(*object, &name)) (part->*section.setName)(name);
  object->context = part;
  translator.translatePartChildren(compiler, object, typeTranslator, baseProperty);
  return true;
}

}  // namespace kite
