#include "extensions/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "extensions/ExtensionFixture.h"
#include "foundation/Touch.h"
#include "nodes/Layer.h"
#include "text/Label.h"
#include "platform/ios/Device.h"
#include "support/Pixels.h"

namespace kite {
namespace {

using extension::ScrollView;
using extension::ScrollViewDelegate;
using Direction = ScrollView::Direction;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kYellow;

// The offset at every scroll report, the scale at every zoom report.
struct Recorder : ScrollViewDelegate {
  void scrollViewDidScroll(ScrollView* view) override { scrolls.push_back(view->getContentOffset()); }
  void scrollViewDidZoom(ScrollView* view) override { zooms.push_back(view->getZoomScale()); }
  std::vector<Vec2> scrolls;
  std::vector<float> zooms;
};

// Keeps the tween steps it is given.
class TweenRecordingView : public ScrollView {
 public:
  static TweenRecordingView* create(Size size) {
    auto* view = new TweenRecordingView();
    view->initWithViewSize(size);
    view->autorelease();
    return view;
  }
  void updateTweenAction(float value, const std::string& key) override {
    keys.push_back(key);
    values.push_back(value);
    ScrollView::updateTweenAction(value, key);
  }
  std::vector<std::string> keys;
  std::vector<float> values;
};

::testing::AssertionResult near(Vec2 got, Vec2 want, float tolerance = 0.01f) {
  if (std::fabs(got.x - want.x) <= tolerance && std::fabs(got.y - want.y) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y
                                       << ")";
}

class ScrollViewTest : public test::ExtensionFrameTest {
 protected:
  // A full-window view over 640 x 640 content: offsets range over [-576, 0].
  ScrollView* shownView(Vec2 offset = Vec2(-200, -200), Size content = Size(640, 640)) {
    auto* view = ScrollView::create(Size(kSize, kSize));
    view->setContentSize(content);
    view->setContentOffset(offset);
    view->setDelegate(&rec);
    drawFrame(view);
    rec.scrolls.clear();
    return view;
  }
  // A drag of finger 1 from (20, 20): a step of (10, 10) crosses the threshold, then `step`.
  void dragBy(Vec2 step) {
    touch("begin", 1, 20, 20);
    touch("move", 1, 30, 30);
    touch("move", 1, 30 + step.x, 30 + step.y);
  }
  Recorder rec;
};

// The move threshold is 7/160 inch at the host screen's 163 dpi (about 7.13
// points): a shorter drag moves nothing and starts no deceleration; the first
// step past it reports a scroll without moving, the next one moves.
TEST_F(ScrollViewTest, DragThreshold) {
  ASSERT_EQ(Device::getDPI(), 163);
  auto* view = shownView();
  touch("begin", 1, 30, 20);
  EXPECT_TRUE(view->isDragging());
  touch("move", 1, 30, 27);
  EXPECT_FALSE(view->isTouchMoved());
  touch("end", 1, 30, 27);
  tick(5);
  EXPECT_TRUE(rec.scrolls.empty());
  EXPECT_EQ(view->getContentOffset(), Vec2(-200, -200));

  touch("begin", 1, 30, 20);
  touch("move", 1, 30, 28);
  EXPECT_TRUE(view->isTouchMoved());
  ASSERT_EQ(rec.scrolls.size(), 1u);
  EXPECT_EQ(view->getContentOffset(), Vec2(-200, -200));
  touch("move", 1, 34, 43);
  EXPECT_TRUE(near(view->getContentOffset(), Vec2(-196, -185), 0.05f));
  touch("cancel", 1, 34, 43);
  EXPECT_FALSE(view->isDragging());
}

// Outside the allowed range an axis moves 0.35 of the finger; a bound
// itself counts as inside; a single-axis view ignores the other axis.
TEST_F(ScrollViewTest, DragOutsideTheRangeIsDamped) {
  struct Case {
    Direction direction;
    Vec2 start;
    Vec2 moved;
  } cases[] = {
      {Direction::BOTH, Vec2(-200, -200), Vec2(10, 10)},
      {Direction::BOTH, Vec2(-200, 20), Vec2(10, 3.5f)},
      {Direction::BOTH, Vec2(0, 0), Vec2(10, 10)},
      {Direction::BOTH, Vec2(-600, 30), Vec2(3.5f, 3.5f)},
      {Direction::VERTICAL, Vec2(-200, 20), Vec2(0, 3.5f)},
      {Direction::HORIZONTAL, Vec2(-600, -200), Vec2(3.5f, 0)},
  };
  auto* view = shownView();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << int(c.direction) << " from " << c.start.x << "," << c.start.y);
    view->setDirection(c.direction);
    view->setContentOffset(c.start);
    dragBy(Vec2(10, 10));
    EXPECT_TRUE(near(view->getContentOffset(), c.start + c.moved, 0.05f));
    touch("cancel", 1, 0, 0);
  }
}

// After a drag the container glides on by its last step, ×0.95 a frame; it
// stops once both components are down to 1, or past the insets (0.2 of the
// view beyond the range), and then slides back into the range.
TEST_F(ScrollViewTest, DecelerationDecaysStopsAndRelocates) {
  auto* view = shownView();
  dragBy(Vec2(0, 20));
  const Vec2 released = view->getContentOffset();
  EXPECT_TRUE(near(released, Vec2(-200, -180), 0.05f));
  const float step = released.y + 200;  // the drag's last step
  rec.scrolls.clear();
  touch("end", 1, 30, 50);
  tick(4);  // a new timer's first frame only starts its clock
  ASSERT_GE(rec.scrolls.size(), 3u);
  EXPECT_TRUE(near(rec.scrolls[0], released + Vec2(0, step)));
  EXPECT_TRUE(near(rec.scrolls[1], rec.scrolls[0] + Vec2(0, step * 0.95f)));
  EXPECT_TRUE(near(rec.scrolls[2], rec.scrolls[1] + Vec2(0, step * 0.95f * 0.95f)));
  tick(60);
  float highest = -1000;
  for (Vec2 p : rec.scrolls) highest = std::max(highest, p.y);
  EXPECT_GT(highest, 12.8f);         // it went past the inset
  EXPECT_LT(highest, 12.8f + 20.0f);  // and stopped there
  EXPECT_EQ(view->getContentOffset(), Vec2(-200, 0));
  EXPECT_TRUE(near(rec.scrolls.back(), Vec2(-200, 0)));

  // A step of 2 inside the range: 14 steps until it is down to 1, no relocation.
  view->setContentOffset(Vec2(-200, -200));
  dragBy(Vec2(0, 2));
  touch("end", 1, 30, 32);
  rec.scrolls.clear();
  tick(40);
  EXPECT_EQ(rec.scrolls.size(), 14u);
  EXPECT_TRUE(near(view->getContentOffset(), Vec2(-200, -198 + 40 * (1 - std::pow(0.95f, 14.0f))), 0.2f));
}

// Content narrower and lower than the view comes to rest with its left edge
// on the view's left (x at the maximum offset) and its top on the view's top
// (y at the minimum offset).
TEST_F(ScrollViewTest, SmallContentRestsTopLeft) {
  auto* view = shownView(Vec2(10, 10), Size(20, 20));
  EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
  EXPECT_EQ(view->minContainerOffset(), Vec2(44, 44));
  dragBy(Vec2(0, 2));
  touch("end", 1, 30, 32);
  tick(30);
  EXPECT_EQ(view->getContentOffset(), Vec2(0, 44));
}

// With bouncing off no drag, deceleration or plain offset leaves the range;
// an animated offset does, reporting every frame of its 0.15 s.
TEST_F(ScrollViewTest, BounceOffKeepsTheRangeExceptAnimated) {
  auto* view = shownView(Vec2(-10, -570));
  view->setBounceable(false);
  dragBy(Vec2(25, -25));
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -576));
  touch("end", 1, 55, 5);
  tick(30);
  ASSERT_FALSE(rec.scrolls.empty());
  for (Vec2 p : rec.scrolls) EXPECT_TRUE(p.x <= 0 && p.x >= -576 && p.y <= 0 && p.y >= -576) << p.x << "," << p.y;

  view->setContentOffset(Vec2(50, -700));
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -576));

  rec.scrolls.clear();
  view->setContentOffset(Vec2(50, 50), true);
  tick(12);
  EXPECT_EQ(view->getContentOffset(), Vec2(50, 50));
  EXPECT_GE(rec.scrolls.size(), 9u);  // one a frame for 0.15 s, then the stop
  EXPECT_EQ(rec.scrolls.back(), Vec2(50, 50));
  const size_t reports = rec.scrolls.size();
  tick(3);
  EXPECT_EQ(rec.scrolls.size(), reports);
}

