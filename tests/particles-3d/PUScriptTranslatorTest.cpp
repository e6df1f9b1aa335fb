/*
 * Covers the script translator's value getters and property validators, the translate manager's
 * choice of translator for compiled objects, and processNode. The getter and validator tests build
 * properties directly with makeProperty, whose atom children hold the texts under test. The
 * dispatch and processNode tests instead pass script text to test::compileScript with a temporary
 * directory and walk the abstract node list it returns. The compiler, the translate manager and
 * the material cache are each reached through Instance(), so every test shares them.
 */
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "particles-3d/PUMaterialSystem.h"
#include "particles-3d/PUParticleSystem3DTranslator.h"
#include "particles-3d/PUTranslateManager.h"
#include "ScriptDump.h"
#include "support/ClearPool.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// A property holding one atom per text.
std::unique_ptr<PUPropertyAbstractNode> makeProperty(std::initializer_list<const char*> texts) {
  // Each atom names the property as its parent and joins values in argument order, so iterators
  // over values see the texts as given; an empty list gives a property with no values.
  auto prop = std::make_unique<PUPropertyAbstractNode>(nullptr);
  prop->name = "p";
  for (const char* text : texts) {
    auto* atom = new PUAtomAbstractNode(prop.get());
    atom->value = text;
    prop->values.push_back(atom);
  }
  return prop;
}

// The scalar getters read an atom's text scanf-style; non-atoms fail.
TEST(PUScriptTranslatorTest, ScalarGetters) {
  // The expected numbers are what the output holds after the call; failing cases expect the
  // starting 7 to survive, which shows a failed getter leaves its output alone. Scanf-style reads
  // stop at the first unreadable character, so "2abc" gives 2 and "1.5" read as an int gives 1,
  // while "-1" read as a 32-bit unsigned wraps to 4294967295.
  const struct {
    const char* text;
    bool floatOk;
    float floatValue;
    bool intOk;
    int intValue;
    unsigned int uintValue;
    bool boolValue;
  } cases[] = {
      {"2abc", true, 2.0f, true, 2, 2u, false},
      {"-1", true, -1.0f, true, -1, 4294967295u, false},
      {"1.5", true, 1.5f, true, 1, 1u, false},
      {"true", false, 7.0f, false, 7, 7u, true},
      {"TRUE", false, 7.0f, false, 7, 7u, false},
      {"", false, 7.0f, false, 7, 7u, false},
  };
  PUScriptTranslator translator;
  for (const auto& c : cases) {
    PUAtomAbstractNode atom(nullptr);
    atom.value = c.text;
    float f = 7.0f;
    int i = 7;
    unsigned int u = 7;
    // Starting from the opposite of the expected value proves getBoolean wrote the result rather
    // than leaving it.
    bool b = !c.boolValue;
    std::string s;
    EXPECT_EQ(translator.getFloat(atom, &f), c.floatOk) << c.text;
    EXPECT_FLOAT_EQ(f, c.floatValue) << c.text;
    EXPECT_EQ(translator.getInt(atom, &i), c.intOk) << c.text;
    EXPECT_EQ(i, c.intValue) << c.text;
    EXPECT_EQ(translator.getUInt(atom, &u), c.intOk) << c.text;
    EXPECT_EQ(u, c.uintValue) << c.text;
    // getBoolean and getString succeed for every atom, even "" and "TRUE"; only the exact text
    // "true" yields true.
    EXPECT_TRUE(translator.getBoolean(atom, &b));
    EXPECT_EQ(b, c.boolValue) << c.text;
    EXPECT_TRUE(translator.getString(atom, &s));
    EXPECT_EQ(s, c.text);
  }

  // A property node is not an atom, so each getter fails and its output keeps its earlier value.
  auto prop = makeProperty({"1"});
  float f = 3.0f;
  bool b = true;
  std::string s = "kept";
  EXPECT_FALSE(translator.getFloat(*prop, &f));
  EXPECT_FALSE(translator.getBoolean(*prop, &b));
  EXPECT_FALSE(translator.getString(*prop, &s));
  EXPECT_EQ(f, 3.0f);
  EXPECT_TRUE(b);
  EXPECT_EQ(s, "kept");
}

