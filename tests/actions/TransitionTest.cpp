#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "actions/TransitionFade.h"
#include "actions/TransitionFlip.h"
#include "actions/TransitionGrid.h"
#include "actions/TransitionMotion.h"
#include "actions/TransitionProgress.h"
#include "actions/TransitionScene.h"
#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerCustom.h"
#include "nodes/Layer.h"
#include "nodes/NodeGrid.h"
#include "nodes/Grid.h"
#include "nodes/Scene.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/GLTestContext.h"
#include "support/TestGLView.h"

using namespace kite;
using kite::test::FakeClock;
using kite::test::LogCapture;
using kite::test::TestGLView;

namespace {

constexpr float kStep = 0.05f;
constexpr float kDuration = 0.5f;

// Records "<frame>:<name>.<call>" for the lifecycle and for visibility changes.
class LifeScene : public Scene {
 public:
  static LifeScene* create(std::vector<std::string>* calls, const int* frame, const std::string& name) {
    auto* scene = new LifeScene();
    scene->_calls = calls;
    scene->_frame = frame;
    scene->_name = name;
    scene->init();
    scene->autorelease();
    return scene;
  }
  void onEnter() override {
    record("enter");
    Scene::onEnter();
    if (onEnterHook) onEnterHook();
  }
  void onEnterTransitionDidFinish() override {
    record("enterDone");
    Scene::onEnterTransitionDidFinish();
  }
  void onExitTransitionDidStart() override {
    record("exitStart");
    Scene::onExitTransitionDidStart();
  }
  void onExit() override {
    record("exit");
    Scene::onExit();
  }
  void cleanup() override {
    record("cleanup");
    Scene::cleanup();
  }
  void setVisible(bool visible) override {
    record(visible ? "shown" : "hidden");
    Scene::setVisible(visible);
  }
  std::function<void()> onEnterHook;

