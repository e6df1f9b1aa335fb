#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor-support/builder/BuilderFixture.h"
#include "editor-support/builder/KTBAnimationManager.h"
#include "editor-support/builder/KTBFile.h"
#include "extensions/ControlButton.h"
#include "nodes/Layer.h"
#include "nodes/MenuItem.h"
#include "nodes/Node.h"
#include "support/TempDir.h"

namespace kitebuilder::test {
namespace {

using kite::Node;
using kite::extension::Control;

// The object a document is read for: takes outlets and resolves callbacks.
class Owner : public kite::Ref, public KTBMemberVariableAssigner, public KTBSelectorResolver {
 public:
  std::vector<std::string> calls;
  bool assignMemberVariable(kite::Ref*, const char* name, Node*) override {
    calls.push_back(std::string("outlet ") + name);
    return std::string(name) != "declined";
  }
  MenuHandler resolveMenuItemSelector(kite::Ref*, const char* name) override {
    return std::string(name) == "onTap" ? static_cast<MenuHandler>(&Owner::onTap) : nullptr;
  }
  ControlHandler resolveControlSelector(kite::Ref*, const char* name) override {
    return std::string(name) == "onPress" ? static_cast<ControlHandler>(&Owner::onPress) : nullptr;
  }
  void onTap(kite::Ref*) { calls.push_back("tap"); }
  void onPress(kite::Ref*, Control::EventType) { calls.push_back("press"); }
};

// The reader's own fallbacks.
class Fallbacks : public KTBMemberVariableAssigner, public NodeLoaderListener {
 public:
  std::vector<std::string> calls;
  bool assignMemberVariable(kite::Ref*, const char* name, Node*) override {
    calls.push_back(std::string("outlet ") + name);
    return true;
  }
  bool assignCustomProperty(kite::Ref*, const char* name, const kite::Value&) override {
    calls.push_back(std::string("custom ") + name);
    return true;
  }
  void nodeLoaded(Node* node, NodeLoader*) override { calls.push_back("loaded tag " + std::to_string(node->getTag())); }
};

// A node that takes custom properties itself (and declines "declined").
class AssignerNode : public Node, public KTBMemberVariableAssigner {
 public:
  static AssignerNode* create() {
    auto* node = new AssignerNode();
    node->init();
    node->autorelease();
    return node;
  }
  std::vector<std::string> custom;
  bool assignMemberVariable(kite::Ref*, const char*, Node*) override { return false; }
  bool assignCustomProperty(kite::Ref*, const char* name, const kite::Value& value) override {
    custom.push_back(std::string(name) + "=" + value.asString());
    return std::string(name) != "declined";
  }
};

class AssignerNodeLoader : public NodeLoader {
 protected:
  Node* createNode(Node*, KTBReader*) override { return AssignerNode::create(); }
};

class KTBWiringTest : public BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    library = new NodeLoaderLibrary();
    library->registerDefaultNodeLoaders();
    auto* loader = new AssignerNodeLoader();
    library->registerNodeLoader("AssignerNode", loader);
    loader->release();
  }
  void TearDown() override {
    library->release();
    BuilderTest::TearDown();
  }
  NodeLoaderLibrary* library = nullptr;
};

void tagged(KtbiDoc& doc, const std::string& cls, int tag, uint32_t target = 0, const std::string& outlet = "") {
  doc.node(cls, target, outlet);
  doc.animatedCount(0);
  doc.props(1);
  doc.prop(kInteger, "tag");
  doc.body.s(tag);
}