// Vector getters fill components in order (w first for a quaternion) and stop at a non-number.
TEST(PUScriptTranslatorTest, VectorGetters) {
  PUScriptTranslator translator;
  // A quaternion takes all four values as w, x, y, z; getVector3 reads only the first three and
  // still succeeds with a fourth present.
  auto four = makeProperty({"1", "2", "3", "4"});
  Quaternion q(0, 0, 0, 0);
  EXPECT_TRUE(translator.getQuaternion(four->values.begin(), four->values.end(), &q));
  EXPECT_EQ(q.w, 1.0f);
  EXPECT_EQ(q.x, 2.0f);
  EXPECT_EQ(q.z, 4.0f);
  Vec3 v3;
  EXPECT_TRUE(translator.getVector3(four->values.begin(), four->values.end(), &v3));
  EXPECT_EQ(v3, Vec3(1, 2, 3));

  // Reading stops at "x": the first component is already written as 5, the other two keep 9, and
  // the call fails.
  auto broken = makeProperty({"5", "x", "7"});
  Vec3 partial(9, 9, 9);
  EXPECT_FALSE(translator.getVector3(broken->values.begin(), broken->values.end(), &partial));
  EXPECT_EQ(partial, Vec3(5, 9, 9));

  auto two = makeProperty({"1", "2"});
  Vec4 v4;
  // Two values are too few for a Vec4 by default; with the trailing argument 2 the same two values
  // are accepted.
  EXPECT_FALSE(translator.getVector4(two->values.begin(), two->values.end(), &v4));
  EXPECT_TRUE(translator.getVector4(two->values.begin(), two->values.end(), &v4, 2));
  Vec2 v2;
  EXPECT_TRUE(translator.getVector2(two->values.begin(), two->values.end(), &v2));
  EXPECT_EQ(v2, Vec2(1, 2));
}

