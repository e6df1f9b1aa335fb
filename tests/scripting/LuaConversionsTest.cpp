/*
 * Tests the Lua conversion helpers by pushing Lua source through the fixture's push, calling a
 * luaval_to_* reader or a *_to_luaval writer, and checking the return flag, the value written and
 * the stack height. Readers get sentinel-filled outputs first, so a failed read that leaves its
 * output alone can be told apart from one that writes zero. Writers are checked by Lua predicates
 * written against v, passed to the fixture's check. The table-driven tests clear the stack with
 * lua_settop(L, 0) after each case, so each case starts from an empty stack.
 */
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ConversionFixture.h"
#include "foundation/AffineTransform.h"
#include "foundation/Geometry.h"
#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/Types.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"

using namespace kite;
using kite::test::ConversionTest;

namespace {

// Reads through one integer reader and widens the result for comparison.
using IntReader = std::function<bool(lua_State*, int, long double*)>;

// Adapts a typed reader taking (state, index, T*, const char*) into an IntReader, passing "" as
// the last argument. Widening to long double lets one table hold signed and unsigned results of
// different widths. On failure *out is never assigned, so the caller's sentinel survives.
template <class T, bool (*Fn)(lua_State*, int, T*, const char*)>
IntReader reader() {
  return [](lua_State* L, int lo, long double* out) {
    T v{};
    if (!Fn(L, lo, &v, "")) return false;
    *out = static_cast<long double>(v);
    return true;
  };
}

// expr is Lua source for the fixture to push, ok is the expected return, and want is the expected
// value, compared only when ok is true.
struct IntCase {
  const char* name;
  IntReader read;
  const char* expr;
  bool ok;
  long double want;
};

}  // namespace

// Integer readers truncate toward zero and saturate to their range.
TEST_F(ConversionTest, ScalarIntegerReaders) {
  // us and u16 both yield unsigned short but go through different reader functions, so each is
  // checked separately.
  auto i32 = reader<int, luaval_to_int32>();
  auto u32 = reader<unsigned int, luaval_to_uint32>();
  auto u16 = reader<unsigned short, luaval_to_uint16>();
  auto us = reader<unsigned short, luaval_to_ushort>();
  auto l = reader<long, luaval_to_long>();
  auto ss = reader<ssize_t, luaval_to_ssize>();
  auto ll = reader<long long, luaval_to_long_long>();
  auto ul = reader<unsigned long, luaval_to_ulong>();
  // Examples: "2147483648.5" saturates to INT_MAX (2147483647), and "-3.9" truncates toward zero
  // to -3, not -4. NaN from "0/0" succeeds with 0. "'12'" converts, while non-numeric text,
  // booleans and nil fail.
  const IntCase cases[] = {
      {"int32 2^31", i32, "2147483648", true, INT_MAX},
      {"int32 2^31+0.5", i32, "2147483648.5", true, INT_MAX},
      {"int32 2^31+1", i32, "2147483649", true, INT_MAX},
      {"int32 min", i32, "-2147483648", true, INT_MIN},
      {"int32 below min", i32, "-1e12", true, INT_MIN},
      {"int32 3.9", i32, "3.9", true, 3},
      {"int32 -3.9", i32, "-3.9", true, -3},
      {"int32 numeric string", i32, "'12'", true, 12},
      {"int32 NaN", i32, "0/0", true, 0},
      {"int32 text", i32, "'x'", false, 0},
      {"int32 boolean", i32, "true", false, 0},
      {"int32 nil", i32, "nil", false, 0},
      {"uint32 -5", u32, "-5", true, 0},
      {"uint32 huge", u32, "5e9", true, 4294967295.0L},
      {"uint16 -1", u16, "-1", true, 0},
      {"uint16 65536", u16, "65536", true, 65535},
      {"uint16 70000", u16, "70000", true, 65535},
      {"ushort -1", us, "-1", true, 0},
      {"long huge", l, "1e30", true, LONG_MAX},
      {"long -huge", l, "-1e30", true, LONG_MIN},
      {"ssize -7.5", ss, "-7.5", true, -7},
      {"long long 2^40", ll, "2^40", true, 1099511627776.0L},
      {"ulong -1", ul, "-1", true, 0},
      {"ulong huge", ul, "1e30", true, static_cast<long double>(ULONG_MAX)},
      {"ulong NaN", ul, "0/0", true, 0},
  };
  for (const IntCase& c : cases) {
    int lo = push(c.expr);
    // -12345 is no failing case's want, so finding it after a false return shows the reader wrote
    // nothing.
    long double got = -12345;
    bool ok = c.read(L, lo, &got);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (c.ok) EXPECT_EQ(got, c.want) << c.name;
    else EXPECT_EQ(got, -12345) << c.name << " wrote on failure";
    lua_settop(L, 0);
  }
}

