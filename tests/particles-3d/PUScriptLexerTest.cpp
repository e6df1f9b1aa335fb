#include <gtest/gtest.h>

#include "particles-3d/PUScriptLexer.h"
#include "ScriptDump.h"

namespace kite {
namespace {

struct LexerCase {
  const char* text;
  const char* tokens;  // "kind:text@line", kinds 0 { 1 } 2 : 3 $ 4 word 5 quote 6 newline
  const char* output;  // what the lexer prints
};

std::string lexText(const std::string& text, std::string* printed) {
  PUScriptTokenList tokens;
  testing::internal::CaptureStdout();
  PUScriptLexer().openLexer(text, "fx.pu", &tokens);
  *printed = testing::internal::GetCapturedStdout();
  std::string dump = test::dumpTokens(tokens);
  for (PUScriptToken* token : tokens) {
    EXPECT_EQ(token->sourceName, "fx.pu");
    delete token;
  }
  return dump;
}

// Token kinds, texts and lines, comments, quoting and line counting.
TEST(PUScriptLexerTest, TokensOfTexts) {
  const LexerCase cases[] = {
      {"", "", ""},
      {"\n\n\r\n", "6:\\n@1", ""},
      // A line comment swallows its line break.
      {"a // note\nb", "4:a@1 4:b@2", ""},
      // Blank and comment-only lines give one newline token.
      {"a\n\n// only a comment\n\n/* block\n */\nb", "4:a@1 6:\\n@1 4:b@7", ""},
      // A brace opening a lexeme joins the next character; braces after a word split.
      {"{x {{ w{", "4:{x@1 0:{@1 0:{@1 4:w@1 0:{@1", ""},
      {"} a}", "1:}@1 4:a@1 1:}@1", ""},
      {"a:b :c", "4:a@1 2::@1 4:b@1 4::c@1", ""},
      {"$ $var{", "3:$@1 3:$var@1 0:{@1", ""},
      {"\"a b\" \"\"", "5:\"a b\"@1 5:\"\"@1", ""},
      // Backslash rules: \" keeps the quote open, \\q leaves one backslash,
      // \\" before the end escapes that quote.
      {"\"x\\\"y\"", "5:\"x\"y\"@1", ""},
      {"\"p\\\\q\"", "5:\"p\\q\"@1", ""},
      {"\"r\\\\\" s\"", "5:\"r\" s\"@1", ""},
      {"\"two\nlines\" w", "5:\"two\\nlines\"@2 4:w@2", ""},
      {"a \"open", "4:a@1", "Exception\n"},
      // CR LF counts once, LF CR twice; a carriage return is a newline.
      {"a\r\nb\n\rc", "4:a@1 6:\\r@1 4:b@2 6:\\n@2 4:c@4", ""},
      {"a\tb\rc", "4:a@1 4:b@1 6:\\r@1 4:c@2", ""},
      // The end of a block comment followed by "/" starts a line comment, by "*" a block comment.
      {"/* c *// rest\nw", "4:w@2", ""},
      {"/* c */* d */w", "4:w@1", ""},
      {"a /", "4:a@1", ""},
      {"a/b", "4:a/b@1", ""},
      {"\f", "4:\f@1", ""},
  };
  for (const LexerCase& c : cases) {
    std::string printed;
    EXPECT_EQ(lexText(c.text, &printed), c.tokens) << test::escapeScriptText(c.text);
    EXPECT_EQ(printed, c.output) << test::escapeScriptText(c.text);
  }
}

// The lexer keeps no state between texts, and tokens append to the list.
TEST(PUScriptLexerTest, ReusedLexerAppends) {
  PUScriptLexer lexer;
  PUScriptTokenList tokens;
  lexer.openLexer("a\n", "one", &tokens);
  lexer.openLexer("\nb", "two", &tokens);
  EXPECT_EQ(test::dumpTokens(tokens), "4:a@1 6:\\n@1 4:b@2");
  EXPECT_EQ(tokens.back()->sourceName, "two");
  for (PUScriptToken* token : tokens) delete token;
}

}  // namespace
}  // namespace kite