 private:
  void record(const char* what) { _calls->push_back(std::to_string(*_frame) + ":" + _name + "." + what); }
  std::vector<std::string>* _calls = nullptr;
  const int* _frame = nullptr;
  std::string _name;
};

using Factory = TransitionScene* (*)(float, Scene*);

struct Case {
  const char* name;
  Factory create;
};

template <class T>
TransitionScene* make(float t, Scene* s) {
  return T::create(t, s);
}

TransitionScene* makeOriented(float t, Scene* s) {
  return TransitionSceneOriented::create(t, s, TransitionScene::Orientation::LEFT_NEAR);
}

template <bool backwards>
TransitionScene* makePageTurn(float t, Scene* s) {
  return TransitionPageTurn::create(t, s, backwards);
}

const Case kCases[] = {
    {"TransitionScene", &make<TransitionScene>},
    {"TransitionSceneOriented", &makeOriented},
    {"TransitionRotoZoom", &make<TransitionRotoZoom>},
    {"TransitionJumpZoom", &make<TransitionJumpZoom>},
    {"TransitionMoveInL", &make<TransitionMoveInL>},
    {"TransitionMoveInR", &make<TransitionMoveInR>},
    {"TransitionMoveInT", &make<TransitionMoveInT>},
    {"TransitionMoveInB", &make<TransitionMoveInB>},
    {"TransitionSlideInL", &make<TransitionSlideInL>},
    {"TransitionSlideInR", &make<TransitionSlideInR>},
    {"TransitionSlideInT", &make<TransitionSlideInT>},
    {"TransitionSlideInB", &make<TransitionSlideInB>},
    {"TransitionShrinkGrow", &make<TransitionShrinkGrow>},
    {"TransitionFlipX", &make<TransitionFlipX>},
    {"TransitionFlipY", &make<TransitionFlipY>},
    {"TransitionFlipAngular", &make<TransitionFlipAngular>},
    {"TransitionZoomFlipX", &make<TransitionZoomFlipX>},
    {"TransitionZoomFlipY", &make<TransitionZoomFlipY>},
    {"TransitionZoomFlipAngular", &make<TransitionZoomFlipAngular>},
    {"TransitionFade", &make<TransitionFade>},
    {"TransitionCrossFade", &make<TransitionCrossFade>},
    {"TransitionTurnOffTiles", &make<TransitionTurnOffTiles>},
    {"TransitionSplitCols", &make<TransitionSplitCols>},
    {"TransitionSplitRows", &make<TransitionSplitRows>},
    {"TransitionFadeTR", &make<TransitionFadeTR>},
    {"TransitionFadeBL", &make<TransitionFadeBL>},
    {"TransitionFadeUp", &make<TransitionFadeUp>},
    {"TransitionFadeDown", &make<TransitionFadeDown>},
    {"TransitionPageTurn", &makePageTurn<false>},
    {"TransitionPageTurn backwards", &makePageTurn<true>},
    {"TransitionProgress", &make<TransitionProgress>},
    {"TransitionProgressRadialCCW", &make<TransitionProgressRadialCCW>},
    {"TransitionProgressRadialCW", &make<TransitionProgressRadialCW>},
    {"TransitionProgressHorizontal", &make<TransitionProgressHorizontal>},
    {"TransitionProgressVertical", &make<TransitionProgressVertical>},
    {"TransitionProgressInOut", &make<TransitionProgressInOut>},
    {"TransitionProgressOutIn", &make<TransitionProgressOutIn>},
};

class TransitionTest : public kite::test::GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    if (IsSkipped()) return;
    target = std::make_unique<kite::test::OffscreenTarget>(targetWidth, targetHeight);
    director()->setOpenGLView(TestGLView::create(960, 640));
    director()->startAnimation();
  }
  void TearDown() override {
    if (!Director::hasInstance()) return;
    director()->end();
    director()->mainLoop();
    target.reset();
  }
  static Director* director() { return Director::getInstance(); }
  void tick() {
    ++frame;
    clock.advance(kStep);
    director()->mainLoop();
  }
  // Frames until the incoming scene runs (bounded).
  void runUntil(Scene* scene) {
    for (int i = 0; i < 100 && director()->getRunningScene() != scene; ++i) tick();
  }
  // The calls of one scene, without the visibility changes unless asked for.
  std::vector<std::string> only(const std::string& name, bool visibility = false) const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
      if (c.find(":" + name + ".") == std::string::npos) continue;
      std::string call = c.substr(c.find(':') + 1);
      bool isVisibility = call.find(".shown") != std::string::npos || call.find(".hidden") != std::string::npos;
      if (visibility || !isVisibility) out.push_back(call);
    }
    return out;
  }
  // Runs a scene (replacing the running one) for two frames.
  void show(Scene* scene) {
    if (director()->getRunningScene())
      director()->replaceScene(scene);
    else
      director()->runWithScene(scene);
    tick();
    tick();
  }
  // A cut of one second entered in the last frame: the incoming scene shown
  // at once, the hand-over after the duration, events on again.
  void expectCut(Scene* a, Scene* b) {
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    int frames = 1;
    for (; frames < 100 && director()->getRunningScene() != b; ++frames) tick();
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_GE(frames, int(1.0f / kStep));
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
  }
  int frameOf(const std::string& call, bool last = false) const {
    int found = -1;
    for (const auto& c : calls)
      if (c.substr(c.find(':') + 1) == call) {
        found = std::stoi(c);
        if (!last) break;
      }
    return found;
  }

  std::unique_ptr<kite::test::OffscreenTarget> target;
  int targetWidth = 64;
  int targetHeight = 64;
  FakeClock clock;
  int frame = 0;
  std::vector<std::string> calls;
};

