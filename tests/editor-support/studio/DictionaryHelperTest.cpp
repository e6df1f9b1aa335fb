/*
 * Checks the DictionaryHelper singleton's typed readers of rapidjson values against one parsed
 * document. Each getter runs while its case table is built, so the tables hold results, and a loop
 * then compares each one with its expected value, naming the case on failure. Defaults such as -1,
 * a flipped boolean or a fixed string make a fallback distinguishable from a real value. Misses
 * from the sub-value getters are checked against one shared null value, and the first test tears
 * the singleton down and rebuilds it at the end.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cfloat>
#include <string>
#include <vector>

#include "editor-support/studio/DictionaryHelper.h"

namespace kitestudio {
namespace {

// Keys cover each JSON type plus edge values: 3000000000 and -3000000000 lie just outside a 32-bit
// int, 1e300 lies outside both int and float, and twEP mixes a number, a string and a null so one
// array serves every element case by index.
const char* kJson = R"({
  "i": 7, "f": 2.75, "neg": -2.75, "big": 3000000000, "small": -3000000000, "huge": 1e300,
  "three": 3, "t": true, "fa": false, "lp": 1, "s": "text", "n": null,
  "twEP": [0.5, "x", null], "list": [{"k": 1}, 2], "obj": {"k": "v"}
})";

// Getters by key, from arrays, sub-values and the existence tests, for
// present, null, missing and wrongly typed values.
TEST(DictionaryHelperTest, Getters) {
  rapidjson::Document doc;
  doc.Parse(kJson);
  ASSERT_FALSE(doc.HasParseError());
  // A default-constructed rapidjson value is null and stands in for a root that is neither object
  // nor array; list gives an array root for the key-on-array cases.
  const rapidjson::Value null;
  const rapidjson::Value& list = doc["list"];
  DictionaryHelper* h = DictionaryHelper::getInstance();
  // Two calls must return the same object.
  ASSERT_EQ(h, DictionaryHelper::getInstance());

  struct IntCase {
    const char* what;
    int got;
    int want;
  };
  // A want of -1 means the default came back: out-of-range numbers, nulls, strings, booleans, a
  // null key and non-object roots all fall back, while fractions truncate toward zero, so 2.75
  // gives 2 and -2.75 gives -2.
  const std::vector<IntCase> ints = {
      {"int", h->getIntValue_json(doc, "i", -1), 7},
      {"fraction truncates", h->getIntValue_json(doc, "f", -1), 2},
      {"negative fraction truncates", h->getIntValue_json(doc, "neg", -1), -2},
      {"past 32 bits", h->getIntValue_json(doc, "big", -1), -1},
      {"below 32 bits", h->getIntValue_json(doc, "small", -1), -1},
      {"far past 32 bits", h->getIntValue_json(doc, "huge", -1), -1},
      {"null member", h->getIntValue_json(doc, "n", -1), -1},
      {"missing", h->getIntValue_json(doc, "nope", -1), -1},
      {"null root", h->getIntValue_json(null, "i", -1), -1},
      {"array root", h->getIntValue_json(list, "i", -1), -1},
      {"string member", h->getIntValue_json(doc, "s", -1), -1},
      {"boolean member", h->getIntValue_json(doc, "t", -1), -1},
      {"null key", h->getIntValue_json(doc, nullptr, -1), -1},
      {"array count", h->getArrayCount_json(doc, "twEP", -1), 3},
      {"count of a missing array", h->getArrayCount_json(doc, "nope", 0), 0},
      {"count of an object", h->getArrayCount_json(doc, "obj", -1), -1},
      {"count of a number", h->getArrayCount_json(doc, "i", -1), -1},
  };
  for (const auto& c : ints) EXPECT_EQ(c.got, c.want) << c.what;

  struct FloatCase {
    const char* what;
    float got;
    float want;
  };
  // Integers widen to float; a string or null element, an index below zero or past the three
  // elements, or a non-array member yields the default.
  const std::vector<FloatCase> floats = {
      {"float", h->getFloatValue_json(doc, "f", -1), 2.75f},
      {"integer converts", h->getFloatValue_json(doc, "three", -1), 3.0f},
      {"string member", h->getFloatValue_json(doc, "s", -1), -1},
      {"null member", h->getFloatValue_json(doc, "n", -1), -1},
      {"element", h->getFloatValueFromArray_json(doc, "twEP", 0, -1), 0.5f},
      {"element out of range", h->getFloatValueFromArray_json(doc, "twEP", 5, 0), 0},
      {"negative index", h->getFloatValueFromArray_json(doc, "twEP", -1, -1), -1},
      {"string element", h->getFloatValueFromArray_json(doc, "twEP", 1, -1), -1},
      {"null element", h->getFloatValueFromArray_json(doc, "twEP", 2, -1), -1},
      {"element of an object", h->getFloatValueFromArray_json(doc, "obj", 0, -1), -1},
      {"element of a null root", h->getFloatValueFromArray_json(null, "twEP", 0, -1), -1},
  };
  // EXPECT_FLOAT_EQ allows a few units in the last place, which absorbs any rounding from the
  // double stored by rapidjson.
  for (const auto& c : floats) EXPECT_FLOAT_EQ(c.got, c.want) << c.what;

  struct BoolCase {
    const char* what;
    bool got;
    bool want;
  };
  // A missing or null key keeps the default, but a number or string under the key yields false
  // even against a default of true. Existence treats a key holding null as present, yet a key
  // asked of an array, or an index asked of an object, as absent.
  const std::vector<BoolCase> bools = {
      {"true", h->getBooleanValue_json(doc, "t", false), true},
      {"false", h->getBooleanValue_json(doc, "fa", true), false},
      {"the number 1 is not true", h->getBooleanValue_json(doc, "lp", true), false},
      {"a string is not true", h->getBooleanValue_json(doc, "s", true), false},
      {"missing", h->getBooleanValue_json(doc, "nope", true), true},
      {"null", h->getBooleanValue_json(doc, "n", true), true},
      {"root exists", h->checkObjectExist_json(doc), true},
      {"null root", h->checkObjectExist_json(null), false},
      {"key", h->checkObjectExist_json(doc, "i"), true},
      {"key holding null", h->checkObjectExist_json(doc, "n"), true},
      {"missing key", h->checkObjectExist_json(doc, "nope"), false},
      {"key of an array", h->checkObjectExist_json(list, "k"), false},
      {"index", h->checkObjectExist_json(list, 1), true},
      {"index past the end", h->checkObjectExist_json(list, 2), false},
      {"negative index", h->checkObjectExist_json(list, -1), false},
      {"index of an object", h->checkObjectExist_json(doc, 0), false},
  };
  for (const auto& c : bools) EXPECT_EQ(c.got, c.want) << c.what;

  const char* def = "default";
  struct StringCase {
    const char* what;
    const char* got;
    std::string want;
  };
  const std::vector<StringCase> strings = {
      {"string", h->getStringValue_json(doc, "s", def), "text"},
      {"null member", h->getStringValue_json(doc, "n", def), def},
      {"number member", h->getStringValue_json(doc, "i", def), def},
      {"missing", h->getStringValue_json(doc, "nope", def), def},
      {"element", h->getStringValueFromArray_json(doc, "twEP", 1, def), "x"},
      {"number element", h->getStringValueFromArray_json(doc, "twEP", 0, def), def},
      {"element out of range", h->getStringValueFromArray_json(doc, "twEP", 3, def), def},
  };
  // The getters return char pointers, so each is wrapped in std::string to compare contents rather
  // than addresses.
  for (const auto& c : strings) EXPECT_EQ(std::string(c.got), c.want) << c.what;
  // Raw pointers are compared here, showing the result is the document's own storage, valid only
  // while doc lives.
  EXPECT_EQ(h->getStringValue_json(doc, "s"), doc["s"].GetString());  // points into the document

  // got is a reference bound to the getter's result so its address can be compared; a want of
  // nullptr asks only that the result be a null value.
  struct SubCase {
    const char* what;
    const rapidjson::Value& got;
    const rapidjson::Value* want;  // null: the shared null value
  };
  const std::vector<SubCase> subs = {
      {"member", h->getSubDictionary_json(doc, "obj"), &doc["obj"]},
      {"missing member", h->getSubDictionary_json(doc, "nope"), nullptr},
      {"member of a number", h->getSubDictionary_json(doc["i"], "k"), nullptr},
      {"element of a member", h->getSubDictionary_json(doc, "list", 0), &list[0]},
      {"same through the array getter", h->getDictionaryFromArray_json(doc, "list", 1), &list[1]},
      {"element past the end", h->getSubDictionary_json(doc, "list", 2), nullptr},
      {"element of an object member", h->getSubDictionary_json(doc, "obj", 0), nullptr},
      {"element of root", h->getSubDictionary_json(list, 1), &list[1]},
      {"element of an object root", h->getSubDictionary_json(doc, 0), nullptr},
      {"element of a string", h->getSubDictionary_json(doc["s"], 0), nullptr},
  };
  for (const auto& c : subs) {
    if (c.want)
      EXPECT_EQ(&c.got, c.want) << c.what;
    else
      EXPECT_TRUE(c.got.IsNull()) << c.what;
  }
  // Every miss is the one shared null value.
  EXPECT_EQ(&h->getSubDictionary_json(doc, "nope"), &h->getSubDictionary_json(list, 9));

  // After destroyInstance, getInstance builds a fresh instance; the second destroy leaves none
  // behind.
  DictionaryHelper::destroyInstance();
  EXPECT_NE(DictionaryHelper::getInstance(), nullptr);
  DictionaryHelper::destroyInstance();
}

// Numbers past the float range saturate instead of converting out of range.
TEST(DictionaryHelperTest, FloatsSaturate) {
  // 1e300 fits a double but not a float, and a plain conversion would be undefined, so the getters
  // clamp to plus or minus FLT_MAX, for array elements too.
  rapidjson::Document doc;
  doc.Parse(R"({"big": 1e300, "small": -1e300, "list": [1e300]})");
  DictionaryHelper* h = DictionaryHelper::getInstance();
  EXPECT_EQ(h->getFloatValue_json(doc, "big"), FLT_MAX);
  EXPECT_EQ(h->getFloatValue_json(doc, "small"), -FLT_MAX);
  EXPECT_EQ(h->getFloatValueFromArray_json(doc, "list", 0), FLT_MAX);
}

}  // namespace
}  // namespace kitestudio
