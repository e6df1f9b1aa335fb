#include "nodes/Menu.h"

#include <string>
#include <vector>

#include "app/Director.h"
#include "nodes/ActionManager.h"
#include "nodes/MenuItem.h"
#include "nodes/RenderFixture.h"
#include "nodes/Sprite.h"
#include "platform/ios/GLView.h"
#include "support/LogCapture.h"
#include "support/RecordingScriptEngine.h"
#include "text/MenuItemFont.h"

#include "nodes/LabelProtocol.h"

namespace kite {
namespace {

// An item that records what the menu does to it as "<name>.<call>".
class RecordingItem : public MenuItem {
 public:
  static RecordingItem* create(std::vector<std::string>* calls, const std::string& name, Size size) {
    auto* item = new RecordingItem();
    item->initWithCallback([calls, name](Ref*) { calls->push_back(name + ".callback"); });
    item->_calls = calls;
    item->setName(name);
    item->setContentSize(size);
    item->autorelease();
    return item;
  }
  void selected() override {
    _calls->push_back(getName() + ".selected");
    MenuItem::selected();
  }
  void unselected() override {
    _calls->push_back(getName() + ".unselected");
    MenuItem::unselected();
  }
  void activate() override {
    _calls->push_back(getName() + ".activate");
    MenuItem::activate();
  }

 private:
  std::vector<std::string>* _calls = nullptr;
};

using Calls = std::vector<std::string>;

class MenuTest : public test::FrameTest {
 protected:
  void TearDown() override {
    // The view's touch slots outlive the test: free touch 1.
    if (Director::hasInstance() && Director::getInstance()->getOpenGLView()) touch("cancel", 0, 0);
    test::FrameTest::TearDown();
  }
  // Touch 1 at a point in GL coordinates (origin bottom left).
  void touch(const char* phase, float x, float y) {
    GLView* view = Director::getInstance()->getOpenGLView();
    intptr_t id = 1;
    float xs[] = {x};
    float ys[] = {kSize - y};
    const std::string p = phase;
    if (p == "begin") view->handleTouchesBegin(1, &id, xs, ys);
    if (p == "move") view->handleTouchesMove(1, &id, xs, ys);
    if (p == "end") view->handleTouchesEnd(1, &id, xs, ys);
    if (p == "cancel") view->handleTouchesCancel(1, &id, xs, ys);
  }
  // Two 16 x 16 items: A centred at (16, 32), B at (48, 32) in the window.
  Menu* twoItems() {
    a = RecordingItem::create(&calls, "A", Size(16, 16));
    b = RecordingItem::create(&calls, "B", Size(16, 16));
    auto* menu = Menu::create(a, b, nullptr);
    a->setPosition(-16, 0);
    b->setPosition(16, 0);
    return menu;
  }
  Calls calls;
  RecordingItem* a = nullptr;
  RecordingItem* b = nullptr;
};

// Press on A, move to B, release: A is selected and dropped, only B activates.
TEST_F(MenuTest, PressMoveReleaseActivatesOnlyTheLastItem) {
  auto* menu = twoItems();
  drawFrame(menu);
  EXPECT_EQ(menu->getPosition(), Vec2(32, 32));
  touch("begin", 16, 32);
  EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);
  touch("move", 47, 30);
  touch("end", 47, 30);
  EXPECT_EQ(calls, (Calls{"A.selected", "A.unselected", "B.selected", "B.unselected", "B.activate", "B.callback"}));
  EXPECT_EQ(menu->getState(), Menu::State::WAITING);

  calls.clear();
  touch("begin", 16, 32);
  touch("move", 32, 60);  // off every item
  touch("end", 32, 60);
  EXPECT_EQ(calls, (Calls{"A.selected", "A.unselected"}));

  calls.clear();
  touch("begin", 48, 32);
  touch("cancel", 48, 32);
  EXPECT_EQ(calls, (Calls{"B.selected", "B.unselected"}));
}

// The topmost item wins; disabled items, disabled menus and menus under an
// invisible parent refuse touches.
TEST_F(MenuTest, HitTestRules) {
  auto* menu = twoItems();
  auto* root = Node::create();
  root->addChild(menu);
  b->setPosition(-12, 0);  // overlaps A, later in the list
  drawFrame(root);
  touch("begin", 18, 32);
  touch("end", 18, 32);
  EXPECT_EQ(calls.back(), "B.callback");

  calls.clear();
  b->setEnabled(false);
  touch("begin", 18, 32);
  touch("end", 18, 32);
  EXPECT_EQ(calls.back(), "A.callback");

  calls.clear();
  menu->setEnabled(false);
  touch("begin", 18, 32);
  touch("end", 18, 32);
  menu->setEnabled(true);
  root->setVisible(false);
  touch("begin", 18, 32);
  touch("end", 18, 32);
  EXPECT_TRUE(calls.empty());

  // An empty menu claims nothing.
  root->setVisible(true);
  root->removeAllChildren();
  auto* empty = Menu::create();
  root->addChild(empty);
  touch("begin", 32, 32);
  EXPECT_EQ(empty->getState(), Menu::State::WAITING);
  touch("end", 32, 32);
  EXPECT_EQ(empty->getDescription(), "<Menu | Tag = -1>");
}

// An item callback that removes the menu does not free it under the handler.
TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
  auto* root = Node::create();
  auto* item = MenuItem::create();
  item->setContentSize(Size(64, 64));
  auto* menu = Menu::create(item, nullptr);
  item->setCallback([menu](Ref*) { menu->removeFromParent(); });
  root->addChild(menu);
  drawFrame(root);
  touch("begin", 32, 32);
  touch("end", 32, 32);
  EXPECT_EQ(root->getChildrenCount(), 0);
}

