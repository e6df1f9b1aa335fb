#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/Director.h"
#include "editor-support/studio/ComAudio.h"
#include "foundation/Scheduler.h"
#include "nodes/Node.h"
#include "support/ClearPool.h"
#include "support/TempDir.h"

namespace kitestudio {
namespace {

// A mono 16-bit WAV of `frames` silent samples at 22050 Hz.
std::string comAudioWav(uint32_t frames) {
  std::string wav;
  auto u32 = [&wav](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&wav](uint16_t v) {
    wav += static_cast<char>(v & 0xFF);
    wav += static_cast<char>(v >> 8);
  };
  wav += "RIFF";
  u32(36 + frames * 2);
  wav += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  wav += "data";
  u32(frames * 2);
  wav.append(frames * 2, '\0');
  return wav;
}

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
  const std::string music = dir.write("music.wav", comAudioWav(44100));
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

  const std::string effect = dir.write("fx.wav", comAudioWav(2205));
  audio->preloadEffect(effect.c_str());
  EXPECT_STREQ(audio->getFile(), effect.c_str());
  EXPECT_FALSE(audio->isLoop());
}

}  // namespace
}  // namespace kitestudio
