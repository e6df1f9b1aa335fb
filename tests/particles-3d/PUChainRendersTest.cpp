#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Mat4.h"
#include "nodes/Node.h"
#include "particles-3d/ParticleRenderFixture.h"
#include "particles-3d/PUBeamRender.h"
#include "particles-3d/PURibbonTrailRender.h"
#include "particles-3d/PUSimpleSpline.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

using test::addParticle;
using test::expectVec3;

class PUChainRendersTest : public test::GLRenderTest {
 protected:
  void TearDown() override { test::clearPool(); }
  // A technique of the given quota under a parent node.
  PUParticleSystem3D* placedTechnique(PURender* render, unsigned int quota) {
    PUParticleSystem3D* technique = test::techniqueWith(render);
    technique->setParticleQuota(quota);
    parent = Node::create();
    parent->addChild(technique);
    return technique;
  }
  Node* parent = nullptr;
};

// Without a parent of the technique no trail is made; with one, a chain and a node per quota slot
// under a child node of that parent, sized from the technique's defaults and the renderer scale.
TEST_F(PUChainRendersTest, TrailPrepare) {
  PURibbonTrailRender* render = PURibbonTrailRender::create();
  PUParticleSystem3D* technique = test::techniqueWith(render);
  technique->setParticleQuota(3);
  technique->prepared();
  EXPECT_EQ(render->getTrail(), nullptr);
  technique->unPrepared();

  Node* holder = Node::create();
  holder->addChild(technique);
  technique->setDefaultWidth(8);
  technique->setDefaultHeight(40);
  render->notifyRescaled(Vec3(2, 3, 1));
  technique->prepared();
  PURibbonTrail* trail = render->getTrail();
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->getNumberOfChains(), 3u);
  EXPECT_EQ(trail->getMaxChainElements(), 10u);
  EXPECT_FLOAT_EQ(trail->getTrailLength(), 120.0f);
  EXPECT_EQ(trail->getParentNode(), render->getChildNode());
  EXPECT_EQ(render->getChildNode()->getParent(), holder);
  EXPECT_EQ(render->getChildNode()->getChildrenCount(), 3);
  EXPECT_EQ(render->getFreeVisualData().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const Vec4& colour = trail->getInitialColour(i);
    EXPECT_EQ(colour.w, 1.0f) << "random colours are opaque";
    for (float c : {colour.x, colour.y, colour.z}) EXPECT_TRUE(c >= 0.0f && c < 1.0f);
    EXPECT_EQ(trail->getInitialWidth(i), 16.0f);
    EXPECT_EQ(trail->getColourChange(i), PURibbonTrailRender::DEFAULT_COLOUR_CHANGE);
  }

  technique->unPrepared();
  EXPECT_EQ(render->getTrail(), nullptr);
  EXPECT_EQ(holder->getChildrenCount(), 1);
}

// A drawn particle takes a free visual data whose node it moves and the trail follows; expiry
// stops the following; the data stays with the record until the render is unprepared.
TEST_F(PUChainRendersTest, TrailVisualDataFollowParticles) {
  PURibbonTrailRender* render = PURibbonTrailRender::create();
  render->setRandomInitialColor(false);
  render->setInitialColor(Vec4(0, 1, 0, 1));
  PUParticleSystem3D* technique = placedTechnique(render, 2);
  technique->prepared();
  PURibbonTrail* trail = render->getTrail();
  PUParticle3D* first = addParticle(technique, Vec3(5, 0, 0));
  first->ownDimensions = true;
  first->width = 7;
  PUParticle3D* second = addParticle(technique, Vec3(0, 5, 0));
  PUParticle3D* third = addParticle(technique, Vec3(0, 0, 5));
  render->render(nullptr, Mat4::IDENTITY, technique);
  ASSERT_NE(first->visualData, nullptr);
  ASSERT_NE(second->visualData, nullptr);
  EXPECT_EQ(third->visualData, nullptr) << "more particles than visual data";
  auto* data = static_cast<PURibbonTrailVisualData*>(first->visualData);
  EXPECT_TRUE(data->addedToTrail);
  expectVec3(data->node->getPosition3D(), Vec3(5, 0, 0));
  // The particle's own width goes to the chain its node follows.
  const size_t chain = trail->getChainIndexForNode(data->node);
  EXPECT_EQ(trail->getInitialWidth(chain), 7.0f);
  EXPECT_EQ(trail->getChainElement(chain, 0).width, 7.0f);
  EXPECT_EQ(trail->getInitialColour(chain), Vec4(0, 1, 0, 1));
  EXPECT_TRUE(trail->getFreeChains().empty());

  render->particleExpired(technique, first);
  EXPECT_FALSE(data->addedToTrail);
  EXPECT_EQ(first->visualData, data);
  EXPECT_EQ(trail->getFreeChains().size(), 1u);

  // Unpreparing destroys the data: no record may keep it.
  technique->unPrepared();
  EXPECT_EQ(first->visualData, nullptr);
  EXPECT_EQ(second->visualData, nullptr);
}

