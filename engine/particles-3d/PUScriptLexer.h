// Splits the text of a particle or material script into tokens.
#pragma once

#include <string>
#include <vector>

namespace kite {

enum {
  TID_LBRACE = 0,  // {
  TID_RBRACE,      // }
  TID_COLON,       // :
  TID_VARIABLE,    // $name
  TID_WORD,
  TID_QUOTE,       // "text", quotes kept
  TID_NEWLINE,
};

struct PUScriptToken {
  std::string text;
  std::string sourceName;
  unsigned int kind = TID_WORD;
  unsigned int lineNumber = 0;
};

// Owned by whoever holds the list.
typedef std::vector<PUScriptToken*> PUScriptTokenList;

class PUScriptLexer {
 public:
  PUScriptLexer() = default;

  // Appends the tokens of the whole text; an unterminated quote prints
  // "Exception" at the end and keeps the tokens before it.
  void openLexer(const std::string& text, const std::string& sourceName, PUScriptTokenList* tokens);

  // Classifies one lexeme and appends it; a newline right after a newline is dropped.
  void setToken(const std::string& lexeme, int lineNumber, const std::string& sourceName,
                PUScriptTokenList* tokens);
};

}  // namespace kite
