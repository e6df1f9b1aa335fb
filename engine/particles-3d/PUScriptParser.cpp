/*
 * Builds a tree of concrete nodes from the token list. A statement starts in READY with a word,
 * which becomes the parent of the tokens that follow in OBJECT state. A "{" is hung under that
 * word and becomes the parent of the block's statements; a "}" is hung under the word that opened
 * the block, and parsing then returns to that word's parent. import and set statements take their
 * arguments directly and never enter OBJECT, and each node owns its children, so deleting a
 * top-level node frees its subtree.
 */
#include "particles-3d/PUScriptParser.h"

#include <algorithm>
#include <cstdio>

#include "foundation/Log.h"

namespace kite {

PUConcreteNode::~PUConcreteNode() {
  for (PUConcreteNode* child : children) delete child;
}

namespace {

std::string parserStripQuotes(const std::string& text) {
  return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
}

PUConcreteNode* parserMakeNode(const PUScriptToken* token, PUConcreteNodeType type, const std::string& text) {
  auto* node = new PUConcreteNode;
  node->text = text;
  node->sourceName = token->sourceName;
  node->lineNumber = token->lineNumber;
  node->kind = type;
  return node;
}

// A statement's target or value: a word as written, anything else as a quote-stripped string.
PUConcreteNode* parserMakeArgument(const PUScriptToken* token) {
  if (token->kind == TID_WORD) return parserMakeNode(token, CNT_WORD, token->text);
  return parserMakeNode(token, CNT_QUOTE, parserStripQuotes(token->text));
}

void parserInsert(PUConcreteNode* node, PUConcreteNode* parent, PUConcreteNodeList& nodes) {
  if (parent) {
    node->parent = parent;
    parent->children.push_back(node);
  } else {
    node->parent = nullptr;
    nodes.push_back(node);
  }
}

void parserHang(PUConcreteNode* node, PUConcreteNode* parent) {
  node->parent = parent;
  parent->children.push_back(node);
}

// Counts the "{" nodes on the way to the root, which gives the block depth; a statement word
// inside one block gives 1.
int parserOpenBlocks(const PUConcreteNode* node) {
  int depth = 0;
  for (; node; node = node->parent) {
    if (node->kind == CNT_LBRACE) ++depth;
  }
  return depth;
}

bool parserIsArgument(const PUScriptToken* token) { return token->kind == TID_WORD || token->kind == TID_QUOTE; }

// Hangs the statement argument at index i under node, printing the message
// (with the statement's line) when it is missing or of the wrong kind; false
// when the list ended.
bool parserTakeArgument(const PUScriptTokenList& tokens, size_t i, PUConcreteNode* node, const char* message) {
  // A token of the wrong kind is reported but still taken; only running out of tokens stops the
  // statement.
  if (i >= tokens.size() || !parserIsArgument(tokens[i])) printf(message, node->lineNumber);
  if (i >= tokens.size()) return false;
  parserHang(parserMakeArgument(tokens[i]), node);
  return true;
}

// Hangs a "}" node under owner (at top level without one); the new current parent.
PUConcreteNode* parserCloseBlock(const PUScriptToken* token, PUConcreteNode* owner, PUConcreteNodeList& nodes) {
  PUConcreteNode* node = parserMakeNode(token, CNT_RBRACE, token->text);
  if (!owner) {
    nodes.push_back(node);
    return nullptr;
  }
  parserHang(node, owner);
  // Nodes after the "}" attach where the block owner itself sits.
  return owner->parent;
}

}  // namespace

void PUScriptParser::parse(PUConcreteNodeList& nodes, const PUScriptTokenList& tokens) {
  enum { READY, OBJECT } state = READY;
  PUConcreteNode* parent = nullptr;
  bool depthLogged = false;
  const size_t count = tokens.size();
  size_t i = 0;

  while (i < count) {
    const PUScriptToken* token = tokens[i];
    if (state == READY) {
      // An import node is inserted even when its arguments are missing, and parsing stays in READY
      // for the next statement.
      if (token->kind == TID_WORD && token->text == "import") {
        PUConcreteNode* node = parserMakeNode(token, CNT_IMPORT, token->text);
        ++i;
        if (parserTakeArgument(tokens, i, node, "Except,expected import target at line :%u,ScriptParser::parse")) {
          i += 2;  // the token after the target is not read
          if (parserTakeArgument(tokens, i, node, "expected import source at line :%u,ScriptParser::parse")) ++i;
        }
        parserInsert(node, parent, nodes);
        continue;
      }
      if (token->kind == TID_WORD && token->text == "set") {
        PUConcreteNode* node = parserMakeNode(token, CNT_VARIABLE_ASSIGN, token->text);
        ++i;
        // A non-variable token after set is reported yet still hung as the variable.
        if (i >= count || tokens[i]->kind != TID_VARIABLE) printf("Exception");
        if (i < count) {
          parserHang(parserMakeNode(tokens[i], CNT_VARIABLE, tokens[i]->text), node);
          ++i;
          if (parserTakeArgument(tokens, i, node, "expected variable value at line %u ScriptParser::parse\n")) ++i;
        }
        parserInsert(node, parent, nodes);
        continue;
      }
      // Any other word opens a statement; in READY, tokens other than a word or "}" are skipped.
      if (token->kind == TID_WORD) {
        PUConcreteNode* node = parserMakeNode(token, CNT_WORD, token->text);
        parserInsert(node, parent, nodes);
        parent = node;
        state = OBJECT;
      } else if (token->kind == TID_RBRACE) {
        // In READY, parent is null or a "{" node, so parent->parent is the owner word that takes
        // the "}".
        parent = parserCloseBlock(token, parent ? parent->parent : nullptr, nodes);
      }
      ++i;
      continue;
    }

    // OBJECT: parent is the word that opened the statement.
    switch (token->kind) {
      case TID_NEWLINE: {
        size_t next = i + 1;
        while (next < count && tokens[next]->kind == TID_NEWLINE) ++next;
        if (next >= count || tokens[next]->kind != TID_LBRACE) {
          if (parent) parent = parent->parent;
          state = READY;
        }
        ++i;
        break;
      }
      case TID_COLON: {
        PUConcreteNode* node = parserMakeNode(token, CNT_COLON, token->text);
        size_t j = i + 1;
        while (j < count && tokens[j]->kind == TID_NEWLINE) ++j;
        if (j >= count || !parserIsArgument(tokens[j])) {
          printf("expected object identifier at line %u ScriptParser::parse\n", node->lineNumber);
        }
        while (j < count && parserIsArgument(tokens[j])) {
          PUConcreteNodeType type = tokens[j]->kind == TID_WORD ? CNT_WORD : CNT_QUOTE;
          parserHang(parserMakeNode(tokens[j], type, tokens[j]->text), node);
          ++j;
        }
        parserInsert(node, parent, nodes);
        i = j;
        break;
      }
      case TID_LBRACE: {
        if (parserOpenBlocks(parent) >= MAX_DEPTH) {
          // Drop the statement with its whole block.
          if (!depthLogged) {
            KTLOG("%s:%u: blocks nested deeper than %d levels are dropped", token->sourceName.c_str(),
                  token->lineNumber, MAX_DEPTH);
            depthLogged = true;
          }
          // At MAX_DEPTH or more blocks deep, the tokens up to the matching "}" are skipped, and
          // the statement word is removed from its owner and deleted with everything already hung
          // under it. depthLogged keeps the message to one per parse.
          int open = 1;
          for (++i; i < count && open > 0; ++i) {
            if (tokens[i]->kind == TID_LBRACE) ++open;
            if (tokens[i]->kind == TID_RBRACE) --open;
          }
          PUConcreteNode* dropped = parent;
          parent = dropped->parent;
          PUConcreteNodeList& owner = parent ? parent->children : nodes;
          owner.erase(std::find(owner.begin(), owner.end(), dropped));
          delete dropped;
          state = READY;
          break;
        }
        PUConcreteNode* node = parserMakeNode(token, CNT_LBRACE, token->text);
        parserInsert(node, parent, nodes);
        parent = node;
        state = READY;
        ++i;
        break;
      }
      case TID_RBRACE: {
        // Handles a "}" on a statement's own line, as in "{ rate 5 }": parent is rate, and its "{"
        // is skipped to reach the block owner, which takes the "}". A top-level statement has no
        // owner, so the "}" goes to the top-level list.
        PUConcreteNode* grand = parent ? parent->parent : nullptr;
        if (grand && grand->kind == CNT_LBRACE && grand->parent) grand = grand->parent;
        parent = parserCloseBlock(token, grand, nodes);
        state = READY;
        ++i;
        break;
      }
      case TID_VARIABLE:
        // Remaining tokens hang under the statement word as arguments; quotes lose their marks
        // here.
        parserInsert(parserMakeNode(token, CNT_VARIABLE, token->text), parent, nodes);
        ++i;
        break;
      case TID_QUOTE:
        parserInsert(parserMakeNode(token, CNT_QUOTE, parserStripQuotes(token->text)), parent, nodes);
        ++i;
        break;
      default:
        parserInsert(parserMakeNode(token, CNT_WORD, token->text), parent, nodes);
        ++i;
        break;
    }
  }
}

}  // namespace kite
