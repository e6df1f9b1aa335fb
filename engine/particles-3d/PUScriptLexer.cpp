#include "particles-3d/PUScriptLexer.h"

#include <cstdio>

namespace kite {

namespace {

enum LexerState { LEX_READY, LEX_COMMENT, LEX_MULTICOMMENT, LEX_WORD, LEX_QUOTE, LEX_VAR, LEX_POSSIBLECOMMENT };

inline bool lexerIsNewline(char c) { return c == '\r' || c == '\n'; }
// '\r' also counts as blank, but every caller tests lexerIsNewline first, so a '\r' always becomes
// a newline token.
inline bool lexerIsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

void PUScriptLexer::openLexer(const std::string& text, const std::string& sourceName, PUScriptTokenList* tokens) {
  LexerState state = LEX_READY;
  std::string lexeme;
  int line = 1;
  char prev = 0;

  for (char c : text) {
    switch (state) {
      case LEX_READY:
        if (c == '/' && prev == '/') {
          lexeme.clear();
          state = LEX_COMMENT;
        } else if (c == '*' && prev == '/') {
          lexeme.clear();
          state = LEX_MULTICOMMENT;
        } else if (c == '"') {
          lexeme = c;
          state = LEX_QUOTE;
        } else if (lexerIsNewline(c)) {
          lexeme = c;
          setToken(lexeme, line, sourceName, tokens);
        } else if (c == '$') {
          lexeme = c;
          state = LEX_VAR;
        } else if (!lexerIsBlank(c)) {
          lexeme = c;
          // A lone '/' may open a comment; the next character decides, so "/a" becomes the word
          // "/a".
          state = c == '/' ? LEX_POSSIBLECOMMENT : LEX_WORD;
        }
        break;
      case LEX_COMMENT:
        if (lexerIsNewline(c)) state = LEX_READY;
        break;
      case LEX_MULTICOMMENT:
        if (c == '/' && prev == '*') state = LEX_READY;
        break;
      case LEX_POSSIBLECOMMENT:
        if (c == '/' && prev == '/') {
          lexeme.clear();
          state = LEX_COMMENT;
          break;
        }
        if (c == '*' && prev == '/') {
          lexeme.clear();
          state = LEX_MULTICOMMENT;
          break;
        }
        state = LEX_WORD;
        [[fallthrough]];
      case LEX_WORD:
      case LEX_VAR:
        // A word ends at a blank, newline, brace or colon; the last three are emitted as tokens
        // too, so "emitter{" gives "emitter" and "{".
        if (lexerIsNewline(c)) {
          setToken(lexeme, line, sourceName, tokens);
          lexeme = c;
          setToken(lexeme, line, sourceName, tokens);
          state = LEX_READY;
        } else if (lexerIsBlank(c)) {
          setToken(lexeme, line, sourceName, tokens);
          state = LEX_READY;
        } else if (c == '{' || c == '}' || c == ':') {
          setToken(lexeme, line, sourceName, tokens);
          lexeme = c;
          setToken(lexeme, line, sourceName, tokens);
          state = LEX_READY;
        } else {
          lexeme += c;
        }
        break;
      case LEX_QUOTE:
        // A backslash is dropped and the next character decides: \" adds a quote that does not end
        // the string, while any other character keeps the backslash, so \n stays as those two
        // characters.
        if (c == '\\') {
          // dropped; the next character decides
        } else if (c == '"' && prev == '\\') {
          lexeme += c;
        } else if (c == '"') {
          lexeme += c;
          setToken(lexeme, line, sourceName, tokens);
          state = LEX_READY;
        } else if (prev == '\\') {
          lexeme += '\\';
          lexeme += c;
        } else {
          lexeme += c;
        }
        break;
    }

    // The line count advances after the character is handled, so a newline token carries the line
    // it ends; "\r\n" counts once.
    if (c == '\r' || (c == '\n' && prev != '\r')) ++line;
    prev = c;
  }

  if ((state == LEX_WORD || state == LEX_VAR) && !lexeme.empty()) {
    setToken(lexeme, line, sourceName, tokens);
  } else if (state == LEX_QUOTE) {
    printf("Exception\n");
  }
}

void PUScriptLexer::setToken(const std::string& lexeme, int lineNumber, const std::string& sourceName,
                             PUScriptTokenList* tokens) {
  auto* token = new PUScriptToken;
  token->text = lexeme;
  token->lineNumber = static_cast<unsigned int>(lineNumber);
  token->sourceName = sourceName;

  if (lexeme.size() == 1 && lexerIsNewline(lexeme[0])) {
    token->kind = TID_NEWLINE;
    // Only one newline token is kept per run, so "\r\n" and blank lines give a single token.
    if (!tokens->empty() && tokens->back()->kind == TID_NEWLINE) {
      delete token;
      return;
    }
  } else if (lexeme == "{") {
    token->kind = TID_LBRACE;
  } else if (lexeme == "}") {
    token->kind = TID_RBRACE;
  } else if (lexeme == ":") {
    token->kind = TID_COLON;
  } else if (!lexeme.empty() && lexeme[0] == '$') {
    token->kind = TID_VARIABLE;
  } else if (lexeme.size() >= 2 && lexeme.front() == '"' && lexeme.back() == '"') {
    token->kind = TID_QUOTE;
  } else {
    token->kind = TID_WORD;
  }
  tokens->push_back(token);
}

}  // namespace kite
