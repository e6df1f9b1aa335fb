/*
 * Checks how a KTB reader decodes each property value coding and hands it to a node loader. The
 * test builds small documents with KtbiDoc and reads them through a library that holds the default
 * loaders plus a RecordingLoader registered as "Recorder". Each handler override writes
 * "name=value" into a shared list, so a test can compare that list with the expected order and
 * conversions. Other tests check the position, size and scale arithmetic, skipped platform
 * entries, animation base values, block targets, and extra entries that expose names through a
 * listener.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editor-support/builder/BuilderFixture.h"
#include "editor-support/builder/KTBAnimationManager.h"
#include "editor-support/builder/KTBFile.h"
#include "foundation/LegacyArray.h"
#include "foundation/LegacyString.h"
#include "nodes/Layer.h"
#include "nodes/Node.h"
#include "support/TempDir.h"

namespace kitebuilder::test {
namespace {

using kite::Node;

// Formats with %g, which keeps at most six significant digits, so 1.5 prints as "1.5" and
// 2147483647 as "2.14748e+09"; expected strings in the tests are written to match.
std::string text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

// Records every value its handlers get as "name=value"; the node is a plain node.
class RecordingLoader : public NodeLoader {
 public:
  // One entry per handler call, in call order; readProps and the position test clear it before
  // each read so it holds only the latest document.
  std::vector<std::string> got;

 protected:
  // Every override below ends here and none calls the base handler, so these handlers never change
  // the node; any change seen on the node comes from the reader itself.
  void put(const char* name, const std::string& value) { got.push_back(std::string(name) + "=" + value); }
  void onHandlePropTypePosition(Node*, Node*, const char* n, kite::Vec2 v, KTBReader*) override {
    put(n, text(v.x) + "," + text(v.y));
  }
  void onHandlePropTypePoint(Node*, Node*, const char* n, kite::Vec2 v, KTBReader*) override {
    put(n, text(v.x) + "," + text(v.y));
  }
  void onHandlePropTypePointLock(Node*, Node*, const char* n, kite::Vec2 v, KTBReader*) override {
    put(n, text(v.x) + "," + text(v.y));
  }
  void onHandlePropTypeSize(Node*, Node*, const char* n, kite::Size v, KTBReader*) override {
    put(n, text(v.width) + "x" + text(v.height));
  }
  void onHandlePropTypeScaleLock(Node*, Node*, const char* n, const FloatPair& v, KTBReader*) override {
    put(n, text(v[0]) + "," + text(v[1]));
  }
  void onHandlePropTypeFloat(Node*, Node*, const char* n, float v, KTBReader*) override { put(n, text(v)); }
  void onHandlePropTypeDegrees(Node*, Node*, const char* n, float v, KTBReader*) override { put(n, text(v)); }
  void onHandlePropTypeFloatScale(Node*, Node*, const char* n, float v, KTBReader*) override { put(n, text(v)); }
  void onHandlePropTypeInteger(Node*, Node*, const char* n, int v, KTBReader*) override {
    put(n, std::to_string(v));
  }
  void onHandlePropTypeIntegerLabeled(Node*, Node*, const char* n, int v, KTBReader*) override {
    put(n, std::to_string(v));
  }
  void onHandlePropTypeFloatVar(Node*, Node*, const char* n, const FloatPair& v, KTBReader*) override {
    put(n, text(v[0]) + "~" + text(v[1]));
  }
  void onHandlePropTypeFloatXY(Node*, Node*, const char* n, const FloatPair& v, KTBReader*) override {
    put(n, text(v[0]) + "," + text(v[1]));
  }
  // Prints true for any nonzero flag, so the test's byte 3 shows as "true".
  void onHandlePropTypeCheck(Node*, Node*, const char* n, bool v, KTBReader*) override { put(n, v ? "true" : "false"); }
  void onHandlePropTypeSpriteFrame(Node*, Node*, const char* n, kite::SpriteFrame* v, KTBReader*) override {
    put(n, v ? "frame" : "null");
  }
  void onHandlePropTypeTexture(Node*, Node*, const char* n, kite::Texture2D* v, KTBReader*) override {
    put(n, v ? "texture" : "null");
  }
  void onHandlePropTypeAnimation(Node*, Node*, const char* n, kite::Animation* v, KTBReader*) override {
    put(n, v ? "animation" : "null");
  }
  void onHandlePropTypeByte(Node*, Node*, const char* n, unsigned char v, KTBReader*) override {
    put(n, std::to_string(v));
  }
  void onHandlePropTypeColor3(Node*, Node*, const char* n, kite::Color3B v, KTBReader*) override {
    put(n, std::to_string(v.r) + "/" + std::to_string(v.g) + "/" + std::to_string(v.b));
  }
  void onHandlePropTypeColor4FVar(Node*, Node*, const char* n, const Color4FPair& v, KTBReader*) override {
    // Prints only four of the eight channels: the first colour's red and alpha and the second's
    // green and alpha. With 1,0,0,0.5 and 0,0.25,0,1 this gives "1,0.5~0.25,1".
    put(n, text(v[0].r) + "," + text(v[0].a) + "~" + text(v[1].g) + "," + text(v[1].a));
  }
  void onHandlePropTypeFlip(Node*, Node*, const char* n, const BoolPair& v, KTBReader*) override {
    // The first flag stands for x and the second for y, with "-" when a flag is false; bytes 1
    // then 0 print "x-".
    put(n, std::string(v[0] ? "x" : "-") + (v[1] ? "y" : "-"));
  }
  void onHandlePropTypeBlendFunc(Node*, Node*, const char* n, kite::BlendFunc v, KTBReader*) override {
    put(n, std::to_string(v.src) + ":" + std::to_string(v.dst));
  }
  void onHandlePropTypeFntFile(Node*, Node*, const char* n, const std::string& v, KTBReader*) override { put(n, v); }
  void onHandlePropTypeString(Node*, Node*, const char* n, const std::string& v, KTBReader*) override { put(n, v); }
  void onHandlePropTypeText(Node*, Node*, const char* n, const std::string& v, KTBReader*) override { put(n, v); }
  void onHandlePropTypeFontTTF(Node*, Node*, const char* n, const std::string& v, KTBReader*) override { put(n, v); }
  void onHandlePropTypeBlock(Node*, Node*, const char* n, BlockData* v, KTBReader*) override {
    put(n, v ? "block" : "null");
  }
  void onHandlePropTypeBlockControl(Node*, Node*, const char* n, BlockControlData* v, KTBReader*) override {
    put(n, v ? "control" : "null");
  }
  void onHandlePropTypeKTBFile(Node*, Node*, const char* n, Node* v, KTBReader*) override {
    put(n, v ? "document" : "null");
  }
};

class NodeLoaderTest : public BuilderTest {
 protected:
  // The base fixture is set up first; the recorder is then registered under the class name
  // "Recorder", which the documents below use for their root.
  void SetUp() override {
    BuilderTest::SetUp();
    library = new NodeLoaderLibrary();
    library->registerDefaultNodeLoaders();
    recorder = new RecordingLoader();
    library->registerNodeLoader("Recorder", recorder);
    // Registering makes the library retain the loader, so dropping the test's own reference here
    // leaves the library as sole owner; the recorder pointer stays valid until TearDown.
    recorder->release();
  }
  void TearDown() override {
    // The library, and with it the recorder, is released before the base fixture's tear-down runs.
    library->release();
    BuilderTest::TearDown();
  }
  KTBReader* newReader() {
    // The reader is autoreleased, so tests use it without releasing it themselves.
    auto* reader = new KTBReader(library);
    reader->autorelease();
    return reader;
  }
  // One "Recorder" root with the property entries `write` adds (count entries).
  Node* readProps(int count, const std::function<void(KtbiDoc&)>& write, KTBReader* reader = nullptr,
                  const std::string& animated = "") {
    KtbiDoc doc;
    // Entries must be written in this order: sequences, class name, animated names, property
    // count, property entries, child count.
    doc.noSequences();
    doc.node("Recorder");
    if (animated.empty()) {
      doc.animatedCount(0);
    } else {
      // With a name given, one animated property of that name is declared. That declaration is
      // what makes the reader record a base value for the property.
      doc.animatedCount(1);
      doc.animatedSequence(0, 1);
      doc.animatedProperty(animated, kDegrees, 0);
    }
    doc.props(uint32_t(count));
    write(doc);
    doc.children(0);
    // Cleared after the document is built and before it is read, so only this read's handler calls
    // end up in the list.
    recorder->got.clear();
    return readDocument(doc.finish(), reader ? reader : newReader());
  }

  NodeLoaderLibrary* library = nullptr;
  RecordingLoader* recorder = nullptr;
};

// Each value coding reaches its handler converted as its type says.
TEST_F(NodeLoaderTest, ValueCodingsReachTheHandlers) {
  auto* reader = newReader();
  // Only the fnt file path gets this prefix in the expected output; the font TTF and text values
  // arrive unchanged.
  reader->setKTBRootPath("ui/");
  Node* root = readProps(
      20,
      [](KtbiDoc& d) {
        d.prop(kPoint, "p");
        d.body.f(1.5f), d.body.f(-2);
        d.prop(kPointLock, "pl");
        d.body.f(3), d.body.f(4);
        d.prop(kDegrees, "deg");
        d.body.f(45);
        d.prop(kInteger, "int");
        d.body.s(-7);
        d.prop(kFloat, "f");
        d.body.f(0.25f);
        d.prop(kFloatVar, "fv");
        d.body.f(5), d.body.f(0.5f);
        d.prop(kCheck, "chk");
        d.body.byte(3);
        d.prop(kByte, "b");
        d.body.byte(200);
        d.prop(kColor3, "c");
        d.body.byte(1), d.body.byte(2), d.body.byte(3);
        d.prop(kColor4FVar, "c4");
        // Eight floats, read as two colours of four channels each: 1,0,0,0.5 then 0,0.25,0,1.
        for (float v : {1.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.25f, 0.0f, 1.0f}) d.body.f(v);
        d.prop(kFlip, "flip");
        d.body.byte(1), d.body.byte(0);
        d.prop(kBlendFunc, "bf");
        d.body.u(770), d.body.u(771);
        d.prop(kFntFile, "fnt");
        d.str("fonts/big.fnt");
        d.prop(kText, "txt");
        d.str("Hello");
        d.prop(kFontTTF, "ttf");
        d.str("fonts/plain.ttf");
        d.prop(kIntegerLabeled, "il");
        d.body.s(2);
        d.prop(kString, "str");
        d.str("s");
        d.prop(kFloatScale, "fs");
        // Value 12 with scale type 0, so the handler gets 12 unscaled.
        d.body.f(12), d.body.u(0);
        d.prop(kFloatXY, "xy");
        d.body.f(7), d.body.f(8);
        d.prop(kSpriteFrame, "sf");
        // A sheet name with an empty frame name produces a null frame, which the handler records
        // as "null".
        d.str("sheet.plist"), d.str("");
      },
      reader);
  ASSERT_NE(root, nullptr);
  // Order matches the write order above, so a value read with the wrong width would shift every
  // later entry.
  const std::vector<std::string> want = {
      "p=1.5,-2",      "pl=3,4",       "deg=45",  "int=-7",    "f=0.25",           "fv=5~0.5",
      "chk=true",      "b=200",        "c=1/2/3", "c4=1,0.5~0.25,1", "flip=x-", "bf=770:771",
      "fnt=ui/fonts/big.fnt", "txt=Hello", "ttf=fonts/plain.ttf", "il=2", "str=s", "fs=12", "xy=7,8", "sf=null"};
  EXPECT_EQ(recorder->got, want);
}

// Position types in a 480 × 320 container (and 100 × 100 for the rounding case).
TEST_F(NodeLoaderTest, PositionTypes) {
  // Scale 2 matters only for type 5, which doubles 10,20 to 20,40.
  KTBReader::setResolutionScale(2);
  struct Case {
    float x, y;
    uint32_t type;
    float w, h;
    const char* want;
  };
  // For 480 × 320: type 1 measures y from the top (320 − 20 = 300), type 2 measures both from the
  // far edges (480 − 10 = 470), and type 4 takes percentages (50% of 480 = 240, 25% of 320 = 80).
  // An unknown type 9 gives 0,0, and 33.3% of 100 rounds to 33.
  const Case cases[] = {
      {10, 20, 0, 480, 320, "position=10,20"},  {10, 20, 1, 480, 320, "position=10,300"},
      {10, 20, 2, 480, 320, "position=470,300"}, {10, 20, 3, 480, 320, "position=470,20"},
      {50, 25, 4, 480, 320, "position=240,80"},  {33.3f, 10, 4, 100, 100, "position=33,10"},
      {10, 20, 5, 480, 320, "position=20,40"},   {10, 20, 9, 480, 320, "position=0,0"},
  };
  for (const Case& c : cases) {
    KtbiDoc doc;
    doc.noSequences();
    doc.node("Recorder");
    doc.animatedCount(0);
    doc.props(1);
    doc.prop(kPosition, "position");
    doc.body.f(c.x), doc.body.f(c.y), doc.body.u(c.type);
    doc.children(0);
    recorder->got.clear();
    // The last argument is the container size that relative and percentage types are measured
    // against.
    Node* root = readDocument(doc.finish(), newReader(), nullptr, kite::Size(c.w, c.h));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(recorder->got, std::vector<std::string>{c.want}) << "type " << c.type;
    // The node's position is set by the reader itself.
    EXPECT_EQ("position=" + text(root->getPosition().x) + "," + text(root->getPosition().y), c.want);
  }
}

// Percentages of any raw float (FLT_MAX, infinities, NaN) saturate to whole points.
TEST_F(NodeLoaderTest, PercentagesOfAnyNumber) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  struct Case {
    uint32_t kind;  // kPosition or kSize
    float x, y;
    uint32_t type;
    const char* want;
  };
  // Percent results saturate to the int range, so FLT_MAX gives 2147483647 and −inf its negative.
  // NaN gives 0, while 50% of 320 is 160. For sizes, type 1 makes both axes percentages and type 3
  // only the width, leaving the height at 10.
  const Case cases[] = {
      {kPosition, std::numeric_limits<float>::max(), -inf, 4, "v=2.14748e+09,-2.14748e+09"},
      {kPosition, nan, 50, 4, "v=0,160"},
      {kSize, inf, nan, 1, "v=2.14748e+09x0"},
      {kSize, -std::numeric_limits<float>::max(), 10, 3, "v=-2.14748e+09x10"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(readProps(1,
                        [&](KtbiDoc& d) {
                          d.prop(c.kind, "v");
                          d.body.f(c.x), d.body.f(c.y), d.body.u(c.type);
                        }),
              nullptr);
    EXPECT_EQ(recorder->got, std::vector<std::string>{c.want}) << c.want;
  }
}

// Size types in a 480 × 320 container; an unknown type keeps the values with a message.
TEST_F(NodeLoaderTest, SizeTypes) {
  KTBReader::setResolutionScale(2);
  struct Case {
    uint32_t type;
    const char* want;
  };
  // Against 480 × 320: type 1 takes 50% of each axis, type 2 subtracts from the container (480 −
  // 50 = 430), and types 3 and 4 make only width or only height a percentage. Type 5 doubles by
  // the resolution scale, and unknown type 7 keeps 50x50.
  const Case cases[] = {{0, "s=50x50"}, {1, "s=240x160"}, {2, "s=430x270"}, {3, "s=240x50"},
                        {4, "s=50x160"}, {5, "s=100x100"}, {7, "s=50x50"}};
  for (const Case& c : cases) {
    log.clear();
    ASSERT_NE(readProps(1,
                        [&](KtbiDoc& d) {
                          d.prop(kSize, "s");
                          d.body.f(50), d.body.f(50), d.body.u(c.type);
                        }),
              nullptr);
    EXPECT_EQ(recorder->got, std::vector<std::string>{c.want}) << "type " << c.type;
    // The message must appear for type 7 and for no known type.
    EXPECT_EQ(log.contains("Unknown KTB type."), c.type == 7) << "type " << c.type;
  }
}

// Scale lock and float scale follow the resolution scale for scale type 1;
// the base value keeps what the file says.
TEST_F(NodeLoaderTest, ScalesAndBaseValues) {
  KTBReader::setResolutionScale(2);
  auto* reader = newReader();
  Node* root = readProps(
      3,
      [](KtbiDoc& d) {
        d.prop(kScaleLock, "scale");
        // Type 1 multiplies by the resolution scale 2, so 1.5,2 reach the handler as 3,4, and
        // float scale 3 becomes 6.
        d.body.f(1.5f), d.body.f(2), d.body.u(1);
        d.prop(kFloatScale, "fs1");
        d.body.f(3), d.body.u(1);
        d.prop(kFloatScale, "fs0");
        d.body.f(3), d.body.u(0);
      },
      reader, "scale");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(recorder->got, (std::vector<std::string>{"scale=3,4", "fs1=6", "fs0=3"}));
  // The recorder does not touch the node, so this 3,4 scale is set by the reader.
  EXPECT_FLOAT_EQ(root->getScaleX(), 3);
  EXPECT_FLOAT_EQ(root->getScaleY(), 4);
  // The base value holds the raw x, y and type from the file, not the scaled 3,4.
  const kite::Value* base = reader->getAnimationManager()->getBaseValue(root, "scale");
  ASSERT_NE(base, nullptr);
  const kite::ValueVector& v = base->asValueVector();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_FLOAT_EQ(v[0].asFloat(), 1.5f);
  EXPECT_FLOAT_EQ(v[1].asFloat(), 2);
  EXPECT_EQ(v[2].asInt(), 1);
}

// A platform byte of 2 reads the value and skips the handler; a position is set all the same.
TEST_F(NodeLoaderTest, PlatformByteTwoIsReadNotApplied) {
  Node* root = readProps(3, [](KtbiDoc& d) {
    // The third argument is the platform byte. Value 2 still consumes the body bytes, so the
    // "kept" entry after it is read from the right place.
    d.prop(kPosition, "position", 2);
    d.body.f(10), d.body.f(20), d.body.u(0);
    d.prop(kInteger, "skipped", 2);
    d.body.s(5);
    d.prop(kInteger, "kept", 1);
    d.body.s(6);
  });
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(recorder->got, std::vector<std::string>{"kept=6"});
  // The recorder saw no position, yet the node is at 10,20, because the reader sets positions
  // itself.
  EXPECT_EQ(root->getPosition(), kite::Vec2(10, 20));
}

// Base values are recorded only for the names the record animates, in their documented shapes.
TEST_F(NodeLoaderTest, BaseValuesOnlyForAnimatedNames) {
  auto* reader = newReader();
  Node* root = readProps(
      3,
      [](KtbiDoc& d) {
        d.prop(kDegrees, "rotation");
        d.body.f(30);
        d.prop(kDegrees, "rotationX");
        d.body.f(40);
        d.prop(kColor3, "color");
        d.body.byte(9), d.body.byte(8), d.body.byte(7);
      },
      reader, "rotation");
  ASSERT_NE(root, nullptr);
  const kite::ValueMap* bases = reader->getAnimationManager()->getBaseValues(root);
  ASSERT_NE(bases, nullptr);
  // "rotationX" and "color" are read too but leave no base value, because only "rotation" was
  // declared animated.
  ASSERT_EQ(bases->size(), 1u);
  EXPECT_FLOAT_EQ(bases->at("rotation").asFloat(), 30);
}

// Block with target 0 gives null and its handler still runs; BlockControl's does not.
TEST_F(NodeLoaderTest, BlocksWithoutTarget) {
  ASSERT_NE(readProps(2,
                      [](KtbiDoc& d) {
                        d.prop(kBlock, "block");
                        // A string then target 0; the handler still runs and gets null.
                        d.str("onTap"), d.body.u(0);
                        d.prop(kBlockControl, "ktControl");
                        // With target 0 this entry reaches no handler, so the list holds only the
                        // block entry.
                        d.str("onTap"), d.body.u(0), d.body.u(1);
                      }),
            nullptr);
  EXPECT_EQ(recorder->got, std::vector<std::string>{"block=null"});
}

// Names the document root's user object holds when it is loaded.
class ExposedNames : public NodeLoaderListener {
 public:
  std::vector<std::string> names;
  void nodeLoaded(Node* node, NodeLoader*) override {
    // Only acts when the user object is an array; its elements are cast to strings without a
    // check.
    if (auto* array = dynamic_cast<kite::__Array*>(node->getUserObject()))
      for (ssize_t i = 0; i < array->count(); ++i)
        names.push_back(static_cast<kite::__String*>(array->getObjectAtIndex(i))->getCString());
  }
};

// Regular count 2 and extra count 2: four entries, the extra names exposed on
// the document root (until the top-level clean-up puts the manager there).
TEST_F(NodeLoaderTest, ExtraEntriesExposeNames) {
  ExposedNames listener;
  auto* reader = new KTBReader(library, nullptr, nullptr, &listener);
  reader->autorelease();
  KtbiDoc doc;
  doc.noSequences();
  doc.node("Recorder");
  doc.animatedCount(0);
  // Two regular and two extra entries; all four reach the handlers, and the extra ones' names are
  // what the listener sees.
  doc.props(2, 2);
  doc.prop(kInteger, "a"), doc.body.s(1);
  doc.prop(kInteger, "b"), doc.body.s(2);
  doc.prop(kCheck, "visible"), doc.body.byte(1);
  doc.prop(kInteger, "tag"), doc.body.s(3);
  doc.children(0);
  recorder->got.clear();
  Node* root = readDocument(doc.finish(), reader);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(recorder->got, (std::vector<std::string>{"a=1", "b=2", "visible=true", "tag=3"}));
  EXPECT_EQ(listener.names, (std::vector<std::string>{"visible", "tag"}));
  // After loading, the user object is the reader's animation manager, not the name array the
  // listener saw.
  EXPECT_EQ(root->getUserObject(), reader->getAnimationManager());
}

}  // namespace
}  // namespace kitebuilder::test