// A tap callback may remove its own item and replace its own function, for
// every kind of item.
TEST_F(MenuTest, CallbackMayRemoveOrReplaceItsItem) {
  using Make = MenuItem* (*)();
  const Make makers[] = {
      [] { return MenuItem::create(); },
      [] { return static_cast<MenuItem*>(MenuItemLabel::create(Node::create())); },
      [] { return static_cast<MenuItem*>(MenuItemToggle::create(MenuItem::create())); },
  };
  for (Make make : makers) {
    auto* root = Node::create();
    MenuItem* item = make();
    item->setContentSize(Size(64, 64));
    auto* menu = Menu::create(item, nullptr);
    const std::string mark(64, 'x');  // lives in the closure's heap storage
    std::string seen;
    item->setCallback([&seen, mark](Ref* sender) {
      auto* self = static_cast<MenuItem*>(sender);
      self->setCallback(nullptr);
      self->removeFromParent();
      seen = mark;
    });
    root->addChild(menu);
    drawFrame(root);
    touch("begin", 32, 32);
    touch("end", 32, 32);
    EXPECT_EQ(seen, mark);
    EXPECT_EQ(menu->getChildrenCount(), 0);
  }
}

// Items removed together while a press tracks one of them (no per-child
// removal the menu sees) are gone for the press: moving and releasing it
// touch none of them.
TEST_F(MenuTest, PressOutlivesItsItemsRemovedTogether) {
  auto* menu = twoItems();
  drawFrame(menu);
  touch("begin", 16, 32);
  menu->removeAllChildren();
  drawFrame(menu);  // the removed items are freed after the frame
  calls.clear();
  touch("move", 48, 32);
  touch("end", 48, 32);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

// Column, row and grid layouts give the positions of the layout rules.
TEST_F(MenuTest, Alignment) {
  Director::getInstance()->setOpenGLView(test::TestGLView::create(480, 320));
  auto sized = [](float w, float h) {
    auto* item = MenuItem::create();
    item->setContentSize(Size(w, h));
    return item;
  };
  auto positions = [](Menu* menu) {
    std::vector<Vec2> out;
    for (auto* child : menu->getChildren()) out.push_back(child->getPosition());
    return out;
  };
  auto* column = Menu::create(sized(10, 40), sized(10, 40), sized(10, 40), nullptr);
  column->alignItemsVertically();
  EXPECT_EQ(positions(column), (std::vector<Vec2>{Vec2(0, 45), Vec2(0, 0), Vec2(0, -45)}));

  auto* row = Menu::create(sized(20, 5), sized(40, 5), nullptr);
  row->alignItemsHorizontallyWithPadding(10);
  EXPECT_EQ(positions(row), (std::vector<Vec2>{Vec2(-25, 0), Vec2(15, 0)}));

  auto* grid = Menu::create(sized(10, 30), sized(10, 30), nullptr);
  grid->alignItemsInColumnsWithArray(ValueVector{Value(2)});
  EXPECT_EQ(positions(grid), (std::vector<Vec2>{Vec2(-80, 0), Vec2(80, 0)}));

  auto* columns = Menu::create(sized(40, 30), sized(40, 30), nullptr);
  columns->alignItemsInRowsWithArray(ValueVector{Value(2)});
  EXPECT_EQ(positions(columns), (std::vector<Vec2>{Vec2(0, -95), Vec2(0, -135)}));

  // A missing count stops the layout with a log line; nothing divides by zero.
  test::LogCapture logs;
  auto* partial = Menu::create(sized(10, 30), sized(10, 30), sized(10, 30), nullptr);
  partial->getChildren().at(2)->setPosition(7, 7);
  partial->alignItemsInColumnsWithArray(ValueVector{Value(2)});
  partial->alignItemsInRowsWithArray(ValueVector{Value(0)});
  EXPECT_EQ(partial->getChildren().at(2)->getPosition(), Vec2(7, 7));
  EXPECT_TRUE(logs.contains("no item count"));
}

// A partial last row or column is laid out from its own start, within the
// counts given: two items in a row of three, or a column of three.
TEST_F(MenuTest, PartialLastRowOrColumn) {
  Director::getInstance()->setOpenGLView(test::TestGLView::create(480, 320));
  struct Case {
    bool inColumns;
    ValueVector counts;
    std::vector<Vec2> expected;
  };
  const Case cases[] = {
      {true, {Value(3)}, {Vec2(-120, -17), Vec2(0, -17)}},
      {true, {Value(1), Value(2)}, {Vec2(0, 0), Vec2(-80, -35)}},
      {false, {Value(3)}, {Vec2(25, -95), Vec2(25, -135)}},
      {false, {Value(1), Value(2)}, {Vec2(0, -130), Vec2(45, -130)}},
  };
  for (const Case& c : cases) {
    auto* menu = Menu::create(MenuItem::create(), MenuItem::create(), nullptr);
    for (auto* child : menu->getChildren()) child->setContentSize(Size(40, 30));
    if (c.inColumns)
      menu->alignItemsInColumnsWithArray(c.counts);
    else
      menu->alignItemsInRowsWithArray(c.counts);
    std::vector<Vec2> got;
    for (auto* child : menu->getChildren()) got.push_back(child->getPosition());
    EXPECT_EQ(got, c.expected) << (c.inColumns ? "columns " : "rows ") << c.counts.size();
  }
}

// A label item zooms by a fifth while selected, snaps back on activation and
// greys out while disabled.
TEST_F(MenuTest, LabelItemZoomAndDisabledColour) {
  auto* label = Node::create();
  label->setContentSize(Size(20, 10));
  int activations = 0;
  float scaleAtCallback = 0;
  MenuItemLabel* item = nullptr;
  item = MenuItemLabel::create(label, [&](Ref*) {
    ++activations;
    scaleAtCallback = item->getScale();
  });
  EXPECT_TRUE(item->getContentSize().equals(Size(20, 10)));
  EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 0));
  auto* menu = Menu::create(item, nullptr);
  drawFrame(menu);
  ActionManager* actions = Director::getInstance()->getActionManager();

  item->selected();
  ASSERT_NE(item->getActionByTag(MenuItemLabel::kZoomActionTag), nullptr);
  actions->update(0);
  actions->update(0.1f);
  EXPECT_FLOAT_EQ(item->getScale(), 1.2f);
  item->unselected();
  actions->update(0);
  actions->update(0.05f);
  EXPECT_NEAR(item->getScale(), 1.1f, 1e-4);
  item->selected();  // a running zoom keeps the resting scale
  item->activate();
  EXPECT_EQ(activations, 1);
  EXPECT_FLOAT_EQ(scaleAtCallback, 1.0f);
  EXPECT_EQ(item->getActionByTag(MenuItemLabel::kZoomActionTag), nullptr);

  item->setEnabled(false);
  EXPECT_EQ(item->getColor(), Color3B(126, 126, 126));
  item->setEnabled(false);
  item->setEnabled(true);
  EXPECT_EQ(item->getColor(), Color3B::WHITE);

  item->setEnabled(false);
  item->selected();
  EXPECT_EQ(item->getActionByTag(MenuItemLabel::kZoomActionTag), nullptr);
  item->activate();
  EXPECT_EQ(activations, 1);

  test::LogCapture logs;
  item->setString("text");  // a plain node holds no text
  EXPECT_TRUE(logs.contains("does not hold text"));
}

