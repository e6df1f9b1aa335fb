#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Mat4.h"
#include "nodes/Camera.h"
#include "particles-3d/ParticleRenderFixture.h"
#include "particles-3d/PUParticle3DBoxRender.h"
#include "particles-3d/PUParticleGeometry.h"
#include "particles-3d/PUSphereRender.h"
#include "renderer/Configuration.h"
#include "renderer/VertexIndexBuffer.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

using test::addParticle;
using test::expectVec3;

class PUSolidRendersTest : public test::GLRenderTest {
 protected:
  void TearDown() override {
    Configuration::getInstance()->gatherGPUInfo();
    Camera::setVisitingCamera(nullptr);
    test::clearPool();
  }
  // Builds the frame's geometry without queueing a command.
  static void build(PURender* render, PUParticleSystem3D* technique) {
    render->render(nullptr, Mat4::IDENTITY, technique);
  }
  static std::vector<unsigned int> indices(const PUParticle3DEntityRender* render, size_t from, size_t count) {
    std::vector<unsigned int> out;
    for (size_t i = from; i < from + count; ++i) out.push_back(render->getIndex(i));
    return out;
  }
};

// A 2 x 4 x 6 box at the origin: corners from the half extents with the table's coordinates; the
// second box's 36 indices are the first's moved by 8 vertices.
TEST_F(PUSolidRendersTest, BoxVertices) {
  PUParticle3DBoxRender* render = PUParticle3DBoxRender::create();
  PUParticleSystem3D* technique = test::techniqueWith(render);
  PUParticle3D* p = addParticle(technique, Vec3(0, 0, 0));
  p->width = 2;
  p->height = 4;
  p->depth = 6;
  p->color = Vec4(0, 1, 0, 0.5f);
  addParticle(technique, Vec3(10, 0, 0));
  build(render, technique);
  ASSERT_EQ(render->getVertexCount(), 16u);
  ASSERT_EQ(render->getIndexCount(), 72u);
  const struct {
    int vertex;
    Vec3 position;
    Vec2 uv;
  } cases[] = {
      {0, Vec3(-1, -2, 3), Vec2(0, 0.75f)},  {1, Vec3(1, -2, 3), Vec2(0, 0.25f)},
      {2, Vec3(1, 2, 3), Vec2(0.5f, 0.25f)}, {3, Vec3(-1, 2, 3), Vec2(0.5f, 0.75f)},
      {4, Vec3(1, -2, -3), Vec2(0, 0)},      {5, Vec3(-1, -2, -3), Vec2(0, 1)},
      {6, Vec3(-1, 2, -3), Vec2(0.5f, 1)},   {7, Vec3(1, 2, -3), Vec2(0.5f, 0)},
      {8, Vec3(9, -1, 1), Vec2(0, 0.75f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertex);
    expectVec3(render->getVertex(c.vertex).position, c.position);
    EXPECT_EQ(render->getVertex(c.vertex).uv, c.uv);
  }
  EXPECT_EQ(render->getVertex(5).color, Vec4(0, 1, 0, 0.5f));
  const std::vector<unsigned int> first = {0, 2, 3, 0, 1, 2, 1, 7, 2, 1, 4, 7, 4, 6, 7, 4, 5, 6,
                                           5, 3, 6, 5, 0, 3, 3, 7, 6, 3, 2, 7, 5, 1, 0, 5, 4, 1};
  EXPECT_EQ(indices(render, 0, 36), first);
  std::vector<unsigned int> second = first;
  for (unsigned int& i : second) i += 8;
  EXPECT_EQ(indices(render, 36, 36), second);
}

// The z rotation turns the coordinates about the camera's backward axis; the box stays aligned
// with the axes whatever the particle's orientation.
TEST_F(PUSolidRendersTest, BoxRotationTurnsCoordinatesOnly) {
  PUParticle3DBoxRender* render = PUParticle3DBoxRender::create();
  PUParticleSystem3D* technique = test::techniqueWith(render);
  PUParticle3D* p = addParticle(technique, Vec3(0, 0, 0));
  p->zRotation = 1.5707964f;
  p->orientation = Quaternion(Vec3(0, 1, 0), 0.7f);
  build(render, technique);
  expectVec3(render->getVertex(0).position, Vec3(-1, -1, 1));
  expectVec3(render->getVertex(6).position, Vec3(-1, 1, -1));
  expectVec3(Vec3(render->getVertex(0).uv.x, render->getVertex(0).uv.y, 0), Vec3(-0.75f, 0, 0));
  expectVec3(Vec3(render->getVertex(6).uv.x, render->getVertex(6).uv.y, 0), Vec3(-1, 0.5f, 0));
}

// Buffers hold every record of the pool, so a quota lowered after the pool filled cannot overrun
// them; a clone keeps the depth flags on its own block.
TEST_F(PUSolidRendersTest, BoxBuffersFollowRecords) {
  PUParticle3DBoxRender* render = PUParticle3DBoxRender::create();
  PUParticleSystem3D* technique = test::techniqueWith(render);
  technique->setParticleQuota(1);
  for (int i = 0; i < 3; ++i) addParticle(technique, Vec3(0, 0, 0));
  build(render, technique);
  EXPECT_EQ(render->getVertexCount(), 24u);
  EXPECT_GE(render->getVertexBuffer()->getVertexNumber(), 24);
  EXPECT_GE(render->getIndexBuffer()->getIndexNumber(), 108);
  EXPECT_EQ(render->getIndex(107), 17u);

  render->setDepthTest(false);
  render->setDepthWrite(true);
  auto* copy = static_cast<PUParticle3DBoxRender*>(render->clone());
  EXPECT_FALSE(copy->getRenderStateBlock()->_depthTestEnabled);
  EXPECT_TRUE(copy->getRenderStateBlock()->_depthWriteEnabled);
}

// A default sphere has 289 vertices and 1632 indices; ring 0 is the top, one radius (half the
// width) above the particle, turned by the orientation; height and depth change nothing.
TEST_F(PUSolidRendersTest, SphereVertices) {
  PUSphereRender* render = PUSphereRender::create();
  PUParticleSystem3D* technique = test::techniqueWith(render);
  PUParticle3D* p = addParticle(technique, Vec3(5, 6, 7));
  build(render, technique);
  ASSERT_EQ(render->getVertexCount(), 289u);
  ASSERT_EQ(render->getIndexCount(), 1632u);
  expectVec3(render->getVertex(0).position, Vec3(5, 7, 7));
  expectVec3(render->getVertex(288).position, Vec3(5, 5, 7));
  // Ring 8, segment 4: the equator at phi = pi / 2.
  expectVec3(render->getVertex(8 * 17 + 4).position, Vec3(6, 6, 7));
  EXPECT_EQ(render->getVertex(8 * 17 + 4).uv, Vec2(0.25f, 0.5f));
  EXPECT_EQ(indices(render, 0, 6), (std::vector<unsigned int>{17, 0, 16, 17, 1, 0}));

  const Vec3 top = render->getVertex(0).position;
  p->height = 10;
  p->depth = 30;
  build(render, technique);
  expectVec3(render->getVertex(0).position, top);

  p->width = 4;
  p->orientation = Quaternion(Vec3(0, 0, 1), 1.5707964f);
  addParticle(technique, Vec3(0, 0, 0));
  build(render, technique);
  ASSERT_EQ(render->getVertexCount(), 578u);
  expectVec3(render->getVertex(0).position, Vec3(3, 6, 7));
  expectVec3(render->getVertex(289).position, Vec3(0, 1, 0));
  EXPECT_EQ(render->getIndex(1632), 289u + 17u);
}

// Without 32-bit indices one draw holds the spheres 16-bit vertex numbers reach, with a log line.
TEST_F(PUSolidRendersTest, SpheresWithinSixteenBitIndices) {
  Configuration::getInstance()->setGLInfo("v", "r", "OpenGL ES 2.0", "", 2048, 8, 0);
  test::LogCapture log;
  PUSphereRender* render = PUSphereRender::create();
  PUParticleSystem3D* technique = test::techniqueWith(render);
  for (int i = 0; i < 227; ++i) addParticle(technique, Vec3(0, 0, 0));
  build(render, technique);
  EXPECT_EQ(render->getVertexCount(), 226u * 289u);
  EXPECT_EQ(render->getIndexBuffer()->getType(), IndexBuffer::IndexType::INDEX_TYPE_SHORT_16);
  EXPECT_TRUE(log.contains("32-bit indices"));
}

// One geometry keeps at most MAX_VERTICES vertices: what lies beyond is not drawn, with one log line.
TEST_F(PUSolidRendersTest, VertexBound) {
  PUParticleGeometry geometry("bounded");
  test::LogCapture log;
  EXPECT_EQ(geometry.prepareBuffers(3, 3, PUParticleGeometry::MAX_VERTICES + 1, 6), 0u);
  EXPECT_EQ(geometry.getVertexBuffer(), nullptr);
  EXPECT_TRUE(log.contains("bounded: 3 items of 4194305 vertices exceed 4194304 vertices; drawing 0"));
  EXPECT_EQ(geometry.prepareBuffers(3, 2, 4, 6), 2u);
  EXPECT_EQ(geometry.getVertexBuffer()->getVertexNumber(), 12);
}

}  // namespace
}  // namespace kite