// Two fingers zoom about their midpoint, clamped to [min, max] scale (the
// minimum wins over a lower maximum); two fingers landing on one point
// give no length to scale by and do not zoom.
TEST_F(ScrollViewTest, PinchZoomsAboutTheMidpoint) {
  auto* view = shownView(Vec2(-100, -100));
  view->setMinScale(0.5f);
  view->setMaxScale(2.0f);
  touch("begin", 1, 20, 30);
  touch("begin", 2, 40, 30);
  EXPECT_FALSE(view->isDragging());
  touch("move", 2, 50, 30);
  EXPECT_FLOAT_EQ(view->getZoomScale(), 1.5f);
  EXPECT_TRUE(near(view->getContainer()->convertToWorldSpace(Vec2(130, 130)), Vec2(30, 30)));
  ASSERT_EQ(rec.zooms.size(), 1u);
  EXPECT_EQ(rec.scrolls.size(), 1u);  // the re-centring
  touch("move", 1, 0, 30);  // 2.5 asked
  EXPECT_FLOAT_EQ(view->getZoomScale(), 2.0f);
  touch("end", 1, 0, 30);
  touch("end", 2, 50, 30);

  view->setMinScale(3.0f);
  view->setZoomScale(1.0f);
  EXPECT_FLOAT_EQ(view->getZoomScale(), 3.0f);

  view->setMinScale(0.5f);
  view->setZoomScale(1.0f);
  rec.zooms.clear();
  touch("begin", 1, 20, 30);
  touch("begin", 2, 20, 30);
  touch("move", 2, 40, 30);
  EXPECT_FLOAT_EQ(view->getZoomScale(), 1.0f);
  EXPECT_TRUE(rec.zooms.empty());
}