// The unchecked number reads of hand-written bindings: tolua_tonumber's value
// (the default when absent, 0 for what is no number), truncated and saturated.
TEST_F(ConversionTest, NumberToIntegerReads) {
  struct Case {
    const char* expr;  // nullptr: the argument is absent
    long double i32, u32, i64;
  };
  // Example: "2^31" is above INT_MAX, so the int32 read saturates to 2147483647. The same value
  // fits uint32 and int64 and reads as 2147483648. "-3.9" gives -3 for the signed reads and 0 for
  // uint32, because negatives saturate to zero.
  const Case cases[] = {
      {"0/0", 0, 0, 0},
      {"1/0", INT_MAX, UINT_MAX, static_cast<long double>(INT64_MAX)},
      {"-1/0", INT_MIN, 0, static_cast<long double>(INT64_MIN)},
      {"1e10", INT_MAX, UINT_MAX, 1e10L},
      {"-3.9", -3, 0, -3},
      {"2^31", INT_MAX, 2147483648.0L, 2147483648.0L},
      {"'12'", 12, 12, 12},
      {"'x'", 0, 0, 0},
      {"{}", 0, 0, 0},
      {nullptr, 7, 7, 7},
  };
  for (const Case& c : cases) {
    // With no expression, index 1 on an empty stack is absent, so all three reads must return the
    // default 7.
    const int lo = c.expr ? push(c.expr) : 1;
    EXPECT_EQ(luaval_number_to_int32(L, lo, 7), c.i32) << (c.expr ? c.expr : "absent");
    EXPECT_EQ(luaval_number_to_uint32(L, lo, 7), c.u32) << (c.expr ? c.expr : "absent");
    EXPECT_EQ(luaval_number_to_int64(L, lo, 7), c.i64) << (c.expr ? c.expr : "absent");
    lua_settop(L, 0);
  }
}

// Number, boolean and string readers: accepted kinds, nil rules, nothing written on false.
TEST_F(ConversionTest, ScalarNumberBooleanStringReaders) {
  // d starts at 9. The numeric string sets it to 2.5, and the failed table read must leave 2.5 in
  // place.
  double d = 9;
  push("'2.5'");
  EXPECT_TRUE(luaval_to_number(L, -1, &d));
  EXPECT_EQ(d, 2.5);
  push("{}");
  EXPECT_FALSE(luaval_to_number(L, -1, &d));
  EXPECT_EQ(d, 2.5);

  // nil is accepted and reads as false, but the number 1 is rejected and b keeps its prior true.
  bool b = true;
  push("nil");
  EXPECT_TRUE(luaval_to_boolean(L, -1, &b));
  EXPECT_FALSE(b);
  b = true;
  push("1");
  EXPECT_FALSE(luaval_to_boolean(L, -1, &b));
  EXPECT_TRUE(b);
  push("true");
  b = false;
  EXPECT_TRUE(luaval_to_boolean(L, -1, &b));
  EXPECT_TRUE(b);

  // nil succeeds as an empty string, replacing "old".
  std::string s = "old";
  push("nil");
  EXPECT_TRUE(luaval_to_std_string(L, -1, &s));
  EXPECT_EQ(s, "");
  // The number is read as the text "12" without turning the stack slot itself into a string, which
  // the next check confirms.
  int numberAt = push("12");
  EXPECT_TRUE(luaval_to_std_string(L, numberAt, &s));
  EXPECT_EQ(s, "12");
  EXPECT_EQ(lua_type(L, numberAt), LUA_TNUMBER) << "the stack slot stays a number";
  // The Lua escape gives a string with an embedded NUL, and the full length of 3 must survive.
  push("'a\\0b'");
  EXPECT_TRUE(luaval_to_std_string(L, -1, &s));
  EXPECT_EQ(s, std::string("a\0b", 3));
  push("{}");
  EXPECT_FALSE(luaval_to_std_string(L, -1, &s));
  EXPECT_EQ(s, std::string("a\0b", 3));

  // A null state or a null output pointer makes the reader return false.
  EXPECT_FALSE(luaval_to_number(nullptr, 1, &d));
  EXPECT_FALSE(luaval_to_number(L, 1, nullptr));
}

