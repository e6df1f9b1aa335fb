#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actions/TransitionScene.h"
#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EventCustom.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Scheduler.h"
#include "nodes/Camera.h"
#include "nodes/Scene.h"
#include "renderer/Configuration.h"
#include "renderer/RenderState.h"
#include "renderer/Texture2D.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/RecordingScriptEngine.h"
#include "support/TestGLView.h"

using namespace kite;
using kite::test::FakeClock;
using kite::test::LogCapture;
using kite::test::TestGLView;

namespace {

// A scene that records its lifecycle calls as "<name>.<call>".
class RecordingScene : public Scene {
 public:
  static RecordingScene* create(std::vector<std::string>* calls, const std::string& name) {
    auto* scene = new RecordingScene();
    scene->_calls = calls;
    scene->_name = name;
    scene->init();
    scene->autorelease();
    return scene;
  }
  void onEnter() override { record("enter"); Scene::onEnter(); }
  void onExit() override { record("exit"); Scene::onExit(); }
  void onEnterTransitionDidFinish() override { record("enterDone"); }
  void onExitTransitionDidStart() override { record("exitStart"); }
  void cleanup() override { record("cleanup"); }
  void render(Renderer* renderer) override { record("render"); Scene::render(renderer); }

 private:
  void record(const char* what) { _calls->push_back(_name + "." + what); }
  std::vector<std::string>* _calls = nullptr;
  std::string _name;
};

// Forwards nothing to its scenes, so only the director's calls are recorded.
class RecordingTransition : public TransitionScene {
 public:
  explicit RecordingTransition(Scene* in) {
    initWithDuration(1.0f, in);
    autorelease();
  }
  void onEnter() override { Scene::onEnter(); }
  void onExit() override { Scene::onExit(); }
};

bool sameMatrix(const Mat4& a, const Mat4& b) { return memcmp(a.m, b.m, sizeof(a.m)) == 0; }

class DirectorTest : public ::testing::Test {
 protected:
  void TearDown() override { endDirector(); }

  static void endDirector() {
    if (!Director::hasInstance()) return;
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    ASSERT_FALSE(Director::hasInstance());
  }
  static Director* director() { return Director::getInstance(); }
  static void tick() { director()->mainLoop(); }

  // Outlives the scenes that record into it (they may end in TearDown).
  std::vector<std::string> calls;
};

// Start-up values come from the configuration, with their defaults.
TEST_F(DirectorTest, DefaultValuesFromConfiguration) {
  EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.0f / 60);
  EXPECT_EQ(director()->getProjection(), Director::Projection::_3D);
  EXPECT_FALSE(director()->isDisplayStats());
  EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), Texture2D::PixelFormat::RGBA8888);
  endDirector();

  struct Case {
    const char* key;
    Value value;
    float interval;
    Director::Projection projection;
    Texture2D::PixelFormat format;
    bool logs;
  } cases[] = {
      {"kite.x.fps", Value(30), 1.0f / 30, Director::Projection::_3D, Texture2D::PixelFormat::RGBA8888, false},
      {"kite.x.fps", Value(0), 1.0f / 60, Director::Projection::_3D, Texture2D::PixelFormat::RGBA8888, true},
      {"kite.x.gl.projection", Value("2d"), 1.0f / 60, Director::Projection::_2D, Texture2D::PixelFormat::RGBA8888, false},
      {"kite.x.gl.projection", Value("custom"), 1.0f / 60, Director::Projection::CUSTOM, Texture2D::PixelFormat::RGBA8888, false},
      {"kite.x.gl.projection", Value("4d"), 1.0f / 60, Director::Projection::_3D, Texture2D::PixelFormat::RGBA8888, true},
      {"kite.x.texture.pixel_format_for_png", Value("rgba5551"), 1.0f / 60, Director::Projection::_3D, Texture2D::PixelFormat::RGB5A1, false},
      {"kite.x.texture.pixel_format_for_png", Value("rgba4444"), 1.0f / 60, Director::Projection::_3D, Texture2D::PixelFormat::RGBA4444, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    Configuration::getInstance()->setValue(c.key, c.value);
    LogCapture logs;
    EXPECT_FLOAT_EQ(director()->getAnimationInterval(), c.interval);
    EXPECT_EQ(director()->getProjection(), c.projection);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), c.format);
    EXPECT_EQ(!logs.lines().empty(), c.logs);
    endDirector();  // also destroys the configuration
  }
  // An unknown pixel-format text leaves the default alone.
  Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
  Configuration::getInstance()->setValue("kite.x.texture.pixel_format_for_png", Value("rgb"));
  director();
  EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), Texture2D::PixelFormat::RGBA4444);
}