// An animated zoom runs a tween keyed "zoomScale" on the view; no time or the
// current scale zooms at once or not at all.
TEST_F(ScrollViewTest, AnimatedZoomTweens) {
  auto* view = TweenRecordingView::create(Size(kSize, kSize));
  view->setMaxScale(2.0f);
  drawFrame(view);
  view->setZoomScaleInDuration(2.0f, 0.1f);
  tick(10);
  ASSERT_FALSE(view->keys.empty());
  for (const auto& key : view->keys) EXPECT_EQ(key, "zoomScale");
  EXPECT_FLOAT_EQ(view->values.back(), 2.0f);
  EXPECT_FLOAT_EQ(view->getZoomScale(), 2.0f);

  view->setZoomScaleInDuration(2.0f, 0.1f);
  EXPECT_EQ(view->getNumberOfRunningActions(), 0);
  view->setZoomScaleInDuration(1.0f, 0);
  EXPECT_FLOAT_EQ(view->getZoomScale(), 1.0f);
}

// A third finger is taken but neither drags nor zooms; a fourth is refused;
// after a finger lifts the other two pinch again; a second finger landing
// once a drag has moved is refused.
TEST_F(ScrollViewTest, FingerCounts) {
  auto* view = shownView(Vec2(-100, -100));
  view->setMaxScale(4.0f);
  std::vector<Touch*> t;
  auto at = [&](int i, float x, float y) {
    t[i]->setTouchInfo(i, x, kSize - y);
    return t[i];
  };
  for (int i = 0; i < 4; ++i) t.push_back(new Touch());
  EXPECT_TRUE(view->onTouchBegan(at(0, 20, 30), nullptr));
  EXPECT_TRUE(view->onTouchBegan(at(1, 40, 30), nullptr));
  EXPECT_TRUE(view->onTouchBegan(at(2, 30, 40), nullptr));
  EXPECT_FALSE(view->onTouchBegan(at(3, 30, 50), nullptr));
  view->onTouchMoved(at(1, 60, 30), nullptr);
  view->onTouchMoved(at(0, 10, 10), nullptr);
  EXPECT_FLOAT_EQ(view->getZoomScale(), 1.0f);
  EXPECT_EQ(view->getContentOffset(), Vec2(-100, -100));
  view->onTouchEnded(at(2, 30, 40), nullptr);
  view->onTouchMoved(at(1, 70, 30), nullptr);
  EXPECT_GT(view->getZoomScale(), 1.0f);
  view->onTouchEnded(at(0, 10, 10), nullptr);
  view->onTouchEnded(at(1, 70, 30), nullptr);
  EXPECT_FALSE(view->isDragging());

  EXPECT_TRUE(view->onTouchBegan(at(0, 20, 30), nullptr));
  view->onTouchMoved(at(0, 20, 40), nullptr);
  EXPECT_TRUE(view->isTouchMoved());
  EXPECT_FALSE(view->onTouchBegan(at(1, 40, 30), nullptr));
  view->onTouchCancelled(at(0, 20, 40), nullptr);
  for (Touch* touch : t) touch->release();
}

