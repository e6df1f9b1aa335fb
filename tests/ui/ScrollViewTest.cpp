#include "ui/ScrollView.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/Image.h"
#include "foundation/ObjectFactory.h"
#include "support/FakeClock.h"
#include "ui/Button.h"
#include "ui/ScrollViewBar.h"
#include "ui/TouchFixture.h"

namespace kite::ui {
namespace {

using kite::test::FakeClock;
using ScrollDir = ScrollView::Direction;

// Opens the movement state and the bars to the tests.
class ProbeScrollView : public ScrollView {
 public:
  static ProbeScrollView* create() {
    auto* view = new ProbeScrollView();
    if (view->init()) {
      view->autorelease();
      return view;
    }
    delete view;
    return nullptr;
  }
  bool inertia() const { return _isInertiaScrolling; }
  bool autoScrolling() const { return _autoScrolling; }
  bool bouncingBack() const { return _bouncingBack; }
  float expectedTime() const { return _inertiaScrollExpectedTime; }
  const Vec2& velocity() const { return _inertiaInitialVelocity; }
  ScrollViewBar* verticalBar() const { return _verticalScrollBar; }
  ScrollViewBar* horizontalBar() const { return _horizontalScrollBar; }
  Node* barPart(ScrollViewBar* bar, int i) const { return bar->getProtectedChildren().at(i); }
};

ProbeScrollView* makeScrollView(const Size& view, const Size& inner, ScrollDir direction = ScrollDir::VERTICAL) {
  auto* sv = ProbeScrollView::create();
  sv->setDirection(direction);
  sv->setContentSize(view);
  sv->setInnerContainerSize(inner);
  return sv;
}


// Positions reached through touches carry the camera unprojection's rounding (< 0.5%).
::testing::AssertionResult at(ScrollView* sv, float x, float y) {
  const Vec2 got = sv->getInnerContainerPosition();
  if (std::fabs(got.x - x) < 0.1f && std::fabs(got.y - y) < 0.1f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "container at (" << got.x << ", " << got.y << ")";
}

class ScrollViewTest : public test::TouchFrameTest {
 protected:
  void listen(ScrollView* sv) {
    sv->addEventListener([this](Ref*, ScrollView::EventType e) { events.push_back(static_cast<int>(e)); });
  }
  // A straight drag on the running scene: press, moves of step each dt apart, release.
  void drag(Vec2 from, Vec2 step, int moves, double dt, FakeClock& clock) {
    touch("begin", from.x, from.y);
    for (int i = 1; i <= moves; ++i) {
      clock.advance(dt);
      touch("move", from.x + step.x * i, from.y + step.y * i);
    }
    touch("end", from.x + step.x * moves, from.y + step.y * moves);
  }
  std::vector<int> events;
};

// The two built-in images decode to their sizes: a half disc with an alpha ramp
// (flat bottom row opaque, top row faint at the centre only) and an opaque row.
TEST_F(ScrollViewTest, BuiltInBarImagesDecode) {
  struct Case {
    const char* text;
    int width, height;
  } cases[] = {{SCROLL_BAR_HALF_CIRCLE_PNG, 12, 6}, {SCROLL_BAR_BODY_PNG, 12, 1}};
  for (const Case& c : cases) {
    unsigned char* bytes = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(c.text),
                                    static_cast<unsigned int>(std::strlen(c.text)), &bytes);
    ASSERT_GT(length, 0);
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageData(bytes, length));
    std::free(bytes);
    ASSERT_EQ(image->getWidth(), c.width);
    ASSERT_EQ(image->getHeight(), c.height);
    ASSERT_EQ(image->getDataLen(), c.width * c.height * 4);
    auto alpha = [&](int x, int y) { return image->getData()[(y * c.width + x) * 4 + 3]; };
    auto white = [&](int x, int y) { return image->getData()[(y * c.width + x) * 4] == 255; };
    if (c.height == 1) {
      for (int x = 0; x < 12; ++x) EXPECT_EQ(alpha(x, 0), 255) << x;
    } else {
      EXPECT_TRUE(white(6, 3));
      EXPECT_EQ(alpha(0, 0), 0);                      // top corners transparent
      EXPECT_EQ(alpha(11, 0), 0);
      EXPECT_GT(alpha(5, 0), 0);                      // a faint centre on top
      EXPECT_LT(alpha(5, 0), 128);
      for (int x = 1; x < 11; ++x) EXPECT_EQ(alpha(x, 5), 255) << x;  // flat side
      EXPECT_GT(alpha(0, 5), 0);                      // anti-aliased rim
      EXPECT_LT(alpha(0, 5), 255);
      EXPECT_LT(alpha(1, 2), alpha(2, 2));            // ramp towards the inside
    }
    image->release();
  }
}

// Length and place of a vertical bar: inner = view gives view - 40 at the lower
// margin; 10 points past an edge adds 200 to the length's denominator.
TEST_F(ScrollViewTest, BarLengthAndPosition) {
  auto* sv = makeScrollView(Size(100, 100), Size(100, 100));
  ScrollViewBar* bar = sv->verticalBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(sv->horizontalBar(), nullptr);
  Node* upper = sv->barPart(bar, 0);
  Node* body = sv->barPart(bar, 2);
  EXPECT_FLOAT_EQ(body->getScaleY(), 60.0f);
  EXPECT_FLOAT_EQ(upper->getPositionY(), 60.0f);
  EXPECT_EQ(bar->getPosition(), Vec2(80, 20));
  EXPECT_EQ(bar->getColor(), DEFAULT_COLOR);

  sv->setInnerContainerSize(Size(100, 300));
  ASSERT_FLOAT_EQ(sv->getInnerContainerPosition().y, -200.0f);
  bar->onScrolled(Vec2(0, 10));
  EXPECT_FLOAT_EQ(body->getScaleY(), 12.0f);  // 100 / (300 + 200) * 60
  EXPECT_NEAR(bar->getPositionY(), 20 + 200.0f / 210.0f * (100 - 12 - 40), 1e-4);

  // A horizontal bar runs to the right at the margin from the bottom.
  sv->setDirection(ScrollDir::HORIZONTAL);
  sv->setInnerContainerSize(Size(400, 100));
  ScrollViewBar* across = sv->horizontalBar();
  ASSERT_NE(across, nullptr);
  EXPECT_EQ(sv->verticalBar(), nullptr);
  EXPECT_FLOAT_EQ(across->getRotation(), 90.0f);
  EXPECT_FLOAT_EQ(sv->barPart(across, 2)->getScaleY(), 15.0f);  // 100 / 400 * 60
  EXPECT_EQ(across->getPosition(), Vec2(20, 20));

  across->setPositionFromCorner(Vec2(5, 7));
  EXPECT_EQ(across->getPositionFromCorner(), Vec2(5, 7));
  across->onScrolled(Vec2::ZERO);
  EXPECT_EQ(across->getPosition(), Vec2(5, 7));  // X is the margin for length here
  across->setWidth(24);
  EXPECT_FLOAT_EQ(across->getWidth(), 24.0f);
  EXPECT_FLOAT_EQ(sv->barPart(across, 1)->getScaleY(), -2.0f);  // the lower cap stays flipped
}

// Auto-hide: hidden before the first scroll, shown at the stored opacity on a
// move, held while touched, fading over 0.2 s after release.
TEST_F(ScrollViewTest, BarVisibility) {
  auto* sv = makeScrollView(Size(100, 100), Size(100, 300));
  ScrollViewBar* bar = ScrollViewBar::create(sv, ScrollDir::VERTICAL);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getDisplayedOpacity(), 0);
  bar->setOpacity(255);  // stored only
  EXPECT_EQ(bar->getDisplayedOpacity(), 0);
  bar->setOpacity(102);

