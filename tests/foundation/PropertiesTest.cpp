/*
 * Tests for the Properties text parser. Each case writes a material-style text through the
 * fixture's load helper, parses it with createNonRefCounted, and walks the tree of namespaces and
 * properties that comes back. The cases cover the grammar and comments, broken lines, ${}
 * variables, inheritance through ": parent" ids including cycles and size limits, and url
 * fragments that pick a namespace path. They also cover the typed getters for numbers, vectors,
 * matrices and colours. Every tree is held by a unique_ptr, so it is freed when its test ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/Mat4.h"
#include "foundation/Properties.h"
#include "foundation/Quaternion.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using kite::Properties;

namespace {

class PropertiesTest : public ::testing::Test {
 protected:
  // Writes the text as "m.material" in the fixture's directory and appends an optional fragment
  // such as "#m/t" to the path. It returns null whenever createNonRefCounted refuses the text.
  std::unique_ptr<Properties> load(const std::string& text, const std::string& fragment = "") {
    const std::string path = dir.write("m.material", text);
    return std::unique_ptr<Properties>(Properties::createNonRefCounted(path + fragment));
  }
  // gtest builds a new fixture for each test, so every test gets its own TempDir.
  kite::test::TempDir dir;
};

}  // namespace

// Namespaces with ids and parent ids, properties with and without "=",
// comments, and a "{" on the line after the header.
TEST_F(PropertiesTest, Grammar) {
  auto root = load(
      "// a comment line\n"
      "material m : base\n"
      "{\n"
      "    /* one-line block comment */\n"
      "    diffuse 1,1,1\n"
      "    name = a = b\n"
      "    /*\n"
      "    hidden = 1\n"
      "    */\n"
      "    technique t {\n"
      "        pass p { ignored inside }\n"
      "        flag = true\n"
      "    }\n"
      "    empty\n"
      "}\n"
      "other : base {\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  // The returned root is the file-level namespace, and getNextNamespace steps through its
  // top-level children in file order. The first call therefore gives "material m".
  Properties* m = root->getNextNamespace();
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->getNamespace(), "material");
  EXPECT_STREQ(m->getId(), "m");
  EXPECT_STREQ(m->getString("diffuse"), "1,1,1");
  EXPECT_EQ(m->getType("diffuse"), Properties::VECTOR3);
  // Only the first "=" splits name from value, so "name = a = b" keeps "a = b" as the value.
  EXPECT_STREQ(m->getString("name"), "a = b");
  // hidden lies inside a multi-line block comment, so it is never read.
  EXPECT_FALSE(m->exists("hidden"));
  // A bare name with no value still exists, with an empty string as its value.
  EXPECT_TRUE(m->exists("empty"));
  EXPECT_STREQ(m->getString("empty"), "");
  Properties* t = m->getNamespace("t");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->getBool("flag"));
  Properties* p = t->getNamespace("p");
  ASSERT_NE(p, nullptr);
  // A namespace opened and closed on one line keeps nothing of its body, so its cursor gives null
  // at once.
  EXPECT_EQ(p->getNextProperty(), nullptr);
  Properties* other = root->getNextNamespace();
  ASSERT_NE(other, nullptr);
  EXPECT_STREQ(other->getNamespace(), "other");
  // With no id between the name and the colon, the word after ":" is reported as the id.
  EXPECT_STREQ(other->getId(), "base");
  EXPECT_EQ(root->getNextNamespace(), nullptr);
  // Property cursor walks in file order.
  m->rewind();
  EXPECT_STREQ(m->getNextProperty(), "diffuse");
  // With no argument, getString reads the property under the cursor.
  EXPECT_STREQ(m->getString(), "1,1,1");
  EXPECT_STREQ(m->getNextProperty(), "name");
}

// A property line ending in "=" stops its namespace; the enclosing one reads on.
TEST_F(PropertiesTest, BrokenLineStopsNamespace) {
  auto root = load("a {\n x = 1\n y =\n z = 2\n}\nw = 3\n");
  ASSERT_NE(root, nullptr);
  Properties* a = root->getNamespace("a", true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getInt("x"), 1);
  // After the broken "y =" line, z is no longer read into a.
  EXPECT_FALSE(a->exists("z"));
  EXPECT_EQ(root->getInt("z"), 2);
  // The stray "}" then ends the root, so w is not read.
  EXPECT_FALSE(root->exists("w"));
}

