// Reads one property of a type's section by the value's type, and hands a
// nested "dyn_*" object's attribute over; shared by the type translators.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "particles-3d/PUDynamicAttribute.h"
#include "particles-3d/PUScriptTranslator.h"

namespace kite {

class PUPropertyReader {
 public:
  PUPropertyReader(const PUScriptTranslator& translator, PUScriptCompiler* compiler, const PUPropertyAbstractNode* prop)
      : _translator(translator), _compiler(compiler), _prop(const_cast<PUPropertyAbstractNode*>(prop)) {}

  // Each fails, leaving the value alone, when the property does not validate or read.
  bool read(float* value) const {
    return valid(VAL_REAL) && _translator.getFloat(*_prop->values.front(), value);
  }
  bool read(bool* value) const { return valid(VAL_BOOL) && _translator.getBoolean(*_prop->values.front(), value); }
  bool read(unsigned int* value) const {
    return valid(VAL_UINT) && _translator.getUInt(*_prop->values.front(), value);
  }
  bool read(std::string* value) const {
    return valid(VAL_STRING) && _translator.getString(*_prop->values.front(), value);
  }
  bool read(Vec3* value) const {
    Vec3 got;
    if (!valid(VAL_VECTOR3) || !_translator.getVector3(_prop->values.begin(), _prop->values.end(), &got)) return false;
    *value = got;
    return true;
  }
  bool read(Vec4* value) const {
    Vec4 got;
    if (!valid(VAL_COLOURVALUE) || !_translator.getVector4(_prop->values.begin(), _prop->values.end(), &got))
      return false;
    *value = got;
    return true;
  }
  // One number as a fixed attribute, owned by the caller.
  PUDynamicAttribute* readFixed() const {
    float value = 0.0f;
    return read(&value) ? puFixedAttribute(value) : nullptr;
  }

  bool nameIs(const char* name, const char* otherName = nullptr) const {
    return _prop->name == name || (otherName && _prop->name == otherName);
  }

 private:
  bool valid(PUValueKind kind) const { return _translator.passValidateProperty(_compiler, _prop, _prop->name, kind); }

  const PUScriptTranslator& _translator;
  PUScriptCompiler* _compiler;
  PUPropertyAbstractNode* _prop;
};

// Applies a matching row: false when the value does not read.
template <typename T, typename V>
bool puPropertyRow(const PUPropertyReader& reader, T* target, void (T::*setter)(V)) {
  std::decay_t<V> value{};
  if (!reader.read(&value)) return false;
  (target->*setter)(value);
  return true;
}

// Applies a row whose value is one word of names, the setter getting the
// word's index; a null entry is a value no word selects. False for any other word.
template <typename T, typename E, size_t N>
bool puPropertyWordRow(const PUPropertyReader& reader, T* target, void (T::*setter)(E),
                       const char* const (&names)[N]) {
  std::string word;
  if (!reader.read(&word)) return false;
  for (size_t i = 0; i < N; ++i) {
    if (!names[i] || word != names[i]) continue;
    (target->*setter)(static_cast<std::decay_t<E>>(i));
    return true;
  }
  return false;
}

// The property node, or null for another kind of node.
inline const PUPropertyAbstractNode* puPropertyOf(PUAbstractNode* node) {
  return node && node->kind == ANT_PROPERTY ? static_cast<PUPropertyAbstractNode*>(node) : nullptr;
}

// The object a property or nested object stands in, when it is a T.
template <typename T>
T* puSectionTargetOf(const PUAbstractNode* node) {
  return node && node->parent ? dynamic_cast<T*>(node->parent->context) : nullptr;
}

// A nested object of class name or otherName translated into an attribute,
// owned by the caller; null when the object is another or builds nothing.
inline PUDynamicAttribute* puNestedAttribute(PUScriptCompiler* compiler, PUAbstractNode* node, const char* name,
                                             const char* otherName = nullptr) {
  if (!node || node->kind != ANT_OBJECT) return nullptr;
  auto* object = static_cast<PUObjectAbstractNode*>(node);
  if (object->className != name && (!otherName || object->className != otherName)) return nullptr;
  PUDynamicAttributeTranslator dynTranslator;
  dynTranslator.translate(compiler, node);
  auto* dyn = dynamic_cast<PUDynamicAttribute*>(node->context);
  if (dyn) node->context = nullptr;
  return dyn;
}

}  // namespace kite
