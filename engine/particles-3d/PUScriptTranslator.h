// The base of every particle script translator: typed value getters,
// value-kind validation and the dispatch of nested objects.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "foundation/Quaternion.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "particles-3d/PUScriptCompiler.h"

namespace kite {

// What passValidateProperty checks a property's values against.
enum PUValueKind {
  VAL_REAL = 0,
  VAL_BOOL,
  VAL_UINT,
  VAL_INT,
  VAL_STRING,
  VAL_VECTOR2,
  VAL_VECTOR3,
  VAL_VECTOR4,
  VAL_COLOURVALUE,
  VAL_QUATERNION,
};

// The value paired with the keyword-table slot that holds word; false for a word in no pair.
template <typename T>
bool puKeywordValue(const std::string& word, std::initializer_list<std::pair<int, T>> pairs, T* value) {
  for (const auto& pair : pairs) {
    if (word == token[pair.first]) {
      *value = pair.second;
      return true;
    }
  }
  return false;
}

class PUScriptTranslator {
 public:
  typedef PUAbstractNodeList::const_iterator NodeIterator;

  PUScriptTranslator() = default;
  virtual ~PUScriptTranslator() = default;

  // Translates a whole object node; the result is informative only.
  virtual bool translate(PUScriptCompiler* compiler, PUAbstractNode* node);
  // For section translators that hand a property or nested object to a type translator.
  virtual bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node);
  virtual bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node);
  virtual bool isParticleSystemTranslator() const { return false; }

  // Each fails, leaving the output alone, when the node is not an atom or does not read.
  bool getFloat(const PUAbstractNode& node, float* result) const;
  bool getInt(const PUAbstractNode& node, int* result) const;
  bool getUInt(const PUAbstractNode& node, unsigned int* result) const;
  bool getBoolean(const PUAbstractNode& node, bool* result) const;
  bool getString(const PUAbstractNode& node, std::string* result) const;
  bool getVector2(NodeIterator i, NodeIterator end, Vec2* result, int maxEntries = 2) const;
  bool getVector3(NodeIterator i, NodeIterator end, Vec3* result, int maxEntries = 3) const;
  bool getVector4(NodeIterator i, NodeIterator end, Vec4* result, int maxEntries = 4) const;
  bool getQuaternion(NodeIterator i, NodeIterator end, Quaternion* result, int maxEntries = 4) const;

  bool passValidateProperty(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop, const std::string& name,
                            PUValueKind kind) const;
  bool passValidatePropertyNoValues(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop,
                                    const std::string& name) const;
  bool passValidatePropertyNumberOfValues(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop,
                                          const std::string& name, unsigned short numberOfValues) const;
  bool passValidatePropertyNumberOfValuesRange(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop,
                                               const std::string& name, unsigned short minNumberOfValues,
                                               unsigned short maxNumberOfValues) const;
  bool passValidatePropertyValidVector3(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop) const;
  bool passValidatePropertyValidVector4(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop) const;
  bool passValidatePropertyValidQuaternion(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop) const;

  // Translation passes over what it does not accept, without a report.
  void errorUnexpectedToken(PUScriptCompiler* compiler, PUAbstractNode* node) const;
  void errorUnexpectedProperty(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop) const;

  // Hands a non-abstract object node to the translator the manager picks for it.
  void processNode(PUScriptCompiler* compiler, PUAbstractNode* node);

  // The children of a section in order: objects to processNode, properties to
  // the callback, anything else to errorUnexpectedToken.
  void translateChildren(PUScriptCompiler* compiler, PUObjectAbstractNode* object,
                         const std::function<void(PUPropertyAbstractNode*)>& property);
  // The children of a part's section in order: objects to the type's
  // translator, else processNode; properties to baseProperty, else to the
  // type's translator, else errorUnexpectedProperty; anything else to
  // errorUnexpectedToken. baseProperty returns true for a property it takes.
  void translatePartChildren(PUScriptCompiler* compiler, PUObjectAbstractNode* object,
                             PUScriptTranslator* typeTranslator,
                             const std::function<bool(PUPropertyAbstractNode*)>& baseProperty);
  // The object's first header value as a string, when it has one.
  bool getHeaderName(const PUObjectAbstractNode& object, std::string* name) const;
};

}  // namespace kite