// Every class through replaceScene and pushScene: one of each callback per
// scene in order, the hand-over in the frame after finish(), events off
// throughout, both scenes reset at the end.
TEST_F(TransitionTest, LifeOfEveryTransition) {
  for (const Case& c : kCases) {
    for (bool push : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (push ? " push" : " replace"));
      calls.clear();
      auto* a = LifeScene::create(&calls, &frame, "a");
      auto* b = LifeScene::create(&calls, &frame, "b");
      a->retain();
      b->retain();
      show(a);
      ASSERT_EQ(director()->getRunningScene(), a);

      int heard = 0;
      EventDispatcher* dispatcher = director()->getEventDispatcher();
      auto* early = dispatcher->addCustomEventListener("probe", [&](EventCustom*) { ++heard; });
      EventListenerCustom* late = nullptr;
      b->onEnterHook = [&] { late = dispatcher->addCustomEventListener("probe", [&](EventCustom*) { ++heard; }); };

      calls.clear();
      TransitionScene* transition = c.create(kDuration, b);
      ASSERT_NE(transition, nullptr);
      EXPECT_EQ(transition->getInScene(), b);
      EXPECT_FLOAT_EQ(transition->getDuration(), kDuration);
      if (push)
        director()->pushScene(transition);
      else
        director()->replaceScene(transition);

      int transitionFrames = 0;
      for (int i = 0; i < 100 && director()->getRunningScene() != b; ++i) {
        tick();
        if (director()->getRunningScene() != transition) continue;
        ++transitionFrames;
        EXPECT_FALSE(dispatcher->isEnabled());
        dispatcher->dispatchCustomEvent("probe");
      }
      ASSERT_EQ(director()->getRunningScene(), b);
      EXPECT_EQ(heard, 0);
      EXPECT_TRUE(dispatcher->isEnabled());
      EXPECT_GE(transitionFrames, int(kDuration / kStep) - 1);
      dispatcher->dispatchCustomEvent("probe");
      EXPECT_EQ(heard, 2);

      // Effects may hide the outgoing scene before finish() does: one "hidden" stands for all.
      std::vector<std::string> outCalls = only("a", true);
      for (size_t i = 1; i < outCalls.size();)
        if (outCalls[i] == "a.hidden" && outCalls[i - 1] == "a.hidden")
          outCalls.erase(outCalls.begin() + i);
        else
          ++i;
      std::vector<std::string> want{"a.exitStart", "a.hidden", "a.shown", "a.exit"};
      if (!push) want.push_back("a.cleanup");
      EXPECT_EQ(outCalls, want);
      EXPECT_EQ(only("b"), (std::vector<std::string>{"b.enter", "b.enterDone"}));

      // finish() hides the outgoing scene; the hand-over (shown again) and the
      // switch come in the next frame.
      int finished = frameOf("a.hidden", true);
      EXPECT_EQ(frameOf("a.shown"), finished + 1);
      EXPECT_EQ(frameOf("a.exit"), finished + 1);
      EXPECT_EQ(frameOf("b.enterDone"), finished + 1);
      EXPECT_EQ(frameOf("b.enter"), frameOf("a.exitStart"));

      for (Scene* s : {static_cast<Scene*>(a), static_cast<Scene*>(b)}) {
        EXPECT_EQ(s->getPosition(), Vec2(0.0f, 0.0f));
        EXPECT_FLOAT_EQ(s->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(s->getScaleY(), 1.0f);
        EXPECT_FLOAT_EQ(s->getRotation(), 0.0f);
        EXPECT_TRUE(s->isVisible());
        // No transform left over (an orbit camera's additional transform included).
        const Mat4& m = s->getNodeToParentTransform();
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], Mat4::IDENTITY.m[i], 1e-3) << i;
      }
      dispatcher->removeEventListener(early);
      if (late) dispatcher->removeEventListener(late);
      b->onEnterHook = nullptr;
      a->release();
      b->release();
      if (push) {
        director()->popScene();
        tick();
      }
    }
  }
}

// A scene that logs its name when visited.
struct Marker : Scene {
  static Marker* create(std::vector<std::string>* log, const char* name) {
    auto* m = new Marker();
    m->init();
    m->autorelease();
    m->log = log;
    m->name = name;
    return m;
  }
  void visit(Renderer* r, const Mat4& m, uint32_t f) override {
    log->push_back(name);
    Scene::visit(r, m, f);
  }
  std::vector<std::string>* log = nullptr;
  std::string name;
};

// The draw order each class settles at creation.
TEST_F(TransitionTest, DrawOrder) {
  struct Order {
    Factory create;
    bool inOnTop;
    // Checked on the second frame: the first one snapshots or hides a page.
    bool settle = false;
  };
  const Order orders[] = {
      {&make<TransitionScene>, true},     {&make<TransitionRotoZoom>, true}, {&make<TransitionMoveInL>, true},
      {&make<TransitionSlideInL>, false}, {&make<TransitionSlideInR>, true}, {&make<TransitionSlideInT>, false},
      {&make<TransitionSlideInB>, true},  {&make<TransitionShrinkGrow>, true},
      {&make<TransitionTurnOffTiles>, false}, {&make<TransitionFadeTR>, false},
      {&make<TransitionFadeDown>, false},     {&makePageTurn<false>, false},
      {&makePageTurn<true>, true, true},      {&make<TransitionProgressRadialCCW>, false, true},
      {&make<TransitionProgressInOut>, false, true},
  };
  std::vector<std::string> drawn;
  for (const Order& o : orders) {
    auto* out = Marker::create(&drawn, "out");
    if (director()->getRunningScene())
      director()->replaceScene(out);
    else
      director()->runWithScene(out);
    tick();
    ASSERT_EQ(director()->getRunningScene(), out);
    auto* in = Marker::create(&drawn, "in");
    director()->replaceScene(o.create(kDuration, in));
    if (o.settle) tick();
    drawn.clear();
    tick();
    std::vector<std::string> want{"out", "in"};
    if (!o.inOnTop) std::swap(want[0], want[1]);
    EXPECT_EQ(drawn, want);
    runUntil(in);
  }
}