  bar->onScrolled(Vec2::ZERO);
  EXPECT_EQ(bar->getDisplayedOpacity(), 102);
  bar->update(0.1f);
  EXPECT_EQ(bar->getDisplayedOpacity(), 51);
  bar->onTouchBegan();
  bar->update(1.0f);
  EXPECT_EQ(bar->getDisplayedOpacity(), 51);  // held while the finger is down
  bar->onScrolled(Vec2::ZERO);
  bar->update(1.0f);
  EXPECT_EQ(bar->getDisplayedOpacity(), 102);
  bar->onTouchEnded();  // the fade starts again from the full time
  bar->update(0.05f);
  EXPECT_EQ(bar->getDisplayedOpacity(), 76);
  bar->update(0.2f);
  EXPECT_EQ(bar->getDisplayedOpacity(), 0);
  bar->onTouchEnded();  // hidden: stays hidden
  bar->update(0.05f);
  EXPECT_EQ(bar->getDisplayedOpacity(), 0);

  bar->setAutoHideEnabled(false);
  EXPECT_EQ(bar->getDisplayedOpacity(), 102);
  bar->onScrolled(Vec2::ZERO);
  bar->update(1.0f);
  EXPECT_EQ(bar->getDisplayedOpacity(), 102);
  // A hide time set to 0 after a scroll: hidden once the time it had is over.
  bar->setAutoHideEnabled(true);
  bar->onScrolled(Vec2::ZERO);
  bar->setAutoHideTime(0);
  bar->update(1.0f);
  EXPECT_EQ(bar->getDisplayedOpacity(), 0);
}

