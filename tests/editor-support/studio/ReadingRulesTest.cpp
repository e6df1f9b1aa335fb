#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cfloat>
#include <climits>
#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ReadingRules.h"
#include "support/LogCapture.h"

namespace kitestudio {
namespace {

using kitestudio::test::BinaryDoc;

// A child by position exists only below the child count of an object or array;
// a classless scalar's count byte is its type and gives no children.
TEST(ReadingRulesTest, BinaryChildByPosition) {
  BinaryDoc doc(R"({"obj": {"a": 1, "b": 2}, "arr": [7, "x", null], "num": 5, "str": "abc", "nul": null})");
  struct Case {
    const char* member;
    int count;
  } cases[] = {{"obj", 2}, {"arr", 3}, {"num", 0}, {"str", 0}, {"nul", 0}};
  for (const Case& c : cases) {
    stExpKiteNode* node = doc.member(c.member);
    ASSERT_NE(node, nullptr) << c.member;
    EXPECT_EQ(binaryChildCount(&doc.loader, node), c.count) << c.member;
    for (int i = -1; i <= c.count; ++i) {
      EXPECT_EQ(binaryChild(&doc.loader, node, i) != nullptr, i >= 0 && i < c.count) << c.member << " " << i;
    }
  }
  // The elements of "arr" are classless scalars: their count byte holds type 6, 5 and 0.
  stExpKiteNode* number = binaryChild(&doc.loader, doc.member("arr"), 0);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->GetChildNum(), 6);
  EXPECT_EQ(binaryChildCount(&doc.loader, number), 0);
  EXPECT_EQ(binaryChild(&doc.loader, number, 0), nullptr);
  EXPECT_STREQ(binaryValue(&doc.loader, binaryChild(&doc.loader, doc.member("arr"), 1)), "x");
  EXPECT_EQ(binaryChildCount(nullptr, nullptr), 0);
  EXPECT_STREQ(binaryValue(&doc.loader, nullptr), "");
  EXPECT_STREQ(binaryName(nullptr, nullptr), "");
}

// An image node's path is its first child and its type its third; a child that
// is not there gives "" and 0.
TEST(ReadingRulesTest, BinaryImageNode) {
  BinaryDoc doc(R"({"full": {"path": "a.png", "plistFile": "s.plist", "resourceType": 1},
                    "pathOnly": {"path": "b.png"}, "twoOnly": {"path": "c.png", "plistFile": ""},
                    "empty": {}, "scalar": "d.png", "array": ["e.png", "", "1"]})");
  struct Case {
    const char* member;
    const char* path;
    int type;
  } cases[] = {{"full", "a.png", 1}, {"pathOnly", "b.png", 0}, {"twoOnly", "c.png", 0},
               {"empty", "", 0},     {"scalar", "", 0},        {"array", "e.png", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(binaryImagePath(&doc.loader, doc.member(c.member)), c.path) << c.member;
    EXPECT_EQ(binaryImageType(&doc.loader, doc.member(c.member)), c.type) << c.member;
  }
  EXPECT_EQ(binaryImagePath(&doc.loader, nullptr), "");
}

// Number texts reach integers as atoi reads them, saturated instead of
// overflowing; floats saturate at the float range and NaN gives 0.
TEST(ReadingRulesTest, NumberTexts) {
  struct IntCase {
    const char* text;
    int32_t value;
  } ints[] = {{"12", 12},         {"-7", -7},        {"  3x", 3},
              {"1.9", 1},         {"1e3", 1},        {"abc", 0},
              {"", 0},            {nullptr, 0},      {"99999999999", INT32_MAX},
              {"-99999999999", INT32_MIN}, {"2147483647", INT32_MAX}, {"0x10", 0}};
  for (const IntCase& c : ints) EXPECT_EQ(kite::utils::textToInt32(c.text), c.value) << (c.text ? c.text : "null");

  struct BoolCase {
    const char* text;
    bool value;
  } bools[] = {{"1", true}, {"01", true}, {"true", false}, {"2", false}, {"", false}, {"0", false}};
  for (const BoolCase& c : bools) EXPECT_EQ(textToBool(c.text), c.value) << c.text;

  struct FloatCase {
    const char* text;
    float value;
  } floats[] = {{"1.5", 1.5f}, {"-0.25", -0.25f}, {"1e300", FLT_MAX}, {"-1e300", -FLT_MAX},
                {"nan", 0.0f}, {"abc", 0.0f},     {nullptr, 0.0f}};
  for (const FloatCase& c : floats) EXPECT_EQ(textToFloat(c.text), c.value) << (c.text ? c.text : "null");
}

// A walk stops at its limit with one log line.
TEST(ReadingRulesTest, TreeDepthLimitLogsOnce) {
  kite::test::LogCapture log;
  TreeDepthLimit limit("walk.xml");
  EXPECT_TRUE(limit.allows(0));
  EXPECT_TRUE(limit.allows(KT_MAX_TREE_DEPTH - 1));
  EXPECT_FALSE(limit.stopped());
  EXPECT_FALSE(limit.allows(KT_MAX_TREE_DEPTH));
  EXPECT_FALSE(limit.allows(KT_MAX_TREE_DEPTH + 5));
  EXPECT_TRUE(limit.stopped());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("walk.xml"));
}

std::string readingRulesNested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// JSON parses iteratively within the depth limit; deeper, malformed or
// trailing text is refused with a line naming the source, leaving null.
TEST(ReadingRulesTest, ParseJson) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {{R"({"a": [1, {"b": "c"}]})", true},
               {"\xEF\xBB\xBF{\"bom\": true}", true},
               {"  [1]  \n", true},
               {readingRulesNested(KT_MAX_TREE_DEPTH), true},
               {readingRulesNested(KT_MAX_TREE_DEPTH + 1), false},
               {readingRulesNested(200000), false},
               {R"({"a": )", false},
               {"", false},
               {R"({"a": 1} x)", false},
               {std::string("{\"a\": 1}\0{", 10), false}};
  for (const Case& c : cases) {
    kite::test::LogCapture log;
    rapidjson::Document document;
    document.SetObject();
    EXPECT_EQ(parseJson(c.text, document, "ui/file.json"), c.ok) << c.text.substr(0, 40);
    EXPECT_EQ(document.IsNull(), !c.ok);
    EXPECT_EQ(log.contains("ui/file.json"), !c.ok);
  }
  rapidjson::Document document;
  ASSERT_TRUE(parseJson(R"({"a": [1, {"b": "c"}]})", document, "x"));
  EXPECT_STREQ(document["a"][1]["b"].GetString(), "c");
}

}  // namespace
}  // namespace kitestudio
