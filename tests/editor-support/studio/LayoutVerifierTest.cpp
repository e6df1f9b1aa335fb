/*
 * Tests the checks StudioLoader runs on a binary layout before it builds nodes, and the layout's
 * field positions as read through generic flatbuffers access. The fixture builds layouts in memory
 * with the test builders: withSheet makes one valid layout that names a sprite sheet, and nested
 * makes a chain of plain nodes of a chosen depth. DamagedBuffersRefused writes each bad variant to
 * its own file and loads it, expecting null, a log line with the file name and no sheet frame.
 * FlatcBufferReadsBack reads buffers that flatc produced through raw vtable offsets. A disabled
 * test writes fuzz seeds, and the loader singleton is destroyed after each fixture test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/StudioLoader.h"
#include "editor-support/studio/StudioSheetTest.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectFactory.h"
#include "support/LogCapture.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::StudioLoader;
using test::NodeSettings;

class LayoutVerifierTest : public StudioSheetTest {
 protected:
  void TearDown() override {
    StudioLoader::destroyInstance();
    StudioSheetTest::TearDown();
  }
  // A valid layout that needs the sheet, with a project node whose file name
  // lies far outside the buffer when its options are read as the node's own.
  std::string withSheet(bool mismatched) {
    flatbuffers::FlatBufferBuilder b;
    NodeSettings s;
    s.name = "n";
    s.actionTag = 0x7ffffff0;
    // One child only; its type name is the one thing that differs between the valid and the
    // mismatched layout, the options being widget options either way.
    std::vector<flatbuffers::Offset<sc::NodeTree>> kids = {
        test::nodeTree(b, mismatched ? "ProjectNode" : "Node", test::widgetOptions(b, s))};
    // The root plain node holds the child, and {sheet} lists the fixture's sheet in the layout,
    // which is why a good load makes frame("arm.png") available.
    return test::finishLayout(b, test::plainNode(b, NodeSettings(), kids), {sheet});
  }
  static std::string nested(int depth) {
    flatbuffers::FlatBufferBuilder b;
    flatbuffers::Offset<sc::NodeTree> node = test::plainNode(b, NodeSettings());
    // Each pass wraps the previous node in a new parent, so depth 3 gives a leaf, one middle node
    // and a root: depth nodes in all.
    for (int i = 1; i < depth; ++i) node = test::plainNode(b, NodeSettings(), {node});
    return test::finishLayout(b, node);
  }
};

// Damaged buffers give null with one line naming the file, and the sheets are
// not loaded.
TEST_F(LayoutVerifierTest, DamagedBuffersRefused) {
  const std::string good = withSheet(false);
  std::vector<std::pair<std::string, std::string>> cases;
  // Prefixes every 8 bytes from the empty string up to the last multiple of 8 below the full size;
  // a 100-byte layout would give cut0 to cut96.
  for (size_t n = 0; n < good.size(); n += 8) cases.emplace_back("cut" + std::to_string(n), good.substr(0, n));
  std::string thinned;
  // Drops every eighth byte (indices 7, 15, 23 and on), shifting every later offset.
  for (size_t i = 0; i < good.size(); ++i)
    if (i % 8 != 7) thinned += good[i];
  cases.emplace_back("thinned", thinned);
  std::string outside = good;
  // Overwrites the leading bytes, where flatbuffers reads the root offset.
  outside[0] = outside[1] = outside[2] = '\xf0';
  cases.emplace_back("outside", outside);
  // Well-formed as a buffer, but the project node's options are only widget options.
  cases.emplace_back("otherKind", withSheet(true));
  cases.emplace_back("deep", nested(200));
  // A fixed seed keeps the 4096 noise bytes the same on every run.
  std::mt19937 random(1);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  cases.emplace_back("noise", noise);

  for (const auto& [name, bytes] : cases) {
    // Each case has its own file name so the log check can tell which file the loader named.
    const std::string file = dir.write("layout_" + name + ".ksb", bytes);
    kite::test::LogCapture log;
    EXPECT_EQ(StudioLoader::createNode(file), nullptr) << name;
    EXPECT_TRUE(log.contains("layout_" + name + ".ksb")) << name;
    // Checked after each case, so no refusal at any point leaves arm.png in the frame cache.
    EXPECT_EQ(frame("arm.png"), nullptr) << name;
  }
  // 100 levels must load while 200 were refused above, so the depth limit lies between the two.
  const std::string deep = nested(100);
  kite::Data deepData;
  deepData.copy(reinterpret_cast<const unsigned char*>(deep.data()), static_cast<int64_t>(deep.size()));
  EXPECT_NE(StudioLoader::createNode(deepData, [](kite::Ref*) {}), nullptr);
  // The same good layout, now from a file, loads and brings in the sheet, so frame("arm.png") is
  // found.
  EXPECT_NE(StudioLoader::createNode(dir.write("layout_good.ksb", good)), nullptr);
  EXPECT_NE(frame("arm.png"), nullptr);

  // Files over the limit are refused unread.
  const std::string big = dir.write("layout_big.ksb", good);
  // truncate extends the copy with zero bytes to KT_MAX_LAYOUT_BYTES + 1, one byte over the limit.
  ASSERT_EQ(truncate(big.c_str(), KT_MAX_LAYOUT_BYTES + 1), 0);
  kite::test::LogCapture log;
  EXPECT_EQ(StudioLoader::createNode(big), nullptr);
  EXPECT_TRUE(log.contains("above the size limit"));
}

// A buffer that flatc compiles from JSON text with the schema reads back with
// the layout's field ids: field n at vtable entry 4 + 2n.
TEST_F(LayoutVerifierTest, FlatcBufferReadsBack) {
  kite::Data layout = kite::FileUtils::getInstance()->getDataFromFile(KITE_STUDIO_FLATC_DIR "layout_flatc.bin");
  ASSERT_FALSE(layout.isNull());
  // The flatc buffer must pass verifiedLayout before any raw read below.
  const sc::StudioParseBinary* root = verifiedLayout(layout.getBytes(), static_cast<size_t>(layout.getSize()), "flatc");
  ASSERT_NE(root, nullptr);
  // The helpers skip the generated accessors: id 3 is at offset 10 and id 20 at offset 44.
  auto raw = [](const void* table) { return reinterpret_cast<const flatbuffers::Table*>(table); };
  auto text = [&](const void* table, int id) {
    const auto* s = raw(table)->GetPointer<const flatbuffers::String*>(static_cast<flatbuffers::voffset_t>(4 + 2 * id));
    // A missing string reads as "<absent>", so an absent field fails the comparison instead of
    // dereferencing null.
    return s ? s->str() : std::string("<absent>");
  };
  auto integer = [&](const void* table, int id) {
    // -1 comes back for an absent integer field, a value none of the checks expect.
    return raw(table)->GetField<int32_t>(static_cast<flatbuffers::voffset_t>(4 + 2 * id), -1);
  };
  EXPECT_EQ(text(root, 0), "3.10.0.0");
  // Offset 6 is field 1, a list of strings holding one entry.
  EXPECT_EQ(raw(root)->GetPointer<const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>*>(6)->size(), 1u);
  // Field 3 of the root is the node tree; its string fields 0 and 3 are checked.
  const auto* tree = raw(root)->GetPointer<const flatbuffers::Table*>(4 + 2 * 3);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(text(tree, 0), "Node");
  EXPECT_EQ(text(tree, 3), "Stage");
  // Field 4 is the action: its integer field 0, 48, reappears below as the timeline's duration,
  // and its float field 1 is 0.5.
  const auto* action = raw(root)->GetPointer<const flatbuffers::Table*>(4 + 2 * 4);
  EXPECT_EQ(integer(action, 0), 48);
  EXPECT_FLOAT_EQ(action->GetField<float>(4 + 2 * 1, 0), 0.5f);
  // Field 5 is a vector of tables whose one entry holds "walk" and the integers 4 and 20; the 20
  // reappears below as the animation's end index.
  const auto* info = raw(root)->GetPointer<const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::Table>>*>(4 + 2 * 5);
  ASSERT_EQ(info->size(), 1u);
  EXPECT_EQ(text(info->Get(0), 0), "walk");
  EXPECT_EQ(integer(info->Get(0), 1), 4);
  EXPECT_EQ(integer(info->Get(0), 2), 20);

  // The loader and the timeline cache take it as any other layout.
  kite::Node* node = StudioLoader::createNode(layout, [](kite::Ref*) {});
  EXPECT_EQ(node, nullptr);  // "Stage" has no reader
  // The same bytes given to the timeline cache must yield the duration and animation the raw reads
  // found.
  auto* timeline = timeline::ActionTimelineCache::getInstance()->createActionWithDataBuffer(layout, "flatc");
  ASSERT_NE(timeline, nullptr);
  EXPECT_EQ(timeline->getDuration(), 48);
  EXPECT_EQ(timeline->getAnimationInfo("walk").endIndex, 20);
  ASSERT_EQ(timeline->getTimelines().size(), 1);
  EXPECT_EQ(timeline->getTimelines().at(0)->getActionTag(), 3);

  kite::Data widget = kite::FileUtils::getInstance()->getDataFromFile(KITE_STUDIO_FLATC_DIR "widget_options_flatc.bin");
  ASSERT_FALSE(widget.isNull());
  // Read as a bare table with GetRoot, without verification.
  const auto* options = flatbuffers::GetRoot<flatbuffers::Table>(widget.getBytes());
  EXPECT_EQ(text(options, 0), "hero");
  EXPECT_EQ(integer(options, 1), 7);
  EXPECT_EQ(integer(options, 3), 3);
  // Each default passed to GetField differs from the expected value, so these checks pass only if
  // the field is stored: default 1 for a byte expected 0, default 0 for one expected 128 or 1.
  EXPECT_EQ(options->GetField<uint8_t>(4 + 2 * 4, 1), 0);
  EXPECT_EQ(options->GetField<uint8_t>(4 + 2 * 5, 0), 128);
  EXPECT_EQ(integer(options, 6), 42);
  // Field 7 is a struct read in place; only its y, 12, is checked.
  const auto* position = options->GetStruct<const sc::Position*>(4 + 2 * 7);
  ASSERT_NE(position, nullptr);
  EXPECT_FLOAT_EQ(position->y(), 12);
  const auto* color = options->GetStruct<const uint8_t*>(4 + 2 * 10);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color[0], 255);  // alpha first
  EXPECT_EQ(color[1], 10);
  EXPECT_EQ(options->GetField<uint8_t>(4 + 2 * 15, 0), 1);
  EXPECT_EQ(text(options, 17), "user");
  EXPECT_EQ(text(options, 19), "tap");
  // Field 20 is a nested table read with the same 4 + 2n rule.
  const auto* layoutComponent = options->GetPointer<const flatbuffers::Table*>(4 + 2 * 20);
  ASSERT_NE(layoutComponent, nullptr);
  EXPECT_FLOAT_EQ(layoutComponent->GetField<float>(4 + 2 * 6, 0), 0.5f);
  EXPECT_EQ(text(layoutComponent, 11), "TopEdge");
  EXPECT_FLOAT_EQ(layoutComponent->GetField<float>(4 + 2 * 15, 0), 4);
}

// The reader names are registered by the loader itself, whatever the program
// links in.
TEST_F(LayoutVerifierTest, LoaderRegistersReaders) {
  // Nothing else registers readers here, so both lookups rest on getInstance alone.
  StudioLoader::getInstance();
  EXPECT_NE(kite::ObjectFactory::getInstance()->createObject("NodeReader"), nullptr);
  EXPECT_NE(kite::ObjectFactory::getInstance()->createObject("SingleNodeReader"), nullptr);
}

// Run by hand from the source root to refresh the layout fuzz seeds.
TEST(LayoutSeeds, DISABLED_WriteFuzzSeeds) {
  const std::string dir = "tests/fuzz/corpus/ksb/";
  const auto write = [&](const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(kite::test::writeFile(dir + name, kite::test::Bytes(bytes.begin(), bytes.end())));
  };
  const std::string plain = test::layoutPlain();
  write("layout_plain.ksb", plain);
  // The first half of the plain layout, a cut buffer for the fuzzer to start from.
  write("layout_short.ksb", plain.substr(0, plain.size() / 2));
  flatbuffers::FlatBufferBuilder b;
  NodeSettings s;
  s.name = "kinds";
  // Each child below uses a different options table and the "Panel" child has a null options
  // offset, so one seed covers several node kinds.
  auto file = sc::CreateResourceData(b, b.CreateString("hit.wav"), 0, 0);
  auto audio = sc::CreateComAudioOptions(b, test::widgetOptions(b, s), b.CreateString("sfx"), false, true, 0, file);
  auto project = sc::CreateProjectNodeOptions(b, test::widgetOptions(b, s), b.CreateString("missing.ksb"), 2);
  auto single = sc::CreateSingleNodeOptions(b, test::widgetOptions(b, s));
  std::vector<flatbuffers::Offset<sc::NodeTree>> kinds = {
      test::nodeTree(b, "SimpleAudio", audio), test::nodeTree(b, "ProjectNode", project),
      test::nodeTree(b, "SingleNode", single), test::nodeTree(b, "Panel", flatbuffers::Offset<void>())};
  write("layout_kinds.ksb", test::finishLayout(b, test::plainNode(b, s, kinds), {"missing.plist"}, 10, 1));
  flatbuffers::FlatBufferBuilder deep;
  flatbuffers::Offset<sc::NodeTree> node = test::plainNode(deep, NodeSettings());
  // 40 levels in all, below the 100 that DamagedBuffersRefused shows loading.
  for (int i = 1; i < 40; ++i) node = test::plainNode(deep, NodeSettings(), {node});
  write("layout_deep.ksb", test::finishLayout(deep, node));
}

}  // namespace
}  // namespace kitestudio