// Variables resolve through the parent chain; colours parse from them.
TEST_F(PropertiesTest, Variables) {
  // The root-level "${c} = ..." defines a variable rather than a property. ${nope} has no
  // definition, so getString returns the given default.
  auto root = load("${c} = #ff0000\nmaterial m {\n color = ${c}\n missing = ${nope}\n}\n");
  ASSERT_NE(root, nullptr);
  Properties* m = root->getNamespace("m");
  EXPECT_STREQ(m->getString("color"), "#ff0000");
  EXPECT_STREQ(m->getString("missing", "dflt"), "dflt");
  kite::Vec3 color;
  EXPECT_TRUE(m->getColor("color", &color));
  // "#ff0000" gives 255/255 = 1 for red and 0 for green and blue.
  EXPECT_EQ(color, kite::Vec3(1, 0, 0));
  // Setting c on m changes the root's value, because root reads back the new value. A name not
  // defined anywhere ("own") stays local, so root returns null for it.
  m->setVariable("c", "#00ff00");
  EXPECT_STREQ(root->getVariable("c"), "#00ff00");
  m->setVariable("own", "1");
  EXPECT_EQ(root->getVariable("own"), nullptr);
}

// Inheritance copies the parent's properties and children, then the
// namespace's own entries override them.
TEST_F(PropertiesTest, Inheritance) {
  // The chain is top : mid : base, so top sees entries from both ancestors.
  auto root = load(
      "material base {\n a = 1\n b = 2\n technique t {\n x = 1\n }\n}\n"
      "material mid : base {\n b = 3\n}\n"
      "material top : mid {\n c = 4\n technique t {\n y = 2\n }\n}\n");
  ASSERT_NE(root, nullptr);
  Properties* top = root->getNamespace("top");
  EXPECT_EQ(top->getInt("a"), 1);
  // b is 3 because mid's own entry overrides the 2 it copied from base.
  EXPECT_EQ(top->getInt("b"), 3);
  EXPECT_EQ(top->getInt("c"), 4);
  Properties* t = top->getNamespace("t");
  ASSERT_NE(t, nullptr);
  // top's own technique t merges with the inherited one, so x comes from base and y from top.
  EXPECT_EQ(t->getInt("x"), 1);
  EXPECT_EQ(t->getInt("y"), 2);
}

// Inheritance cycles are refused instead of recursing for ever.
TEST_F(PropertiesTest, InheritanceCycleIsRefused) {
  kite::test::LogCapture logs;
  // Two-, one- and three-namespace cycles each make load return null. The check after them needs
  // "cycle" in the log.
  EXPECT_EQ(load("a x : y {\n}\nb y : x {\n}\n"), nullptr);
  EXPECT_EQ(load("a x : x {\n}\n"), nullptr);
  EXPECT_EQ(load("a x : y {\n}\nb y : z {\n}\nc z : x {\n}\n"), nullptr);
  EXPECT_TRUE(logs.contains("cycle"));
}

// Inheritance copies are bounded by the text's size: a 302-byte text whose
// chains multiply the tree (half a gigabyte unbounded) is refused; many
// namespaces sharing one large parent still load.
TEST_F(PropertiesTest, InheritanceCopiesAreBounded) {
  kite::test::LogCapture logs;
  // This fixture is expected to fail with the size-limit message rather than load.
  EXPECT_EQ(Properties::createNonRefCounted(kite::test::fixturePath("properties/copy-blowup.material")), nullptr);
  EXPECT_TRUE(logs.contains("inheritance copies more than 64 times the text"));

  // Builds forty techniques, each with one pass, in base, then forty materials with no entries of
  // their own. Each material copies base once, so the copied total grows only with the number of
  // materials.
  std::string shared = "material base {\n";
  for (int i = 0; i < 40; ++i) shared += " technique t" + std::to_string(i) + " {\n pass p {\n v = 1,2,3\n }\n }\n";
  shared += "}\n";
  for (int i = 0; i < 40; ++i) shared += "material m" + std::to_string(i) + " : base {\n}\n";
  auto root = load(shared);
  ASSERT_NE(root, nullptr);
  Properties* last = root->getNamespace("m39");
  ASSERT_NE(last, nullptr);
  ASSERT_NE(last->getNamespace("t39"), nullptr);
  // The copy reaches two levels down, to t39 and its pass p.
  EXPECT_STREQ(last->getNamespace("t39")->getNamespace("p")->getString("v"), "1,2,3");
}

// A url fragment selects a namespace path; a missing one fails.
TEST_F(PropertiesTest, UrlPath) {
  // Two namespaces named t exist: m's child with k = v and a top-level one with k = top. The
  // fragment "#m/t" picks m first and then its child t.
  const char* text = "material m {\n technique t {\n k = v\n }\n}\ntechnique t {\n k = top\n}\n";
  auto t = load(text, "#m/t");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->getString("k"), "v");
  EXPECT_EQ(load(text, "#m/nope"), nullptr);
  // A missing file still gives an empty Properties with no namespaces, while an empty path gives
  // null.
  auto missingFile = std::unique_ptr<Properties>(
      Properties::createNonRefCounted(dir.path() + "none.material"));
  ASSERT_NE(missingFile, nullptr);
  EXPECT_EQ(missingFile->getNextNamespace(), nullptr);
  EXPECT_EQ(Properties::createNonRefCounted(""), nullptr);
}