// The scroll view's bar settings: direction changes re-create the bars,
// re-enabling gives defaults, getters without bars answer defaults.
TEST_F(ScrollViewTest, BarSettings) {
  auto* sv = makeScrollView(Size(100, 100), Size(300, 300), ScrollDir::BOTH);
  ASSERT_NE(sv->verticalBar(), nullptr);
  ASSERT_NE(sv->horizontalBar(), nullptr);
  sv->setScrollBarPositionFromCorner(Vec2(3, 4));
  EXPECT_EQ(sv->getScrollBarPositionFromCornerForVertical(), Vec2(3, 4));
  EXPECT_EQ(sv->getScrollBarPositionFromCornerForHorizontal(), Vec2(3, 4));
  sv->setScrollBarColor(Color3B(1, 2, 3));
  sv->setScrollBarAutoHideTime(1.5f);
  EXPECT_EQ(sv->horizontalBar()->getColor(), Color3B(1, 2, 3));
  EXPECT_FLOAT_EQ(sv->getScrollBarAutoHideTime(), 1.5f);

  sv->setDirection(ScrollDir::VERTICAL);
  EXPECT_NE(sv->verticalBar(), nullptr);
  EXPECT_EQ(sv->horizontalBar(), nullptr);
  EXPECT_EQ(sv->getScrollBarPositionFromCornerForHorizontal(), Vec2::ZERO);
  EXPECT_EQ(sv->getScrollBarPositionFromCornerForVertical(), Vec2(20, 20));

  sv->setScrollBarOpacity(200);
  sv->setScrollBarEnabled(false);
  EXPECT_EQ(sv->verticalBar(), nullptr);
  EXPECT_FLOAT_EQ(sv->getScrollBarWidth(), 0.0f);
  EXPECT_EQ(sv->getScrollBarColor(), Color3B::WHITE);
  EXPECT_EQ(sv->getScrollBarOpacity(), 255);
  EXPECT_FALSE(sv->isScrollBarAutoHideEnabled());
  sv->setScrollBarEnabled(true);
  EXPECT_EQ(sv->getScrollBarOpacity(), 102);
  EXPECT_EQ(sv->getScrollBarColor(), DEFAULT_COLOR);
  EXPECT_TRUE(sv->isScrollBarAutoHideEnabled());
  EXPECT_FLOAT_EQ(sv->getScrollBarAutoHideTime(), 0.2f);
}