// Prepare gives every quota slot a full chain; emission shows a visual particle's beam with the
// default width, expiry hides it (width 0) and frees its data; other particles get none.
TEST_F(PUChainRendersTest, BeamVisualDataFollowEmissionAndExpiry) {
  PUBeamRender* render = PUBeamRender::create();
  PUParticleSystem3D* technique = placedTechnique(render, 2);
  technique->setDefaultWidth(6);
  technique->prepared();
  PUBillboardChain* chain = render->getChain();
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->getNumberOfChains(), 2u);
  for (size_t c = 0; c < 2; ++c) EXPECT_EQ(chain->getNumChainElements(c), 10u);
  EXPECT_EQ(render->getFreeVisualData().size(), 2u);

  PUParticle3D* beam = addParticle(technique, Vec3(30, 0, 0));
  render->particleEmitted(technique, beam);
  auto* data = static_cast<PUParticle3DBeamVisualData*>(beam->visualData);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(render->getFreeVisualData().size(), 1u);
  for (size_t j = 0; j < 10; ++j) EXPECT_EQ(chain->getChainElement(data->chainIndex, j).width, 6.0f);
  PUParticle3D* other = addParticle(technique, Vec3(0, 0, 0));
  other->particleType = PUParticle3D::EMITTER;
  render->particleEmitted(technique, other);
  EXPECT_EQ(other->visualData, nullptr);

  render->particleExpired(technique, beam);
  EXPECT_EQ(beam->visualData, nullptr);
  EXPECT_EQ(render->getFreeVisualData().size(), 2u);
  for (size_t j = 0; j < 10; ++j) EXPECT_EQ(chain->getChainElement(data->chainIndex, j).width, 0.0f);

  // Unpreparing destroys the data and the chain: no record may keep the data.
  render->particleEmitted(technique, beam);
  ASSERT_NE(beam->visualData, nullptr);
  technique->unPrepared();
  EXPECT_EQ(render->getChain(), nullptr);
  EXPECT_EQ(beam->visualData, nullptr);
}

// Each interval the intermediate points get targets at 1/3 and 2/3 of the way, the deviation
// sideways and perpendicular to the beam; they drift elapsed of the remaining way, or jump.
TEST_F(PUChainRendersTest, BeamTargets) {
  PUBeamRender* render = PUBeamRender::create();
  PUParticleSystem3D* technique = placedTechnique(render, 1);
  technique->prepared();
  PUParticle3D* beam = addParticle(technique, Vec3(30, 0, 0));
  render->particleEmitted(technique, beam);
  auto* data = static_cast<PUParticle3DBeamVisualData*>(beam->visualData);
  const Vec3 end(30, 0, 0);
  render->updateRender(beam, 0.05f, true);
  EXPECT_FLOAT_EQ(data->timeSinceLastUpdate, 0.05f);
  for (size_t i = 0; i < 2; ++i) {
    const Vec3 target = data->destinationHalf[i];
    const Vec3 sideways = target - end * ((i + 1) / 3.0f);
    EXPECT_NEAR(sideways.length(), 300.0f, 1e-2f) << i;
    EXPECT_NEAR(sideways.dot(end), 0.0f, 1e-2f) << i;
    expectVec3(data->half[i], target * 0.05f, 1e-3f);
  }
  const Vec3 before[2] = {data->half[0], data->half[1]};
  const Vec3 targets[2] = {data->destinationHalf[0], data->destinationHalf[1]};
  render->updateRender(beam, 0.01f, true);  // within the interval: the same targets
  for (size_t i = 0; i < 2; ++i) {
    expectVec3(data->destinationHalf[i], targets[i]);
    expectVec3(data->half[i], before[i] + (targets[i] - before[i]) * 0.01f, 1e-3f);
  }
  render->setJump(true);
  render->updateRender(beam, 0.01f, true);
  for (size_t i = 0; i < 2; ++i) expectVec3(data->half[i], targets[i]);
}

// Elements lie along the spline from the origin through the points to the particle, the last at
// (max - 1) / max; vertex colours on means no texture coordinates; bad sizes are refused or clamped.
TEST_F(PUChainRendersTest, BeamElementsAlongSpline) {
  PUBeamRender* render = PUBeamRender::create();
  render->setUseVertexColours(true);
  PUParticleSystem3D* technique = placedTechnique(render, 1);
  technique->prepared();
  PUBillboardChain* chain = render->getChain();
  EXPECT_TRUE(chain->getUseVertexColours());
  EXPECT_FALSE(chain->getUseTextureCoords());
  PUParticle3D* beam = addParticle(technique, Vec3(30, 0, 0));
  beam->color = Vec4(0, 1, 0, 1);
  render->particleEmitted(technique, beam);
  auto* data = static_cast<PUParticle3DBeamVisualData*>(beam->visualData);
  data->half[0] = Vec3(10, 5, 0);
  data->half[1] = Vec3(20, -5, 0);
  render->render(nullptr, Mat4::IDENTITY, technique);
  PUSimpleSpline spline;
  for (const Vec3& p : {Vec3(0, 0, 0), data->half[0], data->half[1], Vec3(30, 0, 0)}) spline.addPoint(p);
  expectVec3(chain->getChainElement(0, 0).position, Vec3(0, 0, 0));
  expectVec3(chain->getChainElement(0, 9).position, spline.interpolate(0.9f));
  EXPECT_EQ(chain->getChainElement(0, 9).colour, Vec4(0, 1, 0, 1));
  EXPECT_EQ(chain->getVertex(0).uv, Vec2(0, 0));

  test::LogCapture log;
  render->setNumberOfSegments(101);
  render->setMaxChainElements(0);
  EXPECT_EQ(render->getNumberOfSegments(), 100u);
  EXPECT_EQ(render->getMaxChainElements(), 10u);
  EXPECT_TRUE(log.contains("101 segments clamped to 100"));
  EXPECT_TRUE(log.contains("0 chain elements refused"));
}

}  // namespace
}  // namespace kite
