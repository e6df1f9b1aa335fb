#include <string>
#include <vector>

#include "nodes/Scene.h"
#include "platform/host/MoviePlayer.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/KTEAGLView.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"
#include "ui/VideoPlayer.h"

namespace kite::experimental::ui {
namespace {

using Ev = VideoPlayer::EventType;

class VideoPlayerTest : public test::GLTest {
 protected:
  void TearDown() override {
    if (Director::hasInstance()) {
      Director::getInstance()->end();
      Director::getInstance()->mainLoop();
    }
  }
  VideoPlayer* recorded() {
    VideoPlayer* player = VideoPlayer::create();
    player->addEventListener([this](Ref*, Ev event) { events.push_back(event); });
    return player;
  }
  static host::MoviePlayer* movie(VideoPlayer* player) { return player->getPlatformView()->moviePlayer(); }
  std::vector<Ev> events;
};

// Without a source play does nothing; pause and play raise their events, and
// isPlaying holds only after PLAYING; stop gives STOPPED and never FINISHED,
// the end of the movie FINISHED; resume on a stopped movie does nothing.
TEST_F(VideoPlayerTest, PlaybackEvents) {
  VideoPlayer* player = recorded();
  player->play();
  EXPECT_EQ(movie(player), nullptr);
  test::LogCapture log;
  player->setFileName("no-such-movie.mp4");
  EXPECT_TRUE(log.contains("no-such-movie.mp4"));
  player->play();
  EXPECT_TRUE(events.empty());

  player->setURL("http://example.test/movie.mp4");
  ASSERT_NE(movie(player), nullptr);
  EXPECT_TRUE(movie(player)->isStreaming());
  EXPECT_FALSE(player->isPlaying());
  player->play();
  EXPECT_TRUE(player->isPlaying());
  player->pause();
  EXPECT_FALSE(player->isPlaying());
  player->resume();
  player->stop();
  player->resume();
  EXPECT_EQ(events, (std::vector<Ev>{Ev::PLAYING, Ev::PAUSED, Ev::PLAYING, Ev::STOPPED}));

  events.clear();
  player->play();
  movie(player)->finishPlayback();
  EXPECT_EQ(events, (std::vector<Ev>{Ev::PLAYING, Ev::FINISHED}));
}

// The same keep-ratio value leaves the player view alone; a change sets its scaling.
TEST_F(VideoPlayerTest, KeepAspectRatio) {
  VideoPlayer* player = recorded();
  player->setURL("http://example.test/movie.mp4");
  movie(player)->scalingMode = host::MoviePlayer::Scaling::ASPECT_FIT;
  player->setKeepAspectRatioEnabled(false);
  EXPECT_EQ(movie(player)->scalingMode, host::MoviePlayer::Scaling::ASPECT_FIT);
  player->setKeepAspectRatioEnabled(true);
  player->setKeepAspectRatioEnabled(false);
  EXPECT_EQ(movie(player)->scalingMode, host::MoviePlayer::Scaling::FILL);
}

// In a scene: the frame from the widget (design 320 x 480 on 640 x 960
// pixels, content scale 2); leaving pauses the movie, coming back resumes.
TEST_F(VideoPlayerTest, SceneFrameAndLifecycle) {
  GLViewImpl* view = GLViewImpl::createWithRect("video", Rect(0, 0, 320, 480));
  ASSERT_NE(view, nullptr);
  Director::getInstance()->setOpenGLView(view);
  view->setFrameSize(640, 960);
  view->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
  static_cast<KTEAGLView*>(view->getEAGLView())->setContentScaleFactor(2);

  VideoPlayer* player = recorded();
  player->ignoreContentAdaptWithSize(false);
  player->setContentSize(Size(320, 240));
  player->setAnchorPoint(Vec2(0, 0));
  player->setPosition(Vec2(0, 0));
  player->setURL("http://example.test/movie.mp4");
  Scene* scene = Scene::create();
  scene->addChild(player);
  Director::getInstance()->runWithScene(scene);
  Director::getInstance()->mainLoop();
  player->play();
  EXPECT_TRUE(movie(player)->frame.equals(Rect(0, 240, 320, 240)));

  player->retain();
  player->removeFromParent();
  EXPECT_EQ(movie(player)->playbackState(), host::MoviePlayer::State::PAUSED);
  scene->addChild(player);
  player->release();
  EXPECT_EQ(movie(player)->playbackState(), host::MoviePlayer::State::PLAYING);
  EXPECT_EQ(events, (std::vector<Ev>{Ev::PLAYING, Ev::PAUSED, Ev::PLAYING}));
}

}  // namespace
}  // namespace kite::experimental::ui