TEST_F(PropertiesTest, TypedValues) {
  // "s = 3.5.1" has two dots and is typed as a string. "one = 1." counts as a number, and ".5"
  // with no leading digit is a string.
  auto root = load(
      "m = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\nn = -3.5\ns = 3.5.1\none = 1.\nhalf = .5\n"
      "v2 = 1,2\nv4 = 1,2,3,4\naxis = 0,0,1,90\nl = 123456\nbad = x\n");
  ASSERT_NE(root, nullptr);
  struct Case {
    const char* name;
    Properties::Type type;
  } cases[] = {{"m", Properties::MATRIX}, {"n", Properties::NUMBER},  {"s", Properties::STRING},
               {"one", Properties::NUMBER}, {"half", Properties::STRING}, {"v2", Properties::VECTOR2},
               {"v4", Properties::VECTOR4}, {"missing", Properties::NONE}};
  for (const auto& c : cases) EXPECT_EQ(root->getType(c.name), c.type) << c.name;
  kite::Mat4 mat;
  EXPECT_TRUE(root->getMat4("m", &mat));
  // m[12] holds 13, the thirteenth value, so the sixteen values fill the array in list order.
  EXPECT_EQ(mat.m[12], 13.0f);
  // A failed getMat4 leaves the identity in its output, as the memcmp checks.
  EXPECT_FALSE(root->getMat4("bad", &mat));
  EXPECT_EQ(memcmp(mat.m, kite::Mat4::IDENTITY.m, sizeof mat.m), 0);
  kite::Vec2 v2;
  EXPECT_TRUE(root->getVec2("v2", &v2));
  EXPECT_EQ(v2, kite::Vec2(1, 2));
  kite::Vec4 v4(9, 9, 9, 9);
  // A failed getVec4 zeroes its output, so the preset 9s are overwritten.
  EXPECT_FALSE(root->getVec4("bad", &v4));
  EXPECT_EQ(v4, kite::Vec4(0, 0, 0, 0));
  kite::Quaternion q;
  // Axis 0,0,1 with angle 90 degrees gives w = cos(45°) ≈ 0.7071068.
  EXPECT_TRUE(root->getQuaternionFromAxisAngle("axis", &q));
  EXPECT_NEAR(q.w, 0.7071068f, 1e-5);
  EXPECT_EQ(root->getLong("l"), 123456L);
  EXPECT_EQ(root->getFloat("n"), -3.5f);
  // getInt on a value that is not a number returns 0.
  EXPECT_EQ(root->getInt("bad"), 0);
  kite::Vec3 c(5, 5, 5);
  // The three-digit form "#abc" is refused, and the output is zeroed.
  EXPECT_FALSE(Properties::parseColor("#abc", &c));
  EXPECT_EQ(c, kite::Vec3(0, 0, 0));
  kite::Vec4 c4;
  // The alpha byte 0x80 is 128, so w is 128/255.
  EXPECT_TRUE(Properties::parseColor("#ff000080", &c4));
  EXPECT_NEAR(c4.w, 128.0f / 255.0f, 1e-6);
  // A null value is stored as an empty string, while a null name makes setString return false.
  EXPECT_TRUE(root->setString("n", nullptr));
  EXPECT_STREQ(root->getString("n"), "");
  EXPECT_FALSE(root->setString(nullptr, "x"));
}

// A namespace may inherit from one of its own children.
TEST_F(PropertiesTest, InheritFromOwnChild) {
  // m inherits from inner, a namespace declared inside m itself.
  auto root = load("material m : inner {\n a = 1\n technique inner {\n b = 2\n }\n}\n");
  ASSERT_NE(root, nullptr);
  Properties* m = root->getNamespace("m");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->getInt("a"), 1);
  EXPECT_EQ(m->getInt("b"), 2);
}

// Inherited children look up variables through their new parents.
TEST_F(PropertiesTest, InheritedChildrenReadVariables) {
  // t is copied into m and still resolves ${v}, defined at the root, through its new parent chain.
  auto root = load("${v} = 7\nmaterial base {\n technique t {\n x = ${v}\n }\n}\n"
                   "material m : base {\n}\n");
  ASSERT_NE(root, nullptr);
  Properties* t = root->getNamespace("m")->getNamespace("t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getInt("x"), 7);
}