// Slide-ins: the two scenes move together, overlapping by half a point; the
// window size comes from enter, not from creation.
TEST_F(TransitionTest, SlideInOverlapAndWindowSizeAtEnter) {
  director()->runWithScene(Scene::create());
  tick();
  auto* b = Scene::create();
  auto* t = TransitionSlideInR::create(1.0f, b);
  Scene* a = director()->getRunningScene();
  director()->getOpenGLView()->setFrameSize(640, 960);
  director()->getOpenGLView()->setDesignResolutionSize(640, 960, ResolutionPolicy::EXACT_FIT);
  director()->replaceScene(t);
  tick();
  float w = director()->getWinSize().width;
  EXPECT_FLOAT_EQ(w, 640.0f);
  for (int i = 0; i < 5; ++i) {
    tick();
    EXPECT_NEAR(b->getPositionX() - a->getPositionX(), w - 0.5f, 1e-3);
  }
  runUntil(b);
  EXPECT_EQ(b->getPosition(), Vec2(0.0f, 0.0f));
}

// ShrinkGrow keeps its anchors; the zooms keep the centre anchor.
TEST_F(TransitionTest, AnchorsSurviveTheReset) {
  director()->runWithScene(Scene::create());
  tick();
  Scene* a = director()->getRunningScene();
  a->retain();
  auto* b = Scene::create();
  director()->replaceScene(TransitionShrinkGrow::create(kDuration, b));
  runUntil(b);
  EXPECT_FLOAT_EQ(b->getAnchorPoint().x, 2 / 3.0f);
  EXPECT_FLOAT_EQ(a->getAnchorPoint().x, 1 / 3.0f);
  a->release();
}

// Flips never show both scenes; an orientation other than the one of the
// positive sweep (5 here) turns the other way.
TEST_F(TransitionTest, FlipsShowOneSceneAndSweepByOrientation) {
  using O = TransitionScene::Orientation;
  struct Flip {
    TransitionScene* (*create)(float, Scene*, O);
    int positive;
  };
  const Flip flips[] = {
      {[](float t, Scene* s, O o) -> TransitionScene* { return TransitionFlipX::create(t, s, o); }, 1},
      {[](float t, Scene* s, O o) -> TransitionScene* { return TransitionFlipY::create(t, s, o); }, 0},
      {[](float t, Scene* s, O o) -> TransitionScene* { return TransitionFlipAngular::create(t, s, o); }, 1},
      {[](float t, Scene* s, O o) -> TransitionScene* { return TransitionZoomFlipX::create(t, s, o); }, 1},
      {[](float t, Scene* s, O o) -> TransitionScene* { return TransitionZoomFlipY::create(t, s, o); }, 0},
      {[](float t, Scene* s, O o) -> TransitionScene* { return TransitionZoomFlipAngular::create(t, s, o); }, 1},
  };
  director()->runWithScene(Scene::create());
  tick();
  for (size_t f = 0; f < std::size(flips); ++f) {
    SCOPED_TRACE(f);
    Mat4 at[3];  // the incoming scene's transform at three quarters, per orientation 0, 1, 5
    const int values[] = {0, 1, 5};
    for (int k = 0; k < 3; ++k) {
      Scene* a = director()->getRunningScene();
      auto* b = Scene::create();
      director()->replaceScene(flips[f].create(1.0f, b, static_cast<O>(values[k])));
      for (int i = 0; i < 100 && director()->getRunningScene() != b; ++i) {
        tick();
        if (director()->getRunningScene() == b) break;
        EXPECT_FALSE(a->isVisible() && b->isVisible()) << "frame " << i;
        if (i == 15) at[k] = b->getNodeToParentTransform();
      }
      ASSERT_EQ(director()->getRunningScene(), b);
    }
    const Mat4& positive = at[flips[f].positive];
    const Mat4& negative = at[1 - flips[f].positive];
    EXPECT_EQ(memcmp(at[2].m, negative.m, sizeof(Mat4::m)), 0);
    EXPECT_NE(memcmp(at[2].m, positive.m, sizeof(Mat4::m)), 0);
  }
}

Scene* colourScene(const Color4B& colour) {
  auto* scene = Scene::create();
  scene->addChild(LayerColor::create(colour));
  return scene;
}