// Inner size never below the view and keeping the top edge; a view size change
// shows the top-left part; every move raises event 9 through both callbacks.
TEST_F(ScrollViewTest, InnerContainerGeometry) {
  auto* sv = makeScrollView(Size(100, 100), Size(50, 20));
  EXPECT_TRUE(sv->getInnerContainerSize().equals(Size(100, 100)));
  EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));

  int widgetEvents = 0;
  listen(sv);
  sv->addKTSEventListener([&](Ref*, int e) { widgetEvents += e == 9; });
  sv->setInnerContainerSize(Size(100, 300));
  EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -200));  // top edge kept
  sv->setInnerContainerSize(Size(100, 250));
  EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -150));
  ASSERT_FALSE(events.empty());
  for (int e : events) EXPECT_EQ(e, 9);
  EXPECT_EQ(widgetEvents, static_cast<int>(events.size()));

  sv->jumpToBottom();
  sv->setContentSize(Size(100, 120));
  EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -130));  // top-left part
  EXPECT_EQ(sv->getChildrenCount(), 0);
  auto* child = Widget::create();
  sv->addChild(child);
  EXPECT_EQ(child->getParent(), sv->getInnerContainer());
  EXPECT_EQ(sv->getChildrenCount(), 1);
  EXPECT_EQ(sv->getDescription(), "ScrollView");
  auto* made = dynamic_cast<ScrollView*>(ObjectFactory::getInstance()->createObject("ScrollView"));
  ASSERT_NE(made, nullptr);
}

// A clone scrolls like its model, with its own inner container holding copies
// of the children, and bars set up as the model's.
TEST_F(ScrollViewTest, CloneCopiesSettings) {
  auto* sv = makeScrollView(Size(100, 100), Size(200, 300), ScrollDir::BOTH);
  sv->setBounceEnabled(true);
  sv->setInertiaScrollEnabled(false);
  sv->setScrollBarWidth(10);
  sv->setScrollBarColor(Color3B(1, 2, 3));
  sv->setScrollBarPositionFromCornerForHorizontal(Vec2(6, 8));
  auto* child = Widget::create();
  child->setName("c");
  sv->addChild(child);
  auto* copy = dynamic_cast<ScrollView*>(sv->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getDirection(), ScrollDir::BOTH);
  EXPECT_TRUE(copy->getInnerContainerSize().equals(Size(200, 300)));
  EXPECT_NE(copy->getInnerContainer(), sv->getInnerContainer());
  EXPECT_TRUE(copy->isBounceEnabled());
  EXPECT_FALSE(copy->isInertiaScrollEnabled());
  EXPECT_NEAR(copy->getScrollBarWidth(), 10.0f, 1e-4);
  EXPECT_EQ(copy->getScrollBarColor(), Color3B(1, 2, 3));
  EXPECT_EQ(copy->getScrollBarPositionFromCornerForHorizontal(), Vec2(6, 8));
  Node* copied = copy->getChildByName("c");
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, child);
  EXPECT_EQ(copied->getParent(), copy->getInnerContainer());
}

// Read back: the view clips its content to its rectangle, and a shown bar draws
// in its colour at 102 of 255 over the content.
TEST_F(ScrollViewTest, DrawsClippedWithItsBar) {
  auto* sv = makeScrollView(Size(40, 40), Size(40, 120));
  auto* red = Layout::create();
  red->setContentSize(Size(40, 60));
  red->setBackGroundColor(Color3B(255, 0, 0));
  red->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
  sv->addChild(red);
  sv->setScrollBarPositionFromCorner(Vec2(4, 4));
  sv->setScrollBarAutoHideEnabled(false);
  drawFrame(sv);
  EXPECT_TRUE(pixelIs(10, 20, test::kBlack));  // the top of the inner container is empty

  sv->jumpToBottom();
  nextFrame();
  const test::Pixel red255{255, 0, 0, 255};
  EXPECT_TRUE(pixelIs(10, 20, red255));        // content inside the view
  EXPECT_TRUE(pixelIs(10, 50, test::kBlack));  // content past the view's top is clipped
  EXPECT_TRUE(pixelIs(50, 20, test::kBlack));  // nothing right of the view
  // The bar body (x 30..42 around 36, y 4..14.7): 0.4 of (52, 65, 87) over red.
  EXPECT_TRUE(pixelIs(34, 9, test::Pixel{174, 26, 35, 255}, 6));
  EXPECT_TRUE(pixelIs(26, 9, red255));         // beside the bar
}

