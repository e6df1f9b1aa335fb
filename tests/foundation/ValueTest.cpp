#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Utils.h"
#include "foundation/Value.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {

struct Conversion {
  const char* name;
  Value value;
  unsigned char byte;
  int integer;
  double number;
  bool boolean;
  std::string text;
};

}  // namespace

// Every kind converts to every scalar kind as the conversion table says.
TEST(Value, ConversionTable) {
  const Conversion cases[] = {
      {"none", Value(), 0, 0, 0.0, false, ""},
      {"byte A", Value(static_cast<unsigned char>(65)), 65, 65, 65.0, true, "A"},
      {"byte 0", Value(static_cast<unsigned char>(0)), 0, 0, 0.0, false, std::string(1, '\0')},
      {"int -1", Value(-1), 255, -1, -1.0, true, "-1"},
      {"int -7", Value(-7), 249, -7, -7.0, true, "-7"},
      {"float 3.99", Value(3.99f), 3, 3, 3.99f, true, "3.9900000"},
      {"float -3.99", Value(-3.99f), 253, -3, -3.99f, true, "-3.9900000"},
      {"float 300", Value(300.0f), 44, 300, 300.0, true, "300.0000000"},
      {"float 0.5", Value(0.5f), 0, 0, 0.5, true, "0.5000000"},
      {"double 2.5", Value(2.5), 2, 2, 2.5, true, "2.5000000000000000"},
      {"bool true", Value(true), 1, 1, 1.0, true, "true"},
      {"bool false", Value(false), 0, 0, 0.0, false, "false"},
      {"text 42abc", Value(" 42abc"), 42, 42, 42.0, true, " 42abc"},
      {"text abc", Value("abc"), 0, 0, 0.0, true, "abc"},
      {"text 12.9", Value("12.9"), 12, 12, 12.9, true, "12.9"},
      {"text 0", Value("0"), 0, 0, 0.0, false, "0"},
      {"text false", Value("false"), 0, 0, 0.0, false, "false"},
      {"text False", Value("False"), 0, 0, 0.0, true, "False"},
      {"text 0.0", Value("0.0"), 0, 0, 0.0, true, "0.0"},
      {"text empty", Value(""), 0, 0, 0.0, true, ""},
      {"vector", Value(ValueVector{Value(1)}), 0, 0, 0.0, false, ""},
      {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0, 0.0, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.asByte(), c.byte);
    EXPECT_EQ(c.value.asInt(), c.integer);
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.number);
    EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.number));
    EXPECT_EQ(c.value.asBool(), c.boolean);
    EXPECT_EQ(c.value.asString(), c.text);
  }
}

// Text reading drops digits past the seventh decimal, exponent included.
TEST(Value, TextToNumberCutsAfterSevenDecimals) {
  EXPECT_DOUBLE_EQ(Value("1.123456789").asDouble(), 1.1234567);
  EXPECT_DOUBLE_EQ(utils::atof("2.5e3"), 2500.0);
  EXPECT_DOUBLE_EQ(utils::atof("1.0000000001e5"), 1.0);
  EXPECT_DOUBLE_EQ(utils::atof(nullptr), 0.0);
  // Only the first 256 bytes are read.
  std::string longText(300, '1');
  EXPECT_DOUBLE_EQ(utils::atof(longText.c_str()), std::atof(longText.substr(0, 256).c_str()));
}

// Floats and numeric text outside the 32-bit range saturate instead of
// overflowing the cast (text as atoi read it used to wrap or be undefined).
TEST(Value, OutOfRangeFloatsSaturate) {
  EXPECT_EQ(Value(1e20f).asInt(), 2147483647);
  EXPECT_EQ(Value(-1e300).asInt(), -2147483647 - 1);
  EXPECT_EQ(Value("99999999999").asInt(), 2147483647);
  EXPECT_EQ(Value("-99999999999").asInt(), -2147483647 - 1);
  EXPECT_EQ(Value(static_cast<double>(NAN)).asInt(), 0);
  EXPECT_TRUE(Value(static_cast<float>(NAN)).asBool());
}

// A null C string is the empty text, not NONE; assigning a literal stays a text.
TEST(Value, NullTextAndLiteralAssignment) {
  Value v(static_cast<const char*>(nullptr));
  EXPECT_EQ(v.getType(), Value::Type::STRING);
  EXPECT_EQ(v.asString(), "");
  Value w(5);
  w = "abc";
  EXPECT_EQ(w.getType(), Value::Type::STRING);
  EXPECT_EQ(w.asString(), "abc");
}

