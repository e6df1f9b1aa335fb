/*
 * Exercises the spine JSON parser through Json_create, Json_getError and the Json_get* lookups.
 * Each test parses literal text and checks node types, values, sibling links or the reported error
 * position. Doc owns one parsed root for the length of a scope. parsedString reduces a parse to
 * its string value or a marker.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor-support/spine/Json.h"

namespace {

// Holds the root returned by Json_create and passes it to Json_dispose when the scope ends.
struct Doc {
  explicit Doc(const char* text) : root(Json_create(text)) {}
  ~Doc() { Json_dispose(root); }
  Json* root;
};

// Containers, numbers and the words.
TEST(SpineJson, ParsesValues) {
  Doc empty("[ \n ]");
  ASSERT_NE(empty.root, nullptr);
  EXPECT_EQ(empty.root->type, Json_Array);
  EXPECT_EQ(empty.root->size, 0);
  // An empty array has size 0 and no first child. Children form a singly linked list through next,
  // as the pair case shows.
  EXPECT_EQ(empty.root->child, nullptr);

  Doc emptyObject("{ }");
  ASSERT_NE(emptyObject.root, nullptr);
  EXPECT_EQ(emptyObject.root->type, Json_Object);
  EXPECT_EQ(emptyObject.root->size, 0);

  Doc pair("[1 , 2]");
  ASSERT_NE(pair.root, nullptr);
  ASSERT_EQ(pair.root->size, 2);
  EXPECT_EQ(pair.root->child->valueInt, 1);
  EXPECT_EQ(pair.root->child->next->valueInt, 2);
  EXPECT_EQ(pair.root->child->next->next, nullptr);

  Doc half("-0.5");
  ASSERT_NE(half.root, nullptr);
  EXPECT_FLOAT_EQ(half.root->valueFloat, -0.5f);
  // valueInt is kept alongside valueFloat; for -0.5 it is 0.
  EXPECT_EQ(half.root->valueInt, 0);

  // Only the leading "true" is matched; the rest of the word is not checked.
  Doc word("trueish");
  ASSERT_NE(word.root, nullptr);
  EXPECT_EQ(word.root->type, Json_True);
  EXPECT_EQ(word.root->valueInt, 1);

  Doc trailing("{\"a\": 1} garbage");
  // Text after a complete value does not make the parse fail.
  EXPECT_NE(trailing.root, nullptr);
}

// Failures point at the offending character.
TEST(SpineJson, ErrorPositions) {
  struct Case {
    const char* text;
    size_t at;
  } cases[] = {{".5", 0}, {"+1", 0}, {"{\"a\" 1}", 5}, {"[1 2]", 3}, {"{\"a\":1 \"b\":2}", 7}, {"nul", 0}};
  // Each case must fail and leave Json_getError pointing into the input. The difference from
  // c.text is the index of the offending character: in {"a" 1} that is the 1 at index 5, where a
  // colon was due.
  for (const Case& c : cases) {
    EXPECT_EQ(Json_create(c.text), nullptr) << c.text;
    ASSERT_NE(Json_getError(), nullptr) << c.text;
    EXPECT_EQ(static_cast<size_t>(Json_getError() - c.text), c.at) << c.text;
  }
}

// Member lookup ignores letter case and takes the first match.
TEST(SpineJson, ItemLookup) {
  // Both "A" and "a" match the key "a". The earlier "A" wins, so the result is 1, not 2.
  Doc doc("{\"A\": 1, \"a\": 2, \"s\": \"text\", \"n\": 5}");
  ASSERT_NE(doc.root, nullptr);
  EXPECT_EQ(Json_getInt(doc.root, "a", 0), 1);
  EXPECT_EQ(Json_getInt(doc.root, "missing", 9), 9);
  EXPECT_STREQ(Json_getString(doc.root, "S", nullptr), "text");
  // A member that is present but not a string yields null, not the default.
  EXPECT_EQ(Json_getString(doc.root, "n", "default"), nullptr);
  EXPECT_FLOAT_EQ(Json_getFloat(doc.root, "N", 0), 5);
}

// Returns "<fail>" when parsing fails or the root is not a string, so a failure never equals any
// expected text.
std::string parsedString(const char* text) {
  Doc doc(text);
  if (!doc.root || doc.root->type != Json_String) return "<fail>";
  return doc.root->valueString;
}

// Escapes, including short and broken \u escapes that must stay inside the text.
TEST(SpineJson, StringEscapes) {
  EXPECT_EQ(parsedString("\"a\\nb\\t\\\"\\\\\\/\""), "a\nb\t\"\\/");
  EXPECT_EQ(parsedString("\"\\u00e9\""), "\xC3\xA9");
  // A high and low surrogate pair combine into one four-byte UTF-8 sequence.
  EXPECT_EQ(parsedString("\"\\uD83D\\uDE00\""), "\xF0\x9F\x98\x80");
  EXPECT_EQ(parsedString("\"x\\u0000y\""), "xy");
  EXPECT_EQ(parsedString("\"\\uDC00z\""), "z");
  EXPECT_EQ(parsedString("\"\\uD83Dz\""), "z");
  // A high surrogate followed by an escape outside the low range is dropped together with that
  // escape.
  EXPECT_EQ(parsedString("\"\\uD83D\\u0041z\""), "z");
  // Fewer than four digits: the digits present are the code, the scan resumes after them.
  EXPECT_EQ(parsedString("\"\\u41z\""), "Az");
  EXPECT_EQ(parsedString("\"\\u"), "");
  EXPECT_EQ(parsedString("\"\\u4"), "\x04");
  EXPECT_EQ(parsedString("\"ab\\"), "ab");
  EXPECT_EQ(parsedString("\"open"), "open");
}

// Deep nesting is refused instead of exhausting the stack.
TEST(SpineJson, DeepNestingRefused) {
  // 100000 unclosed brackets must fail rather than nest that deep, while 200 balanced levels are
  // accepted.
  std::string deep(100000, '[');
  EXPECT_EQ(Json_create(deep.c_str()), nullptr);
  std::string fine(200, '[');
  fine += std::string(200, ']');
  Doc doc(fine.c_str());
  EXPECT_NE(doc.root, nullptr);
}

}  // namespace