// Each value kind against the counts and forms it accepts.
TEST(PUScriptTranslatorTest, ValidationKinds) {
  // Counts and forms per kind: VAL_UINT accepts "-1" as the scanf-style read does, VAL_BOOL
  // accepts "yes", and VAL_COLOURVALUE checks only that there are three or four values, so
  // non-numeric texts pass.
  const struct {
    PUValueKind kind;
    std::initializer_list<const char*> values;
    bool passes;
  } cases[] = {
      {VAL_REAL, {"1.5"}, true},        {VAL_REAL, {"a"}, false},
      {VAL_REAL, {"1", "2"}, false},    {VAL_BOOL, {"yes"}, true},
      {VAL_BOOL, {"true", "x"}, false}, {VAL_UINT, {"-1"}, true},
      {VAL_UINT, {"x"}, false},         {VAL_INT, {"3"}, true},
      {VAL_INT, {"q"}, false},          {VAL_STRING, {"a"}, true},
      {VAL_STRING, {"a", "b"}, false},  {VAL_VECTOR2, {"1", "2"}, true},
      {VAL_VECTOR2, {"1"}, false},      {VAL_VECTOR2, {"1", "2", "3"}, false},
      {VAL_VECTOR3, {"1", "2"}, false}, {VAL_VECTOR3, {"1", "2", "3"}, true},
      {VAL_VECTOR3, {"1", "x", "3"}, false},
      {VAL_VECTOR3, {"1", "2", "3", "4"}, false},
      {VAL_VECTOR4, {"1", "2", "3", "4"}, true},
      {VAL_VECTOR4, {"1", "2", "3"}, false},
      {VAL_VECTOR4, {"1", "2", "3", "4", "5"}, false},
      {VAL_COLOURVALUE, {"a", "b", "c"}, true},
      {VAL_COLOURVALUE, {"a", "b", "c", "d"}, true},
      {VAL_COLOURVALUE, {"a", "b"}, false},
      {VAL_COLOURVALUE, {"a", "b", "c", "d", "e"}, false},
      {VAL_QUATERNION, {"1", "0", "0", "0"}, true},
      {VAL_QUATERNION, {"1", "0", "0"}, false},
  };
  PUScriptTranslator translator;
  PUScriptCompiler* compiler = PUScriptCompiler::Instance();
  for (const auto& c : cases) {
    auto prop = makeProperty(c.values);
    // The message reads the first value, which every case in the table has.
    EXPECT_EQ(translator.passValidateProperty(compiler, prop.get(), "p", c.kind), c.passes)
        << c.kind << " with " << c.values.size() << " values, first " << *c.values.begin();
  }
  // A property without values fails every kind whose enumerator lies in the integer range from
  // VAL_REAL to VAL_QUATERNION.
  auto none = makeProperty({});
  for (int kind = VAL_REAL; kind <= VAL_QUATERNION; ++kind) {
    EXPECT_FALSE(translator.passValidateProperty(compiler, none.get(), "p", static_cast<PUValueKind>(kind))) << kind;
  }

  // The last value "x" fails the vector checks but not the count checks; the range check includes
  // its lower bound, so 3 values pass 3..4.
  auto three = makeProperty({"1", "2", "x"});
  EXPECT_FALSE(translator.passValidatePropertyNoValues(compiler, none.get(), "p"));
  EXPECT_TRUE(translator.passValidatePropertyNoValues(compiler, three.get(), "p"));
  EXPECT_TRUE(translator.passValidatePropertyNumberOfValues(compiler, three.get(), "p", 3));
  EXPECT_FALSE(translator.passValidatePropertyNumberOfValues(compiler, three.get(), "p", 2));
  EXPECT_TRUE(translator.passValidatePropertyNumberOfValuesRange(compiler, three.get(), "p", 3, 4));
  EXPECT_FALSE(translator.passValidatePropertyNumberOfValuesRange(compiler, three.get(), "p", 1, 2));
  EXPECT_FALSE(translator.passValidatePropertyValidVector3(compiler, three.get()));
  auto numbers = makeProperty({"1", "2", "3", "4"});
  EXPECT_TRUE(translator.passValidatePropertyValidVector3(compiler, numbers.get()));
  EXPECT_TRUE(translator.passValidatePropertyValidVector4(compiler, numbers.get()));
  EXPECT_TRUE(translator.passValidatePropertyValidQuaternion(compiler, numbers.get()));
  EXPECT_FALSE(translator.passValidatePropertyValidQuaternion(compiler, three.get()));
}

// Each object's expected section follows from its class and its parent's class: a technique nested
// in an emitter, a handler directly in a technique, the alias itself and the top-level technique
// and emitter get none, while a handler in an observer, a material in a system and the alias's
// children do.
const char* const kDispatchScript = R"(system s
{
    technique t
    {
        emitter e
        {
            technique nested
            {
            }
        }
        renderer r
        {
        }
        affector a
        {
        }
        behaviour b
        {
        }
        observer o
        {
            handler h
            {
            }
        }
        handler loose
        {
        }
    }
    material inner
    {
    }
}
alias al
{
    technique t2
    {
    }
    emitter e2
    {
    }
    handler h2
    {
    }
}
technique top
{
}
emitter e3
{
}
)";

// Pre-order walk, an object before its children, so the list follows the script's text order that
// the expected table relies on; non-object nodes are skipped with their subtrees.
void collectObjects(const PUAbstractNodeList& nodes, std::vector<PUObjectAbstractNode*>* out) {
  for (PUAbstractNode* node : nodes) {
    if (node->kind != ANT_OBJECT) continue;
    auto* object = static_cast<PUObjectAbstractNode*>(node);
    out->push_back(object);
    collectObjects(object->children, out);
  }
}

