// What the section translators of a technique's parts share (emitters,
// affectors, observers, event handlers, behaviours): the block's name is the
// part's type; without a translator or a part for the type nothing is made.
// A part made is added to the owner the parent block built (the parent's
// object may be of another kind when a script nests blocks oddly), takes the
// first header value as its name and becomes the block's context.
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

// How one kind of part is made from its section and attached to its owner
// (Attach: the owner's adder, which may be a base class's).
template <typename Part, typename Owner, typename Manager, typename Attach = void (Owner::*)(Part*)>
struct PUPartSection {
  Manager* manager;
  Part* (Manager::*make)(const std::string&);
  void (Part::*setType)(const std::string&);
  Attach attach;
  // Null when the header value names nothing.
  void (Part::*setName)(const std::string&);
};

// The part made for a section, with its block and its type's translator; all
// null when nothing was made.
template <typename Part>
struct PUPartStart {
  PUObjectAbstractNode* object = nullptr;
  PUScriptTranslator* typeTranslator = nullptr;
  Part* part = nullptr;
};

template <typename Part, typename Owner, typename Manager, typename Attach>
PUPartStart<Part> puBeginPartSection(const PUScriptTranslator& translator, PUAbstractNode* node,
                                     const PUPartSection<Part, Owner, Manager, Attach>& section) {
  PUPartStart<Part> start;
  if (!node || node->kind != ANT_OBJECT) return start;
  auto* object = static_cast<PUObjectAbstractNode*>(node);
  const std::string& type = object->name;
  PUScriptTranslator* typeTranslator = section.manager->getTranslator(type);
  if (!typeTranslator) return start;
  Part* part = (section.manager->*section.make)(type);
  if (!part) return start;
  (part->*section.setType)(type);
  if (auto* owner = object->parent ? dynamic_cast<Owner*>(object->parent->context) : nullptr)
    (owner->*section.attach)(part);
  std::string name;
  if (section.setName && translator.getHeaderName(*object, &name)) (part->*section.setName)(name);
  object->context = part;
  start.object = object;
  start.typeTranslator = typeTranslator;
  start.part = part;
  return start;
}

// A whole section: the start above (the part also left in *made), then the
// children through translatePartChildren with baseProperty.
template <typename Part, typename Owner, typename Manager, typename Attach>
bool puTranslatePartSection(PUScriptTranslator& translator, PUScriptCompiler* compiler, PUAbstractNode* node,
                            const PUPartSection<Part, Owner, Manager, Attach>& section, Part** made,
                            const std::function<bool(PUPropertyAbstractNode*)>& baseProperty) {
  PUPartStart<Part> start = puBeginPartSection(translator, node, section);
  if (!start.part) return false;
  *made = start.part;
  translator.translatePartChildren(compiler, start.object, start.typeTranslator, baseProperty);
  return true;
}

}  // namespace kite