// Toggles cycle through their sub-items and guard their indexes.
TEST_F(MenuTest, ToggleCyclesAndGuardsIndexes) {
  auto make = [](float w) {
    auto* item = MenuItem::create();
    item->setContentSize(Size(w, 10));
    return item;
  };
  MenuItem* items[] = {make(10), make(20), make(30)};
  auto* toggle = MenuItemToggle::create(items[0]);
  toggle->addSubItem(items[1]);
  toggle->addSubItem(items[2]);
  std::vector<unsigned int> seen;
  toggle->setCallback([&](Ref*) { seen.push_back(toggle->getSelectedIndex()); });
  EXPECT_EQ(toggle->getChildByTag(MenuItemToggle::kCurrentItemTag), items[0]);
  for (int i = 0; i < 3; ++i) toggle->activate();
  EXPECT_EQ(seen, (std::vector<unsigned int>{1, 2, 0}));
  EXPECT_TRUE(toggle->getContentSize().equals(Size(10, 10)));
  EXPECT_EQ(items[0]->getPosition(), Vec2(5, 5));
  EXPECT_EQ(toggle->getChildrenCount(), 1);

  test::LogCapture logs;
  toggle->setSelectedIndex(3);
  EXPECT_EQ(toggle->getSelectedIndex(), 0u);
  EXPECT_TRUE(logs.contains("outside the 3 sub-items"));

  // Empty toggle: activation, selection and the shown item are all safe.
  auto* empty = MenuItemToggle::create();
  int called = 0;
  empty->setCallback([&](Ref*) { ++called; });
  empty->activate();
  empty->selected();
  empty->unselected();
  EXPECT_EQ(called, 1);
  EXPECT_EQ(empty->getSelectedItem(), nullptr);
  EXPECT_EQ(empty->getSelectedIndex(), MenuItemToggle::kNoIndex);
  empty->addSubItem(make(4));
  EXPECT_EQ(empty->getChildrenCount(), 0);
  empty->setSelectedIndex(0);
  EXPECT_EQ(empty->getChildrenCount(), 1);
}