// The translator of an object follows from its class and its parent's class.
TEST(PUScriptTranslatorTest, TranslatorDispatch) {
  test::TempDir dir;
  const PUAbstractNodeList* nodes = test::compileScript(dir, "dispatch.pu", kDispatchScript);
  ASSERT_NE(nodes, nullptr);
  std::vector<PUObjectAbstractNode*> objects;
  collectObjects(*nodes, &objects);

  typedef PUTranslateManager M;
  const struct {
    const char* name;
    M::Section section;
  } expected[] = {
      {"s", M::SECTION_SYSTEM},       {"t", M::SECTION_TECHNIQUE},
      {"e", M::SECTION_EMITTER},      {"nested", M::SECTION_NONE},
      {"r", M::SECTION_RENDERER},     {"a", M::SECTION_AFFECTOR},
      {"b", M::SECTION_BEHAVIOUR},    {"o", M::SECTION_OBSERVER},
      {"h", M::SECTION_EVENT_HANDLER}, {"loose", M::SECTION_NONE},
      {"inner", M::SECTION_MATERIAL}, {"al", M::SECTION_NONE},
      {"t2", M::SECTION_TECHNIQUE},   {"e2", M::SECTION_EMITTER},
      {"h2", M::SECTION_EVENT_HANDLER}, {"top", M::SECTION_NONE},
      {"e3", M::SECTION_NONE},
  };
  // Asserting the count first keeps the index loop below from reading past expected.
  ASSERT_EQ(objects.size(), std::size(expected));
  M* manager = M::Instance();
  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(objects[i]->name, expected[i].name);
    EXPECT_EQ(M::getSection(objects[i]), expected[i].section) << expected[i].name;
    // For objects with no section both sides are null, since the NONE section has no translator.
    EXPECT_EQ(manager->getTranslator(objects[i]), manager->getSectionTranslator(expected[i].section))
        << expected[i].name;
  }

  // One translator per section; the system one says so.
  for (int i = 0; i < M::SECTION_NONE; ++i) {
    // Every section below SECTION_NONE must have a translator, and only the system one reports
    // itself as a particle system translator.
    PUScriptTranslator* translator = manager->getSectionTranslator(static_cast<M::Section>(i));
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(translator->isParticleSystemTranslator(), i == M::SECTION_SYSTEM) << i;
  }
  EXPECT_NE(dynamic_cast<KTPUMaterialTranslator*>(manager->getSectionTranslator(M::SECTION_MATERIAL)), nullptr);
  EXPECT_EQ(manager->getSectionTranslator(M::SECTION_NONE), nullptr);
  // An atom gets no translator even when its text names a section class.
  PUAtomAbstractNode atom(nullptr);
  atom.value = "system";
  EXPECT_EQ(manager->getTranslator(&atom), nullptr);
}

// processNode passes abstract objects and non-objects over and translates the rest.
TEST(PUScriptTranslatorTest, ProcessNode) {
  test::TempDir dir;
  // The bare word "stray" gives a second, non-object top-level node after the material object.
  const PUAbstractNodeList* nodes = test::compileScript(dir, "process.pu", "material process_me\n{\n}\nstray\n");
  ASSERT_NE(nodes, nullptr);
  ASSERT_EQ(nodes->size(), 2u);
  auto* object = static_cast<PUObjectAbstractNode*>(nodes->front());
  PUScriptTranslator translator;
  // An abstract object is passed over, so it gets no context; the non-object node after it is
  // passed over too.
  object->isAbstract = true;
  translator.processNode(PUScriptCompiler::Instance(), object);
  EXPECT_EQ(object->context, nullptr);
  translator.processNode(PUScriptCompiler::Instance(), nodes->back());
  EXPECT_EQ(nodes->back()->context, nullptr);

  object->isAbstract = false;
  // Once no longer abstract, the object is translated and its context becomes a PUMaterial named
  // after the object.
  translator.processNode(PUScriptCompiler::Instance(), object);
  auto* material = dynamic_cast<PUMaterial*>(object->context);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->materialName, "process_me");
  // Outside a material load the material joins no cache.
  EXPECT_EQ(PUMaterialCache::Instance()->getMaterial("process_me"), nullptr);
  test::clearPool();
}

}  // namespace
}  // namespace kite
