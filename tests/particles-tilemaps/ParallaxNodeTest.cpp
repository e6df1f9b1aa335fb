/*
 * Checks a parallax node that, on each visit, places every child at minus the node's absolute
 * position, plus that position times the child's ratio, plus the child's offset. It takes children
 * only through the ratio-and-offset overload and keeps its entry list in step with removals. The
 * fixture's visit walks the tree through the director's renderer with an identity transform, which
 * is when the positions are recomputed.
 */
#include "particles-tilemaps/ParallaxNode.h"

#include <gtest/gtest.h>

#include "app/Director.h"
#include "foundation/Mat4.h"
#include "nodes/RenderFixture.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

class ParallaxNodeTest : public test::FrameTest {
 protected:
  void visit(Node* root) { root->visit(Director::getInstance()->getRenderer(), Mat4::IDENTITY, 0); }
};

TEST_F(ParallaxNodeTest, ChildrenFollowTheAbsolutePositionByTheirRatio) {
  Node* root = Node::create();
  ParallaxNode* parallax = ParallaxNode::create();
  root->addChild(parallax);
  Node* half = Node::create();
  Node* still = Node::create();
  parallax->addChild(half, 0, Vec2(0.5f, 0.5f), Vec2(10, 20));
  parallax->addChild(still, 1, Vec2(0, 0), Vec2(5, 5));
  EXPECT_EQ(half->getPosition(), Vec2(10, 20));

  parallax->setPosition(100, 0);
  visit(root);
  // Absolute position (100, 0): x = -100 + 100 * 0.5 + 10 = -40 and y = 20; the ratio-0 child gets
  // -100 + 5 = -95, which with the parent's 100 stays at 5 on screen.
  EXPECT_EQ(half->getPosition(), Vec2(-40, 20));
  EXPECT_EQ(still->getPosition() + parallax->getPosition(), Vec2(5, 5));

  // A moving parent moves the children too; a hand-set position is overwritten.
  half->setPosition(1, 1);
  root->setPosition(0, 50);
  visit(root);
  // Absolute position is now (100, 50): y = -50 + 25 + 20 = -5, and x stays at -40.
  EXPECT_EQ(half->getPosition(), Vec2(-40, -5));
  EXPECT_EQ(still->getPosition() + parallax->getPosition() + root->getPosition(), Vec2(5, 5));

  // A move below FLT_EPSILON repositions nothing.
  half->setPosition(7, 7);
  parallax->setPosition(100 + 1e-8f, 0);
  visit(root);
  EXPECT_EQ(half->getPosition(), Vec2(7, 7));
}

TEST_F(ParallaxNodeTest, PlainAddChildIsRefusedAndRemovalDropsTheEntry) {
  ParallaxNode* parallax = ParallaxNode::create();
  test::LogCapture log;
  Node* plain = Node::create();
  parallax->addChild(plain, 0, 7);
  parallax->addChild(plain);
  EXPECT_EQ(parallax->getChildrenCount(), 0);
  EXPECT_TRUE(log.contains("needs a ratio and an offset"));

  Node* a = Node::create();
  Node* b = Node::create();
  parallax->addChild(a, 0, Vec2(1, 1), Vec2::ZERO);
  parallax->addChild(b, 0, Vec2(1, 1), Vec2::ZERO);
  parallax->removeChild(a, true);
  ASSERT_EQ(parallax->getParallaxArray().size(), 1);
  EXPECT_EQ(parallax->getParallaxArray().at(0)->getChild(), b);
  parallax->removeAllChildrenWithCleanup(true);
  EXPECT_TRUE(parallax->getParallaxArray().empty());
  EXPECT_EQ(parallax->getChildrenCount(), 0);
}

}  // namespace
}  // namespace kite
