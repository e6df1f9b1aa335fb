// Text forms of tokens and node trees, compared with written expectations.
#pragma once

#include <string>

#include "particles-3d/PUScriptCompiler.h"
#include "support/TempDir.h"

namespace kite::test {

inline std::string escapeScriptText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

// "kind:text@line" per token, separated by blanks.
inline std::string dumpTokens(const PUScriptTokenList& tokens) {
  std::string out;
  for (const PUScriptToken* token : tokens) {
    if (!out.empty()) out += ' ';
    out += std::to_string(token->kind) + ":" + escapeScriptText(token->text) + "@" +
           std::to_string(token->lineNumber);
  }
  return out;
}

// "kind:text(children)" per node; "!parent" marks a wrong back pointer.
inline std::string dumpConcrete(const PUConcreteNodeList& nodes, const PUConcreteNode* parent = nullptr) {
  std::string out;
  for (const PUConcreteNode* node : nodes) {
    if (!out.empty()) out += ' ';
    out += std::to_string(node->kind) + ":" + node->text;
    if (node->parent != parent) out += "!parent";
    if (!node->children.empty()) out += "(" + dumpConcrete(node->children, node) + ")";
  }
  return out;
}

// One line per node, two blanks of indent per level: "atom VALUE @line",
// "property NAME @line", "object CLASS NAME [values] @line"; a node whose
// source is not `source` or whose parent is wrong is marked.
inline void dumpAbstractInto(const PUAbstractNodeList& nodes, const PUAbstractNode* parent, const std::string& source,
                             int depth, std::string* out) {
  for (const PUAbstractNode* node : nodes) {
    out->append(static_cast<size_t>(depth) * 2, ' ');
    if (node->kind == ANT_ATOM) {
      *out += "atom " + static_cast<const PUAtomAbstractNode*>(node)->value;
    } else if (node->kind == ANT_PROPERTY) {
      *out += "property " + static_cast<const PUPropertyAbstractNode*>(node)->name;
    } else {
      const auto* object = static_cast<const PUObjectAbstractNode*>(node);
      *out += "object " + object->className + " " + object->name + " [";
      for (size_t i = 0; i < object->values.size(); ++i) {
        if (object->values[i]->parent != object) *out += "!parent";
        *out += (i ? " " : "") + object->values[i]->getValue();
      }
      *out += "]";
    }
    *out += " @" + std::to_string(node->lineNumber);
    if (node->sourceName != source) *out += " !source " + node->sourceName;
    if (node->parent != parent) *out += " !parent";
    *out += "\n";
    if (node->kind == ANT_PROPERTY) {
      dumpAbstractInto(static_cast<const PUPropertyAbstractNode*>(node)->values, node, source, depth + 1, out);
    } else if (node->kind == ANT_OBJECT) {
      dumpAbstractInto(static_cast<const PUObjectAbstractNode*>(node)->children, node, source, depth + 1, out);
    }
  }
}

inline std::string dumpAbstract(const PUAbstractNodeList& nodes, const std::string& source) {
  std::string out;
  dumpAbstractInto(nodes, nullptr, source, 0, &out);
  return out;
}

// Writes the script into dir and compiles it; null when it yields nothing.
inline const PUAbstractNodeList* compileScript(const TempDir& dir, const std::string& name, const std::string& text,
                                               std::string* path = nullptr) {
  std::string written = dir.write(name, text);
  if (path) *path = written;
  bool first = false;
  return PUScriptCompiler::Instance()->compile(written, first);
}

// The first object node of that class in the list, or null.
inline PUObjectAbstractNode* findObject(const PUAbstractNodeList& nodes, const std::string& className) {
  for (PUAbstractNode* node : nodes) {
    if (node->kind == ANT_OBJECT && static_cast<PUObjectAbstractNode*>(node)->className == className) {
      return static_cast<PUObjectAbstractNode*>(node);
    }
  }
  return nullptr;
}

}  // namespace kite::test