// Sprite items show the image of their state; setting the image a state
// already holds changes nothing.
TEST_F(MenuTest, SpriteItemImages) {
  auto* normal = Sprite::create();
  normal->setContentSize(Size(8, 6));
  auto* pressed = Sprite::create();
  auto* item = MenuItemSprite::create(normal, nullptr);
  EXPECT_TRUE(item->getContentSize().equals(Size(8, 6)));
  item->selected();
  EXPECT_TRUE(normal->isVisible());  // no selected image: the normal one stays
  item->setEnabled(false);
  EXPECT_TRUE(normal->isVisible());  // no disabled image either

  item->setEnabled(true);
  item->setSelectedImage(pressed);
  item->setSelectedImage(pressed);
  EXPECT_EQ(item->getChildrenCount(), 2);
  EXPECT_EQ(item->getChildByTag(2), pressed);
  item->selected();
  EXPECT_FALSE(normal->isVisible());
  EXPECT_TRUE(pressed->isVisible());
  item->unselected();
  EXPECT_TRUE(normal->isVisible());
  EXPECT_FALSE(pressed->isVisible());

  auto* bare = MenuItemImage::create();
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->getContentSize().equals(Size(0, 0)));
  EXPECT_TRUE(bare->isEnabled());
  EXPECT_EQ(bare->getDescription(), "<MenuItem | tag = -1>");
}

// Activations of script-typed items reach the script engine; disabled items
// send nothing.
TEST_F(MenuTest, ActivationTellsTheScriptEngine) {
  test::ScopedScriptEngine engine(new test::RecordingScriptEngine());
  auto* item = MenuItem::create();
  auto clicks = [&] {
    int n = 0;
    for (const auto& sent : engine->events) n += sent.type == kMenuClickedEvent;
    return n;
  };
  item->activate();
  EXPECT_EQ(clicks(), 1);
  item->setEnabled(false);
  item->activate();
  EXPECT_EQ(clicks(), 1);
}

// Leaving the scene while a touch is tracked unselects the item.
TEST_F(MenuTest, ExitWhileTrackingUnselects) {
  auto* menu = twoItems();
  auto* root = Node::create();
  root->addChild(menu);
  drawFrame(root);
  touch("begin", 16, 32);
  menu->retain();
  menu->removeFromParent();
  EXPECT_EQ(calls, (Calls{"A.selected", "A.unselected"}));
  EXPECT_EQ(menu->getState(), Menu::State::WAITING);
  menu->release();
}

// A node with text stands in for a label.
class TextNode : public Node, public LabelProtocol {
 public:
  static TextNode* create() {
    auto* node = new TextNode();
    node->init();
    node->autorelease();
    return node;
  }
  void setString(const std::string& text) override {
    _text = text;
    setContentSize(Size(8.0f * static_cast<float>(text.size()), 12));
  }
  const std::string& getString() const override { return _text; }

 private:
  std::string _text;
};

// setString reaches the label and the item takes the label's new size.
TEST_F(MenuTest, LabelItemSetString) {
  auto* item = MenuItemLabel::create(TextNode::create());
  item->setString("four");
  EXPECT_EQ(item->getString(), "four");
  EXPECT_TRUE(item->getContentSize().equals(Size(32, 12)));
}

// Font items take the class-wide defaults of the moment they are made.
TEST_F(MenuTest, FontItemDefaults) {
  EXPECT_EQ(MenuItemFont::getFontSize(), 32);
  EXPECT_EQ(MenuItemFont::getFontName(), "Marker Felt");
  auto* before = MenuItemFont::create("a");
  MenuItemFont::setFontSize(20);
  auto* after = MenuItemFont::create("b");
  MenuItemFont::setFontSize(32);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(before->getFontSizeObj(), 32);
  EXPECT_EQ(after->getFontSizeObj(), 20);
}

}  // namespace
}  // namespace kite
