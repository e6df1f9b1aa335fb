// Compiles particle and material scripts into abstract nodes, cached per path.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "particles-3d/PUScriptParser.h"

namespace kite {

class Ref;

enum PUAbstractNodeType {
  ANT_UNKNOWN = 0,
  ANT_ATOM = 1,
  ANT_OBJECT = 2,
  ANT_PROPERTY = 3,
};

class PUAbstractNode;
typedef std::vector<PUAbstractNode*> PUAbstractNodeList;

class PUAbstractNode {
 public:
  std::string sourceName;
  unsigned int lineNumber = 0;
  PUAbstractNodeType kind = ANT_UNKNOWN;
  PUAbstractNode* parent = nullptr;
  Ref* context = nullptr;  // the engine object a translator built from this node; not owned

  explicit PUAbstractNode(PUAbstractNode* ptr) : parent(ptr) {}
  virtual ~PUAbstractNode() = default;
  virtual PUAbstractNode* clone() const = 0;
  virtual std::string getValue() const = 0;
};

class PUObjectAbstractNode : public PUAbstractNode {
 public:
  std::string name;
  std::string className;
  bool isAbstract = false;
  PUAbstractNodeList children;  // owned
  PUAbstractNodeList values;    // owned atoms of the header

  explicit PUObjectAbstractNode(PUAbstractNode* ptr);
  ~PUObjectAbstractNode() override;
  PUAbstractNode* clone() const override;
  std::string getValue() const override { return className; }
};

class PUPropertyAbstractNode : public PUAbstractNode {
 public:
  std::string name;
  PUAbstractNodeList values;  // owned

  explicit PUPropertyAbstractNode(PUAbstractNode* ptr);
  ~PUPropertyAbstractNode() override;
  PUAbstractNode* clone() const override;
  std::string getValue() const override { return name; }
};

class PUAtomAbstractNode : public PUAbstractNode {
 public:
  std::string value;

  explicit PUAtomAbstractNode(PUAbstractNode* ptr);
  PUAbstractNode* clone() const override;
  std::string getValue() const override { return value; }
};

class PUScriptCompiler {
 public:
  // Larger script files are refused.
  static constexpr long long MAX_FILE_SIZE = 4 * 1024 * 1024;

  static PUScriptCompiler* Instance();

  // The cached top-level nodes of the file, or null when it yields none.
  // isFirstCompile: false when the list came from the cache.
  const PUAbstractNodeList* compile(const std::string& path, bool& isFirstCompile);
  // Compiles one forest into the cache entry of path; false when it is empty.
  bool compile(const PUConcreteNodeList& nodes, const std::string& path);

  void visitList(const PUConcreteNodeList& nodes);
  void visit(PUConcreteNode* node);

  ~PUScriptCompiler();

 private:
  PUScriptCompiler() = default;
  static void deleteNodes(PUAbstractNodeList& nodes);

  std::unordered_map<std::string, PUAbstractNodeList> _compiledScripts;
  PUAbstractNode* _current = nullptr;
  PUAbstractNodeList* _nodes = nullptr;
};

// The keyword table: slots 0 to 422 hold the words translators compare with,
// slots 423 to 999 are empty.
constexpr int PU_TOKEN_COUNT = 1000;
extern const std::string token[PU_TOKEN_COUNT];

// Slots of the keywords the framework itself compares with.
enum PUTokenSlot {
  TOKEN_MATERIAL = 26,
  TOKEN_ALIAS = 43,
  TOKEN_SYSTEM = 46,
  TOKEN_TECHNIQUE = 59,
  TOKEN_RENDERER = 74,
  TOKEN_EMITTER = 85,
  TOKEN_AFFECTOR = 113,
  TOKEN_OBSERVER = 120,
  TOKEN_HANDLER = 124,
  TOKEN_BEHAVIOUR = 125,
  TOKEN_CONTROL_POINT = 128,
  TOKEN_MIN = 129,
  TOKEN_MAX = 130,
  TOKEN_OSCILLATE_FREQUENCY = 131,
  TOKEN_OSCILLATE_PHASE = 132,
  TOKEN_OSCILLATE_BASE = 133,
  TOKEN_OSCILLATE_AMPLITUDE = 134,
  TOKEN_OSCILLATE_TYPE = 135,
  TOKEN_DYN_OSCILLATE = 136,
  TOKEN_DYN_RANDOM = 137,
  TOKEN_DYN_CURVED_LINEAR = 138,
  TOKEN_DYN_CURVED_SPLINE = 139,
  TOKEN_SINE = 140,
  TOKEN_SQUARE = 141,
};

}  // namespace kite