// Native wiring: outlets go to the target, then to the reader's assigner;
// callbacks resolve through the owner; custom properties reach only a node
// that implements the assigner; listeners hear of every node.
TEST_F(KTBWiringTest, NativeWiring) {
  KtbiDoc doc;
  doc.noSequences();
  doc.node("AssignerNode");
  doc.animatedCount(0);
  doc.props(5);
  doc.prop(kFloat, "glow"), doc.body.f(0.5f);
  doc.prop(kInteger, "score"), doc.body.s(7);
  doc.prop(kCheck, "isTouchEnabled"), doc.body.byte(1);
  doc.prop(kString, "title"), doc.str("hi");
  doc.prop(kString, "declined"), doc.str("no");
  doc.children(5);
  tagged(doc, "KTNode", 1, 2, "child");  // owner takes it
  doc.children(0);
  tagged(doc, "KTNode", 2, 2, "declined");  // owner declines: the fallback gets it
  doc.children(0);
  tagged(doc, "KTNode", 3, 1, "viaRoot");  // the root is an assigner that declines
  doc.children(0);
  doc.node("KTMenuItemImage");
  doc.animatedCount(0);
  doc.props(2);
  doc.prop(kBlock, "block"), doc.str("onTap"), doc.body.u(2);
  doc.prop(kInteger, "score"), doc.body.s(1);  // a plain loader's custom property reaches nobody
  doc.children(0);
  doc.node("KTControlButton");
  doc.animatedCount(0);
  doc.props(2);
  doc.prop(kBlockControl, "ktControl"), doc.str("onPress"), doc.body.u(2), doc.body.u(uint32_t(Control::EventType::TOUCH_UP_INSIDE));
  doc.prop(kBlockControl, "ktControl"), doc.str("unknown"), doc.body.u(2), doc.body.u(1);
  doc.children(0);

  auto* owner = new Owner();
  Fallbacks fallbacks;
  auto* reader = new KTBReader(library, &fallbacks, nullptr, &fallbacks);
  reader->autorelease();
  Node* root = readDocument(doc.finish(), reader, owner);
  ASSERT_NE(root, nullptr);
  auto* assigner = dynamic_cast<AssignerNode*>(root);
  ASSERT_NE(assigner, nullptr);
  std::vector<std::string> custom = assigner->custom;
  std::sort(custom.begin(), custom.end());
  EXPECT_EQ(custom, (std::vector<std::string>{"declined=no", "glow=0.5000000", "isTouchEnabled=true", "score=7", "title=hi"}));
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"outlet child", "outlet declined"}));
  // The root's own custom properties come before its children are read.
  EXPECT_EQ(fallbacks.calls, (std::vector<std::string>{"custom declined", "loaded tag 1", "outlet declined", "loaded tag 2",
                                                       "outlet viaRoot", "loaded tag 3", "loaded tag -1", "loaded tag -1",
                                                       "loaded tag -1"}));
  ASSERT_EQ(root->getChildren().size(), 5u);
  static_cast<kite::MenuItem*>(root->getChildren().at(3))->activate();
  static_cast<Control*>(root->getChildren().at(4))->sendActionsForControlEvents(Control::EventType::TOUCH_UP_INSIDE);
  EXPECT_EQ(owner->calls.back(), "press");
  EXPECT_EQ(owner->calls.at(owner->calls.size() - 2), "tap");
  kite::test::clearPool();
  owner->release();
}

// Script-controlled documents resolve nothing: outlets and callbacks are
// recorded in the manager (document root) and the reader (owner).
TEST_F(KTBWiringTest, ScriptControlledRecording) {
  KtbiDoc doc(true);
  doc.noSequences();
  doc.node("KTLayer", 1, "rootOutlet", "Controller");
  doc.animatedCount(0);
  doc.props(0);
  doc.children(3);
  doc.node("KTNode", 2, "ownerOutlet");
  doc.animatedCount(0);
  doc.props(0);
  doc.children(0);
  doc.node("KTNode", 3, "otherOutlet");
  doc.animatedCount(0);
  doc.props(0);
  doc.children(0);
  doc.node("KTControlButton");
  doc.animatedCount(0);
  doc.props(3);
  doc.prop(kBlock, "block"), doc.str("onRoot"), doc.body.u(1);
  doc.prop(kBlock, "block"), doc.str("onOwner"), doc.body.u(2);
  doc.prop(kBlockControl, "ktControl"), doc.str("onPress"), doc.body.u(1), doc.body.u(32);
  doc.children(0);
  auto* reader = new KTBReader(library);
  reader->autorelease();
  Node* root = readDocument(doc.finish(), reader);
  ASSERT_NE(root, nullptr);
  KTBAnimationManager* manager = reader->getAnimationManager();
  auto names = [](const kite::ValueVector& values) {
    std::vector<std::string> out;
    for (const kite::Value& v : values) out.push_back(v.asString());
    return out;
  };
  EXPECT_EQ(manager->getDocumentControllerName(), "Controller");
  EXPECT_EQ(names(manager->getDocumentOutletNames()), std::vector<std::string>{"rootOutlet"});
  EXPECT_EQ(manager->getDocumentOutletNodes().at(0), root);
  EXPECT_EQ(names(reader->getOwnerOutletNames()), (std::vector<std::string>{"ownerOutlet", "otherOutlet"}));
  EXPECT_EQ(reader->getOwnerOutletNodes().size(), 2u);
  EXPECT_EQ(names(manager->getDocumentCallbackNames()), (std::vector<std::string>{"onRoot", "onPress"}));
  EXPECT_EQ(manager->getDocumentCallbackControlEvents()[0].asInt(), 1);
  EXPECT_EQ(manager->getDocumentCallbackControlEvents()[1].asInt(), 32);
  EXPECT_EQ(names(reader->getOwnerCallbackNames()), std::vector<std::string>{"onOwner"});
  EXPECT_EQ(reader->getOwnerCallbackControlEvents()[0].asInt(), 1);
  ASSERT_EQ(reader->getNodesWithAnimationManagers().size(), 1u);
  EXPECT_EQ(reader->getNodesWithAnimationManagers().at(0), root);
  EXPECT_EQ(reader->getAnimationManagersForNodes().at(0), manager);
  // The manager holds nodes of the tree that holds it: whoever binds the lists
  // empties them, as here.
  manager->getDocumentOutletNodes().clear();
  manager->getDocumentCallbackNodes().clear();
}

