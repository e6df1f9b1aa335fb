#include <gtest/gtest.h>

#include <AL/al.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/ActionTransform.h"
#include "audio/CDAudioManager.h"
#include "audio/CDSoundEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "editor-support/builder/BuilderFixture.h"
#include "editor-support/builder/KTBActions.h"
#include "foundation/FileUtils.h"
#include "nodes/Node.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"
#include "renderer/TextureCache.h"
#include "support/TempDir.h"
#include "support/WavFile.h"

namespace kitebuilder::test {
namespace {

using kite::Node;

class KTBActionsTest : public BuilderTest {};

// The three rotations turn through the whole difference and write only their own angle.
TEST_F(KTBActionsTest, RotationsTurnTheWholeDifference) {
  using Angle = std::function<float(Node*)>;
  struct Case {
    const char* what;
    std::function<kite::ActionInterval*(float, float)> make;
    std::function<void(Node*, float)> set;
    Angle get, other;
    float from, to, half;
  } cases[] = {
      {"rotation", [](float d, float a) { return KTBRotateTo::create(d, a); },
       [](Node* n, float v) { n->setRotation(v); }, [](Node* n) { return n->getRotation(); },
       [](Node*) { return 0.0f; }, 350, 10, 180},
      {"rotation skew X", [](float d, float a) { return KTBRotateXTo::create(d, a); },
       [](Node* n, float v) { n->setRotationSkewX(v); }, [](Node* n) { return n->getRotationSkewX(); },
       [](Node* n) { return n->getRotationSkewY(); }, 30, 90, 60},
      {"rotation skew Y", [](float d, float a) { return KTBRotateYTo::create(d, a); },
       [](Node* n, float v) { n->setRotationSkewY(v); }, [](Node* n) { return n->getRotationSkewY(); },
       [](Node* n) { return n->getRotationSkewX(); }, -20, 200, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node* node = Node::create();
    c.set(node, c.from);
    const float otherBefore = c.other(node);
    kite::ActionInterval* action = c.make(1.0f, c.to);
    action->startWithTarget(node);
    action->update(0.5f);
    EXPECT_FLOAT_EQ(c.get(node), c.half);
    EXPECT_FLOAT_EQ(c.other(node), otherBefore);
    action->update(1.0f);
    EXPECT_FLOAT_EQ(c.get(node), c.to);

    // A clone turns to the same angle from wherever it starts; there is no reverse.
    kite::ActionInterval* copy = action->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
    c.set(node, 0);
    copy->startWithTarget(node);
    copy->update(1.0f);
    EXPECT_FLOAT_EQ(c.get(node), c.to);
    EXPECT_EQ(action->reverse(), nullptr);
  }
  // A zero duration is the smallest step, not a division by zero.
  EXPECT_GT(KTBRotateTo::create(0, 5)->getDuration(), 0);
}

// Easing 0: the inner action shows its end on the first tick and holds it
// until the ease's duration is over.
TEST_F(KTBActionsTest, EaseInstantJumpsOnTheFirstTick) {
  Node* node = Node::create();
  resumeActions(node);
  auto* move = kite::MoveTo::create(2.0f, kite::Vec2(100, 50));
  auto* ease = KTBEaseInstant::create(move);
  node->runAction(ease);
  resumeActions(node);
  stepActions(1);
  EXPECT_TRUE(node->getPosition().equals(kite::Vec2(100, 50)));
  stepActions(60);  // 1 s
  EXPECT_TRUE(node->getPosition().equals(kite::Vec2(100, 50)));
  EXPECT_FALSE(ease->isDone());
  ease->retain();
  stepActions(61);
  EXPECT_TRUE(ease->isDone());

  // A clone shares the inner action; a rotation inside has no reverse.
  KTBEaseInstant* copy = ease->clone();
  EXPECT_EQ(copy->getInnerAction(), ease->getInnerAction());
  ease->release();
  EXPECT_EQ(KTBEaseInstant::create(KTBRotateTo::create(1, 5))->reverse(), nullptr);
  // Progress below zero shows the start.
  auto* rotate = KTBRotateTo::create(1, 90);
  auto* instant = KTBEaseInstant::create(rotate);
  node->setRotation(0);
  instant->startWithTarget(node);
  instant->update(-0.5f);
  EXPECT_FLOAT_EQ(node->getRotation(), 0);
  instant->update(0);
  EXPECT_FLOAT_EQ(node->getRotation(), 90);
}

// The frame goes to sprites only and is held by the action and its clones.
TEST_F(KTBActionsTest, SetSpriteFrameHoldsItsFrame) {
  kite::test::TempDir dir;
  ASSERT_TRUE(writeSolidPng(dir.path() + "blue.png", 0, 0, 255));
  kite::Texture2D* texture = kite::Director::getInstance()->getTextureCache()->addImage(dir.path() + "blue.png");
  ASSERT_NE(texture, nullptr);
  auto* frame = kite::SpriteFrame::createWithTexture(texture, kite::Rect(0, 0, 8, 8));
  frame->retain();
  const unsigned held = frame->getReferenceCount();
  auto* action = KTBSetSpriteFrame::create(frame);
  EXPECT_EQ(frame->getReferenceCount(), held + 1);
  KTBSetSpriteFrame* copy = action->clone();
  EXPECT_EQ(frame->getReferenceCount(), held + 2);

  kite::Sprite* sprite = kite::Sprite::create();
  copy->startWithTarget(sprite);
  copy->update(0.3f);
  EXPECT_EQ(sprite->getSpriteFrame(), frame);
  Node* plain = Node::create();
  action->startWithTarget(plain);
  action->update(1);
  EXPECT_TRUE(log.contains("not a sprite"));
  // A null frame leaves the sprite as it is.
  auto* none = KTBSetSpriteFrame::create(nullptr);
  none->startWithTarget(sprite);
  none->update(1);
  EXPECT_EQ(sprite->getSpriteFrame(), frame);

  kite::test::clearPool();
  EXPECT_EQ(frame->getReferenceCount(), 1u);  // the actions let go
  frame->release();
}

// Sources playing now, with pitch, gain and the x of their position (the pan).
struct PlayingSource {
  float pitch, gain, pan;
};
std::vector<PlayingSource> playingSources() {
  std::vector<PlayingSource> playing;
  kite::CDSoundEngine* engine = kite::CDAudioManager::sharedManager()->soundEngine();
  for (int i = 0; i < engine->sourceTotal(); ++i) {
    ALuint source = engine->sourceName(i);
    ALint state = 0;
    if (source) alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) continue;
    PlayingSource p{0, 0, 1};
    ALfloat y = 0, z = 0;
    alGetSourcef(source, AL_PITCH, &p.pitch);
    alGetSourcef(source, AL_GAIN, &p.gain);
    alGetSource3f(source, AL_POSITION, &p.pan, &y, &z);
    playing.push_back(p);
  }
  return playing;
}

// A sound key frame plays at its time, at pitch 1, pan 0 and gain 1,
// whatever it was made with; a clone keeps the stored numbers.
TEST_F(KTBActionsTest, SoundKeyframePlaysAtUnitSettings) {
  kite::test::TempDir dir;
  dir.write("boom.wav", kite::test::silentWav(22050));
  const std::vector<std::string> paths = kite::FileUtils::getInstance()->getSearchPaths();
  kite::FileUtils::getInstance()->addSearchPath(dir.path(), true);
  KtbiDoc doc;
  doc.sequences({{1.0f, "sound", 0, -1, {}, {{0.25f, "boom.wav", 2.0f, -0.5f, 0.25f}}}}, 0);
  doc.leaf("KTNode");
  Node* root = readDocument(doc.finish());
  ASSERT_NE(root, nullptr);
  resumeActions(root);
  KiteSound::SimpleAudioEngine::getInstance();
  stepActions(10);
  EXPECT_TRUE(playingSources().empty());
  stepActions(10);
  std::vector<PlayingSource> playing = playingSources();
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_FLOAT_EQ(playing[0].pitch, 1.0f);
  EXPECT_FLOAT_EQ(playing[0].gain, 1.0f);
  EXPECT_FLOAT_EQ(playing[0].pan, 0.0f);

  KTBSoundEffect* copy = KTBSoundEffect::actionWithSoundFile("boom.wav", 2.0f, -0.5f, 0.25f)->clone();
  EXPECT_EQ(copy->getSoundFile(), "boom.wav");
  EXPECT_FLOAT_EQ(copy->getPitch(), 2.0f);
  EXPECT_FLOAT_EQ(copy->getPan(), -0.5f);
  EXPECT_FLOAT_EQ(copy->getGain(), 0.25f);

  kite::Director::getInstance()->getActionManager()->removeAllActions();
  KiteSound::SimpleAudioEngine::end();
  kite::CDAudioManager::end();
  kite::FileUtils::getInstance()->setSearchPaths(paths);
}

}  // namespace
}  // namespace kitebuilder::test