// The view rectangle is in world coordinates through every ancestor's scale,
// a mirrored axis measured from its far edge; a node is visible when it meets
// the window mapped into the container.
TEST_F(ScrollViewTest, ViewRectAndVisibleNodes) {
  auto* parent = Node::create();
  parent->setScale(2.0f);
  auto* view = ScrollView::create(Size(10, 8));
  view->setPosition(5, 4);
  parent->addChild(view);
  EXPECT_TRUE(view->getViewRect().equals(Rect(10, 8, 20, 16)));
  view->setScaleX(-1.0f);  // mirrored about its centre: the same window
  EXPECT_TRUE(view->getViewRect().equals(Rect(10, 8, 20, 16)));
  view->setScaleX(1.0f);

  view->setContentSize(Size(100, 100));
  view->setContentOffset(Vec2(-20, -30));
  view->setZoomScale(2.0f);  // above the maximum of 1: no change
  auto* inside = Node::create();
  inside->setContentSize(Size(2, 2));
  inside->setPosition(25, 35);
  auto* outside = Node::create();
  outside->setContentSize(Size(2, 2));
  outside->setPosition(50, 35);
  view->addChild(inside);
  view->addChild(outside);
  EXPECT_EQ(inside->getParent(), view->getContainer());
  EXPECT_TRUE(view->isNodeVisible(inside));
  EXPECT_FALSE(view->isNodeVisible(outside));
  EXPECT_TRUE(view->hasVisibleParents());
  parent->setVisible(false);
  EXPECT_FALSE(view->hasVisibleParents());
}

// A null container is ignored; a new one is anchored at its lower left and
// replaces the old; the current one may be set again; a container that
// outlives its view mid-scroll does not call into it.
TEST_F(ScrollViewTest, Containers) {
  auto* view = shownView();
  Node* first = view->getContainer();
  first->retain();
  view->setContainer(nullptr);
  EXPECT_EQ(view->getContainer(), first);
  auto* second = Node::create();
  second->setAnchorPoint(Vec2(0.5f, 0.5f));
  second->ignoreAnchorPointForPosition(true);
  view->setContainer(second);
  EXPECT_EQ(view->getContainer(), second);
  EXPECT_EQ(first->getParent(), nullptr);
  first->release();
  EXPECT_EQ(second->getAnchorPoint(), Vec2(0, 0));
  EXPECT_FALSE(second->isIgnoreAnchorPointForPosition());
  view->setContainer(second);
  EXPECT_EQ(view->getContainer(), second);
  EXPECT_EQ(second->getParent(), view);

  second->retain();
  view->setContentOffset(Vec2(-30, -30), true);
  view->removeFromParentAndCleanup(false);  // the view goes, its container stays
  tick();
  EXPECT_EQ(second->getParent(), nullptr);
  Director::getInstance()->getRunningScene()->addChild(second);  // running again
  tick(12);
  second->removeFromParent();
  second->release();
}

// The view holds its container: a label set as the container, taken out of
// the view and dropped by its pool stays alive for the view's destructor,
// which stops the container's scroll (a script's sequence that freed it).
TEST_F(ScrollViewTest, ContainerTakenOutOfTheViewIsHeld) {
  auto* view = ScrollView::create(Size(kSize, kSize));
  view->retain();
  auto* label = Label::create();
  view->setContainer(label);
  label->removeFromParent();
  tick();  // the pool lets go of the label
  EXPECT_EQ(view->getContainer(), label);
  view->release();
}