// Red out, blue in, through green: the two scenes never show together, the
// half shows only the colour, the end only the incoming scene.
TEST_F(TransitionTest, FadeThroughTheColour) {
  director()->runWithScene(colourScene(Color4B(255, 0, 0, 255)));
  tick();
  auto* b = colourScene(Color4B(0, 0, 255, 255));
  director()->replaceScene(TransitionFade::create(1.0f, b, Color3B(0, 255, 0)));
  bool pureColour = false;
  for (int i = 0; i < 100 && director()->getRunningScene() != b; ++i) {
    tick();
    auto p = target->pixel(10, 10);
    SCOPED_TRACE(i);
    EXPECT_FALSE(p[0] > 2 && p[2] > 2);
    if (p[0] <= 2 && p[2] <= 2 && p[1] >= 253) pureColour = true;
  }
  EXPECT_TRUE(pureColour);
  tick();
  auto p = target->pixel(10, 10);
  EXPECT_LE(p[0], 2);
  EXPECT_LE(p[1], 2);
  EXPECT_GE(p[2], 253);
}

// Mid-way the outgoing snapshot is half faded over the incoming one.
TEST_F(TransitionTest, CrossFadeBlendsTheSnapshots) {
  director()->runWithScene(colourScene(Color4B(255, 0, 0, 255)));
  tick();
  auto* b = colourScene(Color4B(0, 0, 255, 255));
  director()->replaceScene(TransitionCrossFade::create(1.0f, b));
  for (int i = 0; i < 11; ++i) tick();
  // Half-way: red at about half strength over blue showing through.
  auto p = target->pixel(10, 10);
  EXPECT_NEAR(p[0], 128, 16);
  EXPECT_NEAR(p[0] + p[2], 255, 3);
  runUntil(b);
  tick();
  p = target->pixel(10, 10);
  EXPECT_LE(p[0], 2);
  EXPECT_GE(p[2], 253);
}

// Without render textures the cross-fade cuts: the incoming scene at once,
// the hand-over after the duration, events back on.
TEST_F(TransitionTest, CrossFadeWithoutRenderTexturesCuts) {
  director()->runWithScene(colourScene(Color4B(255, 0, 0, 255)));
  tick();
  // A window under one point wide: no texture can be made.
  director()->getOpenGLView()->setDesignResolutionSize(0.5f, 0.5f, ResolutionPolicy::EXACT_FIT);
  Scene* a = director()->getRunningScene();
  auto* b = colourScene(Color4B(0, 0, 255, 255));
  LogCapture logs;
  director()->replaceScene(TransitionCrossFade::create(1.0f, b));
  tick();
  EXPECT_TRUE(logs.contains("TransitionCrossFade"));
  expectCut(a, b);
}

// A null or running incoming scene gives no transition, with a log line.
TEST_F(TransitionTest, RefusedIncomingScenes) {
  director()->runWithScene(Scene::create());
  tick();
  Scene* running = director()->getRunningScene();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (Scene* in : {static_cast<Scene*>(nullptr), running}) {
      LogCapture logs;
      EXPECT_EQ(c.create(kDuration, in), nullptr);
      EXPECT_FALSE(logs.lines().empty());
    }
  }
}

// Reaches the grid proxies of the grid transitions.
template <class T>
struct Proxies : T {
  NodeGrid* out() const { return this->_outSceneProxy; }
  NodeGrid* in() const { return this->_inSceneProxy; }
};