// Record readers: absent keys take their defaults, non-numbers read as 0, bytes saturate.
TEST_F(ConversionTest, RecordReaders) {
  struct Case {
    const char* expr;
    // Each reader renders its result as text so that records of every type compare the same way.
    std::function<bool(int, std::string*)> read;  // fills a text form of the result
    bool ok;
    const char* want;
  };
  // Example: {3, 0} becomes "3.000000 0.000000 ", using std::to_string's six decimals and a
  // trailing space per value.
  auto txt = [](std::initializer_list<double> v) {
    std::string s;
    for (double x : v) s += std::to_string(x) + " ";
    return s;
  };
  // Each lambda seeds its record with 7 or 9, so a failed read shows the seeds unchanged in the
  // text.
  auto vec2 = [&](int lo, std::string* out) {
    Vec2 v(7, 7);
    bool ok = luaval_to_vec2(L, lo, &v);
    *out = txt({v.x, v.y});
    return ok;
  };
  auto color4b = [&](int lo, std::string* out) {
    Color4B c(9, 9, 9, 9);
    bool ok = luaval_to_color4b(L, lo, &c);
    *out = txt({double(c.r), double(c.g), double(c.b), double(c.a)});
    return ok;
  };
  auto color4f = [&](int lo, std::string* out) {
    Color4F c(9, 9, 9, 9);
    bool ok = luaval_to_color4f(L, lo, &c);
    *out = txt({c.r, c.g, c.b, c.a});
    return ok;
  };
  auto color3b = [&](int lo, std::string* out) {
    Color3B c(9, 9, 9);
    bool ok = luaval_to_color3b(L, lo, &c);
    *out = txt({double(c.r), double(c.g), double(c.b)});
    return ok;
  };
  auto blend = [&](int lo, std::string* out) {
    BlendFunc f{9, 9};
    bool ok = luaval_to_blendfunc(L, lo, &f);
    *out = txt({double(f.src), double(f.dst)});
    return ok;
  };
  auto rect = [&](int lo, std::string* out) {
    Rect r(9, 9, 9, 9);
    bool ok = luaval_to_rect(L, lo, &r);
    *out = txt({r.origin.x, r.origin.y, r.size.width, r.size.height});
    return ok;
  };
  auto size = [&](int lo, std::string* out) {
    Size s(9, 9);
    bool ok = luaval_to_size(L, lo, &s);
    *out = txt({s.width, s.height});
    return ok;
  };
  auto vec3 = [&](int lo, std::string* out) {
    Vec3 v(9, 9, 9);
    bool ok = luaval_to_vec3(L, lo, &v);
    *out = txt({v.x, v.y, v.z});
    return ok;
  };
  auto vec4 = [&](int lo, std::string* out) {
    Vec4 v(9, 9, 9, 9);
    bool ok = luaval_to_vec4(L, lo, &v);
    *out = txt({v.x, v.y, v.z, v.w});
    return ok;
  };
  auto quat = [&](int lo, std::string* out) {
    Quaternion q(9, 9, 9, 9);
    bool ok = luaval_to_quaternion(L, lo, &q);
    *out = txt({q.x, q.y, q.z, q.w});
    return ok;
  };
  // Examples: color4b {r = 256, g = -1} saturates r to 255 and g to 0, leaves b at 0, and gives
  // the missing a 255. {r = 1.9} truncates to 1. blend dst 1e10 saturates to 4294967295. The
  // __index table shows that lookups pass through metamethods. 5 and nil fail and leave 7 7.
  const Case cases[] = {
      {"{}", vec2, true, "0.000000 0.000000 "},
      {"{x = '3'}", vec2, true, "3.000000 0.000000 "},
      {"{x = true, y = {}}", vec2, true, "0.000000 0.000000 "},
      {"setmetatable({}, {__index = function(t, k) return 4 end})", vec2, true, "4.000000 4.000000 "},
      {"5", vec2, false, "7.000000 7.000000 "},
      {"nil", vec2, false, "7.000000 7.000000 "},
      {"{r = 256, g = -1}", color4b, true, "255.000000 0.000000 0.000000 255.000000 "},
      {"{r = 1.9, a = 300}", color4b, true, "1.000000 0.000000 0.000000 255.000000 "},
      {"{}", color4f, true, "0.000000 0.000000 0.000000 0.000000 "},
      {"{r = 0.5, b = 2}", color3b, true, "0.000000 0.000000 2.000000 "},
      {"{src = -1, dst = 1e10}", blend, true, "0.000000 4294967295.000000 "},
      {"{src = 1, dst = 771}", blend, true, "1.000000 771.000000 "},
      {"{x = 1, y = 2, width = 3, height = 4}", rect, true, "1.000000 2.000000 3.000000 4.000000 "},
      {"{width = 3}", size, true, "3.000000 0.000000 "},
      {"{z = 3}", vec3, true, "0.000000 0.000000 3.000000 "},
      {"{w = 1}", vec4, true, "0.000000 0.000000 0.000000 1.000000 "},
      {"{}", quat, true, "0.000000 0.000000 0.000000 0.000000 "},
  };
  for (const Case& c : cases) {
    push(c.expr);
    // The filler puts the record at -2 rather than the top.
    push("'filler'");
    std::string got;
    // A relative index stays on the table while the reader pushes keys.
    bool ok = c.read(-2, &got);
    EXPECT_EQ(ok, c.ok) << c.expr;
    EXPECT_EQ(got, c.want) << c.expr;
    // A height of 2 shows the reader popped every value it pushed.
    EXPECT_EQ(lua_gettop(L), 2) << c.expr;
    lua_settop(L, 0);
  }
}