class KTBEmbeddingTest : public BuilderTest {
 protected:
  KTBReader* newReader() { return readerAt(dir.path()); }
  kite::test::TempDir dir;
};

// The embedded root takes the placeholder's place, transform, tag,
// visibility and children; exposed extra properties reach it, others do not.
TEST_F(KTBEmbeddingTest, EmbeddedDocumentReplacesItsPlaceholder) {
  KtbiDoc sub;
  sub.noSequences();
  sub.node("KTLayerColor");
  sub.animatedCount(0);
  sub.props(2, 1);
  sub.prop(kCheck, "visible"), sub.body.byte(0);
  sub.prop(kPosition, "position"), sub.body.f(1), sub.body.f(1), sub.body.u(0);
  sub.prop(kPoint, "anchorPoint"), sub.body.f(0), sub.body.f(0);
  sub.children(1);
  sub.leaf("KTNode");
  dir.write("sub/button.ktbi", sub.finish());

  KtbiDoc doc;
  doc.noSequences();
  doc.node("KTNode");
  doc.animatedCount(0);
  doc.props(1);
  doc.prop(kSize, "contentSize"), doc.body.f(200), doc.body.f(100), doc.body.u(0);
  doc.children(1);
  doc.node("KTBFile");
  doc.animatedCount(1);
  doc.animatedSequence(0, 1);
  doc.animatedProperty("rotation", kDegrees, 0);
  doc.props(5, 2);
  doc.prop(kPosition, "position"), doc.body.f(30), doc.body.f(40), doc.body.u(0);
  doc.prop(kDegrees, "rotation"), doc.body.f(15);
  doc.prop(kScaleLock, "scale"), doc.body.f(2), doc.body.f(3), doc.body.u(0);
  doc.prop(kInteger, "tag"), doc.body.s(9);
  doc.prop(kKTBFile, "ktbFile"), doc.str("sub/button.ktb");
  doc.prop(kPoint, "anchorPoint"), doc.body.f(0.25f), doc.body.f(0.75f);
  doc.prop(kFloatXY, "skew"), doc.body.f(10), doc.body.f(20);
  doc.children(1);
  doc.leaf("KTSprite");

  KTBReader* reader = newReader();
  Node* root = readDocument(doc.finish(), reader);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getChildren().size(), 1u);
  auto* embedded = dynamic_cast<kite::LayerColor*>(root->getChildren().at(0));
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(embedded->getPosition(), kite::Vec2(30, 40));
  EXPECT_FLOAT_EQ(embedded->getRotation(), 15);
  EXPECT_FLOAT_EQ(embedded->getScaleX(), 2);
  EXPECT_FLOAT_EQ(embedded->getScaleY(), 3);
  EXPECT_EQ(embedded->getTag(), 9);
  EXPECT_TRUE(embedded->isVisible());
  EXPECT_EQ(embedded->getAnchorPoint(), kite::Vec2(0.25f, 0.75f));
  EXPECT_EQ(embedded->getSkewX(), 0);
  EXPECT_EQ(embedded->getChildren().size(), 2u);
  // The embedded document has its own manager, sized by the placeholder's parent,
  // and the placeholder's animations moved to the embedded root.
  auto* nestedManager = dynamic_cast<KTBAnimationManager*>(embedded->getUserObject());
  ASSERT_NE(nestedManager, nullptr);
  EXPECT_NE(nestedManager, reader->getAnimationManager());
  EXPECT_TRUE(nestedManager->getRootContainerSize().equals(kite::Size(200, 100)));
  EXPECT_FLOAT_EQ(reader->getAnimationManager()->getBaseValue(embedded, "rotation")->asFloat(), 15);
  EXPECT_EQ(root->getUserObject(), reader->getAnimationManager());
}