// Tile and page grids follow the window read at enter: 12 tile rows with
// square-ish tiles, 16 x 12 pages on landscape, 12 x 16 otherwise.
TEST_F(TransitionTest, GridSizesFollowTheWindowAtEnter) {
  struct Grid {
    int w, h;
    int kind;  // 0 turn-off tiles, 1 tile fade, 2 page turn, 3 page turn backwards
    Size want;
  };
  const Grid grids[] = {
      {960, 640, 0, Size(18, 12)}, {640, 960, 0, Size(8, 12)},   {960, 640, 1, Size(18, 12)},
      {640, 960, 1, Size(8, 12)},  {1024, 768, 1, Size(16, 12)}, {960, 640, 2, Size(16, 12)},
      {640, 960, 2, Size(12, 16)}, {960, 640, 3, Size(16, 12)},  {640, 960, 3, Size(12, 16)},
      {640, 640, 2, Size(12, 16)},
  };
  director()->runWithScene(Scene::create());
  tick();
  for (const Grid& g : grids) {
    SCOPED_TRACE(std::to_string(g.w) + "x" + std::to_string(g.h) + " kind " + std::to_string(g.kind));
    auto* b = Scene::create();
    TransitionScene* t = nullptr;
    NodeGrid* proxy = nullptr;
    if (g.kind == 0) {
      auto* p = new Proxies<TransitionTurnOffTiles>();
      p->initWithDuration(kDuration, b);
      t = p, proxy = p->out();
    } else if (g.kind == 1) {
      auto* p = new Proxies<TransitionFadeBL>();
      p->initWithDuration(kDuration, b);
      t = p, proxy = p->out();
    } else {
      auto* p = new Proxies<TransitionPageTurn>();
      p->initWithDuration(kDuration, b, g.kind == 3);
      t = p, proxy = g.kind == 3 ? p->in() : p->out();
    }
    t->autorelease();
    t->retain();
    // Created at one size, entered at another.
    director()->getOpenGLView()->setFrameSize(g.w, g.h);
    director()->getOpenGLView()->setDesignResolutionSize(g.w, g.h, ResolutionPolicy::EXACT_FIT);
    director()->replaceScene(t);
    tick();
    tick();
    ASSERT_NE(proxy->getGrid(), nullptr);
    EXPECT_FLOAT_EQ(proxy->getGrid()->getGridSize().width, g.want.width);
    EXPECT_FLOAT_EQ(proxy->getGrid()->getGridSize().height, g.want.height);
    runUntil(b);
    EXPECT_EQ(proxy->getTarget(), nullptr);
    t->release();
    director()->getOpenGLView()->setFrameSize(960, 640);
    director()->getOpenGLView()->setDesignResolutionSize(960, 640, ResolutionPolicy::EXACT_FIT);
  }
}

enum class Seen { RED, BLUE, BLACK, OTHER };

Seen seen(const std::array<uint8_t, 4>& p) {
  if (p[0] >= 200 && p[1] <= 50 && p[2] <= 50) return Seen::RED;
  if (p[2] >= 200 && p[0] <= 50 && p[1] <= 50) return Seen::BLUE;
  if (p[0] <= 30 && p[1] <= 30 && p[2] <= 30) return Seen::BLACK;
  return Seen::OTHER;
}

// Pixel tests on the whole 960 x 640 window: red out, blue in.
class TransitionPixelTest : public TransitionTest {
 protected:
  TransitionPixelTest() {
    targetWidth = 960;
    targetHeight = 640;
  }
  void SetUp() override {
    TransitionTest::SetUp();
    if (IsSkipped()) return;
    director()->runWithScene(colourScene(Color4B(255, 0, 0, 255)));
    tick();
    in = colourScene(Color4B(0, 0, 255, 255));
    in->retain();
  }
  void TearDown() override {
    if (in) in->release();
    TransitionTest::TearDown();
  }
  std::string map() const {
    std::string m;
    for (int y = 600; y > 0; y -= 80) {
      for (int x = 60; x < 960; x += 120) m += "RBKO"[int(seen(target->pixel(x, y)))];
      m += "\n";
    }
    return m;
  }
  // What an 8 x 8 lattice of probes sees.
  int count(Seen what) const {
    int n = 0;
    for (int y = 40; y < 640; y += 80)
      for (int x = 60; x < 960; x += 120) n += seen(target->pixel(x, y)) == what;
    return n;
  }
  Scene* in = nullptr;
};

// Forwards the red page curls away over blue; backwards the blue page comes
// in curled (never flat in the first frame) and lies flat at the end.
TEST_F(TransitionPixelTest, PageTurnBothWays) {
  for (bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "backwards" : "forwards");
    if (backwards) {
      director()->replaceScene(colourScene(Color4B(255, 0, 0, 255)));
      tick();
    }
    Scene* b = colourScene(Color4B(0, 0, 255, 255));
    director()->replaceScene(TransitionPageTurn::create(1.0f, b, backwards));
    tick();
    EXPECT_EQ(count(Seen::RED), 64) << "enter frame";
    bool mixed = false;
    for (int i = 0; i < 100 && director()->getRunningScene() != b; ++i) {
      tick();
      if (i == 0 && backwards) {
        EXPECT_LT(count(Seen::BLUE), 64) << "flat first frame";
      }
      if (count(Seen::RED) > 0 && count(Seen::BLUE) > 0) mixed = true;
    }
    EXPECT_TRUE(mixed);
    tick();
    EXPECT_EQ(count(Seen::BLUE), 64) << "end";
  }
}

