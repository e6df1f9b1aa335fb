/*
 * Exercises bone and skeleton nodes: each bone's marker geometry and its saturating size setters,
 * and the name map a skeleton keeps of the bones in its subtree as they join, get renamed and
 * leave. It also covers the bone and skin lists, skin visibility and named skin groups, and the
 * z-ordered bone list that is cached until something changes. The render cases draw frames, check
 * skin order by pixel colour, and count the batches and vertices of the debug markers. After each
 * test, teardown drains the autorelease pool and ends the director.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/Director.h"
#include "editor-support/studio/timeline/SkeletonNode.h"
#include "nodes/DrawNode.h"
#include "nodes/NodeFixture.h"
#include "nodes/RenderFixture.h"
#include "renderer/Renderer.h"
#include "support/ClearPool.h"

namespace kitestudio::timeline {
namespace {

using kite::Node;
using kite::Vec2;

BoneNode* bone(const std::string& name) {
  BoneNode* b = BoneNode::create();
  b->setName(name);
  return b;
}

// Names are copied in the vector's order, so tests can compare traversal order as plain strings.
std::vector<std::string> names(const kite::Vector<BoneNode*>& bones) {
  std::vector<std::string> out;
  for (BoneNode* b : bones) out.push_back(b->getName());
  return out;
}

Node* skin(const std::string& name) {
  Node* n = Node::create();
  n->setName(name);
  return n;
}

class SkeletonNodeTest : public kite::test::GLRenderTest {
 protected:
  // Drains the pool first, then ends the director and runs one main loop pass so the end takes
  // effect. This happens only when a director exists.
  void TearDown() override {
    kite::test::clearPool();
    if (kite::Director::hasInstance()) {
      kite::Director::getInstance()->end();
      kite::Director::getInstance()->mainLoop();
    }
  }
};

TEST_F(SkeletonNodeTest, MarkerGeometry) {
  BoneNode* b = BoneNode::create();
  EXPECT_FLOAT_EQ(b->getDebugDrawLength(), 50);
  EXPECT_FLOAT_EQ(b->getDebugDrawWidth(), 20);
  // With the default length 50 and width 20, the side points lie half the width either side of x 5
  // and the tip sits at the length.
  const std::vector<Vec2> want = {{5, -10}, {0, 0}, {5, 10}, {50, 0}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b->getMarkerVertices()[i], want[i]) << i;
  // The length truncates to a whole number: 12.9 becomes 12.
  b->setDebugDrawLength(12.9f);
  EXPECT_FLOAT_EQ(b->getDebugDrawLength(), 12);
  b->setContentSize(kite::Size(10, 4));
  b->setAnchorPoint(Vec2(0.5f, 0.5f));
  // With content size 10 x 4 and a centred anchor, the tip (12, 0) shifts by half the content size
  // to (17, 2).
  EXPECT_EQ(b->getMarkerVertices()[3], Vec2(17, 2));
  EXPECT_FLOAT_EQ(BoneNode::create(30)->getDebugDrawLength(), 30);

  SkeletonNode* s = SkeletonNode::create();
  EXPECT_FLOAT_EQ(s->getDebugDrawLength(), 20);
  EXPECT_FLOAT_EQ(s->getDebugDrawWidth(), 20);
  EXPECT_EQ(s->getRootSkeletonNode(), s);
  // A bone that is in no skeleton has no root, and with no skins its visible rect is empty.
  EXPECT_EQ(b->getRootSkeletonNode(), nullptr);
  EXPECT_TRUE((b->getVisibleSkinsRect()).equals(kite::Rect(0, 0, 0, 0)));
}

// Bones join the name map with their subtree; the first of a name stays.
// Lengths and widths from files and scripts saturate to whole numbers.
TEST_F(SkeletonNodeTest, MarkerSizesOfAnyNumber) {
  // Infinity and float max clamp to the int range, NaN becomes 0, and -3.7 truncates toward zero
  // to -3.
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float in, out;
  } cases[] = {{inf, 2147483647.0f}, {-inf, -2147483648.0f}, {std::numeric_limits<float>::max(), 2147483647.0f},
               {std::nanf(""), 0}, {-3.7f, -3}};
  for (const auto& c : cases) {
    BoneNode* b = BoneNode::create();
    b->setDebugDrawLength(c.in);
    EXPECT_FLOAT_EQ(b->getDebugDrawLength(), c.out) << c.in;
    b->setDebugDrawWidth(c.in);
    EXPECT_FLOAT_EQ(b->getDebugDrawWidth(), c.out) << c.in;
  }
}

TEST_F(SkeletonNodeTest, JoiningAndLeaving) {
  SkeletonNode* s = SkeletonNode::create();
  BoneNode* a = bone("A");
  BoneNode* a1 = bone("A1");
  a->addChild(a1);
  s->addChild(a);
  EXPECT_EQ(s->getBoneNode("A"), a);
  EXPECT_EQ(s->getBoneNode("A1"), a1);
  EXPECT_EQ(a1->getRootSkeletonNode(), s);
  // The twin is added as a child but does not replace the first bone named A. The map therefore
  // holds just A and A1.
  BoneNode* twin = bone("A");
  s->addChild(twin);
  EXPECT_EQ(s->getBoneNode("A"), a);
  EXPECT_EQ(s->getAllSubBonesMap().size(), 2);
  EXPECT_EQ(s->getBoneNode("missing"), nullptr);

  // Renaming rekeys the map, so the new name finds the bone and the old name no longer does.
  a1->setName("hand");
  EXPECT_EQ(s->getBoneNode("hand"), a1);
  EXPECT_EQ(s->getBoneNode("A1"), nullptr);

  // Removing A takes its whole subtree out of the map and clears A1's root. The twin remains as
  // the only child bone.
  s->removeChild(a);
  EXPECT_EQ(s->getBoneNode("A"), nullptr);
  EXPECT_EQ(s->getBoneNode("hand"), nullptr);
  EXPECT_EQ(a1->getRootSkeletonNode(), nullptr);
  EXPECT_EQ(s->getChildBones().size(), 1);
  s->removeChild(Node::create());  // not a child: nothing
}

// Children the node tree refuses (itself, an ancestor, a node already
// parented, a skin given twice) stay out of the bone and skin lists, and
// children that all leave at once leave the lists too: the bone graph stays a tree.
TEST_F(SkeletonNodeTest, ListsHoldOnlyAdoptedChildren) {
  SkeletonNode* s = SkeletonNode::create();
  BoneNode* a = bone("A");
  BoneNode* b = bone("B");
  s->addChild(a);
  a->addChild(b);
  // Each of these adds would put B under itself or under its own descendant. All are refused, so B
  // gains no child bones.
  b->addChild(b, 0, 0);
  b->addChild(a, 0, "again");
  b->addChild(s);
  ASSERT_TRUE(b->getChildBones().empty());
  EXPECT_EQ(a->getChildBones().size(), 1);

  // Because held already has a parent, both addSkin and addChild leave it out. The second addSkin
  // of twice is ignored, so twice keeps the visibility from its first add. The null skin is
  // ignored too, which leaves one skin.
  Node* held = skin("held");
  Node* other = Node::create();
  other->addChild(held);
  b->addSkin(held, true, true);
  b->addChild(held);
  Node* twice = skin("twice");
  b->addSkin(twice, true);
  b->addSkin(twice, false);
  b->addSkin(nullptr, true);
  ASSERT_EQ(b->getSkins().size(), 1);
  EXPECT_TRUE(twice->isVisible());

  // Clearing A's children drops B from A's bone list, from the skeleton's map and from its root
  // link, just as removeChild does.
  a->removeAllChildren();
  ASSERT_TRUE(a->getChildBones().empty());
  EXPECT_EQ(s->getBoneNode("B"), nullptr);
  EXPECT_EQ(b->getRootSkeletonNode(), nullptr);
  s->removeAllChildren();
  // Once s has let A go, A can become B's child without forming a cycle.
  b->addChild(a);
  EXPECT_EQ(names(b->getAllSubBones()), (std::vector<std::string>{"A"}));
  b->addSkin(skin("later"), true);
  EXPECT_EQ(b->getSkins().size(), 2);
}

// A bone the skeleton did not map (its name was taken) may outlive it.
TEST_F(SkeletonNodeTest, BonesOutliveTheirSkeleton) {
  SkeletonNode* s = SkeletonNode::create();
  s->retain();
  BoneNode* first = bone("same");
  BoneNode* twin = bone("same");
  twin->retain();
  BoneNode* below = bone("below");
  below->retain();
  s->addChild(first);
  s->addChild(twin);
  twin->addChild(below);
  ASSERT_EQ(twin->getRootSkeletonNode(), s);
  kite::test::clearPool();
  s->release();
  EXPECT_EQ(twin->getRootSkeletonNode(), nullptr);
  EXPECT_EQ(below->getRootSkeletonNode(), nullptr);
  twin->setVisible(false);
  twin->setLocalZOrder(3);
  below->setName("renamed");
  twin->release();
  below->release();
}

TEST_F(SkeletonNodeTest, SubBoneOrder) {
  BoneNode* root = bone("root");
  BoneNode* a = bone("A");
  BoneNode* b = bone("B");
  a->addChild(bone("A1"));
  a->addChild(bone("A2"));
  b->addChild(bone("B1"));
  root->addChild(a);
  root->addChild(b);
  a->getChildBones().at(0)->addSkin(skin("s1"), true);
  b->addSkin(skin("s2"), true);
  // Child bones are visited last-added first, each before its own children: B, B1, then A, A2, A1.
  // Skins are collected in the same order.
  EXPECT_EQ(names(root->getAllSubBones()), (std::vector<std::string>{"B", "B1", "A", "A2", "A1"}));
  kite::Vector<Node*> skins = root->getAllSubSkins();
  ASSERT_EQ(skins.size(), 2);
  EXPECT_EQ(skins.at(0)->getName(), "s2");
  EXPECT_EQ(skins.at(1)->getName(), "s1");
}

TEST_F(SkeletonNodeTest, SkinsAndGroups) {
  SkeletonNode* s = SkeletonNode::create();
  BoneNode* arm = bone("arm");
  s->addChild(arm);
  Node* first = skin("plain");
  Node* second = skin("armour");
  arm->addSkin(first, true);
  // Passing true as the third argument hides the bone's other skins. displaySkin with false then
  // shows plain without hiding armour.
  arm->addSkin(second, true, true);
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(second->isVisible());
  arm->displaySkin("plain", false);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(arm->getVisibleSkins().size(), 2);
  arm->displaySkin(second, true);
  EXPECT_FALSE(first->isVisible());
  arm->displaySkin(skin("other"), true);  // not in the list: nothing shown, others hidden
  EXPECT_EQ(arm->getVisibleSkins().size(), 0);

  // The group also maps leg, which has no bone in s, and applying the group still switches arm to
  // plain.
  s->addSkinGroup("light", {{"arm", "plain"}, {"leg", "boot"}});
  s->addSkinGroup("light", {{"arm", "armour"}});  // the first group of a name stays
  s->changeSkins("light");
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  s->changeSkins(std::map<std::string, std::string>{{"arm", "armour"}});
  EXPECT_TRUE(second->isVisible());
  // An unknown group name changes nothing.
  s->changeSkins("no such group");
  EXPECT_TRUE(second->isVisible());
}

// The ordered bones follow visibility and z order across the hierarchy and
// are rebuilt only when something changed.
TEST_F(SkeletonNodeTest, OrderedBones) {
  SkeletonNode* s = SkeletonNode::create();
  BoneNode* upper = bone("upper");
  BoneNode* lower = bone("lower");
  BoneNode* hand = bone("hand");
  s->addChild(upper);
  upper->addChild(lower);
  lower->addChild(hand);
  upper->setLocalZOrder(2);
  lower->setLocalZOrder(1);
  hand->setLocalZOrder(3);
  // Bones are ordered by local z across every depth, ignoring nesting: lower (1), upper (2), hand
  // (3).
  EXPECT_EQ(names(s->getOrderedBones()), (std::vector<std::string>{"lower", "upper", "hand"}));
  // Asking again with nothing changed must not rebuild the list.
  const int rebuilds = s->getRebuildCount();
  s->getOrderedBones();
  EXPECT_EQ(s->getRebuildCount(), rebuilds);
  // Hiding lower drops both it and its child hand, and the change costs exactly one rebuild.
  lower->setVisible(false);
  EXPECT_EQ(names(s->getOrderedBones()), (std::vector<std::string>{"upper"}));
  EXPECT_EQ(s->getRebuildCount(), rebuilds + 1);
}

class SkeletonRenderTest : public kite::test::FrameTest {};

// The content size matches the drawn square, so the square works as a skin of known size.
kite::DrawNode* square(const kite::Color4F& color) {
  kite::DrawNode* d = kite::DrawNode::create();
  d->drawSolidRect(Vec2(0, 0), Vec2(32, 32), color);
  d->setContentSize(kite::Size(32, 32));
  return d;
}

// Skins are drawn by the bones' z order across the hierarchy; markers of all
// bones go in one batched draw call.
TEST_F(SkeletonRenderTest, SkinOrderAndBatchedMarkers) {
  if (IsSkipped()) return;
  SkeletonNode* s = SkeletonNode::create();
  // Placed at (16, 16), both squares cover pixel (24, 24), so that pixel's colour shows which skin
  // is on top.
  s->setPosition(Vec2(16, 16));
  BoneNode* upper = bone("upper");
  BoneNode* lower = bone("lower");
  s->addChild(upper);
  upper->addChild(lower);
  upper->setLocalZOrder(2);
  lower->setLocalZOrder(1);
  upper->addSkin(square(kite::Color4F(1, 0, 0, 1)), true);
  lower->addSkin(square(kite::Color4F(0, 1, 0, 1)), true);
  drawFrame(s);
  EXPECT_TRUE(pixelIs(24, 24, {255, 0, 0, 255}));  // the deeper bone with z 1 is below
  lower->setLocalZOrder(3);
  nextFrame();
  EXPECT_TRUE(pixelIs(24, 24, {0, 255, 0, 255}));

  auto* renderer = kite::Director::getInstance()->getRenderer();
  const int64_t plain = renderer->getDrawnBatches();
  const int64_t plainVertices = renderer->getDrawnVertices();
  upper->setDebugDrawEnabled(true);  // inside a skeleton without markers: none drawn
  nextFrame();
  EXPECT_EQ(renderer->getDrawnBatches(), plain);
  s->setDebugDrawEnabled(true);
  s->setDebugDrawColor(kite::Color4F(0, 0, 1, 1));
  nextFrame();
  // The skeleton's own marker and one batch for every bone.
  EXPECT_EQ(renderer->getDrawnBatches(), plain + 2);
  // The two bones at four marker vertices each account for the 2 * 4 term.
  EXPECT_EQ(renderer->getDrawnVertices(), plainVertices + 8 + 2 * 4);
  const size_t capacity = s->getBatchCapacity();
  EXPECT_GE(capacity, 8u);
  // Another frame with the same bones leaves the batch capacity unchanged, so the buffer is not
  // regrown every frame.
  nextFrame();
  EXPECT_EQ(s->getBatchCapacity(), capacity);
}

TEST_F(SkeletonNodeTest, BoundingBoxes) {
  SkeletonNode* s = SkeletonNode::create();
  BoneNode* arm = bone("arm");
  arm->setPosition(Vec2(10, 0));
  s->addChild(arm);
  Node* piece = skin("piece");
  piece->setContentSize(kite::Size(4, 6));
  arm->addSkin(piece, true);
  EXPECT_TRUE((arm->getVisibleSkinsRect()).equals(kite::Rect(0, 0, 4, 6)));
  // The bone's box is its skin rect moved by the bone's position (10, 0). The skeleton's box also
  // adds the skeleton's own position (100, 100).
  EXPECT_TRUE((arm->getBoundingBox()).equals(kite::Rect(10, 0, 4, 6)));
  s->setPosition(Vec2(100, 100));
  EXPECT_TRUE((s->getBoundingBox()).equals(kite::Rect(110, 100, 4, 6)));
  // With its only skin hidden, the bone's visible rect falls back to empty.
  piece->setVisible(false);
  EXPECT_TRUE((arm->getVisibleSkinsRect()).equals(kite::Rect(0, 0, 0, 0)));
}

}  // namespace
}  // namespace kitestudio::timeline