std::string placeholderDocument(const std::string& embeds) {
  KtbiDoc doc;
  doc.noSequences();
  doc.node("KTBFile");
  doc.animatedCount(0);
  doc.props(1);
  doc.prop(kKTBFile, "ktbFile"), doc.str(embeds);
  doc.children(0);
  return doc.finish();
}

// A document that embeds itself, directly or through another, stops at the
// nested-file guard: the property gives null and the placeholder stays.
TEST_F(KTBEmbeddingTest, SelfEmbeddingIsRefused) {
  dir.write("loop.ktbi", placeholderDocument("loop"));
  dir.write("a.ktbi", placeholderDocument("b"));
  dir.write("b.ktbi", placeholderDocument("a"));
  for (const char* name : {"loop", "a"}) {
    log.clear();
    Node* root = newReader()->readNodeGraphFromFile((dir.path() + name).c_str());
    ASSERT_NE(root, nullptr) << name;
    EXPECT_TRUE(log.contains(dir.path() + name + ".ktbi: nests itself, not loaded again")) << name;
    Node* innermost = root;
    while (auto* file = dynamic_cast<KTBFile*>(innermost)) {
      if (!file->getKTBFileNode()) break;
      innermost = file->getKTBFileNode();
    }
    EXPECT_NE(dynamic_cast<KTBFile*>(innermost), nullptr);
  }
}

// A placeholder that is its document's root has no parent: the embedded
// document is sized by the document's root container, and the embedded root
// becomes the manager's root.
TEST_F(KTBEmbeddingTest, PlaceholderWithoutParent) {
  dir.write("panel.ktbi", minimalDocument());
  KTBReader* reader = newReader();
  Node* root = readDocument(placeholderDocument("panel.anything"), reader, nullptr, kite::Size(320, 240));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(dynamic_cast<KTBFile*>(root), nullptr);
  EXPECT_EQ(reader->getAnimationManager()->getRootNode(), root);
  auto* manager = dynamic_cast<KTBAnimationManager*>(root->getUserObject());
  ASSERT_NE(manager, nullptr);
}

// An extra "ktbFile" entry a placeholder forwards to the embedded root, a
// plain node, is refused with a log line, not applied as to a placeholder.
TEST_F(KTBEmbeddingTest, ForwardedEntryOfAnotherClassIsRefused) {
  KTBReader* reader = readerAt(kite::test::fixturePath("builder/"));
  Node* root = reader->readNodeGraphFromFile(kite::test::fixturePath("builder/forward_outer").c_str());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(dynamic_cast<KTBFile*>(root), nullptr);
  EXPECT_TRUE(log.contains("KTBReader: property 'ktbFile' does not apply to this node's class"));
}

// A broken embedded document gives a null property (logged by its reader);
// the parent document still loads.
TEST_F(KTBEmbeddingTest, BrokenEmbeddedDocument) {
  std::string cut = minimalDocument();
  dir.write("cut.ktbi", cut.substr(0, 12));
  Node* root = readDocument(placeholderDocument("cut"), newReader());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(static_cast<KTBFile*>(root)->getKTBFileNode(), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("cut.ktbi"), std::string::npos) << log.lines()[0];
}

// A sprite sheet is handed to the sprite-frame cache once per reader.
TEST_F(KTBEmbeddingTest, SheetLoadsOncePerReader) {
  KtbiDoc doc;
  doc.noSequences();
  doc.node("KTSprite");
  doc.animatedCount(1);
  doc.animatedSequence(0, 1);
  doc.animatedProperty("displayFrame", kSpriteFrame, 2);
  doc.keyframe(0, 1), doc.str("sheet.plist"), doc.str("a.png");
  doc.keyframe(1, 1), doc.str("sheet.plist"), doc.str("b.png");
  doc.props(1);
  doc.prop(kSpriteFrame, "displayFrame"), doc.str("sheet.plist"), doc.str("a.png");
  doc.children(0);
  KTBReader* reader = newReader();
  ASSERT_NE(readDocument(doc.finish(), reader), nullptr);
  EXPECT_EQ(reader->getLoadedSpriteSheet(), std::set<std::string>{dir.path() + "sheet.plist"});
}

}  // namespace
}  // namespace kitebuilder::test