// Tiles go off over the fully drawn incoming scene: blue at the end.
TEST_F(TransitionPixelTest, TurnOffTilesEndsBlue) {
  director()->replaceScene(TransitionTurnOffTiles::create(1.0f, in));
  tick();
  EXPECT_EQ(count(Seen::RED), 64);
  bool mixed = false;
  int lastBlue = 0;
  for (int i = 0; i < 100 && director()->getRunningScene() != in; ++i) {
    tick();
    if (count(Seen::RED) > 0 && count(Seen::BLUE) > 0) mixed = true;
    lastBlue = count(Seen::BLUE);
  }
  EXPECT_TRUE(mixed);
  EXPECT_EQ(lastBlue, 64);
}

// The split shows only the outgoing scene before the switch and only the
// incoming one after it.
TEST_F(TransitionPixelTest, SplitColsBeforeAndAfterTheSwitch) {
  for (bool rows : {false, true}) {
    SCOPED_TRACE(rows ? "rows" : "cols");
    Scene* b = colourScene(Color4B(0, 0, 255, 255));
    TransitionScene* t = rows ? static_cast<TransitionScene*>(TransitionSplitRows::create(1.0f, b))
                              : static_cast<TransitionScene*>(TransitionSplitCols::create(1.0f, b));
    director()->replaceScene(t);
    tick();
    int sawRed = 0, sawBlue = 0;
    for (int i = 0; i < 100 && director()->getRunningScene() != b; ++i) {
      tick();
      float elapsed = i * kStep;  // the first step after enter starts at 0
      SCOPED_TRACE(elapsed);
      if (elapsed < 0.45f) {
        EXPECT_EQ(count(Seen::BLUE), 0);
        sawRed += count(Seen::RED) > 0;
      } else if (elapsed > 0.55f && elapsed < 0.999f) {
        EXPECT_EQ(count(Seen::RED), 0);
        sawBlue += count(Seen::BLUE) > 0;
      }
    }
    EXPECT_GT(sawRed, 0);
    EXPECT_GT(sawBlue, 0);
    tick();
    EXPECT_EQ(count(Seen::BLUE), 64);
    // The next round starts from red again.
    director()->replaceScene(colourScene(Color4B(255, 0, 0, 255)));
    tick();
  }
}

// Radial CCW at half: the outgoing snapshot keeps the right half (clockwise
// from twelve), the live incoming scene shows on the left.
TEST_F(TransitionPixelTest, RadialWipeAtHalf) {
  auto* t = TransitionProgressRadialCCW::create(1.0f, in);
  director()->replaceScene(t);
  tick();
  auto* timer = dynamic_cast<ProgressTimer*>(t->getChildByTag(kTransitionProgressTag));
  ASSERT_NE(timer, nullptr);
  for (int i = 0; i < 100 && timer->getPercentage() > 50.0f; ++i) tick();
  EXPECT_NEAR(timer->getPercentage(), 50.0f, 5.0f);
  // Upper right and lower right: the red snapshot; the left side: blue.
  EXPECT_EQ(seen(target->pixel(720, 480)), Seen::RED);
  EXPECT_EQ(seen(target->pixel(720, 160)), Seen::RED);
  EXPECT_EQ(seen(target->pixel(240, 480)), Seen::BLUE);
  EXPECT_EQ(seen(target->pixel(240, 160)), Seen::BLUE);
  runUntil(in);
  tick();
  EXPECT_EQ(count(Seen::BLUE), 64) << map();
}

// The snapshot is taken over opaque black: what the outgoing scene leaves
// transparent shows black, not the live scene under it.
TEST_F(TransitionPixelTest, SnapshotTransparencyShowsBlack) {
  auto* halfRed = Scene::create();
  auto* left = LayerColor::create(Color4B(255, 0, 0, 255), 480, 640);
  halfRed->addChild(left);
  director()->replaceScene(halfRed);
  tick();
  director()->replaceScene(TransitionProgressHorizontal::create(1.0f, in));
  tick();
  EXPECT_EQ(seen(target->pixel(240, 320)), Seen::RED);
  EXPECT_EQ(seen(target->pixel(720, 320)), Seen::BLACK);
  runUntil(in);
}