// Drags through the GL view: a vertical view ignores X; moves raise event 4;
// with bounce off, pushing into an edge raises only that edge's event.
TEST_F(ScrollViewTest, DragsAndEdges) {
  FakeClock clock;
  auto* sv = makeScrollView(Size(64, 64), Size(128, 256));
  drawFrame(sv);
  listen(sv);
  drag(Vec2(32, 10), Vec2(3, 10), 2, 0.6, clock);  // slow: no inertia
  EXPECT_TRUE(at(sv, 0, -172));
  EXPECT_EQ(events, (std::vector<int>{9, 4, 9, 4}));
  EXPECT_FALSE(sv->inertia());

  events.clear();
  sv->jumpToTop();
  events.clear();
  drag(Vec2(32, 50), Vec2(0, -10), 2, 0.6, clock);
  EXPECT_TRUE(at(sv, 0, -192));
  EXPECT_EQ(events, (std::vector<int>{9, 0, 9, 0}));

  // Bounce on: past the edge at half speed.
  sv->setBounceEnabled(true);
  events.clear();
  touch("begin", 32, 50);
  clock.advance(0.6);
  touch("move", 32, 40);
  EXPECT_TRUE(at(sv, 0, -202));
  clock.advance(0.6);
  touch("move", 32, 30);
  EXPECT_TRUE(at(sv, 0, -207));
  EXPECT_EQ(events, (std::vector<int>{9, 4, 0, 9, 4, 0}));
  touch("end", 32, 30);
  EXPECT_TRUE(sv->bouncingBack());
  events.clear();
  sv->update(0.5f);
  sv->update(0.6f);
  EXPECT_TRUE(at(sv, 0, -192));
  EXPECT_EQ(events, (std::vector<int>{9, 5, 9}));
  EXPECT_FALSE(sv->autoScrolling());
}

// A finger held on the view keeps its bar shown; lifting it restarts the fade.
TEST_F(ScrollViewTest, HeldFingerKeepsTheBar) {
  FakeClock clock;
  auto* sv = makeScrollView(Size(64, 64), Size(64, 256));
  drawFrame(sv);
  ScrollViewBar* bar = sv->verticalBar();
  bar->update(1.0f);
  EXPECT_EQ(bar->getDisplayedOpacity(), 0);
  touch("begin", 32, 10);
  clock.advance(0.6);
  touch("move", 32, 20);
  EXPECT_EQ(bar->getDisplayedOpacity(), 102);
  bar->update(1.0f);
  EXPECT_EQ(bar->getDisplayedOpacity(), 102);
  touch("end", 32, 20);
  bar->update(0.1f);
  EXPECT_EQ(bar->getDisplayedOpacity(), 51);
}

// Inertia from the recorded moves: none at 0.5 s or more, velocity clamped to
// 2,500 points per second, expected time = speed / 700; without bounce a fling
// stops exactly at the edge.
TEST_F(ScrollViewTest, InertiaStopsAtTheEdge) {
  FakeClock clock;
  auto* sv = makeScrollView(Size(64, 64), Size(64, 256));
  drawFrame(sv);
  drag(Vec2(32, 10), Vec2(0, 5), 2, 0.25, clock);
  EXPECT_FALSE(sv->inertia());

  sv->jumpToTop();
  drag(Vec2(32, 10), Vec2(0, 5), 2, 0.01, clock);
  ASSERT_TRUE(sv->inertia());
  EXPECT_NEAR(sv->velocity().y, 500.0f, 5.0f);
  EXPECT_NEAR(sv->expectedTime(), sv->velocity().y / 700.0f, 1e-4);

  sv->jumpToTop();
  drag(Vec2(32, 10), Vec2(3, 20), 2, 0.005, clock);
  ASSERT_TRUE(sv->inertia());
  EXPECT_EQ(sv->velocity(), Vec2(0, 2500));
  EXPECT_NEAR(sv->expectedTime(), 2500.0f / 700.0f, 1e-4);
  for (int i = 0; i < 600 && sv->inertia(); ++i) sv->update(1.0f / 60);
  EXPECT_FALSE(sv->inertia());
  EXPECT_NEAR(sv->getInnerContainerPosition().y, 0.0f, 1e-3);
  EXPECT_FALSE(sv->autoScrolling());
}