// Every key must be present; the fields before the first missing one are written.
TEST_F(ConversionTest, AffineTransformNeedsAllKeys) {
  // The first table lacks ty, so the read fails, yet a, d and tx are already written and ty keeps
  // its seed of 9.
  AffineTransform t{9, 9, 9, 9, 9, 9};
  push("{a = 1, b = 0, c = 0, d = 1, tx = 5}");
  EXPECT_FALSE(luaval_to_affinetransform(L, 1, &t));
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(t.a, 1);
  EXPECT_EQ(t.d, 1);
  EXPECT_EQ(t.tx, 5);
  EXPECT_EQ(t.ty, 9);
  // The second table sits at index 2, and its string '6' is converted for ty.
  push("{a = 1, b = 2, c = 3, d = 4, tx = 5, ty = '6'}");
  EXPECT_TRUE(luaval_to_affinetransform(L, 2, &t));
  EXPECT_EQ(t.b, 2);
  EXPECT_EQ(t.ty, 6);
  affinetransform_to_luaval(L, t);
  EXPECT_TRUE(check("v.a == 1 and v.b == 2 and v.c == 3 and v.d == 4 and v.tx == 5 and v.ty == 6"));
}

// Mat4: exactly 16 entries in storage order; others make no matrix.
TEST_F(ConversionTest, Mat4ReaderAndWriter) {
  // The 15-entry table fails and leaves the seed 42 untouched. The 16-entry one succeeds, with 'x'
  // reading as 0.
  Mat4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = 42;
  push("{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15}");
  EXPECT_FALSE(luaval_to_mat4(L, 1, &m));
  EXPECT_EQ(m.m[0], 42);
  push("{1,2,'x',4,5,6,7,8,9,10,11,12,13,14,15,16}");
  EXPECT_TRUE(luaval_to_mat4(L, 2, &m));
  EXPECT_EQ(m.m[0], 1);
  EXPECT_EQ(m.m[2], 0);
  EXPECT_EQ(m.m[15], 16);
  mat4_to_luaval(L, m);
  // Lua indices are 1-based, so v[3] holds m.m[2].
  EXPECT_TRUE(check("#v == 16 and v[1] == 1 and v[3] == 0 and v[16] == 16"));
}

// The Vec2 array reader allocates only for a non-empty, all-table array.
TEST_F(ConversionTest, ArrayOfVec2) {
  Vec2* points = nullptr;
  int count = 0;
  // An empty table succeeds without allocating, so points stays null and count is 0.
  push("{}");
  EXPECT_TRUE(luaval_to_array_of_vec2(L, 1, &points, &count));
  EXPECT_EQ(points, nullptr);
  EXPECT_EQ(count, 0);
  // The second entry is no table, so the read fails and points ends null.
  push("{{x = 1}, 5}");
  EXPECT_FALSE(luaval_to_array_of_vec2(L, 2, &points, &count));  // ASan checks the array is freed
  EXPECT_EQ(points, nullptr);
  push("{{x = 1}, {y = 2}}");
  ASSERT_TRUE(luaval_to_array_of_vec2(L, 3, &points, &count));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(points[0].x, 1);
  EXPECT_EQ(points[1].y, 2);
  vec2_array_to_luaval(L, points, count);
  EXPECT_TRUE(check("#v == 2 and v[1].x == 1 and v[1].y == 0 and v[2].y == 2"));
  // The caller owns the allocated array and frees it with delete[].
  delete[] points;
  // A null array with count 0 still pushes a table, just an empty one.
  vec2_array_to_luaval(L, nullptr, 0);
  EXPECT_TRUE(check("next(v) == nil"));
}

