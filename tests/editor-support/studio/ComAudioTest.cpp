#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/Director.h"
#include "editor-support/studio/ComAudio.h"
#include "foundation/Scheduler.h"
#include "nodes/Node.h"
#include "support/ClearPool.h"
#include "support/TempDir.h"
#include "support/WavFile.h"

namespace kitestudio {
namespace {

using kite::test::silentWav;

class ComAudioTest : public ::testing::Test {
 protected:
  void TearDown() override {
    kite::test::clearPool();
    ComAudio::end();
    kite::Director::getInstance()->getScheduler()->update(0);
  }
  kite::test::TempDir dir;
};

// The component plays its own file with its loop flag; preloading takes a new
// file and clears the flag; leaving the stage stops the music whatever it holds.
TEST_F(ComAudioTest, ForwardsAndStopsOnExit) {
  const std::string music = dir.write("music.wav", silentWav(44100));
  ComAudio* audio = ComAudio::create();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->getName(), "KTComAudio");
  audio->setFile(music.c_str());
  audio->setLoop(true);
  kite::Node* node = kite::Node::create();
  node->addComponent(audio);
  node->onEnter();
  audio->playBackgroundMusic();
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  node->onExit();
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());

  const std::string effect = dir.write("fx.wav", silentWav(2205));
  audio->preloadEffect(effect.c_str());
  EXPECT_STREQ(audio->getFile(), effect.c_str());
  EXPECT_FALSE(audio->isLoop());
}

}  // namespace
}  // namespace kitestudio