// Deltas: zero after start and resume, clamped after a stall, zero when the clock fails.
TEST_F(DirectorTest, DeltaTime) {
  FakeClock clock;
  director()->startAnimation();
  clock.advance(0.02);
  tick();
  EXPECT_EQ(director()->getDeltaTime(), 0.0f);
  clock.advance(0.02);
  tick();
  EXPECT_NEAR(director()->getDeltaTime(), 0.02f, 1e-5);
  clock.advance(30.0);
  tick();
  EXPECT_FLOAT_EQ(director()->getDeltaTime(), Director::MAX_DELTA_TIME);

  director()->pause();
  EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 0.25f);
  clock.advance(0.25);
  tick();
  director()->resume();
  EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.0f / 60);
  clock.advance(0.1);
  tick();
  EXPECT_EQ(director()->getDeltaTime(), 0.0f);

  clock.setFailing(true);
  clock.advance(0.1);
  LogCapture logs;
  tick();
  EXPECT_EQ(director()->getDeltaTime(), 0.0f);
  EXPECT_EQ(director()->getTotalFrames(), 6u);
}

// The scheduler does not run while paused; an interval of 0 is refused.
TEST_F(DirectorTest, PauseStopsUpdatesAndZeroIntervalIsRefused) {
  int updates = 0;
  director()->getScheduler()->schedulePerFrame([&](float) { ++updates; }, &updates, 0, false);
  tick();
  director()->pause();
  tick();
  director()->resume();
  tick();
  EXPECT_EQ(updates, 2);

  LogCapture logs;
  director()->setAnimationInterval(0.0f);
  director()->setAnimationInterval(-1.0f);
  EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.0f / 60);
  EXPECT_EQ(logs.lines().size(), 2u);
  director()->getScheduler()->unscheduleUpdate(&updates);
}

// Scene switches send the lifecycle calls in order, and pending scenes can be replaced.
TEST_F(DirectorTest, SceneStackLifecycle) {
  auto* a = RecordingScene::create(&calls, "a");
  director()->replaceScene(a);  // nothing runs yet: behaves as runWithScene
  tick();
  EXPECT_EQ(director()->getRunningScene(), a);
  director()->pushScene(RecordingScene::create(&calls, "b"));
  tick();
  EXPECT_EQ(calls, (std::vector<std::string>{"a.enter", "a.enterDone", "a.render", "a.exitStart",
                                              "a.exit", "b.enter", "b.enterDone", "b.render"}));
  calls.clear();

  auto* c = RecordingScene::create(&calls, "c");
  director()->replaceScene(c);
  director()->replaceScene(c);  // already pending: nothing
  tick();
  EXPECT_EQ(calls, (std::vector<std::string>{"b.exitStart", "b.exit", "b.cleanup", "c.enter",
                                              "c.enterDone", "c.render"}));
  EXPECT_EQ(director()->getSceneStackSize(), 2);
  calls.clear();

  director()->popScene();
  tick();
  EXPECT_EQ(director()->getRunningScene(), a);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.exitStart", "c.exit", "c.cleanup", "a.enter",
                                              "a.enterDone", "a.render"}));

  // Popping the last scene ends the director at the next tick.
  director()->popScene();
  tick();
  EXPECT_FALSE(Director::hasInstance());
  LogCapture logs;
  director()->popScene();  // empty stack: logged, nothing else
  EXPECT_TRUE(logs.contains("popScene"));
  EXPECT_EQ(director()->getSceneStackSize(), 0);
}

