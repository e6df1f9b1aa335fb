#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "NodeFixture.h"
#include "foundation/AutoreleasePool.h"
#include "nodes/NamePattern.h"
#include "nodes/Node.h"
#include "nodes/NodeUtils.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
};

// Patterns and names whose whole-name match must agree with std::regex (ECMAScript).
const MatchCase kAgreeing[] = {
    {"item", "item"},           {"item", "items"},         {"[a-z]+[0-9]+", "item12"},
    {"[a-z]+[0-9]+", "item12b"}, {"a.c", "abc"},            {"a.c", "a\nc"},
    {"a|bc|", ""},              {"a|bc|", "bc"},           {"(ab)*", "ababab"},
    {"(ab)*", "aba"},           {"(?:a|b)+c?", "abbac"},   {"a{2,3}", "a"},
    {"a{2,3}", "aaa"},          {"a{2,3}", "aaaa"},        {"a{2,}", "aaaaa"},
    {"a{2}", "aa"},             {"[^x-z]+", "abc"},        {"[^x-z]+", "abz"},
    {"[[:alnum:]]+", "a1B2"},   {"[[:alnum:]]+", "a_1"},   {"[[:digit:][:upper:]]*", "A1Z"},
    {"\\d+\\.\\d*", "12.5"},    {"\\w+\\s\\W", "ab c!"},   {"\\bab\\b", "ab"},
    {"a\\Bb", "ab"},            {"^ab$", "ab"},            {"a^b", "ab"},
    {"x*?y", "xxy"},            {"(a*)*b", "aaab"},        {"(a|ab)(c|bcd)", "abcd"},
    {"[a\\-z]+", "a-z"},        {"\\x41\\u0042", "AB"},    {"[\\]a]+", "]a]"},
    {"a]b}", "a]b}"},           {"(((a)))", "a"},          {"()", ""},
    {"\\q[[:punct:]]", "q_"},  {".*", "zzzzzzzzzzzzzzzz"},
};

// Refused (malformed, or back-references and look-aheads, which are not
// supported): nothing is found.
const char* const kInvalid[] = {"(", "a)", "[abc", "*a", "a**", "a{3,2}", "\\", "[z-a]", "a{", "(a)\\1", "(?=a)a"};

TEST(NamePatternTest, AgreesWithTheStandardEngine) {
  for (const MatchCase& c : kAgreeing) {
    const std::string name = c.name;
    const bool expected = std::regex_match(name, std::regex(c.pattern, std::regex::ECMAScript));
    NamePattern pattern(c.pattern);
    ASSERT_TRUE(pattern.isValid()) << c.pattern;
    EXPECT_EQ(pattern.matches(name), expected) << c.pattern << " on " << name;
  }
  for (const char* text : kInvalid) {
    EXPECT_FALSE(NamePattern(text).isValid()) << text;
    EXPECT_FALSE(NamePattern(text).matches(text)) << text;
  }
}

// A name of 30,000 characters (from a script or a layout file) is matched
// without recursion per character: plain, as an expression, and as a path.
TEST(NamePatternTest, LongNamesAreSearchable) {
  const std::string name = std::string(30000, 'a') + "-b";
  EXPECT_TRUE(NamePattern("a*-b").matches(name));
  EXPECT_TRUE(NamePattern("(a|b|-)+").matches(name));
  EXPECT_TRUE(NamePattern("[a-z-]*").matches(name));
  EXPECT_FALSE(NamePattern("a*").matches(name));

  auto* root = Node::create();
  auto* parent = Node::create();
  auto* child = Node::create();
  root->addChild(parent, 0, std::string(30000, 'p'));
  parent->addChild(child, 0, name);
  EXPECT_EQ(utils::findChildren(*root, "p+/a*-b"), (std::vector<Node*>{child}));
  EXPECT_EQ(utils::findChildren(*root, "//" + name), (std::vector<Node*>{child}));
  EXPECT_EQ(utils::findChildren(*root, std::string(30000, 'p')), (std::vector<Node*>{parent}));
}

// Expressions are bounded: a huge expansion or deep nesting is refused, not run.
TEST(NamePatternTest, OversizedExpressionsAreRefused) {
  EXPECT_FALSE(NamePattern("(a{1000}){1000}").isValid());
  EXPECT_FALSE(NamePattern(std::string(100, '(') + "a" + std::string(100, ')')).isValid());
  EXPECT_FALSE(NamePattern(std::string(30000, '.')).isValid());
  EXPECT_TRUE(NamePattern("(a?){100}").matches(std::string(100, 'a')));

  test::LogCapture log;
  auto* root = Node::create();
  root->addChild(Node::create(), 0, "a");
  EXPECT_TRUE(utils::findChildren(*root, "(a{1000}){1000}").empty());
  EXPECT_EQ(log.lines().size(), 1u);
}

class NameSearchTest : public test::NodeTest {};

// A callback that removes the children (and the searched node) while the
// search walks them leaves it on held nodes.
TEST_F(NameSearchTest, CallbackMayRemoveWhatIsSearched) {
  auto* root = Node::create();
  root->retain();
  auto* parent = Node::create();
  root->addChild(parent);
  for (int i = 0; i < 4; ++i) parent->addChild(Node::create(), 0, "x");
  PoolManager::getInstance()->getCurrentPool()->clear();  // only the tree holds them
  int seen = 0;
  parent->enumerateChildren("x", [&](Node*) {
    ++seen;
    parent->removeAllChildren();
    parent->removeFromParent();
    return false;
  });
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(root->getChildrenCount(), 0);
  root->release();
}

}  // namespace
