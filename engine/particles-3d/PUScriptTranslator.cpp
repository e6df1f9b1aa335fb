/*
 * Gives every particle script translator its shared reading and dispatch helpers. The scalar
 * getters read one atom node's text with sscanf. The vector and quaternion getters send a run of
 * value nodes through getFloat into the fields of the result. passValidateProperty checks a
 * property by running these getters into throwaway locals. processNode asks PUTranslateManager for
 * an object's translator, and the two child walkers send nested objects back through processNode,
 * so translation recurses down the tree.
 */
#include "particles-3d/PUScriptTranslator.h"

#include <cstdio>

#include "particles-3d/PUTranslateManager.h"

namespace kite {

namespace {

// Null for any node that is not an atom, so each getter fails on object or property nodes before
// touching its output.
const PUAtomAbstractNode* translatorAtom(const PUAbstractNode& node) {
  return node.kind == ANT_ATOM ? static_cast<const PUAtomAbstractNode*>(&node) : nullptr;
}

// Reads up to maxEntries numbers into the components (in their order); true
// when maxEntries were read or more than components - 1.
bool translatorReadNumbers(const PUScriptTranslator& translator, PUScriptTranslator::NodeIterator i,
                           PUScriptTranslator::NodeIterator end, float* const* components, int componentCount,
                           int maxEntries) {
  // Every node up to maxEntries must read as a float, even past componentCount, where the value is
  // read and then dropped; the first node that does not read returns false, and components written
  // before it keep their values.
  int taken = 0;
  for (; i != end && taken < maxEntries; ++i) {
    float value = 0.0f;
    if (!translator.getFloat(**i, &value)) return false;
    if (taken < componentCount) *components[taken] = value;
    ++taken;
  }
  // True when maxEntries nodes were read or at least componentCount were. For getVector3 with
  // maxEntries 3, two values give taken 2, so false; with maxEntries 1 and one value, taken equals
  // maxEntries, so true. An empty range with maxEntries 0 is true.
  return taken == maxEntries || taken > componentCount - 1;
}

}  // namespace

// The base translates nothing: false makes translatePartChildren fall back to processNode for
// objects or to errorUnexpectedProperty for properties.
bool PUScriptTranslator::translate(PUScriptCompiler*, PUAbstractNode*) { return false; }
bool PUScriptTranslator::translateChildProperty(PUScriptCompiler*, PUAbstractNode*) { return false; }
bool PUScriptTranslator::translateChildObject(PUScriptCompiler*, PUAbstractNode*) { return false; }

bool PUScriptTranslator::getFloat(const PUAbstractNode& node, float* result) const {
  const PUAtomAbstractNode* atom = translatorAtom(node);
  float value = 0.0f;
  // %f takes the number at the start of the text and ignores the rest, so "1.5abc" reads as 1.5;
  // text with no leading number fails and the output is left unchanged.
  if (!atom || sscanf(atom->value.c_str(), "%f", &value) != 1) return false;
  *result = value;
  return true;
}

bool PUScriptTranslator::getInt(const PUAbstractNode& node, int* result) const {
  const PUAtomAbstractNode* atom = translatorAtom(node);
  int value = 0;
  if (!atom || sscanf(atom->value.c_str(), "%d", &value) != 1) return false;
  *result = value;
  return true;
}

bool PUScriptTranslator::getUInt(const PUAbstractNode& node, unsigned int* result) const {
  const PUAtomAbstractNode* atom = translatorAtom(node);
  unsigned int value = 0;
  if (!atom || sscanf(atom->value.c_str(), "%u", &value) != 1) return false;
  *result = value;
  return true;
}

bool PUScriptTranslator::getBoolean(const PUAbstractNode& node, bool* result) const {
  const PUAtomAbstractNode* atom = translatorAtom(node);
  if (!atom) return false;
  *result = atom->value == "true";
  return true;
}

bool PUScriptTranslator::getString(const PUAbstractNode& node, std::string* result) const {
  const PUAtomAbstractNode* atom = translatorAtom(node);
  if (!atom) return false;
  *result = atom->value;
  return true;
}

bool PUScriptTranslator::getVector2(NodeIterator i, NodeIterator end, Vec2* result, int maxEntries) const {
  float* const components[] = {&result->x, &result->y};
  return translatorReadNumbers(*this, i, end, components, 2, maxEntries);
}

bool PUScriptTranslator::getVector3(NodeIterator i, NodeIterator end, Vec3* result, int maxEntries) const {
  float* const components[] = {&result->x, &result->y, &result->z};
  return translatorReadNumbers(*this, i, end, components, 3, maxEntries);
}

bool PUScriptTranslator::getVector4(NodeIterator i, NodeIterator end, Vec4* result, int maxEntries) const {
  float* const components[] = {&result->x, &result->y, &result->z, &result->w};
  return translatorReadNumbers(*this, i, end, components, 4, maxEntries);
}

bool PUScriptTranslator::getQuaternion(NodeIterator i, NodeIterator end, Quaternion* result, int maxEntries) const {
  // Quaternion values are taken in the order w, x, y, z.
  float* const components[] = {&result->w, &result->x, &result->y, &result->z};
  return translatorReadNumbers(*this, i, end, components, 4, maxEntries);
}

bool PUScriptTranslator::passValidateProperty(PUScriptCompiler*, PUPropertyAbstractNode* prop, const std::string&,
                                              PUValueKind kind) const {
  const PUAbstractNodeList& values = prop->values;
  const size_t count = values.size();
  if (count == 0) return false;
  switch (kind) {
    case VAL_REAL: {
      float value;
      return count == 1 && getFloat(*values.front(), &value);
    }
    case VAL_BOOL:
      // Only the node kind is checked, since getBoolean accepts any atom.
      return count == 1 && values.front()->kind == ANT_ATOM;
    case VAL_UINT: {
      unsigned int value;
      return count == 1 && getUInt(*values.front(), &value);
    }
    case VAL_INT: {
      int value;
      return count == 1 && getInt(*values.front(), &value);
    }
    case VAL_STRING:
      return count == 1;
    case VAL_VECTOR2: {
      Vec2 value;
      // getVector2 keeps its default maxEntries of 2, so a single value gives taken 1 and fails;
      // in effect exactly two values pass. The three- and four-component kinds below behave the
      // same way.
      return count <= 2 && getVector2(values.begin(), values.end(), &value);
    }
    case VAL_VECTOR3: {
      Vec3 value;
      return count <= 3 && getVector3(values.begin(), values.end(), &value);
    }
    case VAL_VECTOR4: {
      Vec4 value;
      return count <= 4 && getVector4(values.begin(), values.end(), &value);
    }
    case VAL_COLOURVALUE:
      // Only the count is checked here, not whether the values read as numbers.
      return count == 3 || count == 4;
    case VAL_QUATERNION: {
      Quaternion value;
      return count <= 4 && getQuaternion(values.begin(), values.end(), &value);
    }
  }
  return false;
}

bool PUScriptTranslator::passValidatePropertyNoValues(PUScriptCompiler*, PUPropertyAbstractNode* prop,
                                                      const std::string&) const {
  return !prop->values.empty();
}

bool PUScriptTranslator::passValidatePropertyNumberOfValues(PUScriptCompiler*, PUPropertyAbstractNode* prop,
                                                            const std::string&, unsigned short numberOfValues) const {
  return prop->values.size() <= numberOfValues;
}

bool PUScriptTranslator::passValidatePropertyNumberOfValuesRange(PUScriptCompiler*, PUPropertyAbstractNode* prop,
                                                                 const std::string&, unsigned short minNumberOfValues,
                                                                 unsigned short maxNumberOfValues) const {
  const size_t count = prop->values.size();
  return count >= minNumberOfValues && count <= maxNumberOfValues;
}

bool PUScriptTranslator::passValidatePropertyValidVector3(PUScriptCompiler*, PUPropertyAbstractNode* prop) const {
  Vec3 value;
  return getVector3(prop->values.begin(), prop->values.end(), &value);
}

bool PUScriptTranslator::passValidatePropertyValidVector4(PUScriptCompiler*, PUPropertyAbstractNode* prop) const {
  Vec4 value;
  return getVector4(prop->values.begin(), prop->values.end(), &value);
}

bool PUScriptTranslator::passValidatePropertyValidQuaternion(PUScriptCompiler*, PUPropertyAbstractNode* prop) const {
  Quaternion value;
  return getQuaternion(prop->values.begin(), prop->values.end(), &value);
}

void PUScriptTranslator::errorUnexpectedToken(PUScriptCompiler*, PUAbstractNode*) const {}

void PUScriptTranslator::errorUnexpectedProperty(PUScriptCompiler*, PUPropertyAbstractNode*) const {}

void PUScriptTranslator::processNode(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // The static_cast below relies on this kind check. Abstract objects are skipped, and the chosen
  // translator's result is ignored.
  if (node->kind != ANT_OBJECT) return;
  if (static_cast<PUObjectAbstractNode*>(node)->isAbstract) return;
  if (PUScriptTranslator* translator = PUTranslateManager::Instance()->getTranslator(node)) {
    translator->translate(compiler, node);
  }
}

void PUScriptTranslator::translateChildren(PUScriptCompiler* compiler, PUObjectAbstractNode* object,
                                           const std::function<void(PUPropertyAbstractNode*)>& property) {
  for (PUAbstractNode* child : object->children) {
    if (child->kind == ANT_OBJECT) {
      processNode(compiler, child);
    } else if (child->kind == ANT_PROPERTY) {
      property(static_cast<PUPropertyAbstractNode*>(child));
    } else {
      errorUnexpectedToken(compiler, child);
    }
  }
}

void PUScriptTranslator::translatePartChildren(PUScriptCompiler* compiler, PUObjectAbstractNode* object,
                                               PUScriptTranslator* typeTranslator,
                                               const std::function<bool(PUPropertyAbstractNode*)>& baseProperty) {
  for (PUAbstractNode* child : object->children) {
    if (child->kind == ANT_OBJECT) {
      // The type translator gets the first chance at a nested object; on false the object goes to
      // the manager lookup.
      if (!typeTranslator->translateChildObject(compiler, child)) processNode(compiler, child);
    } else if (child->kind == ANT_PROPERTY) {
      auto* prop = static_cast<PUPropertyAbstractNode*>(child);
      // Base properties are tried first, so a name both accept goes to baseProperty and the type
      // translator never sees it.
      if (!baseProperty(prop) && !typeTranslator->translateChildProperty(compiler, prop))
        errorUnexpectedProperty(compiler, prop);
    } else {
      errorUnexpectedToken(compiler, child);
    }
  }
}

bool PUScriptTranslator::getHeaderName(const PUObjectAbstractNode& object, std::string* name) const {
  // A header with no values, or whose first value is not an atom, returns false and leaves name
  // unchanged.
  return !object.values.empty() && getString(*object.values.front(), name);
}

}  // namespace kite
