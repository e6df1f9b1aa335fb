#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "editor-support/builder/BuilderFixture.h"
#include "editor-support/builder/KTBAnimationManager.h"
#include "editor-support/builder/KTBFile.h"
#include "editor-support/builder/NodeLoaders.h"
#include "nodes/Node.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace kitebuilder::test {
namespace {

using kite::Node;

class KTBReaderTest : public BuilderTest {};

// A document with a sequence, animated and plain properties and children:
// every part of the format, for the truncation sweep.
std::string richDocument() {
  KtbiDoc doc;
  doc.sequences({{2.0f, "intro", 0, -1, {{0.5f, "onTick", 1}}, {{1.0f, "boom.wav", 1.0f, 0.0f, 0.75f}}}}, 0);
  doc.node("KTLayerColor", 1, "panel");
  doc.animatedCount(1);
  doc.animatedSequence(0, 2);
  doc.animatedProperty("position", kPosition, 2);
  doc.keyframe(0, 1);
  doc.body.f(1);
  doc.body.f(2);
  doc.keyframe(1.5f, 3, 2.5f);
  doc.body.f(30);
  doc.body.f(40.25f);
  doc.animatedProperty("color", kColor3, 1);
  doc.keyframe(0, 1);
  doc.body.byte(1);
  doc.body.byte(2);
  doc.body.byte(3);
  doc.props(3, 1);
  doc.prop(kPosition, "position");
  doc.body.f(10);
  doc.body.f(20);
  doc.body.u(1);
  doc.prop(kColor3, "color");
  doc.body.byte(200);
  doc.body.byte(100);
  doc.body.byte(50);
  doc.prop(kString, "note");
  doc.str("hello");
  doc.prop(kCheck, "visible");
  doc.body.byte(1);
  doc.children(2);
  doc.leaf("KTNode");
  doc.leaf("KTLayer");
  return doc.finish();
}

// The 23 documented bytes give a plain node that is the manager's root and
// carries the manager; nothing is logged and no sequence runs.
TEST_F(KTBReaderTest, MinimalDocument) {
  std::string bytes = minimalDocument();
  ASSERT_EQ(bytes.size(), 23u);
  KtbiDoc doc;
  doc.noSequences();
  doc.leaf("KTNode");
  EXPECT_EQ(doc.finish(), bytes);

  auto* reader = new KTBReader(NodeLoaderLibrary::getInstance());
  reader->autorelease();
  Node* root = readDocument(bytes, reader);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(typeid(*root), typeid(Node));
  KTBAnimationManager* manager = reader->getAnimationManager();
  EXPECT_EQ(manager->getRootNode(), root);
  EXPECT_EQ(root->getUserObject(), manager);
  EXPECT_EQ(manager->getAutoPlaySequenceId(), -1);
  EXPECT_TRUE(manager->getSequences().empty());
  EXPECT_EQ(manager->getRunningSequenceName(), nullptr);
  EXPECT_FALSE(reader->isJSControlled());
  EXPECT_TRUE(log.lines().empty());
}

// Header refusals: a wrong version is logged with both versions, a wrong
// magic and missing data are silent.
TEST_F(KTBReaderTest, HeaderRefusals) {
  std::string version4 = minimalDocument();
  version4[4] = 0x14;  // u-int 4
  EXPECT_EQ(readDocument(version4), nullptr);
  EXPECT_TRUE(log.contains("WARNING! Incompatible ktbi file version (file: 4 reader: 5)"));

  log.clear();
  std::string wrongMagic = minimalDocument();
  wrongMagic.replace(0, 4, "ktbi");
  EXPECT_EQ(readDocument(wrongMagic), nullptr);
  EXPECT_EQ(readDocument(""), nullptr);
  EXPECT_TRUE(log.lines().empty());
}

// Every cut of a valid document reads as null with one line naming the data
// and the byte offset; nothing is read past the end (ASan watches).
TEST_F(KTBReaderTest, EveryTruncationIsRefused) {
  for (const std::string& bytes : {minimalDocument(), richDocument()}) {
    ASSERT_NE(readDocument(bytes), nullptr);
    for (size_t size = 4; size < bytes.size(); ++size) {
      log.clear();
      EXPECT_EQ(readDocument(bytes.substr(0, size)), nullptr) << "cut at " << size;
      ASSERT_EQ(log.lines().size(), 1u) << "cut at " << size;
      EXPECT_NE(log.lines()[0].find("cannot read data"), std::string::npos) << log.lines()[0];
      EXPECT_NE(log.lines()[0].find("at byte"), std::string::npos) << log.lines()[0];
    }
    for (size_t size = 1; size < 4; ++size) EXPECT_EQ(readDocument(bytes.substr(0, size)), nullptr);
    kite::test::clearPool();
  }
}

// The fuzz seeds read as documents, and every cut of them is refused.
TEST_F(KTBReaderTest, FuzzSeedsReadAndTheirCutsAreRefused) {
  for (const char* name : {"minimal.ktbi", "layers.ktbi", "script.ktbi", "scroll.ktbi"}) {
    kite::test::Bytes seed = kite::test::readFile(kite::test::fixturePath(std::string("../fuzz/corpus/ktbi/") + name));
    ASSERT_FALSE(seed.empty()) << name;
    std::string bytes(seed.begin(), seed.end());
    auto* reader = new KTBReader(NodeLoaderLibrary::getInstance());
    reader->autorelease();
    Node* root = readDocument(bytes, reader);
    ASSERT_NE(root, nullptr) << name;
    reader->getAnimationManager()->getDocumentOutletNodes().clear();
    reader->getAnimationManager()->getDocumentCallbackNodes().clear();
    for (size_t size = 0; size < bytes.size(); ++size)
      EXPECT_EQ(readDocument(bytes.substr(0, size)), nullptr) << name << " cut at " << size;
    kite::test::clearPool();
  }
}

// Counts larger than the bytes left are refused before anything is made for them.
TEST_F(KTBReaderTest, OversizedCountsAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  auto withBody = [](auto&& write) {
    KtbiDoc doc;
    write(doc);
    return doc.finish();
  };
  const Case cases[] = {
      {"string count",
       [] {
         KtbiBits b;
         b.raw("ibkt");
         b.u(5);
         b.byte(0);
         b.u(100000000);
         return b.bytes();
       }()},
      {"sequence count", withBody([](KtbiDoc& d) { d.body.u(5000000); })},
      {"callback key frame count", withBody([](KtbiDoc& d) {
         d.body.u(1);
         d.body.f(1);
         d.str("s");
         d.body.u(0);
         d.body.s(-1);
         d.body.u(70000000);
       })},
      {"animated sequence count", withBody([](KtbiDoc& d) {
         d.noSequences();
         d.node("KTNode");
         d.animatedCount(900000);
       })},
      {"key frame count", withBody([](KtbiDoc& d) {
         d.noSequences();
         d.node("KTNode");
         d.animatedCount(1);
         d.animatedSequence(0, 1);
         d.animatedProperty("position", kPosition, 1u << 30);
       })},
      {"property count", withBody([](KtbiDoc& d) {
         d.noSequences();
         d.node("KTNode");
         d.animatedCount(0);
         d.props(INT32_MAX, INT32_MAX);
       })},
      {"child count", withBody([](KtbiDoc& d) {
         d.noSequences();
         d.node("KTNode");
         d.animatedCount(0);
         d.props(0);
         d.children(123456);
       })},
  };
  for (const Case& c : cases) {
    log.clear();
    EXPECT_EQ(readDocument(c.bytes), nullptr) << c.what;
    ASSERT_EQ(log.lines().size(), 1u) << c.what;
    EXPECT_NE(log.lines()[0].find("count past the end"), std::string::npos) << log.lines()[0];
  }
}

// A record whose class has no loader, or a property type above 27, cannot be
// skipped: the whole load ends with null after the one message.
TEST_F(KTBReaderTest, OutOfStepRecordsAbandonTheLoad) {
  KtbiDoc noLoader;
  noLoader.noSequences();
  noLoader.node("KTNode");
  noLoader.animatedCount(0);
  noLoader.props(0);
  noLoader.children(2);
  noLoader.leaf("KTSprite%s%n");
  noLoader.leaf("KTNode");
  EXPECT_EQ(readDocument(noLoader.finish()), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("no corresponding node loader for KTSprite%s%n"));

  log.clear();
  KtbiDoc badType;
  badType.noSequences();
  badType.node("KTNode");
  badType.animatedCount(0);
  badType.props(2);
  badType.prop(28, "mystery");
  badType.body.byte(0);
  badType.prop(kInteger, "tag");
  badType.body.s(4);
  badType.children(0);
  EXPECT_EQ(readDocument(badType.finish()), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("Unexpected property type: '28'!"));
}

// A reader without a loader library refuses every read with a message.
TEST_F(KTBReaderTest, ReaderWithoutLibraryRefuses) {
  auto* reader = new KTBReader();
  reader->autorelease();
  EXPECT_EQ(readDocument(minimalDocument(), reader), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("no node loader library"), std::string::npos);
}

std::string nestedNodes(int depth) {
  KtbiDoc doc;
  doc.noSequences();
  for (int i = 0; i < depth; ++i) {
    doc.node("KTNode");
    doc.animatedCount(0);
    doc.props(0);
    doc.children(i + 1 < depth ? 1 : 0);
  }
  return doc.finish();
}

// Node records nest at most 256 deep.
TEST_F(KTBReaderTest, NodeNestingIsBounded) {
  Node* root = readDocument(nestedNodes(KTBReader::kMaxNodeDepth));
  ASSERT_NE(root, nullptr);
  int depth = 1;
  for (Node* n = root; !n->getChildren().empty(); n = n->getChildren().at(0)) ++depth;
  EXPECT_EQ(depth, KTBReader::kMaxNodeDepth);

  EXPECT_EQ(readDocument(nestedNodes(KTBReader::kMaxNodeDepth + 1)), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("nest too deep"), std::string::npos);
}

// A file name gets ".ktbi" unless it already ends so (case-sensitive).
TEST_F(KTBReaderTest, FileNamesGetTheExtension) {
  kite::test::TempDir dir;
  dir.write("ui/main.ktbi", minimalDocument());
  dir.write("ui/main.KTBI.ktbi", minimalDocument());
  struct Case {
    std::string name;
    bool found;
  };
  const Case cases[] = {{"ui/main", true}, {"ui/main.ktbi", true}, {"ui/main.KTBI", true}, {"ui/other", false}};
  for (const Case& c : cases) {
    auto* reader = new KTBReader(NodeLoaderLibrary::getInstance());
    reader->autorelease();
    reader->setKTBRootPath("elsewhere/");  // prefixed only to names inside documents
    Node* root = reader->readNodeGraphFromFile((dir.path() + c.name).c_str());
    EXPECT_EQ(root != nullptr, c.found) << c.name;
  }
  auto* reader = new KTBReader(NodeLoaderLibrary::getInstance());
  reader->autorelease();
  EXPECT_EQ(reader->readNodeGraphFromFile(""), nullptr);
  EXPECT_EQ(reader->readNodeGraphFromFile(nullptr), nullptr);
}

// The path helpers: suffix test, last component, extension cut at the last dot of the whole path.
TEST_F(KTBReaderTest, PathHelpers) {
  EXPECT_TRUE(KTBReader::endsWith("a.ktbi", ".ktbi"));
  EXPECT_FALSE(KTBReader::endsWith("a.KTBI", ".ktbi"));
  EXPECT_FALSE(KTBReader::endsWith("bi", ".ktbi"));
  EXPECT_EQ(KTBReader::lastPathComponent("a/b/c.plist"), "c.plist");
  EXPECT_EQ(KTBReader::lastPathComponent("c.plist"), "c.plist");
  EXPECT_EQ(KTBReader::deletePathExtension("res/sub/button.ktb"), "res/sub/button");
  EXPECT_EQ(KTBReader::deletePathExtension("res.old/panel"), "res");
  EXPECT_EQ(KTBReader::deletePathExtension("panel"), "panel");
}

}  // namespace
}  // namespace kitebuilder::test
