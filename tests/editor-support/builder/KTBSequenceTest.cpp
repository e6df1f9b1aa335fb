/*
 * Checks the sequence records and the animation manager in three ways: fresh KTBSequence and
 * KTBKeyframe objects and the reference counts their setters leave, documents built with KtbiDoc
 * and read by a KTBReader whose manager is then queried, and the manager's recording calls used
 * directly with no reader. Each reading test autoreleases its reader and inspects
 * reader->getAnimationManager() only after the read returns a root. Reference counts are read
 * after explicit release calls, so each expected number is the test's own reference plus whatever
 * the manager or record still holds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionInstant.h"
#include "editor-support/builder/BuilderFixture.h"
#include "editor-support/builder/KTBAnimationManager.h"
#include "editor-support/builder/KTBSequence.h"
#include "nodes/Node.h"

namespace kitebuilder::test {
namespace {

using kite::Node;

class KTBSequenceTest : public BuilderTest {};

// Fresh records start empty; channel and object setters retain the new
// reference before releasing the old one.
TEST_F(KTBSequenceTest, RecordsHoldTheirReferences) {
  auto* sequence = new KTBSequence();
  EXPECT_EQ(sequence->getDuration(), 0);
  EXPECT_STREQ(sequence->getName(), "");
  EXPECT_EQ(sequence->getSequenceId(), 0);
  EXPECT_EQ(sequence->getChainedSequenceId(), 0);
  EXPECT_EQ(sequence->getCallbackChannel(), nullptr);
  auto* channel = new KTBSequenceProperty();
  sequence->setCallbackChannel(channel);
  // One reference from new, one taken by the setter.
  EXPECT_EQ(channel->getReferenceCount(), 2u);
  // Setting null releases the held channel and leaves the test's reference alone.
  sequence->setCallbackChannel(nullptr);
  EXPECT_EQ(channel->getReferenceCount(), 1u);
  EXPECT_EQ(sequence->getCallbackChannel(), nullptr);
  sequence->setSoundChannel(channel);
  // Destroying the sequence releases its sound channel, so the count drops back to the test's
  // single reference.
  sequence->release();
  EXPECT_EQ(channel->getReferenceCount(), 1u);

  auto* keyframe = new KTBKeyframe();
  EXPECT_EQ(keyframe->getValue().getType(), kite::Value::Type::NONE);
  EXPECT_EQ(keyframe->getObject(), nullptr);
  EXPECT_EQ(keyframe->getTime(), 0);
  EXPECT_EQ(keyframe->getEasingType(), KTBKeyframe::EasingType::INSTANT);
  EXPECT_EQ(keyframe->getEasingOpt(), 0);
  auto* object = new KTBSequence();
  keyframe->setObject(object);
  object->release();
  // After the release above, the keyframe holds the only reference; if the setter released before
  // retaining, this call would free the object it is about to store.
  keyframe->setObject(object);  // the same object again stays alive
  EXPECT_EQ(object->getReferenceCount(), 1u);
  channel->getKeyframes().pushBack(keyframe);
  // The channel's keyframe vector now holds the keyframe, so the test drops its own references to
  // both.
  keyframe->release();
  channel->release();
}

// Sequences with their callback and sound channels; a script-controlled
// document lists its callback identifiers, target type first.
TEST_F(KTBSequenceTest, SequencesAndChannels) {
  // Both runs read the same bytes apart from the script flag; only the callback identifiers,
  // controller name and _jsControlled differ.
  for (bool script : {false, true}) {
    KtbiDoc doc(script);
    // Three sequences: "intro" id 3 chained to 4 with two callbacks, "outro" id 4 with one sound,
    // and a second "intro" with id 7; id 4 autoplays.
    doc.sequences({{1.5f, "intro", 3, 4, {{0.25f, "onStart", 1}, {1.0f, "onFinish", 2}}, {}},
                   {2.0f, "outro", 4, -1, {}, {{0.5f, "boom.wav", 1.5f, -0.5f, 0.75f}}},
                   {9.0f, "intro", 7, -1, {}, {}}},
                  4);
    // The controller name is passed here but is only kept for a script-controlled document.
    doc.node("KTNode", 0, "", "MainController");
    doc.animatedCount(0);
    doc.props(0);
    doc.children(0);
    auto* reader = new KTBReader(NodeLoaderLibrary::getInstance());
    reader->autorelease();
    ASSERT_NE(readDocument(doc.finish(), reader), nullptr);
    KTBAnimationManager* manager = reader->getAnimationManager();
    ASSERT_EQ(manager->getSequences().size(), 3u);
    EXPECT_EQ(manager->getAutoPlaySequenceId(), 4);
    // Sequences are looked up by their stored id, not by their position in the list.
    KTBSequence* intro = manager->getSequence(3);
    ASSERT_NE(intro, nullptr);
    EXPECT_FLOAT_EQ(intro->getDuration(), 1.5f);
    EXPECT_EQ(intro->getChainedSequenceId(), 4);
    EXPECT_EQ(intro->getSoundChannel(), nullptr);
    ASSERT_NE(intro->getCallbackChannel(), nullptr);
    auto& callbacks = intro->getCallbackChannel()->getKeyframes();
    ASSERT_EQ(callbacks.size(), 2u);
    EXPECT_FLOAT_EQ(callbacks.at(1)->getTime(), 1.0f);
    // A callback value is a vector of the callback name then its target type.
    EXPECT_EQ(callbacks.at(1)->getValue().asValueVector()[0].asString(), "onFinish");
    EXPECT_EQ(callbacks.at(1)->getValue().asValueVector()[1].asInt(), 2);

    KTBSequence* outro = manager->getSequence(4);
    ASSERT_NE(outro->getSoundChannel(), nullptr);
    EXPECT_EQ(outro->getCallbackChannel(), nullptr);
    const kite::ValueVector& sound = outro->getSoundChannel()->getKeyframes().at(0)->getValue().asValueVector();
    ASSERT_EQ(sound.size(), 4u);
    EXPECT_EQ(sound[0].asString(), "boom.wav");
    EXPECT_FLOAT_EQ(sound[1].asFloat(), 1.5f);
    EXPECT_FLOAT_EQ(sound[2].asFloat(), -0.5f);
    EXPECT_FLOAT_EQ(sound[3].asFloat(), 0.75f);

    // Lookups take the first sequence of a name.
    EXPECT_EQ(manager->getSequenceId("intro"), 3);
    EXPECT_EQ(manager->getSequenceId("Intro"), -1);
    EXPECT_FLOAT_EQ(manager->getSequenceDuration("intro"), 1.5f);
    // An unknown name gives duration 0 and an unknown id gives null, not a failure.
    EXPECT_EQ(manager->getSequenceDuration("none"), 0);
    EXPECT_EQ(manager->getSequence(99), nullptr);

    std::vector<std::string> ids;
    for (const kite::Value& v : manager->getKeyframeCallbacks()) ids.push_back(v.asString());
    // Each identifier is target type, colon, name: target 1 with "onStart" gives "1:onStart"; the
    // outro adds none.
    EXPECT_EQ(ids, script ? std::vector<std::string>({"1:onStart", "2:onFinish"}) : std::vector<std::string>());
    EXPECT_EQ(manager->getDocumentControllerName(), script ? "MainController" : "");
    EXPECT_EQ(manager->_jsControlled, script);
  }
}

// Animated properties: per sequence id, by name, with key frames whose
// value bytes follow the property type (none for Size) and whose easing
// option is read only for easings 2 to 7.
TEST_F(KTBSequenceTest, AnimatedPropertiesAndKeyframes) {
  KtbiDoc doc;
  doc.noSequences();
  doc.node("KTSprite");
  // Two animated sequences: id 0 carries five properties, id 1 carries one.
  doc.animatedCount(2);
  doc.animatedSequence(0, 5);
  doc.animatedProperty("position", kPosition, 2);
  doc.keyframe(0, 1);
  doc.body.f(1), doc.body.f(2);
  // Easing 2 is EASE_IN, so the option 2.5 follows the time and easing.
  doc.keyframe(1, 2, 2.5f);
  doc.body.f(3), doc.body.f(4);
  doc.animatedProperty("contentSize", kSize, 1);
  // Easing 8 is outside 2 to 7, so no option is read, and Size keyframes carry no value bytes at
  // all.
  doc.keyframe(0.5f, 8);
  doc.animatedProperty("visible", kCheck, 1);
  // Easing 7 is the top of the range that reads an option, here 0.3.
  doc.keyframe(0, 7, 0.3f);
  doc.body.byte(1);
  doc.animatedProperty("opacity", kByte, 1);
  doc.keyframe(0, 0);
  doc.body.byte(128);
  doc.animatedProperty("color", kColor3, 1);
  doc.keyframe(0, 1);
  doc.body.byte(10), doc.body.byte(20), doc.body.byte(30);
  doc.animatedSequence(1, 1);
  doc.animatedProperty("rotation", kDegrees, 1);
  // Easing 13 reads no option, so the next bytes are the float value 90.
  doc.keyframe(2, 13);
  doc.body.f(90);
  doc.props(2);
  doc.prop(kPosition, "position");
  // The position takes x, y and a u-int type; the type survives as the third element of the base
  // value.
  doc.body.f(5), doc.body.f(6), doc.body.u(0);
  doc.prop(kDegrees, "rotation");
  doc.body.f(15);
  doc.children(0);
  auto* reader = new KTBReader(NodeLoaderLibrary::getInstance());
  reader->autorelease();
  Node* root = readDocument(doc.finish(), reader);
  ASSERT_NE(root, nullptr);
  KTBAnimationManager* manager = reader->getAnimationManager();
  // The result maps each sequence id to a map from property name to its KTBSequenceProperty.
  const KTBAnimationManager::SequenceProperties* sequences = manager->getNodeSequences(root);
  ASSERT_NE(sequences, nullptr);
  ASSERT_EQ(sequences->size(), 2u);
  const auto& first = sequences->at(0);
  EXPECT_EQ(first.size(), 5u);
  KTBSequenceProperty* position = first.at("position");
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->getType(), int(kPosition));
  ASSERT_EQ(position->getKeyframes().size(), 2u);
  KTBKeyframe* second = position->getKeyframes().at(1);
  EXPECT_EQ(second->getEasingType(), KTBKeyframe::EasingType::EASE_IN);
  EXPECT_FLOAT_EQ(second->getEasingOpt(), 2.5f);
  EXPECT_FLOAT_EQ(second->getValue().asValueVector()[1].asFloat(), 4);
  KTBKeyframe* size = first.at("contentSize")->getKeyframes().at(0);
  EXPECT_EQ(size->getValue().getType(), kite::Value::Type::NONE);
  EXPECT_EQ(size->getEasingOpt(), 0);
  EXPECT_TRUE(first.at("visible")->getKeyframes().at(0)->getValue().asBool());
  EXPECT_FLOAT_EQ(first.at("visible")->getKeyframes().at(0)->getEasingOpt(), 0.3f);
  EXPECT_EQ(first.at("opacity")->getKeyframes().at(0)->getValue().asByte(), 128);
  // A Color3 value is a map with one entry per channel; the second byte written, 20, lands under
  // "g".
  EXPECT_EQ(first.at("color")->getKeyframes().at(0)->getValue().asValueMap().at("g").asByte(), 20);
  EXPECT_FLOAT_EQ(sequences->at(1).at("rotation")->getKeyframes().at(0)->getValue().asFloat(), 90);

  // Both animated names got base values; the position keeps its type.
  const kite::ValueVector& base = manager->getBaseValue(root, "position")->asValueVector();
  ASSERT_EQ(base.size(), 3u);
  EXPECT_EQ(base[2].asInt(), 0);
  EXPECT_FLOAT_EQ(manager->getBaseValue(root, "rotation")->asFloat(), 15);
  // The reader keeps no animated-property set once the node has been read.
  EXPECT_EQ(reader->getAnimatedProperties(), nullptr);
}

// Objects are retained while stored and moved with their node's animations;
// call functions replace earlier ones under an identifier.
TEST_F(KTBSequenceTest, ManagerRecording) {
  auto* manager = new KTBAnimationManager();
  Node* from = Node::create();
  Node* to = Node::create();
  Node* object = Node::create();
  manager->setObject(object, from, "displayFrame");
  // Node::create autoreleases without raising the count, so 2 means the manager retained the
  // object.
  EXPECT_EQ(object->getReferenceCount(), 2u);
  manager->setBaseValue(kite::Value(3.0f), from, "rotation");
  manager->setBaseValue(kite::Value(9.0f), to, "opacity");
  // One sequence id with an empty property map is enough for the sequences to be moved below.
  manager->addNode(from, KTBAnimationManager::SequenceProperties{{1, {}}});
  // Objects, base values and sequences all move from the first node to the second under the same
  // property names.
  manager->moveAnimationsFromNode(from, to);
  EXPECT_EQ(manager->getObject(from, "displayFrame"), nullptr);
  EXPECT_EQ(manager->getObject(to, "displayFrame"), object);
  EXPECT_EQ(manager->getBaseValues(from), nullptr);
  // The moved entry replaces what the second node had.
  EXPECT_EQ(manager->getBaseValue(to, "opacity"), nullptr);
  EXPECT_FLOAT_EQ(manager->getBaseValue(to, "rotation")->asFloat(), 3);
  EXPECT_EQ(manager->getNodeSequences(from), nullptr);
  EXPECT_NE(manager->getNodeSequences(to), nullptr);
  manager->setObject(nullptr, to, "displayFrame");
  // Storing null under a name releases the object held there.
  EXPECT_EQ(object->getReferenceCount(), 1u);

  auto* first = kite::CallFunc::create([] {});
  auto* second = kite::CallFunc::create([] {});
  manager->setCallFunc(first, "1:onStart");
  // The new function replaces the one under the same identifier and the old one is released back
  // to its pool reference.
  manager->setCallFunc(second, "1:onStart");
  EXPECT_EQ(first->getReferenceCount(), 1u);
  EXPECT_EQ(manager->getCallFunc("1:onStart"), second);

  // A null node asks for the root container size, which is zero until set.
  EXPECT_TRUE(manager->getContainerSize(nullptr).equals(kite::Size::ZERO));
  manager->setRootContainerSize(kite::Size(480, 320));
  EXPECT_TRUE(manager->getContainerSize(nullptr).equals(kite::Size(480, 320)));
  to->setContentSize(kite::Size(5, 6));
  // A real node gives its own content size instead of the root container size.
  EXPECT_TRUE(manager->getContainerSize(to).equals(kite::Size(5, 6)));

  manager->setObject(object, to, "displayFrame");
  // Releasing the manager releases the stored object and the call function it still held.
  manager->release();
  EXPECT_EQ(object->getReferenceCount(), 1u);
  EXPECT_EQ(second->getReferenceCount(), 1u);
}

// A delegate that is a Ref is retained while set.
TEST_F(KTBSequenceTest, DelegateRetainedWhenRef) {
  // The manager retains this delegate only because it is also a Ref; a plain delegate would not be
  // counted.
  struct RefDelegate : kite::Ref, KTBAnimationManagerDelegate {
    void onSequenceCompleted(const char*) override {}
  };
  auto* delegate = new RefDelegate();
  auto* manager = new KTBAnimationManager();
  manager->setDelegate(delegate);
  EXPECT_EQ(delegate->getReferenceCount(), 2u);
  manager->setDelegate(nullptr);
  EXPECT_EQ(delegate->getReferenceCount(), 1u);
  manager->setDelegate(delegate);
  // Releasing the manager drops its hold on the delegate, leaving the test to free it.
  manager->release();
  EXPECT_EQ(delegate->getReferenceCount(), 1u);
  delegate->release();
}

}  // namespace
}  // namespace kitebuilder::test