// Progress transitions with nothing to wipe cut: a plain TransitionProgress
// (no timer), or any of them without a render texture (logged).
TEST_F(TransitionTest, ProgressWithoutATimerCuts) {
  struct Cut {
    Factory create;
    bool noTexture;
  };
  const Cut cuts[] = {{&make<TransitionProgress>, false},
                      {&make<TransitionProgressRadialCCW>, true},
                      {&make<TransitionProgressInOut>, true}};
  director()->runWithScene(colourScene(Color4B(255, 0, 0, 255)));
  tick();
  for (const Cut& c : cuts) {
    if (c.noTexture) director()->getOpenGLView()->setDesignResolutionSize(0.5f, 0.5f, ResolutionPolicy::EXACT_FIT);
    Scene* a = director()->getRunningScene();
    auto* b = colourScene(Color4B(0, 0, 255, 255));
    LogCapture logs;
    director()->replaceScene(c.create(1.0f, b));
    tick();
    EXPECT_EQ(logs.contains("TransitionProgress"), c.noTexture);
    if (!c.noTexture) {
      EXPECT_EQ(seen(target->pixel(10, 10)), Seen::BLUE);
    }
    expectCut(a, b);
  }
}

// A scene change asked for mid-effect waits for the hand-over and then
// applies: every scene still gets one of each callback (ASan: the effect's
// last step must not reach a freed transition).
TEST_F(TransitionTest, SceneChangeDuringATransitionIsHeld) {
  for (bool viaTransition : {false, true}) {
    SCOPED_TRACE(viaTransition ? "to a transition" : "to a scene");
    auto* a = LifeScene::create(&calls, &frame, "a");
    auto* b = LifeScene::create(&calls, &frame, "b");
    auto* c = LifeScene::create(&calls, &frame, "c");
    b->retain();
    c->retain();
    show(a);
    calls.clear();
    director()->replaceScene(TransitionMoveInL::create(kDuration, b));
    for (int i = 0; i < 4; ++i) tick();
    ASSERT_NE(dynamic_cast<TransitionScene*>(director()->getRunningScene()), nullptr);
    Scene* next = c;
    if (viaTransition) next = TransitionFade::create(kDuration, c);
    ASSERT_NE(next, nullptr);
    director()->replaceScene(next);
    runUntil(c);
    ASSERT_EQ(director()->getRunningScene(), c);
    tick();
    EXPECT_EQ(only("a"), (std::vector<std::string>{"a.exitStart", "a.exit", "a.cleanup"}));
    EXPECT_EQ(only("b"), (std::vector<std::string>{"b.enter", "b.enterDone", "b.exitStart", "b.exit", "b.cleanup"}));
    EXPECT_EQ(only("c"), (std::vector<std::string>{"c.enter", "c.enterDone"}));
    EXPECT_LT(frameOf("b.enterDone"), frameOf("c.enter"));
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    b->release();
    c->release();
  }
}

// A restart mid-effect drops the transition while the effect's actions on
// the scenes a script still holds run on (ASan: the last step must not reach
// the freed transition); an exited transition neither finishes nor hides.
TEST_F(TransitionTest, RestartDuringATransition) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto* a = LifeScene::create(&calls, &frame, "a");
    auto* b = LifeScene::create(&calls, &frame, "b");
    a->retain();
    b->retain();
    show(a);
    TransitionScene* transition = c.create(kDuration, b);
    ASSERT_NE(transition, nullptr);
    director()->replaceScene(transition);
    for (int i = 0; i < 4; ++i) tick();
    ASSERT_EQ(director()->getRunningScene(), transition);
    director()->restart();
    tick();
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    calls.clear();
    director()->startAnimation();
    for (int i = 0; i < 3 * int(kDuration / kStep); ++i) tick();
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(only("a", true), std::vector<std::string>{});
    a->release();
    b->release();
  }
}

// A transition that was never initialised has nothing to show: refused.
TEST_F(TransitionTest, UninitialisedTransitionIsRefused) {
  director()->runWithScene(Scene::create());
  tick();
  Scene* running = director()->getRunningScene();
  auto* blank = new TransitionFade();
  ssize_t depth = director()->getSceneStackSize();
  for (bool push : {false, true}) {
    LogCapture logs;
    if (push)
      director()->pushScene(blank);
    else
      director()->replaceScene(blank);
    EXPECT_TRUE(logs.contains("refuses a transition"));
    tick();
    EXPECT_EQ(director()->getRunningScene(), running);
    EXPECT_EQ(director()->getSceneStackSize(), depth);
  }
  blank->release();
}

// With nothing running, the outgoing scene is a fresh empty one.
TEST_F(TransitionTest, NoRunningSceneGivesAnEmptyOutgoingScene) {
  auto* b = Scene::create();
  auto* t = TransitionMoveInL::create(kDuration, b);
  ASSERT_NE(t, nullptr);
  director()->runWithScene(t);
  runUntil(b);
  EXPECT_EQ(director()->getRunningScene(), b);
  EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
}

}  // namespace