// A view from the bare constructor (no init) takes children and answers
// offsets and sizes; the view itself or a parent is no container.
TEST_F(ScrollViewTest, BareViewAndRefusedContainers) {
  auto* bare = new ScrollView();
  bare->addChild(Node::create());
  EXPECT_EQ(bare->getContentOffset(), Vec2::ZERO);
  bare->setContentSize(Size(5, 5));
  EXPECT_TRUE(bare->getContentSize().equals(Size(5, 5)));
  bare->setZoomScale(2);
  bare->release();

  auto* parent = Node::create();
  auto* view = ScrollView::create(Size(kSize, kSize));
  parent->addChild(view);
  Node* container = view->getContainer();
  view->setContainer(view);
  view->setContainer(parent);
  EXPECT_EQ(view->getContainer(), container);
  EXPECT_EQ(container->getParent(), view);
}

// Clipping: pixels read back from whole frames over a blue backdrop; each
// view's content is a red layer that covers the whole window.
class ScrollViewClipTest : public test::ExtensionFrameTest {
 protected:
  // A view at `pos` (in its parent) whose content covers the window.
  static ScrollView* redView(Vec2 pos, Size size, Vec2 worldPos) {
    auto* view = ScrollView::create(size);
    view->setPosition(pos);
    auto* red = LayerColor::create(test::kRed4B, kSize, kSize);
    red->setPosition(-worldPos);
    view->addChild(red);
    return view;
  }
  // The backdrop, the content, then a yellow corner drawn after it.
  void draw(Node* content) {
    auto* root = Node::create();
    root->addChild(LayerColor::create(test::kBlue4B, kSize, kSize), -1);
    root->addChild(content);
    auto* corner = LayerColor::create(Color4B(255, 255, 0, 255), 8, 8);
    corner->setPosition(56, 0);
    root->addChild(corner, 1);
    drawFrame(root);
  }
};

// Children draw only inside the view rectangle; the scissor is off after it.
TEST_F(ScrollViewClipTest, ChildrenDrawInsideTheView) {
  auto* view = redView(Vec2(16, 16), Size(32, 32), Vec2(16, 16));
  draw(view);
  EXPECT_TRUE(pixelIs(32, 32, kRed));    // inside the view
  EXPECT_TRUE(pixelIs(8, 8, kBlue));     // below left of it
  EXPECT_TRUE(pixelIs(52, 40, kBlue));   // right of it
  EXPECT_TRUE(pixelIs(40, 52, kBlue));   // above it
  EXPECT_TRUE(pixelIs(60, 4, kYellow));  // drawn after: no scissor left on

  view->setClippingToBounds(false);
  nextFrame();
  EXPECT_TRUE(pixelIs(8, 8, kRed));  // unclipped, the content covers the window
}

// Inside an ancestor's scissor a view draws in the intersection, and the
// ancestor's scissor is back for what the ancestor draws after it.
TEST_F(ScrollViewClipTest, NestedViewDrawsInTheIntersection) {
  auto* outer = ScrollView::create(Size(40, 40));
  outer->addChild(redView(Vec2(24, 24), Size(32, 32), Vec2(24, 24)));
  auto* green = LayerColor::create(test::kGreen4B, kSize, 10);
  outer->addChild(green, 1);
  draw(outer);
  EXPECT_TRUE(pixelIs(30, 30, kRed));    // in both views
  EXPECT_TRUE(pixelIs(20, 20, kBlue));   // in the outer view only
  EXPECT_TRUE(pixelIs(50, 50, kBlue));   // in the inner view only
  EXPECT_TRUE(pixelIs(5, 5, kGreen));    // after the inner view, under the outer scissor again
  EXPECT_TRUE(pixelIs(50, 5, kBlue));    // the green strip outside the outer view
  EXPECT_TRUE(pixelIs(60, 4, kYellow));  // after the outer view: no scissor
}

// A view outside its ancestor's scissor leaves that scissor as it is: its
// children draw under it.
TEST_F(ScrollViewClipTest, DisjointNestedViewDrawsUnderTheAncestorScissor) {
  auto* outer = ScrollView::create(Size(40, 40));
  outer->addChild(redView(Vec2(44, 44), Size(16, 16), Vec2(44, 44)));
  draw(outer);
  EXPECT_TRUE(pixelIs(10, 10, kRed));    // the ancestor's rectangle
  EXPECT_TRUE(pixelIs(50, 50, kBlue));   // the inner view's own rectangle
  EXPECT_TRUE(pixelIs(60, 4, kYellow));  // after the outer view: no scissor
}

}  // namespace
}  // namespace kite
