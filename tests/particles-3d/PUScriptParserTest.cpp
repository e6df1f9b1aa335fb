#include <gtest/gtest.h>

#include "particles-3d/PUScriptParser.h"
#include "ScriptDump.h"

namespace kite {
namespace {

struct ParserCase {
  const char* text;
  const char* forest;  // "kind:text(children)", kinds 0 $ 1 set 2 word 3 import 4 quote 5 { 6 } 7 :
  const char* output;  // what the parser prints
};

std::string parseText(const std::string& text, std::string* printed) {
  PUScriptTokenList tokens;
  PUScriptLexer().openLexer(text, "fx.pu", &tokens);
  PUConcreteNodeList nodes;
  testing::internal::CaptureStdout();
  PUScriptParser().parse(nodes, tokens);
  *printed = testing::internal::GetCapturedStdout();
  std::string dump = test::dumpConcrete(nodes);
  for (PUConcreteNode* node : nodes) delete node;
  for (PUScriptToken* token : tokens) delete token;
  return dump;
}

// Forest shapes of statements and blocks, and the messages of broken statements.
TEST(PUScriptParserTest, ForestsOfScripts) {
  const ParserCase cases[] = {
      {"a b c\n", "2:a(2:b 2:c)", ""},
      {"emitter Box\n{\n  rate 10\n  on\n}\n", "2:emitter(2:Box 5:{(2:rate(2:10) 2:on) 6:})", ""},
      // The "{" may stand on a later line, after blank and comment lines.
      {"system s\n// note\n\n{\n}\n", "2:system(2:s 5:{ 6:})", ""},
      {"emitter Box : Base \"Other\"\n{\n}\n", "2:emitter(2:Box 7::(2:Base 4:\"Other\") 5:{ 6:})", ""},
      {"a :\n  b\n", "2:a(7::(2:b))", ""},
      {"a \"q\" $v\n", "2:a(4:q 0:$v)", ""},
      // A "}" ending a statement's line closes the block.
      {"a {\nb c }\nd\n", "2:a(5:{(2:b(2:c)) 6:}) 2:d", ""},
      {"}\na b\n", "6:} 2:a(2:b)", ""},
      {"a b }\n", "2:a(2:b) 6:}", ""},
      // A missing "}" leaves the block open.
      {"a {\nb\n", "2:a(5:{(2:b))", ""},
      {": \"q\" { w\n", "2:w", ""},
      {"import \"target\" from script.pu\nnext\n", "3:import(4:target 2:script.pu) 2:next", ""},
      {"set $v \"val\"\n", "1:set(0:$v 4:val)", ""},
      {"set v x\n", "1:set(0:v 2:x)", "Exception"},
      {"set $v {\n", "1:set(0:$v 4:)", "expected variable value at line 1 ScriptParser::parse\n"},
      {"\nimport { a b\n", "3:import(4: 2:b)", "Except,expected import target at line :2,ScriptParser::parse"},
      {"import t a {\n", "3:import(2:t 4:)", "expected import source at line :1,ScriptParser::parse"},
      // Lists that end inside a statement end the statement there.
      {"import", "3:import", "Except,expected import target at line :1,ScriptParser::parse"},
      {"import t", "3:import(2:t)", "expected import source at line :1,ScriptParser::parse"},
      {"import t from", "3:import(2:t)", "expected import source at line :1,ScriptParser::parse"},
      {"set", "1:set", "Exception"},
      {"set $v", "1:set(0:$v)", "expected variable value at line 1 ScriptParser::parse\n"},
      {"\na :", "2:a(7::)", "expected object identifier at line 2 ScriptParser::parse\n"},
  };
  for (const ParserCase& c : cases) {
    std::string printed;
    EXPECT_EQ(parseText(c.text, &printed), c.forest) << test::escapeScriptText(c.text);
    EXPECT_EQ(printed, c.output) << test::escapeScriptText(c.text);
  }
}

}  // namespace
}  // namespace kite
