#include "ui/Helper.h"

#include <string>
#include <vector>

#include "nodes/NodeFixture.h"
#include "nodes/RenderFixture.h"
#include "platform/ios/GLView.h"
#include "ui/Widget.h"

namespace kite::ui {
namespace {

// Characters are counted by their lead bytes; a malformed one spoils the cut.
TEST(HelperTest, SubStringOfUTF8) {
  const std::string three = "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89";  // three 3-byte characters
  struct Case {
    std::string text;
    size_t start;
    size_t length;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"abc", 1, 1, "b"},
      {"abc", 1, 5, "bc"},
      {"abc", 3, 1, ""},
      {"abc", 0, 0, ""},
      {"abc", 1, std::string::npos, "bc"},
      {three, 0, 2, three.substr(0, 6)},
      {three, 2, 1, three.substr(6)},
      {"a\xC3\xA9z", 1, 1, "\xC3\xA9"},
      {"ab\x80z", 0, 1, ""},         // stray continuation byte as a character start
      {"\x80", 0, std::string::npos, ""},
      {"a\xF8", 0, 1, ""},            // no lead byte has five top bits set
      {"ab\xE4\xB8", 0, 1, ""},       // a lead byte announcing more than is left
      {"ab\xF0", 0, std::string::npos, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Helper::getSubStringOfUTF8String(c.text, c.start, c.length), c.want)
        << "start " << c.start << " length " << c.length;
}

// Insets wider or taller than the texture are dropped on that axis only.
TEST(HelperTest, RestrictCapInsetRect) {
  EXPECT_TRUE(Helper::restrictCapInsetRect(Rect(5, 5, 40, 10), Size(30, 30)).equals(Rect(0, 5, 0, 10)));
  EXPECT_TRUE(Helper::restrictCapInsetRect(Rect(5, 5, 10, 40), Size(30, 30)).equals(Rect(5, 0, 10, 0)));
  EXPECT_TRUE(Helper::restrictCapInsetRect(Rect(5, 5, 30, 30), Size(30, 30)).equals(Rect(5, 5, 30, 30)));
}

class HelperTreeTest : public test::NodeTest {};

// The searches start at the root and go down through widgets only.
TEST_F(HelperTreeTest, SeeksStopBelowPlainNodes) {
  auto* root = Widget::create();
  auto* child = Widget::create();
  auto* grandchild = Widget::create();
  auto* plain = Node::create();
  auto* hidden = Widget::create();
  root->addChild(child);
  child->addChild(grandchild);
  root->addChild(plain);
  plain->addChild(hidden);
  root->setName("root");
  grandchild->setName("deep");
  grandchild->setTag(7);
  grandchild->setActionTag(70);
  hidden->setName("hidden");
  hidden->setTag(8);
  hidden->setActionTag(80);

  EXPECT_EQ(Helper::seekWidgetByName(root, "root"), root);
  EXPECT_EQ(Helper::seekWidgetByName(root, "deep"), grandchild);
  EXPECT_EQ(Helper::seekWidgetByTag(root, 7), grandchild);
  EXPECT_EQ(Helper::seekActionWidgetByActionTag(root, 70), grandchild);
  EXPECT_EQ(Helper::seekWidgetByName(root, "hidden"), nullptr);
  EXPECT_EQ(Helper::seekWidgetByTag(root, 8), nullptr);
  EXPECT_EQ(Helper::seekActionWidgetByActionTag(root, 80), nullptr);
  EXPECT_EQ(Helper::seekWidgetByTag(nullptr, 7), nullptr);
  // First match depth first: the child's subtree before its later sibling.
  auto* sibling = Widget::create();
  sibling->setTag(7);
  root->addChild(sibling);
  EXPECT_EQ(Helper::seekWidgetByTag(root, 7), grandchild);
}

class HelperScreenTest : public test::FrameTest {};

// The content rectangle in view pixels, origin top-left, through the view's scale.
TEST_F(HelperScreenTest, ConvertBoundingBoxToScreen) {
  GLView* view = Director::getInstance()->getOpenGLView();
  view->setDesignResolutionSize(32, 32, ResolutionPolicy::SHOW_ALL);
  auto* node = Node::create();
  node->setContentSize(Size(10, 4));
  node->setPosition(6, 20);
  drawFrame(node);
  // World (6, 20)-(16, 24) in a 32 x 32 window shown in a 64 x 64 frame.
  const Rect r = Helper::convertBoundingBoxToScreen(node);
  EXPECT_TRUE(r.equals(Rect(12, 16, 20, 8))) << r.origin.x << "," << r.origin.y << " " << r.size.width << "x"
                                             << r.size.height;
}

}  // namespace
}  // namespace kite::ui