// popToSceneStackLevel cleans up what it removes and leaves the level's scene next.
TEST_F(DirectorTest, PopToSceneStackLevel) {
  RecordingScene* scenes[4];
  for (int i = 0; i < 4; ++i) {
    scenes[i] = RecordingScene::create(&calls, std::string(1, static_cast<char>('a' + i)));
    scenes[i]->retain();
    director()->pushScene(scenes[i]);
  }
  tick();
  director()->popToSceneStackLevel(4);
  EXPECT_EQ(director()->getSceneStackSize(), 4);
  calls.clear();
  director()->popToSceneStackLevel(2);
  EXPECT_EQ(director()->getSceneStackSize(), 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.cleanup"}));
  EXPECT_EQ(scenes[2]->getReferenceCount(), 1u);
  calls.clear();
  tick();
  EXPECT_EQ(director()->getRunningScene(), scenes[1]);
  EXPECT_EQ(calls, (std::vector<std::string>{"d.exitStart", "d.exit", "d.cleanup", "b.enter",
                                              "b.enterDone", "b.render"}));
  endDirector();
  for (auto* scene : scenes) {
    EXPECT_EQ(scene->getReferenceCount(), 1u);
    scene->release();
  }
}

// A transition as the next scene gets no exit calls sent to the outgoing scene by the director.
TEST_F(DirectorTest, TransitionScenesSkipLifecycleCalls) {
  director()->runWithScene(RecordingScene::create(&calls, "a"));
  tick();
  calls.clear();
  auto* transition = new RecordingTransition(RecordingScene::create(&calls, "b"));
  director()->replaceScene(transition);
  tick();
  EXPECT_EQ(calls, std::vector<std::string>());
  EXPECT_TRUE(transition->isRunning());
  // The hand-over: the transition asks for its incoming scene on the next tick.
  transition->finish();
  tick();
  tick();
  // Leaving a transition: the new scene does not get onEnter from the director
  // (the outgoing one is cleaned with the transition).
  EXPECT_EQ(calls, (std::vector<std::string>{"a.cleanup", "b.render"}));
}

// Each frame dispatches after-update, after-visit (with a running scene) and after-draw.
TEST_F(DirectorTest, FrameEvents) {
  std::vector<std::string> seen;
  auto* view = TestGLView::create(480, 320);
  director()->setOpenGLView(view);
  EventDispatcher* dispatcher = director()->getEventDispatcher();
  for (const char* name : {Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_VISIT,
                           Director::EVENT_AFTER_DRAW, Director::EVENT_PROJECTION_CHANGED}) {
    dispatcher->addCustomEventListener(name, [&seen](EventCustom* event) {
      EXPECT_EQ(event->getUserData(), Director::getInstance());
      seen.push_back(event->getEventName());
    });
  }
  tick();
  EXPECT_EQ(seen, (std::vector<std::string>{"director_after_update", "director_after_draw"}));
  seen.clear();

  director()->runWithScene(RecordingScene::create(&calls, "a"));
  director()->pause();
  tick();
  EXPECT_EQ(seen, (std::vector<std::string>{"director_after_visit", "director_after_draw"}));
  seen.clear();
  director()->setProjection(Director::Projection::_2D);
  EXPECT_EQ(seen, (std::vector<std::string>{"director_projection_changed"}));
  EXPECT_EQ(view->polls, 2);
  EXPECT_EQ(view->swaps, 2);

  bool ended = false;
  view->ended = &ended;
  endDirector();
  EXPECT_TRUE(ended);
}

// After restart the next tick resets, sends the restart script event and draws nothing.
TEST_F(DirectorTest, RestartSendsScriptEvent) {
  kite::test::ScopedScriptEngine scoped(new kite::test::RecordingScriptEngine());
  auto& engine = scoped.get();
  director()->runWithScene(RecordingScene::create(&calls, "a"));
  tick();
  director()->restart();
  calls.clear();
  tick();
  EXPECT_EQ(calls, (std::vector<std::string>{"a.exit", "a.cleanup"}));
  // Besides the scene's own lifecycle events, exactly one restart event.
  int restarts = 0;
  for (const auto& sent : engine.events) restarts += sent.type == 11 ? 1 : 0;
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  unsigned int frames = director()->getTotalFrames();
  tick();
  EXPECT_EQ(director()->getTotalFrames(), frames);
  // Running a scene starts the animation again, with the action manager scheduled.
  director()->runWithScene(RecordingScene::create(&calls, "b"));
  tick();
  EXPECT_EQ(director()->getTotalFrames(), frames + 1);
  EXPECT_EQ(director()->getRunningScene()->getReferenceCount(), 2u);
  // The restart made the default render state anew; ending releases it.
  EXPECT_NE(RenderState::StateBlock::_defaultState, nullptr);
  endDirector();
  EXPECT_EQ(RenderState::StateBlock::_defaultState, nullptr);
}

// Matrix stacks: balanced pushes restore the top; the first matrix cannot be popped.
TEST_F(DirectorTest, MatrixStacks) {
  Mat4 t;
  Mat4::createTranslation(1, 2, 3, &t);
  director()->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE);
  director()->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE, t);
  EXPECT_TRUE(sameMatrix(director()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE), t));
  EXPECT_TRUE(sameMatrix(director()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY));
  director()->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE);
  EXPECT_TRUE(sameMatrix(director()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE), Mat4::IDENTITY));

  auto bogus = static_cast<MATRIX_STACK_TYPE>(7);
  director()->loadMatrix(bogus, t);
  EXPECT_TRUE(sameMatrix(director()->getMatrix(bogus), Mat4::IDENTITY));  // the model-view top

  LogCapture logs;
  director()->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  EXPECT_EQ(logs.lines().size(), 1u);
  EXPECT_TRUE(sameMatrix(director()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY));
}