// With bounce on a fling runs past the edge, ages 64.28571 times faster there,
// then bounces back over 1 s raising the bounce event of its direction.
TEST_F(ScrollViewTest, InertiaBouncesBack) {
  FakeClock clock;
  auto* sv = makeScrollView(Size(64, 64), Size(64, 256));
  sv->setBounceEnabled(true);
  drawFrame(sv);
  listen(sv);
  drag(Vec2(32, 10), Vec2(0, 20), 2, 0.01, clock);
  ASSERT_TRUE(sv->inertia());
  int steps = 0;
  for (; steps < 600 && sv->inertia(); ++steps) sv->update(1.0f / 60);
  EXPECT_LT(steps, 60);  // far below the 3.57 s it takes inside the bounds
  EXPECT_GT(sv->getInnerContainerPosition().y, 0.0f);
  ASSERT_TRUE(sv->bouncingBack());
  events.clear();
  sv->update(0.5f);
  EXPECT_GT(sv->getInnerContainerPosition().y, 0.0f);
  sv->update(0.5f);
  EXPECT_TRUE(at(sv, 0, 0));
  EXPECT_EQ(events, (std::vector<int>{9, 6, 9}));
}

// Destinations of the timed and immediate movements; the corner and both forms
// need direction 3; eased and plain end at the same place.
TEST_F(ScrollViewTest, MovementDestinations) {
  using Move = void (*)(ScrollView*, bool timed);
  struct Case {
    const char* name;
    Move move;
    bool needsBoth;
    Vec2 want;  // from (-10, -50) in a 100 x 100 view onto 200 x 300
  } cases[] = {
      {"bottom", [](ScrollView* s, bool t) { t ? s->scrollToBottom(1, true) : s->jumpToBottom(); }, false, {-10, 0}},
      {"top", [](ScrollView* s, bool t) { t ? s->scrollToTop(1, false) : s->jumpToTop(); }, false, {-10, -200}},
      {"left", [](ScrollView* s, bool t) { t ? s->scrollToLeft(1, true) : s->jumpToLeft(); }, false, {0, -50}},
      {"right", [](ScrollView* s, bool t) { t ? s->scrollToRight(1, true) : s->jumpToRight(); }, false, {-100, -50}},
      {"top left", [](ScrollView* s, bool t) { t ? s->scrollToTopLeft(1, true) : s->jumpToTopLeft(); }, true,
       {0, -200}},
      {"top right", [](ScrollView* s, bool t) { t ? s->scrollToTopRight(1, true) : s->jumpToTopRight(); }, true,
       {-100, -200}},
      {"bottom left", [](ScrollView* s, bool t) { t ? s->scrollToBottomLeft(1, true) : s->jumpToBottomLeft(); },
       true, {0, 0}},
      {"bottom right", [](ScrollView* s, bool t) { t ? s->scrollToBottomRight(1, false) : s->jumpToBottomRight(); },
       true, {-100, 0}},
      {"percent vertical",
       [](ScrollView* s, bool t) { t ? s->scrollToPercentVertical(25, 1, true) : s->jumpToPercentVertical(25); },
       false, {-10, -150}},
      {"percent horizontal",
       [](ScrollView* s, bool t) { t ? s->scrollToPercentHorizontal(30, 1, true) : s->jumpToPercentHorizontal(30); },
       false, {-30, -50}},
      {"percent both",
       [](ScrollView* s, bool t) {
         t ? s->scrollToPercentBothDirection(Vec2(30, 100), 1, true) : s->jumpToPercentBothDirection(Vec2(30, 100));
       },
       true, {-30, 0}},
  };
  for (const Case& c : cases) {
    for (ScrollDir direction : {ScrollDir::BOTH, ScrollDir::VERTICAL}) {
      for (bool timed : {true, false}) {
        auto* sv = makeScrollView(Size(100, 100), Size(200, 300), direction);
        sv->setInnerContainerPosition(Vec2(-10, -50));
        c.move(sv, timed);
        if (timed) {
          sv->update(0.5f);
          sv->update(0.5f);
        }
        const Vec2 want = c.needsBoth && direction != ScrollDir::BOTH ? Vec2(-10, -50) : c.want;
        EXPECT_NEAR(sv->getInnerContainerPosition().x, want.x, 1e-3) << c.name << " " << timed;
        EXPECT_NEAR(sv->getInnerContainerPosition().y, want.y, 1e-3) << c.name << " " << timed;
      }
    }
  }
}

