#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "nodes/Node.h"
#include "particles-3d/ParticleRenderFixture.h"
#include "particles-3d/PURibbonTrail.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

using test::expectVec3;

class PURibbonTrailTest : public test::GLRenderTest {
 protected:
  void TearDown() override { test::clearPool(); }
  static std::vector<Vec3> positions(const PURibbonTrail& trail, size_t chain) {
    std::vector<Vec3> out;
    for (size_t i = 0; i < trail.getNumChainElements(chain); ++i) out.push_back(trail.getChainElement(chain, i).position);
    return out;
  }
};

// Length 100 over 20 elements gives 5. A resting node keeps its two elements at one point; one that
// moves 3 element lengths in a straight line lays down elements one length apart, the head at it.
TEST_F(PURibbonTrailTest, FollowsNode) {
  PURibbonTrail trail("t", "", 20, 2);
  EXPECT_FLOAT_EQ(trail.getElementLength(), 5.0f);
  Node* node = Node::create();
  node->setPosition3D(Vec3(1, 2, 3));
  trail.addNode(node);
  const size_t chain = trail.getChainIndexForNode(node);
  EXPECT_EQ(chain, 0u);
  trail.update(0.1f);
  const std::vector<Vec3> resting = positions(trail, chain);
  ASSERT_EQ(resting.size(), 2u);
  expectVec3(resting[0], Vec3(1, 2, 3));
  expectVec3(resting[1], Vec3(1, 2, 3));

  node->setPosition3D(Vec3(16, 2, 3));
  trail.update(0.1f);
  const std::vector<Vec3> moved = positions(trail, chain);
  ASSERT_EQ(moved.size(), 4u);
  const float xs[] = {16, 11, 6, 1};
  for (size_t i = 0; i < 4; ++i) expectVec3(moved[i], Vec3(xs[i], 2, 3));

  // A node far off in one step lays down one chain's worth at most, keeping the length.
  node->setPosition3D(Vec3(1e9f, 2, 3));
  trail.update(0.1f);
  EXPECT_EQ(trail.getNumChainElements(chain), 20u);
  expectVec3(trail.getChainElement(chain, 0).position, Vec3(1e9f, 2, 3), 1.0f);

  // Removing a node frees its chain; a node never added changes nothing.
  Node* stranger = Node::create();
  trail.removeNode(stranger);
  EXPECT_EQ(trail.getFreeChains(), (std::vector<size_t>{1}));
  trail.removeNode(node);
  EXPECT_EQ(trail.getFreeChains(), (std::vector<size_t>{1, 0}));
  EXPECT_EQ(trail.getChainSegment(0).head, PUBillboardChain::SEGMENT_EMPTY);
}

// New chains join the front of the free list; chains past a smaller count leave it; values that
// leave no usable element length or chain are refused.
TEST_F(PURibbonTrailTest, ChainsAndRefusals) {
  PURibbonTrail trail("t", "", 10, 2);
  EXPECT_EQ(trail.getFreeChains(), (std::vector<size_t>{1, 0}));
  trail.setNumberOfChains(4);
  EXPECT_EQ(trail.getFreeChains(), (std::vector<size_t>{3, 2, 1, 0}));
  EXPECT_EQ(trail.getInitialWidth(3), 10.0f);
  EXPECT_EQ(trail.getInitialColour(3), Vec4(1, 1, 1, 1));
  trail.setNumberOfChains(1);
  EXPECT_EQ(trail.getFreeChains(), (std::vector<size_t>{0}));

  test::LogCapture log;
  for (float length : {0.0f, -5.0f, NAN}) trail.setTrailLength(length);
  EXPECT_EQ(trail.getTrailLength(), 100.0f);
  trail.setMaxChainElements(0);
  EXPECT_EQ(trail.getMaxChainElements(), 10u);
  EXPECT_FLOAT_EQ(trail.getElementLength(), 10.0f);
  Node* first = Node::create();
  Node* second = Node::create();
  trail.addNode(first);
  trail.addNode(second);
  EXPECT_EQ(trail.getChainIndexForNode(second), PUBillboardChain::SEGMENT_EMPTY);
  EXPECT_TRUE(log.contains("trail length 0 refused"));
  EXPECT_TRUE(log.contains("trail length -5 refused"));
  EXPECT_TRUE(log.contains("0 elements per chain refused"));
  EXPECT_TRUE(log.contains("no free chain"));
}

// Colours behind the head fall by change x elapsed, at most once per half second of accumulated
// time over all trails; the head keeps its colour.
TEST_F(PURibbonTrailTest, ColourChangeSteps) {
  PURibbonTrail trail("t", "", 10, 1);
  EXPECT_FALSE(trail.isTimeUpdateNeeded());
  trail.setColourChange(0, 0.5f, 0.5f, 0.5f, 0.5f);
  EXPECT_TRUE(trail.isTimeUpdateNeeded());
  Node* node = Node::create();
  trail.addNode(node);
  node->setPosition3D(Vec3(25, 0, 0));  // 2.5 element lengths: three elements behind the head
  const float step = 1.0f / 60.0f;
  std::vector<int> stepsAt;
  float last = 1.0f;
  for (int call = 0; call < 62; ++call) {
    trail.update(step);
    const float now = trail.getChainElement(0, 1).colour.x;
    if (now != last) {
      EXPECT_NEAR(last - now, 1.0f / 120.0f, 1e-6f);
      stepsAt.push_back(call);
    }
    last = now;
    EXPECT_EQ(trail.getChainElement(0, 0).colour, Vec4(1, 1, 1, 1));
  }
  ASSERT_GE(stepsAt.size(), 1u);
  ASSERT_LE(stepsAt.size(), 2u);
  if (stepsAt.size() == 2) {
    EXPECT_GE(stepsAt[1] - stepsAt[0], 30);
  }
}

}  // namespace
}  // namespace kite
