#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionTransform.h"
#include "editor-support/builder/BuilderFixture.h"
#include "editor-support/builder/KTBAnimationManager.h"
#include "editor-support/builder/KTBProtocols.h"
#include "editor-support/builder/KTBSequence.h"
#include "nodes/Node.h"
#include "nodes/Sprite.h"
#include "renderer/TextureCache.h"
#include "support/TempDir.h"

namespace kitebuilder::test {
namespace {

using kite::Node;

class KTBAnimationTest : public BuilderTest {
 protected:
  KTBReader* newReader() { return readerAt(dir.path()); }
  // Reads the document and lets its actions run.
  Node* load(const KtbiDoc& doc, KTBReader* reader, kite::Ref* owner = nullptr) {
    Node* root = readDocument(doc.finish(), reader, owner);
    if (root) resumeActions(root);
    return root;
  }
  // A root of 200 × 100 with `count` child records to follow.
  static void rootWithChildren(KtbiDoc& doc, uint32_t count = 1) {
    doc.node("KTNode");
    doc.animatedCount(0);
    doc.props(1);
    doc.prop(kSize, "contentSize"), doc.body.f(200), doc.body.f(100), doc.body.u(0);
    doc.children(count);
  }
  kite::Texture2D* texture(const std::string& name) {
    return kite::Director::getInstance()->getTextureCache()->addImage(dir.path() + name);
  }
  kite::test::TempDir dir;
};

// Every animated property at 0, 0.5 and 1 s of a 1 s auto-play sequence:
// positions through the base value's type and the parent's size, scale
// with resolution scale 2, the three rotations without the shortest way
// round, visibility switching at its key frame, display frames.
TEST_F(KTBAnimationTest, PropertiesAlongTheTimeline) {
  KTBReader::setResolutionScale(2.0f);
  ASSERT_TRUE(writeSolidPng(dir.path() + "a.png", 255, 0, 0));
  ASSERT_TRUE(writeSolidPng(dir.path() + "b.png", 0, 0, 255));
  KtbiDoc doc;
  doc.sequences({{1.0f, "all", 0, -1, {}, {}}}, 0);
  rootWithChildren(doc, 2);
  doc.node("KTSprite");
  doc.animatedCount(1);
  doc.animatedSequence(0, 8);
  auto pair = [&](const char* name, uint32_t type, float x0, float y0, float x1, float y1) {
    twoKeyframes(doc, name, type, 0, 1, [&](int k) { doc.body.f(k ? x1 : x0), doc.body.f(k ? y1 : y0); });
  };
  auto degrees = [&](const char* name, float from, float to) {
    twoKeyframes(doc, name, kDegrees, 0, 1, [&](int k) { doc.body.f(k ? to : from); });
  };
  auto bytes = [&](const char* name, uint32_t type, std::vector<uint8_t> from, std::vector<uint8_t> to) {
    twoKeyframes(doc, name, type, 0, 1, [&](int k) {
      for (uint8_t b : k ? to : from) doc.body.byte(b);
    });
  };
  pair("position", kPosition, 10, 20, 110, 70);
  pair("scale", kScaleLock, 1, 0.5f, 2, 1);
  pair("skew", kFloatXY, 0, 0, 20, 10);
  degrees("rotation", 350, 10);
  bytes("opacity", kByte, {0}, {200});
  bytes("color", kColor3, {0, 0, 0}, {200, 100, 50});
  // No ease on a switch.
  twoKeyframes(doc, "visible", kCheck, 0, 0.75f, [&](int k) { doc.body.byte(uint8_t(k)); }, 3, 2.0f);
  twoKeyframes(doc, "displayFrame", kSpriteFrame, 0, 0.4f, [&](int k) { doc.str(""), doc.str(k ? "b.png" : "a.png"); });
  doc.props(3);
  doc.prop(kPosition, "position"), doc.body.f(0), doc.body.f(0), doc.body.u(1);  // from the top left
  doc.prop(kScaleLock, "scale"), doc.body.f(1), doc.body.f(1), doc.body.u(1);    // times the resolution
  doc.prop(kByte, "opacity"), doc.body.byte(255);
  doc.children(0);
  doc.node("KTNode");  // the rotation skews, which a rotation would overwrite
  doc.animatedCount(1);
  doc.animatedSequence(0, 2);
  degrees("rotationX", 30, 90);
  degrees("rotationY", 0, -40);
  doc.props(0);
  doc.children(0);

  Node* root = load(doc, newReader());
  ASSERT_NE(root, nullptr);
  auto* sprite = dynamic_cast<kite::Sprite*>(root->getChildren().at(0));
  Node* skewed = root->getChildren().at(1);
  ASSERT_NE(sprite, nullptr);
  kite::Texture2D* a = texture("a.png");
  kite::Texture2D* b = texture("b.png");

  struct Row {
    const char* what;
    std::function<float()> get;
    float at0, atHalf, at1;
  } rows[] = {
      {"position x", [&] { return sprite->getPositionX(); }, 10, 60, 110},
      {"position y (from the top of 100)", [&] { return sprite->getPositionY(); }, 80, 55, 30},
      {"scale x", [&] { return sprite->getScaleX(); }, 2, 3, 4},
      {"scale y", [&] { return sprite->getScaleY(); }, 1, 1.5f, 2},
      {"skew x", [&] { return sprite->getSkewX(); }, 0, 10, 20},
      {"skew y", [&] { return sprite->getSkewY(); }, 0, 5, 10},
      {"rotation 350 to 10", [&] { return sprite->getRotation(); }, 350, 180, 10},
      {"rotation skew x", [&] { return skewed->getRotationSkewX(); }, 30, 60, 90},
      {"rotation skew y", [&] { return skewed->getRotationSkewY(); }, 0, -20, -40},
      {"opacity", [&] { return float(sprite->getOpacity()); }, 0, 100, 200},
      {"color red", [&] { return float(sprite->getColor().r); }, 0, 100, 200},
      {"color blue", [&] { return float(sprite->getColor().b); }, 0, 25, 50},
      {"visible from 0.75 s", [&] { return sprite->isVisible() ? 1.0f : 0.0f; }, 0, 0, 1},
      {"second frame from 0.4 s", [&] { return sprite->getTexture() == b ? 1.0f : 0.0f; }, 0, 1, 1},
      {"first frame at the start", [&] { return sprite->getTexture() == a ? 1.0f : 0.0f; }, 1, 0, 0},
  };
  stepActions(1);  // the first tick: t = 0
  for (const Row& row : rows) EXPECT_NEAR(row.get(), row.at0, 0.01f) << row.what << " at 0 s";
  stepActions(30);
  for (const Row& row : rows) EXPECT_NEAR(row.get(), row.atHalf, 1.01f) << row.what << " at 0.5 s";
  stepActions(31);  // just past 1 s
  for (const Row& row : rows) EXPECT_NEAR(row.get(), row.at1, 0.01f) << row.what << " at 1 s";
}

// Easing codes 0 to 13 against the engine's own eases, on a move between
// key frames at 1 s and 3 s; 0 jumps on the pair's first tick; an unknown
// code logs and runs linear.
TEST_F(KTBAnimationTest, EasingCodes) {
  using Make = std::function<kite::ActionInterval*(kite::ActionInterval*)>;
  struct Case {
    uint32_t code;
    float option;
    Make make;  // null: the end from the first tick
  } cases[] = {
      {0, 0, nullptr},
      {1, 0, [](kite::ActionInterval* a) { return a; }},
      {2, 2.0f, [](kite::ActionInterval* a) { return kite::EaseIn::create(a, 2.0f); }},
      {3, 3.0f, [](kite::ActionInterval* a) { return kite::EaseOut::create(a, 3.0f); }},
      {4, 2.5f, [](kite::ActionInterval* a) { return kite::EaseInOut::create(a, 2.5f); }},
      {5, 0.4f, [](kite::ActionInterval* a) { return kite::EaseElasticIn::create(a, 0.4f); }},
      {6, 0.3f, [](kite::ActionInterval* a) { return kite::EaseElasticOut::create(a, 0.3f); }},
      {7, 0.5f, [](kite::ActionInterval* a) { return kite::EaseElasticInOut::create(a, 0.5f); }},
      {8, 0, [](kite::ActionInterval* a) { return kite::EaseBounceIn::create(a); }},
      {9, 0, [](kite::ActionInterval* a) { return kite::EaseBounceOut::create(a); }},
      {10, 0, [](kite::ActionInterval* a) { return kite::EaseBounceInOut::create(a); }},
      {11, 0, [](kite::ActionInterval* a) { return kite::EaseBackIn::create(a); }},
      {12, 0, [](kite::ActionInterval* a) { return kite::EaseBackOut::create(a); }},
      {13, 0, [](kite::ActionInterval* a) { return kite::EaseBackInOut::create(a); }},
      {14, 0, [](kite::ActionInterval* a) { return a; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("easing " + std::to_string(c.code));
    log.clear();
    KtbiDoc doc;
    doc.sequences({{3.0f, "move", 0, -1, {}, {}}}, 0);
    rootWithChildren(doc);
    doc.node("KTNode");
    doc.animatedCount(1);
    doc.animatedSequence(0, 1);
    twoKeyframes(doc, "position", kPosition, 1, 3, [&](int k) { doc.body.f(100 * k), doc.body.f(0); }, c.code,
                 c.option);
    doc.props(1);
    doc.prop(kPosition, "position"), doc.body.f(0), doc.body.f(0), doc.body.u(0);
    doc.children(0);
    Node* root = load(doc, newReader());
    ASSERT_NE(root, nullptr);
    Node* node = root->getChildren().at(0);

    Node* reference = Node::create();
    if (c.make) {
      auto* eased = c.make(kite::MoveTo::create(2.0f, kite::Vec2(100, 0)));
      reference->runAction(kite::Sequence::createWithTwoActions(kite::DelayTime::create(1.0f), eased));
      resumeActions(reference);
    }
    stepActions(31);  // 0.5 s
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    stepActions(32);  // just past 1 s: the pair has started
    EXPECT_NEAR(node->getPositionX(), c.make ? reference->getPositionX() : 100, 0.01f);
    for (int sample = 0; sample < 4; ++sample) {
      stepActions(25);
      EXPECT_NEAR(node->getPositionX(), c.make ? reference->getPositionX() : 100, 0.01f) << "sample " << sample;
    }
    EXPECT_EQ(log.contains("KTBReader: Unknown easing type 14"), c.code == 14);
    kite::Director::getInstance()->getActionManager()->removeAllActions();
  }
}

// A 0.5 s tween: the node moves to the first key frame over 0.5 s, the key
// frames follow after it, and the sequence completes after duration + 0.5 s.
TEST_F(KTBAnimationTest, TweenIntoTheSequence) {
  KtbiDoc doc;
  doc.sequences({{1.0f, "walk", 3, -1, {}, {}}});
  rootWithChildren(doc);
  doc.node("KTNode");
  doc.animatedCount(1);
  doc.animatedSequence(3, 2);
  twoKeyframes(doc, "position", kPosition, 0, 1, [&](int k) { doc.body.f(10 + 100 * k), doc.body.f(20); });
  doc.animatedProperty("rotation", kDegrees, 1);  // one key frame: tweened to, nothing after
  doc.keyframe(0, 1), doc.body.f(40);
  doc.props(1);
  doc.prop(kPosition, "position"), doc.body.f(0), doc.body.f(0), doc.body.u(0);
  doc.children(0);
  KTBReader* reader = newReader();
  Node* root = load(doc, reader);
  ASSERT_NE(root, nullptr);
  Node* node = root->getChildren().at(0);
  KTBAnimationManager* manager = reader->getAnimationManager();
  EXPECT_EQ(manager->getRunningSequenceName(), nullptr);  // no auto-play

  manager->runAnimationsForSequenceNamedTweenDuration("walk", 0.5f);
  resumeActions(root);
  EXPECT_STREQ(manager->getRunningSequenceName(), "walk");
  stepActions(1);
  EXPECT_FLOAT_EQ(node->getPositionX(), 0);
  stepActions(15);  // 0.25 s
  EXPECT_NEAR(node->getPositionX(), 5, 0.01f);
  EXPECT_NEAR(node->getRotation(), 20, 0.01f);
  stepActions(15);  // 0.5 s
  EXPECT_NEAR(node->getPositionX(), 10, 0.01f);
  stepActions(30);  // 1 s
  EXPECT_NEAR(node->getPositionX(), 60, 0.05f);
  stepActions(29);
  EXPECT_EQ(manager->getLastCompletedSequenceName(), "");
  stepActions(2);  // past 1.5 s
  EXPECT_NEAR(node->getPositionX(), 110, 0.05f);
  EXPECT_FLOAT_EQ(node->getRotation(), 40);
  EXPECT_EQ(manager->getLastCompletedSequenceName(), "walk");
  EXPECT_EQ(manager->getRunningSequenceName(), nullptr);
}

// Switching sequences sets what the new one does not animate back to its
// base value or base object at once; nodes animated nowhere are untouched.
TEST_F(KTBAnimationTest, BaseValuesAndObjectsComeBack) {
  ASSERT_TRUE(writeSolidPng(dir.path() + "a.png", 255, 0, 0));
  ASSERT_TRUE(writeSolidPng(dir.path() + "b.png", 0, 0, 255));
  KtbiDoc doc;
  doc.sequences({{1.0f, "one", 0, -1, {}, {}}, {1.0f, "two", 1, -1, {}, {}}}, 0);
  doc.node("KTNode");
  doc.animatedCount(0);
  doc.props(0);
  doc.children(2);
  doc.node("KTSprite");
  doc.animatedCount(2);
  doc.animatedSequence(0, 2);
  twoKeyframes(doc, "position", kPosition, 0, 1, [&](int k) { doc.body.f(50 + 40 * k), doc.body.f(50 + 40 * k); });
  doc.animatedProperty("displayFrame", kSpriteFrame, 1);
  doc.keyframe(0, 1), doc.str(""), doc.str("b.png");
  doc.animatedSequence(1, 1);
  doc.animatedProperty("opacity", kByte, 1);
  doc.keyframe(0, 1), doc.body.byte(50);
  doc.props(3);
  doc.prop(kPosition, "position"), doc.body.f(5), doc.body.f(6), doc.body.u(0);
  doc.prop(kByte, "opacity"), doc.body.byte(255);
  doc.prop(kSpriteFrame, "displayFrame"), doc.str(""), doc.str("a.png");
  doc.children(0);
  doc.node("KTNode");
  doc.animatedCount(0);
  doc.props(1);
  doc.prop(kDegrees, "rotation"), doc.body.f(7);
  doc.children(0);
  KTBReader* reader = newReader();
  Node* root = load(doc, reader);
  ASSERT_NE(root, nullptr);
  auto* sprite = dynamic_cast<kite::Sprite*>(root->getChildren().at(0));
  Node* bystander = root->getChildren().at(1);
  bystander->runAction(kite::RotateBy::create(10, 360));
  resumeActions(root);
  stepActions(31);
  EXPECT_NEAR(sprite->getPositionX(), 70, 0.05f);
  EXPECT_EQ(sprite->getTexture(), texture("b.png"));
  EXPECT_EQ(sprite->getOpacity(), 255);

  reader->getAnimationManager()->runAnimationsForSequenceNamed("two");
  EXPECT_TRUE(sprite->getPosition().equals(kite::Vec2(5, 6)));
  EXPECT_EQ(sprite->getTexture(), texture("a.png"));
  EXPECT_EQ(sprite->getOpacity(), 50);
  stepActions(30);
  EXPECT_TRUE(sprite->getPosition().equals(kite::Vec2(5, 6)));  // nothing moves it now
  EXPECT_EQ(bystander->getNumberOfRunningActions(), 1);  // never stopped
  EXPECT_GT(bystander->getRotation(), 7);
}

// Values whose shape does not fit the property's name, displayFrame on a
// plain node, unknown sequences and a manager without root: logged, skipped.
TEST_F(KTBAnimationTest, MisfitValuesAreSkipped) {
  ASSERT_TRUE(writeSolidPng(dir.path() + "a.png", 255, 0, 0));
  KtbiDoc doc;
  doc.sequences({{1.0f, "odd", 0, -1, {}, {}}}, 0);
  rootWithChildren(doc);
  doc.node("KTNode");
  doc.animatedCount(1);
  doc.animatedSequence(0, 3);
  doc.animatedProperty("position", kDegrees, 3);  // floats where pairs belong
  doc.keyframe(0, 1), doc.body.f(1);
  doc.keyframe(0.5f, 1), doc.body.f(2);
  doc.keyframe(1, 1), doc.body.f(3);
  twoKeyframes(doc, "displayFrame", kSpriteFrame, 0, 0.5f, [&](int) { doc.str(""), doc.str("a.png"); });
  twoKeyframes(doc, "rotation", kDegrees, 0, 1, [&](int k) { doc.body.f(90 * k); });
  doc.props(2);
  doc.prop(kPosition, "position"), doc.body.f(5), doc.body.f(6), doc.body.u(0);
  doc.prop(kDegrees, "rotation"), doc.body.f(0);
  doc.children(0);
  KTBReader* reader = newReader();
  Node* root = load(doc, reader);
  ASSERT_NE(root, nullptr);
  Node* node = root->getChildren().at(0);
  EXPECT_TRUE(log.contains("the value of property position has the wrong shape"));
  EXPECT_TRUE(log.contains("displayFrame needs a sprite"));
  stepActions(61);
  EXPECT_TRUE(node->getPosition().equals(kite::Vec2(5, 6)));
  EXPECT_NEAR(node->getRotation(), 90, 0.05f);  // the rest of the sequence runs
  EXPECT_TRUE(log.contains("not a sprite"));

  KTBAnimationManager* manager = reader->getAnimationManager();
  log.clear();
  manager->runAnimationsForSequenceNamed("missing");
  EXPECT_TRUE(log.contains("cannot run sequence -1"));
  auto* rootless = new KTBAnimationManager();
  rootless->getSequences().pushBack(manager->getSequences().at(0));
  rootless->runAnimationsForSequenceIdTweenDuration(0, 0);
  EXPECT_TRUE(log.contains("no root node"));
  rootless->release();
}

// Native callback key frames: the owner's resolver gives the method, run
// as a CallFuncN on the root, which keeps the owner alive; names it does not
// resolve and targets that resolve nothing add only their delay.
TEST_F(KTBAnimationTest, NativeCallbackKeyframes) {
  struct Owner : kite::Ref, KTBSelectorResolver {
    std::vector<Node*> hits;
    void onHit(Node* node) { hits.push_back(node); }
    MenuHandler resolveMenuItemSelector(kite::Ref*, const char*) override { return nullptr; }
    CallFuncNHandler resolveCallFuncSelector(kite::Ref* target, const char* name) override {
      EXPECT_EQ(target, this);
      return std::string(name) == "onHit" ? static_cast<CallFuncNHandler>(&Owner::onHit) : nullptr;
    }
    ControlHandler resolveControlSelector(kite::Ref*, const char*) override { return nullptr; }
  };
  auto* owner = new Owner();
  KtbiDoc doc;
  doc.sequences(
      {{1.0f, "calls", 0, -1, {{0.25f, "onHit", 2}, {0.5f, "onOther", 2}, {0.6f, "onHit", 1}, {0.8f, "onHit", 2}}, {}}},
      0);
  doc.leaf("KTNode");
  Node* root = load(doc, newReader(), owner);
  ASSERT_NE(root, nullptr);
  EXPECT_GT(owner->getReferenceCount(), 2u);  // the reader and the call action hold it
  stepActions(16);
  ASSERT_EQ(owner->hits.size(), 1u);
  EXPECT_EQ(owner->hits[0], root);
  stepActions(31);  // 0.77 s
  EXPECT_EQ(owner->hits.size(), 1u);
  stepActions(3);  // 0.82 s
  EXPECT_EQ(owner->hits.size(), 2u);
  owner->release();
}

// Script-controlled callback key frames run a clone of the call function
// registered under "target:name" on every run; unregistered ones add only
// their delay. A sequence chained to itself runs them again on every loop.
TEST_F(KTBAnimationTest, ScriptCallbackKeyframes) {
  KtbiDoc doc(true);
  doc.sequences({{1.0f, "loop", 0, 0, {{0.3f, "onMissing", 1}, {0.5f, "onFinish", 2}}, {}}});
  doc.node("KTNode", 0, "", "Controller");
  doc.animatedCount(0);
  doc.props(0);
  doc.children(0);
  KTBReader* reader = newReader();
  Node* root = load(doc, reader);
  ASSERT_NE(root, nullptr);
  KTBAnimationManager* manager = reader->getAnimationManager();
  int calls = 0;
  auto* registered = kite::CallFunc::create([&calls] { ++calls; });
  manager->setCallFunc(registered, "2:onFinish");
  root->retain();  // and with it the manager, its user object
  kite::test::clearPool();
  const unsigned held = registered->getReferenceCount();

  manager->runAnimationsForSequenceNamed("loop");
  resumeActions(root);
  stepActions(28);  // 0.45 s
  EXPECT_EQ(calls, 0);
  stepActions(6);  // 0.55 s
  EXPECT_EQ(calls, 1);
  stepActions(60);  // looped once
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(manager->getLastCompletedSequenceName(), "loop");
  kite::test::clearPool();
  EXPECT_EQ(registered->getReferenceCount(), held);  // clones ran, not the original
  kite::Director::getInstance()->getActionManager()->removeAllActions();
  root->release();
}

// Completion: the last completed name is set, the chained sequence starts,
// then the delegate is told (and may start another).
TEST_F(KTBAnimationTest, CompletionChainsThenTellsTheDelegate) {
  struct Delegate : KTBAnimationManagerDelegate {
    KTBAnimationManager* manager = nullptr;
    std::vector<std::string> seen;
    void onSequenceCompleted(const char* name) override {
      const char* running = manager->getRunningSequenceName();
      seen.push_back(std::string(name) + "/" + (running ? running : "-") + "/" + manager->getLastCompletedSequenceName());
    }
  } delegate;
  KtbiDoc doc;
  doc.sequences({{0.5f, "first", 0, 1, {}, {}}, {0.5f, "second", 1, -1, {}, {}}}, 0);
  doc.leaf("KTNode");
  KTBReader* reader = newReader();
  Node* root = load(doc, reader);
  ASSERT_NE(root, nullptr);
  delegate.manager = reader->getAnimationManager();
  delegate.manager->setDelegate(&delegate);
  stepActions(32);
  EXPECT_EQ(delegate.seen, std::vector<std::string>({"first/second/first"}));
  stepActions(35);
  EXPECT_EQ(delegate.seen, std::vector<std::string>({"first/second/first", "second/-/second"}));
  delegate.manager->setDelegate(nullptr);
}

// A sequence chained to itself restarts from inside its own completion,
// which stops every action of the root, the running completion too: a
// thousand loops with key-frame actions on the way.
TEST_F(KTBAnimationTest, SelfChainedSequenceLoops) {
  struct Counter : KTBAnimationManagerDelegate {
    int loops = 0;
    void onSequenceCompleted(const char*) override { ++loops; }
  } counter;
  KtbiDoc doc;
  doc.sequences({{0.1f, "spin", 0, 0, {{0.05f, "onTick", 1}}, {}}}, 0);
  doc.node("KTNode");
  doc.animatedCount(1);
  doc.animatedSequence(0, 1);
  twoKeyframes(doc, "rotation", kDegrees, 0, 0.1f, [&](int k) { doc.body.f(90 * k); });
  doc.props(0);
  doc.children(0);
  KTBReader* reader = newReader();
  Node* root = load(doc, reader);
  ASSERT_NE(root, nullptr);
  reader->getAnimationManager()->setDelegate(&counter);
  for (int frame = 0; frame < 10000 && counter.loops < 1000; ++frame) {
    stepActions(1, 0.05f);
    if (frame % 100 == 0) kite::test::clearPool();
  }
  EXPECT_EQ(counter.loops, 1000);
  EXPECT_EQ(reader->getAnimationManager()->getLastCompletedSequenceName(), "spin");
  EXPECT_STREQ(reader->getAnimationManager()->getRunningSequenceName(), "spin");
  reader->getAnimationManager()->setDelegate(nullptr);
}

// A manager that only its pending completion holds, on a root that only its
// actions hold, survives a new run, which stops them first; both go with the
// root's actions.
TEST_F(KTBAnimationTest, ManagerHeldOnlyByItsCompletion) {
  Node* root = Node::create();
  auto* manager = new KTBAnimationManager();
  manager->setRootNode(root);
  auto* sequence = new KTBSequence();
  sequence->setDuration(1.0f);
  manager->getSequences().pushBack(sequence);
  sequence->release();
  manager->runAnimationsForSequenceIdTweenDuration(0, 0);
  kite::test::clearPool();  // the root stays with its actions
  EXPECT_EQ(manager->getReferenceCount(), 2u);
  manager->release();
  manager->runAnimationsForSequenceIdTweenDuration(0, 0);
  kite::test::clearPool();
  EXPECT_EQ(manager->getReferenceCount(), 1u);
  EXPECT_STREQ(manager->getRunningSequenceName(), "");
  root->stopAllActions();  // the manager goes with its completion
}

// An embedded document's auto-play sequence runs on its own manager as soon
// as it is read.
TEST_F(KTBAnimationTest, EmbeddedDocumentAutoPlays) {
  KtbiDoc sub;
  sub.sequences({{1.0f, "inner", 2, -1, {}, {}}}, 2);
  sub.node("KTNode");
  sub.animatedCount(1);
  sub.animatedSequence(2, 1);
  twoKeyframes(sub, "opacity", kByte, 0, 1, [&](int k) { sub.body.byte(uint8_t(200 * k)); });
  sub.props(1);
  sub.prop(kByte, "opacity"), sub.body.byte(255);
  sub.children(0);
  dir.write("sub.ktbi", sub.finish());

  KtbiDoc doc;
  doc.noSequences();
  doc.node("KTNode");
  doc.animatedCount(0);
  doc.props(0);
  doc.children(1);
  doc.node("KTBFile");
  doc.animatedCount(0);
  doc.props(1);
  doc.prop(kKTBFile, "ktbFile"), doc.str("sub.ktb");
  doc.children(0);
  Node* root = load(doc, newReader());
  ASSERT_NE(root, nullptr);
  Node* embedded = root->getChildren().at(0);
  auto* manager = dynamic_cast<KTBAnimationManager*>(embedded->getUserObject());
  ASSERT_NE(manager, nullptr);
  EXPECT_STREQ(manager->getRunningSequenceName(), "inner");
  EXPECT_EQ(embedded->getOpacity(), 0);
  stepActions(31);
  EXPECT_NEAR(embedded->getOpacity(), 100, 1);
}

}  // namespace
}  // namespace kitebuilder::test