// A timed movement eases (quint) or not; a duration of 0 ends at once even with
// a frame time of 0; a press stops it.
TEST_F(ScrollViewTest, TimedMovementSteps) {
  auto* sv = makeScrollView(Size(100, 100), Size(100, 300));
  sv->scrollToBottom(1.0f, false);
  sv->update(0.5f);
  EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, -100.0f);
  sv->jumpToTop();
  sv->scrollToBottom(1.0f, true);
  sv->update(0.5f);
  EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, -200.0f + 200.0f * (1.0f - std::pow(0.5f, 5.0f)));

  sv->scrollToTop(0.0f, true);
  sv->update(0.0f);
  EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -200));
  EXPECT_FALSE(sv->autoScrolling());

  drawFrame(sv);
  sv->scrollToBottom(1.0f, true);
  touch("begin", 50, 50);
  EXPECT_FALSE(sv->autoScrolling());
  sv->update(0.5f);
  EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -200));
  touch("end", 50, 50);
}

// A focus move asked of the view goes to its inner container when that lays its
// children out in a line; with absolute placing the focus stays.
TEST_F(ScrollViewTest, FocusThroughTheInnerContainer) {
  using Focus = Widget::FocusDirection;
  auto* sv = makeScrollView(Size(64, 64), Size(64, 64));
  std::vector<Widget*> widgets;
  for (int i = 0; i < 3; ++i) {
    auto* w = Widget::create();
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(64, 20));
    sv->addChild(w);
    widgets.push_back(w);
  }
  sv->setLayoutType(Layout::Type::VERTICAL);
  sv->getInnerContainer()->forceDoLayout();
  widgets[1]->setFocused(true);
  EXPECT_EQ(sv->findNextFocusedWidget(Focus::DOWN, widgets[1]), widgets[2]);
  EXPECT_EQ(sv->findNextFocusedWidget(Focus::UP, widgets[2]), widgets[1]);
  sv->setLayoutType(Layout::Type::ABSOLUTE);
  EXPECT_EQ(sv->findNextFocusedWidget(Focus::DOWN, widgets[1]), widgets[1]);
  widgets[1]->setFocused(false);
  // Asked about itself at the top of the tree, the view is the answer (it hands
  // an absolute layout's search back to the widget's, which asked it again).
  EXPECT_EQ(sv->findNextFocusedWidget(Focus::DOWN, sv), sv);
}

// A child button dragged less than 7/160 inch still clicks; further it is
// un-highlighted, its release is a cancel, and the content scrolls.
TEST_F(ScrollViewTest, ChildTouchInterception) {
  FakeClock clock;
  auto* sv = makeScrollView(Size(64, 64), Size(64, 256));
  auto* button = Button::create();
  button->ignoreContentAdaptWithSize(false);
  button->setContentSize(Size(64, 256));
  button->setAnchorPoint(Vec2::ZERO);
  button->setName("b");
  sv->addChild(button);
  std::vector<std::string> calls;
  test::listen(button, &calls);
  drawFrame(sv);

  touch("begin", 32, 20);
  touch("move", 32, 27);  // 7 points < 7.13
  EXPECT_TRUE(button->isHighlighted());
  touch("end", 32, 27);
  EXPECT_EQ(calls, (std::vector<std::string>{"b.began", "b.moved", "b.ended", "b.click"}));
  EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -192));

  calls.clear();
  touch("begin", 32, 20);
  touch("move", 32, 28);
  EXPECT_FALSE(button->isHighlighted());
  touch("end", 32, 28);
  EXPECT_EQ(calls, (std::vector<std::string>{"b.began", "b.moved", "b.canceled"}));
  EXPECT_TRUE(at(sv, 0, -184));
}

}  // namespace
}  // namespace kite::ui