// Copies are deep, moves hand the container over and leave NONE, self-assignment keeps the value.
TEST(Value, CopyMoveAndSelfAssignment) {
  Value a(ValueVector{Value("x"), Value(2)});
  Value b(a);
  b.asValueVector()[0] = Value("y");
  EXPECT_EQ(a.asValueVector()[0].asString(), "x");

  const ValueVector* held = &b.asValueVector();
  Value c(std::move(b));
  EXPECT_EQ(b.getType(), Value::Type::NONE);
  EXPECT_EQ(&c.asValueVector(), held);

  Value& self = c;
  c = self;
  c = std::move(self);
  EXPECT_EQ(c.asValueVector().size(), 2u);
}

// Assigning a value that lives inside the target does not read freed storage.
TEST(Value, AssignFromOwnElement) {
  Value v(ValueVector{Value(ValueVector{Value(7)}), Value("tail")});
  v = v.asValueVector()[0];
  ASSERT_EQ(v.getType(), Value::Type::VECTOR);
  EXPECT_EQ(v.asValueVector()[0].asInt(), 7);

  Value m(ValueMap{{"k", Value(3)}});
  m = std::move(m.asValueMap()["k"]);
  EXPECT_EQ(m.asInt(), 3);

  Value w(ValueVector{Value(ValueVector{Value(1), Value(2)})});
  w = w.asValueVector()[0].asValueVector();
  EXPECT_EQ(w.asValueVector().size(), 2u);
}

// Scalar assignment changes the kind; a movable map is taken over and emptied.
TEST(Value, ScalarAssignmentAndMapMove) {
  Value v("text");
  v = 3.5f;
  EXPECT_EQ(v.getType(), Value::Type::FLOAT);
  v = static_cast<unsigned char>(9);
  EXPECT_EQ(v.getType(), Value::Type::BYTE);
  v = true;
  EXPECT_EQ(v.getType(), Value::Type::BOOLEAN);
  v = 4;
  EXPECT_EQ(v.getType(), Value::Type::INTEGER);
  EXPECT_EQ(v.asInt(), 4);

  ValueMap source{{"a", Value(1)}};
  Value m(std::move(source));
  EXPECT_TRUE(source.empty());
  EXPECT_EQ(m.asValueMap().at("a").asInt(), 1);
}

// reset keeps contents for the same kind and leaves an empty container or zero otherwise.
TEST(Value, ResetAndClear) {
  Value v(ValueVector{Value(1)});
  v.reset(Value::Type::VECTOR);
  EXPECT_EQ(v.asValueVector().size(), 1u);
  v.reset(Value::Type::MAP);
  EXPECT_TRUE(v.asValueMap().empty());
  v.reset(Value::Type::INT_KEY_MAP);
  EXPECT_TRUE(v.asIntKeyMap().empty());
  v.reset(Value::Type::DOUBLE);
  EXPECT_EQ(v.asDouble(), 0.0);
  v.reset(Value::Type::STRING);
  EXPECT_EQ(v.asString(), "");
  v.clear();
  EXPECT_EQ(v.getType(), Value::Type::NONE);
}

// Asking for a container the value does not hold gives an empty one and logs, never UB.
TEST(Value, WrongContainerGivesSharedEmpty) {
  test::LogCapture log;
  const Value c(5);
  EXPECT_EQ(&c.asValueVector(), &ValueVectorNull);
  EXPECT_EQ(&c.asValueMap(), &ValueMapNull);
  EXPECT_EQ(&c.asIntKeyMap(), &ValueMapIntKeyNull);
  EXPECT_FALSE(log.lines().empty());

  Value m(1);
  m.asValueVector().push_back(Value(1));
  m.asValueMap()["x"] = Value(2);
  EXPECT_TRUE(m.asValueVector().empty());
  EXPECT_TRUE(m.asValueMap().empty());
  EXPECT_EQ(m.getType(), Value::Type::INTEGER);
  EXPECT_TRUE(ValueVectorNull.empty());
  EXPECT_EQ(Value::Null.getType(), Value::Type::NONE);
}

// Description renders scalars as one line and nests containers with tabs.
TEST(Value, Description) {
  EXPECT_EQ(Value().getDescription(), "\n\n");
  EXPECT_EQ(Value(5).getDescription(), "\n5\n");
  Value nested(ValueVector{Value(1), Value(ValueVector{Value(2)})});
  EXPECT_EQ(nested.getDescription(), "\n[\n\t0: 1\n\t1: \n\t[\n\t\t0: 2\n\t]\n]\n");
  Value map(ValueMap{{"k", Value("v")}});
  EXPECT_EQ(map.getDescription(), "\n{\n\tk: v\n}\n");
}