// Sequence readers append string-or-number entries and skip the rest.
TEST_F(ConversionTest, StdContainerReaders) {
  // ints starts as {0} and keeps it, because readers append. true is skipped, '2' converts, and
  // 4.7 truncates to 4.
  std::vector<int> ints{0};
  push("{1, '2', true, 4.7}");
  EXPECT_TRUE(luaval_to_std_vector_int(L, 1, &ints));
  EXPECT_EQ(ints, (std::vector<int>{0, 1, 2, 4}));
  std::vector<float> floats;
  EXPECT_TRUE(luaval_to_std_vector_float(L, 1, &floats));
  EXPECT_EQ(floats, (std::vector<float>{1, 2, 4.7f}));
  std::vector<std::string> strings;
  EXPECT_TRUE(luaval_to_std_vector_string(L, 1, &strings));
  // Numbers are rendered as text, so 4.7 becomes "4.7" and 1 becomes "1".
  EXPECT_EQ(strings, (std::vector<std::string>{"1", "2", "4.7"}));
  // Only one value is on the stack, so index 2 is above the top and fails.
  EXPECT_FALSE(luaval_to_std_vector_int(L, 2, &ints)) << "index above the top";
  push("'x'");
  // A string is no table, so the read fails.
  EXPECT_FALSE(luaval_to_std_vector_string(L, 2, &strings));

  std::map<std::string, std::string> map{{"a", "old"}};
  // Number keys become text ("2", "3.5") and number values become strings. The table value and the
  // boolean key are skipped, and the existing "a" is overwritten with "1".
  push("{a = '1', [2] = 'b', c = {}, [3.5] = 7, [true] = 'x'}");
  EXPECT_TRUE(luaval_to_std_map_string_string(L, 3, &map));
  EXPECT_EQ(map, (std::map<std::string, std::string>{{"a", "1"}, {"2", "b"}, {"3.5", "7"}}));
}

// Writers build plain tables with the contract's keys.
TEST_F(ConversionTest, RecordWriters) {
  struct Case {
    std::function<void()> write;
    const char* predicate;
  };
  // Each case pushes exactly one value. Its predicate is joined to a check that the value has no
  // metatable.
  const Case cases[] = {
      {[&] { vec2_to_luaval(L, Vec2(1, 2)); }, "v.x == 1 and v.y == 2"},
      {[&] { vec3_to_luaval(L, Vec3(1, 2, 3)); }, "v.z == 3"},
      {[&] { vec4_to_luaval(L, Vec4(1, 2, 3, 4)); }, "v.w == 4"},
      {[&] { quaternion_to_luaval(L, Quaternion(1, 2, 3, 4)); }, "v.x == 1 and v.w == 4"},
      {[&] { size_to_luaval(L, Size(0.5f, 2)); }, "v.width == 0.5 and v.height == 2"},
      {[&] { rect_to_luaval(L, Rect(1, 2, 3, 4)); }, "v.x == 1 and v.y == 2 and v.width == 3 and v.height == 4"},
      {[&] { color3b_to_luaval(L, Color3B(255, 0, 7)); }, "v.r == 255 and v.g == 0 and v.b == 7"},
      {[&] { color4b_to_luaval(L, Color4B(1, 2, 3, 4)); }, "v.a == 4"},
      {[&] { color4f_to_luaval(L, Color4F(0.5f, 0, 0, 0.25f)); }, "v.r == 0.5 and v.a == 0.25"},
      {[&] { blendfunc_to_luaval(L, BlendFunc{1, 4294967295u}); }, "v.src == 1 and v.dst == 4294967295"},
      {[&] { ktvector_std_string_to_luaval(L, {"a", "b"}); }, "#v == 2 and v[2] == 'b'"},
      {[&] { ktvector_float_to_luaval(L, {0.5f}); }, "#v == 1 and v[1] == 0.5"},
      {[&] { std_vector_vec3_to_luaval(L, {Vec3(1, 2, 3)}); }, "#v == 1 and v[1].z == 3"},
  };
  for (const Case& c : cases) {
    c.write();
    // ASSERT ends the test if a writer pushes more or fewer than one value, since later indexing
    // would be wrong.
    ASSERT_EQ(lua_gettop(L), 1) << c.predicate;
    EXPECT_TRUE(check(std::string("getmetatable(v) == nil and ") + c.predicate)) << c.predicate;
    lua_settop(L, 0);
  }
  vec2_to_luaval(nullptr, Vec2());  // a null state does nothing
}