// Projections and the UI/GL conversions round-trip on a 960 x 640 window.
TEST_F(DirectorTest, ProjectionAndConversions) {
  director()->setOpenGLView(TestGLView::create(960, 640));
  EXPECT_NEAR(director()->getZEye(), 553.35f, 0.01f);
  for (auto projection : {Director::Projection::_2D, Director::Projection::_3D}) {
    director()->setProjection(projection);
    for (Vec2 p : {Vec2(0, 0), Vec2(100, 200), Vec2(959, 639), Vec2(480, 320)}) {
      Vec2 gl = director()->convertToGL(p);
      Vec2 back = director()->convertToUI(gl);
      EXPECT_NEAR(back.x, p.x, 0.05f);
      EXPECT_NEAR(back.y, p.y, 0.05f);
    }
    // The top left corner in UI points is the top left in GL points (the 3D
    // depth sits near the far plane, so float precision allows under a point).
    Vec2 corner = director()->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(corner.x, 0.0f, 1.0f);
    EXPECT_NEAR(corner.y, 640.0f, 1.0f);
  }
  Mat4 before = director()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  director()->setProjection(Director::Projection::CUSTOM);
  EXPECT_TRUE(sameMatrix(director()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), before));
  EXPECT_EQ(director()->getVisibleSize().width, 960.0f);
}

// The view's viewport, in framebuffer pixels, becomes the cameras' default one.
TEST_F(DirectorTest, ViewportReachesTheCameras) {
  auto* view = TestGLView::create(480, 320);
  view->setDesignResolutionSize(240, 160, ResolutionPolicy::SHOW_ALL);
  director()->setOpenGLView(view);
  director()->setViewport();
  const experimental::Viewport& viewport = Camera::getDefaultViewport();
  EXPECT_FLOAT_EQ(viewport._left, 0.0f);
  EXPECT_FLOAT_EQ(viewport._bottom, 0.0f);
  EXPECT_FLOAT_EQ(viewport._width, 480.0f);
  EXPECT_FLOAT_EQ(viewport._height, 320.0f);
}

// Setting the same notification node twice keeps it alive and drawn.
TEST_F(DirectorTest, NotificationNodeSetTwice) {
  auto* node = RecordingScene::create(&calls, "n");
  director()->setNotificationNode(node);
  director()->setNotificationNode(node);
  PoolManager::getInstance()->getCurrentPool()->clear();
  EXPECT_EQ(node->getReferenceCount(), 1u);
  EXPECT_EQ(director()->getNotificationNode(), node);
}

}  // namespace
