#include "ui/PageView.h"

#include <cmath>
#include <string>
#include <vector>

#include "foundation/ObjectFactory.h"
#include "support/FakeClock.h"
#include "ui/Button.h"
#include "ui/LayoutComponent.h"
#include "ui/TouchFixture.h"

namespace kite::ui {
namespace {

using kite::test::FakeClock;
using PageDir = PageView::Direction;

const Color3B kPageColors[] = {Color3B(255, 0, 0), Color3B(0, 255, 0), Color3B(0, 0, 255)};

Layout* page(const Color3B& color) {
  auto* layout = Layout::create();
  layout->setBackGroundColor(color);
  layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
  return layout;
}

// Drag steps and releases of exact sizes (touches carry the unprojection's rounding).
class ProbePageView : public PageView {
 public:
  KT_CREATE_FUNC(ProbePageView)
  void dragBy(const Vec2& delta) { dragStep(delta); }
  void release() { handleReleaseLogic(nullptr); }
};

// A view filling the 64 x 64 frame with three coloured pages.
ProbePageView* makePageView(PageDir direction = PageDir::HORIZONTAL) {
  auto* pv = ProbePageView::create();
  pv->setDirection(direction);
  pv->setContentSize(Size(64, 64));
  for (const Color3B& color : kPageColors) pv->addPage(page(color));
  return pv;
}

// Positions reached through touches carry the unprojection's rounding (< 0.5%).
::testing::AssertionResult pageAt(PageView* pv, ssize_t index, float x, float y) {
  const Vec2 got = pv->getPage(index)->getPosition();
  if (std::fabs(got.x - x) < 0.1f && std::fabs(got.y - y) < 0.1f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "page " << index << " at (" << got.x << ", " << got.y << ")";
}

class PageViewTest : public test::TouchFrameTest {
 protected:
  void listen(PageView* pv) {
    pv->addEventListener([this](Ref*, PageView::EventType e) { events.push_back(static_cast<int>(e)); });
    pv->addKTSEventListener([this](Ref*, int e) { general.push_back(e); });
  }
  void drag(Vec2 from, const std::vector<Vec2>& path) {
    touch("begin", from.x, from.y);
    for (const Vec2& to : path) touch("move", to.x, to.y);
    touch("end", path.back().x, path.back().y);
  }
  // One frame dt seconds after the last.
  void frameAfter(double dt) {
    clock.advance(dt);
    nextFrame();
  }
  FakeClock clock;
  std::vector<int> events;
  std::vector<int> general;
};

// Pages sit side by side from the current one; the first page is never dragged
// off the left edge, the last never off the right one.
TEST_F(PageViewTest, EndPagesStayAtTheEdges) {
  auto* pv = makePageView();
  drawFrame(pv);
  for (ssize_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(pageAt(pv, i, 64.0f * i, 0));
    EXPECT_TRUE(pv->getPage(i)->getContentSize().equals(Size(64, 64)));
  }
  touch("begin", 20, 32);
  touch("move", 40, 32);
  EXPECT_TRUE(pageAt(pv, 0, 0, 0));
  touch("move", 20, 32);
  EXPECT_TRUE(pageAt(pv, 0, -20, 0));
  touch("move", 50, 32);  // back past the start
  EXPECT_TRUE(pageAt(pv, 0, 0, 0));
  touch("end", 50, 32);
  frameAfter(0.3);
  EXPECT_EQ(pv->getCurPageIndex(), 0);
  EXPECT_TRUE(pageAt(pv, 0, 0, 0));

  pv->setCurPageIndex(2);
  nextFrame();
  EXPECT_TRUE(pageAt(pv, 2, 0, 0));
  drag(Vec2(40, 32), {Vec2(10, 32)});
  EXPECT_TRUE(pageAt(pv, 2, 0, 0));
  frameAfter(0.3);
  EXPECT_EQ(pv->getCurPageIndex(), 2);

  // A new direction waits for the next layout to place the pages, and then
  // limits the drag by the view's height.
  auto* column = PageView::create();
  column->setContentSize(Size(64, 32));
  for (const Color3B& color : kPageColors) column->addPage(page(color));
  drawFrame(column);
  column->setDirection(PageDir::VERTICAL);
  nextFrame();
  EXPECT_TRUE(pageAt(column, 1, 64, 0));
  column->setCurPageIndex(0);
  nextFrame();
  EXPECT_TRUE(pageAt(column, 1, 0, -32));
  touch("begin", 32, 12);
  touch("move", 32, 22);
  EXPECT_TRUE(pageAt(column, 0, 0, 10));
  touch("move", 32, 2);
  EXPECT_TRUE(pageAt(column, 0, 0, 0));
  touch("end", 32, 2);
}

// A release turns the page when it was dragged at least the threshold (half a
// page unless a custom one is set; the comparisons include equality), in either
// direction, horizontally or vertically.
TEST_F(PageViewTest, ThresholdTurnsThePage) {
  struct Case {
    PageDir direction;
    float custom;  // 0: none
    ssize_t start;
    Vec2 drag;
    ssize_t expected;
  } cases[] = {
      {PageDir::HORIZONTAL, 0, 0, Vec2(-32, 0), 1},  // exactly half a page
      {PageDir::HORIZONTAL, 0, 0, Vec2(-31, 0), 0},
      {PageDir::HORIZONTAL, 0, 1, Vec2(32, 0), 0},
      {PageDir::HORIZONTAL, 0, 1, Vec2(31, 0), 1},
      {PageDir::HORIZONTAL, 10, 0, Vec2(-10, 0), 1},
      {PageDir::HORIZONTAL, 10, 0, Vec2(-9, 0), 0},
      {PageDir::VERTICAL, 0, 0, Vec2(0, 32), 1},
      {PageDir::VERTICAL, 0, 1, Vec2(0, -32), 0},
      {PageDir::VERTICAL, 0, 1, Vec2(0, -20), 1},
  };
  for (const auto& c : cases) {
    const std::string label = std::to_string(static_cast<int>(c.direction)) + " " + std::to_string(c.custom) + " " +
                              std::to_string(c.drag.x) + "," + std::to_string(c.drag.y);
    auto* pv = makePageView(c.direction);
    if (c.custom > 0) pv->setCustomScrollThreshold(c.custom);
    pv->setCurPageIndex(c.start);
    drawFrame(pv);
    pv->dragBy(c.drag);
    pv->release();
    EXPECT_EQ(pv->getCurPageIndex(), c.expected) << label;
    for (int i = 0; i < 3; ++i) frameAfter(0.1);
    EXPECT_TRUE(pageAt(pv, c.expected, 0, 0)) << label;
    EXPECT_FLOAT_EQ(pv->getCustomScrollThreshold(), c.custom > 0 ? c.custom : 32) << label;
  }
}

// Every turn takes 0.2 s at constant speed and raises page-turning once, at its end.
TEST_F(PageViewTest, TurnTakesAFifthOfASecond) {
  auto* pv = makePageView();
  listen(pv);
  drawFrame(pv);
  pv->dragBy(Vec2(-16, 0));
  pv->dragBy(Vec2(-16, 0));
  pv->release();
  EXPECT_TRUE(pageAt(pv, 1, 32, 0));
  for (float left : {24.0f, 16.0f, 8.0f}) {
    frameAfter(0.05);
    EXPECT_TRUE(pageAt(pv, 1, left, 0));
  }
  // Half-way: the first page's right part on the left, the second beside it.
  EXPECT_TRUE(pixelIs(4, 32, test::Pixel{255, 0, 0, 255}));
  EXPECT_TRUE(pixelIs(20, 32, test::Pixel{0, 255, 0, 255}));
  frameAfter(0.045);
  EXPECT_TRUE(events.empty());
  frameAfter(0.01);
  EXPECT_TRUE(pageAt(pv, 1, 0, 0));
  EXPECT_TRUE(pageAt(pv, 2, 64, 0));
  EXPECT_EQ(events, (std::vector<int>{0}));
  EXPECT_EQ(general, events);
  frameAfter(0.1);
  EXPECT_EQ(events.size(), 1u);

  // A turn of the current page, already in place, ends on the next frame.
  events.clear();
  pv->scrollToPage(1);
  pv->scrollToPage(7);  // outside: nothing
  EXPECT_TRUE(events.empty());
  frameAfter(0.0);
  EXPECT_EQ(events, (std::vector<int>{0}));
}

// Inserting before the current page keeps the index, so the page shown changes
// at the next layout; any layout snaps the pages and stops a movement silently.
TEST_F(PageViewTest, LayoutSnapsThePages) {
  auto* pv = makePageView();
  listen(pv);
  pv->setCurPageIndex(1);
  drawFrame(pv);
  Layout* shown = pv->getPage(1);
  auto* inserted = page(Color3B(255, 255, 0));
  pv->insertPage(inserted, 0);
  pv->insertPage(inserted, 0);  // already a page: nothing
  pv->insertPage(page(Color3B::WHITE), -1);
  EXPECT_EQ(pv->getPages().size(), 4);
  EXPECT_EQ(pv->getCurPageIndex(), 1);
  nextFrame();
  EXPECT_NE(pv->getPage(1), shown);
  EXPECT_TRUE(pageAt(pv, 0, -64, 0));
  EXPECT_TRUE(pageAt(pv, 2, 64, 0));
  EXPECT_TRUE(pixelIs(32, 32, test::Pixel{255, 0, 0, 255}));  // the old first page, now second

  // A layout in the middle of a turn snaps the pages and ends it without an event.
  pv->scrollToPage(2);
  frameAfter(0.1);
  EXPECT_TRUE(pageAt(pv, 2, 32, 0));
  pv->setCurPageIndex(1);
  frameAfter(0.0);  // the visit lays out
  EXPECT_TRUE(pageAt(pv, 1, 0, 0));
  EXPECT_TRUE(pageAt(pv, 2, 64, 0));
  for (int i = 0; i < 3; ++i) frameAfter(0.1);
  EXPECT_TRUE(pageAt(pv, 2, 64, 0));
  EXPECT_TRUE(events.empty());

  // Removing the last page lowers the index; a drag before the next layout
  // holds the new last page at the edge.
  pv->setCurPageIndex(3);
  nextFrame();
  pv->removePage(pv->getPage(3));
  EXPECT_EQ(pv->getCurPageIndex(), 2);
  EXPECT_EQ(pv->getPages().size(), 3);
  touch("begin", 40, 32);
  touch("move", 20, 32);
  EXPECT_TRUE(pageAt(pv, 2, 0, 0));
  touch("end", 20, 32);
  nextFrame();
  EXPECT_TRUE(pageAt(pv, 2, 0, 0));
  pv->removeAllPages();
  EXPECT_EQ(pv->getCurPageIndex(), -1);
  EXPECT_EQ(pv->getChildrenCount(), 0);
  EXPECT_EQ(pv->getPage(0), nullptr);
}

// A child button dragged at most 5 points still clicks; further its press is
// cancelled and the pages follow the finger.
TEST_F(PageViewTest, ChildButtonPress) {
  auto* pv = makePageView();
  auto* button = Button::create();
  button->ignoreContentAdaptWithSize(false);
  button->setContentSize(Size(64, 64));
  button->setAnchorPoint(Vec2::ZERO);
  button->setName("b");
  std::vector<std::string> calls;
  test::listen(button, &calls);
  pv->addWidgetToPage(button, 0, false);
  pv->addWidgetToPage(Widget::create(), 5, false);  // no such page, no forceCreate
  EXPECT_EQ(pv->getPages().size(), 3);
  drawFrame(pv);

  drag(Vec2(40, 32), {Vec2(35, 32)});
  EXPECT_EQ(calls, (std::vector<std::string>{"b.began", "b.moved", "b.ended", "b.click"}));
  EXPECT_TRUE(pageAt(pv, 0, 0, 0));

  calls.clear();
  touch("begin", 40, 32);
  touch("move", 34, 32);
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_TRUE(pageAt(pv, 0, -6, 0));
  touch("end", 34, 32);
  EXPECT_EQ(calls, (std::vector<std::string>{"b.began", "b.moved", "b.canceled"}));
  for (int i = 0; i < 3; ++i) frameAfter(0.1);
  EXPECT_TRUE(pageAt(pv, 0, 0, 0));
  EXPECT_EQ(pv->getCurPageIndex(), 0);
}

// The layout component sizes a page view, places its pages and goes on into
// each page's own components; a subclass is refreshed the common way, which
// leaves the pages to the next visit.
TEST_F(PageViewTest, LayoutComponentRefreshesThePages) {
  for (bool exact : {true, false}) {
    SCOPED_TRACE(exact ? "PageView" : "subclass");
    auto* parent = Layout::create();
    parent->setContentSize(Size(64, 64));
    PageView* pv = exact ? PageView::create() : makePageView();
    if (exact)
      for (const Color3B& color : kPageColors) pv->addPage(page(color));
    pv->setContentSize(Size(64, 64));
    parent->addChild(pv);
    pv->forceDoLayout();
    auto* marker = Widget::create();
    marker->setContentSize(Size(10, 10));
    marker->setAnchorPoint(Vec2::ZERO);
    marker->setPosition(Vec2(50, 0));
    pv->addWidgetToPage(marker, 1, false);
    LayoutComponent::bindLayoutComponent(marker)->setHorizontalEdge(LayoutComponent::HorizontalEdge::Right);

    LayoutComponent* component = LayoutComponent::bindLayoutComponent(pv);
    component->setPercentWidthEnabled(true);
    component->setPercentWidth(1.0f);
    parent->setContentSize(Size(100, 64));
    component->refreshLayout();
    EXPECT_TRUE(pv->getContentSize().equals(Size(100, 64)));
    EXPECT_TRUE(pageAt(pv, 1, exact ? 100 : 64, 0));
    EXPECT_EQ(pv->getPage(2)->getContentSize().width, exact ? 100 : 64);
    // Still 4 points from its page's right edge.
    EXPECT_FLOAT_EQ(marker->getPositionX(), exact ? 86 : 50);
  }
}

// Pages are refused when null, parented elsewhere or already pages.
TEST_F(PageViewTest, OnlyAdoptedPagesAreListed) {
  auto* pv = PageView::create();
  pv->addPage(nullptr);
  pv->insertPage(nullptr, 0);
  auto* elsewhere = Layout::create();
  Layout::create()->addChild(elsewhere);
  auto* once = Layout::create();
  pv->addPage(once);
  for (Layout* layout : {elsewhere, once}) {
    pv->addPage(layout);
    pv->insertPage(layout, 0);
    pv->insertPage(layout, 5);
  }
  ASSERT_EQ(pv->getPages().size(), 1u);
  EXPECT_EQ(pv->getPages().at(0), once);
  EXPECT_NE(elsewhere->getParent(), pv);
}

// Made by name; a clone has the settings and copies of the pages.
TEST_F(PageViewTest, FactoryAndClone) {
  auto* made = dynamic_cast<PageView*>(ObjectFactory::getInstance()->createObject("PageView"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->getDescription(), "PageView");
  EXPECT_TRUE(made->isClippingEnabled());
  made->setLayoutType(Layout::Type::VERTICAL);
  EXPECT_EQ(made->getLayoutType(), Layout::Type::ABSOLUTE);

  auto* pv = makePageView(PageDir::VERTICAL);
  pv->setCustomScrollThreshold(12);
  listen(pv);
  auto* copy = dynamic_cast<PageView*>(pv->clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getDirection(), PageDir::VERTICAL);
  EXPECT_TRUE(copy->isUsingCustomScrollThreshold());
  EXPECT_FLOAT_EQ(copy->getCustomScrollThreshold(), 12);
  ASSERT_EQ(copy->getPages().size(), 3);
  EXPECT_NE(copy->getPage(0), pv->getPage(0));
  EXPECT_EQ(copy->getPage(2)->getBackGroundColor(), kPageColors[2]);
  copy->forceDoLayout();
  EXPECT_TRUE(pageAt(copy, 2, 0, -128));
}

}  // namespace
}  // namespace kite::ui
