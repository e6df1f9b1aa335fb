// Builds the concrete node forest of a script from its tokens.
#pragma once

#include <string>
#include <vector>

#include "particles-3d/PUScriptLexer.h"

namespace kite {

enum PUConcreteNodeType {
  CNT_VARIABLE,
  CNT_VARIABLE_ASSIGN,
  CNT_WORD,
  CNT_IMPORT,
  CNT_QUOTE,
  CNT_LBRACE,
  CNT_RBRACE,
  CNT_COLON,
};

struct PUConcreteNode;
typedef std::vector<PUConcreteNode*> PUConcreteNodeList;

struct PUConcreteNode {
  std::string text;
  std::string sourceName;
  unsigned int lineNumber = 0;
  PUConcreteNodeType kind = CNT_WORD;
  PUConcreteNodeList children;  // owned
  PUConcreteNode* parent = nullptr;

  ~PUConcreteNode();
};

class PUScriptParser {
 public:
  // Object blocks open at most this deep; a deeper statement is dropped.
  static constexpr int MAX_DEPTH = 128;

  PUScriptParser() = default;

  // Appends the top-level nodes (owned by the caller); never fails.
  void parse(PUConcreteNodeList& nodes, const PUScriptTokenList& tokens);
};

}  // namespace kite
