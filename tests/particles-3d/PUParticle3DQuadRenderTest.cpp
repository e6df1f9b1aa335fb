#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Director.h"
#include "foundation/Mat4.h"
#include "nodes/Camera.h"
#include "nodes/RenderFixture.h"
#include "particles-3d/ParticleRenderFixture.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticle3DQuadRender.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "renderer/Configuration.h"
#include "renderer/Renderer.h"
#include "renderer/VertexIndexBuffer.h"
#include "support/ClearPool.h"
#include "support/GLCallRecorder.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using test::addParticle;
using test::expectVec3;

PUParticleSystem3D* quadTechnique(PUParticle3DQuadRender* render) { return test::techniqueWith(render); }

class PUParticle3DQuadRenderTest : public test::GLRenderTest {
 protected:
  void TearDown() override {
    Camera::setVisitingCamera(nullptr);
    test::clearPool();
  }
  // Builds the frame's geometry without queueing a command.
  void build(PUParticle3DQuadRender* render, PUParticleSystem3D* technique) {
    render->render(nullptr, Mat4::IDENTITY, technique);
  }
};

// Cells count from the top row; one row and one column leave the particle's coordinates.
TEST_F(PUParticle3DQuadRenderTest, TextureCells) {
  PUParticle3DQuadRender* render = PUParticle3DQuadRender::create();
  const struct {
    unsigned short rows, columns, index;
    Vec2 lb, rt;
  } cases[] = {
      {3, 2, 0, Vec2(0, 2.0f / 3), Vec2(0.5f, 1)},
      {3, 2, 5, Vec2(0.5f, 0), Vec2(1, 1.0f / 3)},
      {3, 2, 3, Vec2(0.5f, 1.0f / 3), Vec2(1, 2.0f / 3)},
      {1, 1, 7, Vec2(0.25f, 0.25f), Vec2(0.75f, 0.75f)},
  };
  for (const auto& c : cases) {
    render->setTextureCoordsRows(c.rows);
    render->setTextureCoordsColumns(c.columns);
    PUParticle3D p;
    p.leftBottomUV = Vec2(0.25f, 0.25f);
    p.rightTopUV = Vec2(0.75f, 0.75f);
    p.textureCoordsCurrent = c.index;
    render->determineUVCoords(&p);
    EXPECT_NEAR(p.leftBottomUV.x, c.lb.x, 1e-5f) << c.index;
    EXPECT_NEAR(p.leftBottomUV.y, c.lb.y, 1e-5f) << c.index;
    EXPECT_NEAR(p.rightTopUV.x, c.rt.x, 1e-5f) << c.index;
    EXPECT_NEAR(p.rightTopUV.y, c.rt.y, 1e-5f) << c.index;
  }
  // Zero rows or columns would divide by zero: refused, the old count kept.
  test::LogCapture log;
  render->setTextureCoordsRows(0);
  render->setTextureCoordsColumns(0);
  EXPECT_EQ(render->getTextureCoordsRows(), 1);
  EXPECT_EQ(render->getTextureCoordsColumns(), 1);
  EXPECT_TRUE(log.contains("0 texture rows refused"));
  EXPECT_TRUE(log.contains("0 texture columns refused"));
}

// The first corner of a 4 x 2 quad at (10, 20, 30) for every origin; the particle position is
// the named point of the quad.
TEST_F(PUParticle3DQuadRenderTest, OriginOffsets) {
  const struct {
    PUParticle3DQuadRender::Origin origin;
    Vec3 firstCorner;
  } cases[] = {
      {PUParticle3DQuadRender::TOP_LEFT, Vec3(10, 18, 30)},     {PUParticle3DQuadRender::TOP_CENTER, Vec3(8, 18, 30)},
      {PUParticle3DQuadRender::TOP_RIGHT, Vec3(6, 18, 30)},     {PUParticle3DQuadRender::CENTER_LEFT, Vec3(10, 19, 30)},
      {PUParticle3DQuadRender::CENTER, Vec3(8, 19, 30)},        {PUParticle3DQuadRender::CENTER_RIGHT, Vec3(6, 19, 30)},
      {PUParticle3DQuadRender::BOTTOM_LEFT, Vec3(10, 20, 30)},  {PUParticle3DQuadRender::BOTTOM_CENTER, Vec3(8, 20, 30)},
      {PUParticle3DQuadRender::BOTTOM_RIGHT, Vec3(6, 20, 30)},
  };
  PUParticle3DQuadRender* render = PUParticle3DQuadRender::create();
  PUParticleSystem3D* technique = quadTechnique(render);
  PUParticle3D* p = addParticle(technique, Vec3(10, 20, 30));
  p->width = 4;
  p->height = 2;
  for (const auto& c : cases) {
    render->setOrigin(c.origin);
    build(render, technique);
    ASSERT_EQ(render->getVertexCount(), 4u);
    SCOPED_TRACE(static_cast<int>(c.origin));
    expectVec3(render->getVertex(0).position, c.firstCorner);
    expectVec3(render->getVertex(3).position, c.firstCorner + Vec3(4, 2, 0));
  }
}

// POINT quads span the visiting camera's right and up axes; two particles give n, n+1, n+3, n, n+3, n+2.
TEST_F(PUParticle3DQuadRenderTest, PointFacesCamera) {
  PUParticle3DQuadRender* render = PUParticle3DQuadRender::create();
  PUParticleSystem3D* technique = quadTechnique(render);
  PUParticle3D* red = addParticle(technique, Vec3(0, 0, 0), 2);
  red->color = Vec4(1, 0, 0, 1);
  addParticle(technique, Vec3(5, 0, 0), 2);
  auto* camera = Camera::create();
  camera->setRotation3D(Vec3(0, 90, 0));  // right is -z
  Camera::setVisitingCamera(camera);
  build(render, technique);
  ASSERT_EQ(render->getVertexCount(), 8u);
  const Vec3 corners[4] = {Vec3(0, -1, 1), Vec3(0, -1, -1), Vec3(0, 1, 1), Vec3(0, 1, -1)};
  const Vec2 uvs[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)};
  for (int k = 0; k < 4; ++k) {
    expectVec3(render->getVertex(k).position, corners[k]);
    expectVec3(render->getVertex(4 + k).position, corners[k] + Vec3(5, 0, 0));
    EXPECT_EQ(render->getVertex(k).uv, uvs[k]);
    EXPECT_EQ(render->getVertex(k).color, Vec4(1, 0, 0, 1));
  }
  std::vector<unsigned int> indices;
  for (size_t i = 0; i < render->getIndexCount(); ++i) indices.push_back(render->getIndex(i));
  EXPECT_EQ(indices, (std::vector<unsigned int>{0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6}));
}

// A quarter turn: VERTEX turns the corners, TEXCOORD turns the coordinates about their centre.
TEST_F(PUParticle3DQuadRenderTest, RotationTypes) {
  PUParticle3DQuadRender* render = PUParticle3DQuadRender::create();
  PUParticleSystem3D* technique = quadTechnique(render);
  PUParticle3D* p = addParticle(technique, Vec3(0, 0, 0), 2);
  p->zRotation = 1.5707964f;

  render->setRotateType(PUParticle3DQuadRender::VERTEX);
  build(render, technique);
  expectVec3(render->getVertex(0).position, Vec3(-1, 1, 0));
  expectVec3(render->getVertex(3).position, Vec3(1, -1, 0));
  EXPECT_EQ(render->getVertex(0).uv, Vec2(0, 0));

  render->setRotateType(PUParticle3DQuadRender::TEXCOORD);
  build(render, technique);
  expectVec3(render->getVertex(0).position, Vec3(-1, -1, 0));
  const Vec2 turned[4] = {Vec2(0, 1), Vec2(0, 0), Vec2(1, 1), Vec2(1, 0)};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(render->getVertex(k).uv.x, turned[k].x, 1e-5f) << k;
    EXPECT_NEAR(render->getVertex(k).uv.y, turned[k].y, 1e-5f) << k;
  }
}

// Only the perpendicular types draw back faces, clones included.
TEST_F(PUParticle3DQuadRenderTest, CullingPerType) {
  const struct {
    PUParticle3DQuadRender::Type type;
    bool culls;
  } cases[] = {
      {PUParticle3DQuadRender::POINT, true},
      {PUParticle3DQuadRender::ORIENTED_COMMON, true},
      {PUParticle3DQuadRender::ORIENTED_SELF, true},
      {PUParticle3DQuadRender::ORIENTED_SHAPE, true},
      {PUParticle3DQuadRender::PERPENDICULAR_COMMON, false},
      {PUParticle3DQuadRender::PERPENDICULAR_SELF, false},
  };
  PUParticle3DQuadRender* render = PUParticle3DQuadRender::create();
  EXPECT_TRUE(render->getRenderStateBlock()->_cullFaceEnabled);
  for (const auto& c : cases) {
    render->setType(c.type);
    EXPECT_EQ(render->getRenderStateBlock()->_cullFaceEnabled, c.culls) << c.type;
    auto* copy = static_cast<PUParticle3DQuadRender*>(render->clone());
    EXPECT_EQ(copy->getType(), c.type);
    EXPECT_EQ(copy->getRenderStateBlock()->_cullFaceEnabled, c.culls) << c.type;
    // The base block is shared by the copy.
    EXPECT_EQ(copy->getStateBlock(), render->getStateBlock());
  }
}

// Buffers hold every record of the pool: a quota lowered after filling cannot overrun them;
// past 65,536 vertices the indices are 32-bit.
TEST_F(PUParticle3DQuadRenderTest, BufferSizes) {
  PUParticle3DQuadRender* render = PUParticle3DQuadRender::create();
  PUParticleSystem3D* technique = quadTechnique(render);
  technique->setParticleQuota(2);
  addParticle(technique, Vec3(0, 0, 0));
  technique->getParticlePool().addData(new PUParticle3D());  // a free record
  build(render, technique);
  ASSERT_NE(render->getVertexBuffer(), nullptr);
  EXPECT_EQ(render->getVertexBuffer()->getVertexNumber(), 8);
  EXPECT_EQ(render->getIndexBuffer()->getIndexNumber(), 12);
  EXPECT_EQ(render->getIndexBuffer()->getType(), IndexBuffer::IndexType::INDEX_TYPE_SHORT_16);

  for (int i = 0; i < 5; ++i) addParticle(technique, Vec3(0, 0, 0));
  technique->setParticleQuota(1);
  build(render, technique);
  EXPECT_EQ(render->getVertexCount(), 24u);
  EXPECT_GE(render->getVertexBuffer()->getVertexNumber(), 24);

  const unsigned int many = PUParticle3DEntityRender::MAX_PARTICLES_16_BIT + 1;
  PUParticle3DQuadRender* big = PUParticle3DQuadRender::create();
  PUParticleSystem3D* large = quadTechnique(big);
  for (unsigned int i = 0; i < many; ++i) addParticle(large, Vec3(0, 0, 0));
  ASSERT_TRUE(Configuration::getInstance()->checkForGLExtension("GL_OES_element_index_uint"));
  build(big, large);
  EXPECT_EQ(big->getIndexBuffer()->getType(), IndexBuffer::IndexType::INDEX_TYPE_UINT_32);
  EXPECT_EQ(big->getIndexCount(), 6u * many);
  EXPECT_EQ(big->getIndex(6u * many - 1), 4u * many - 2);

  // Without 32-bit indices one draw holds what 16-bit indices reach, with a log line.
  Configuration::getInstance()->setGLInfo("v", "r", "OpenGL ES 2.0", "", 2048, 8, 0);
  test::LogCapture log;
  PUParticle3DQuadRender* narrow = PUParticle3DQuadRender::create();
  PUParticleSystem3D* capped = quadTechnique(narrow);
  for (unsigned int i = 0; i < many; ++i) addParticle(capped, Vec3(0, 0, 0));
  build(narrow, capped);
  Configuration::getInstance()->gatherGPUInfo();
  EXPECT_EQ(narrow->getIndexBuffer()->getType(), IndexBuffer::IndexType::INDEX_TYPE_SHORT_16);
  EXPECT_EQ(narrow->getVertexCount(), 65536u);
  EXPECT_TRUE(log.contains("32-bit indices"));
}

const char* const kRendererScript = R"(system renders
{
    technique lit
    {
        material quad_lit
        renderer Billboard
        {
            billboard_type perpendicular_self
            billboard_origin bottom_left
            billboard_rotation_type vertex
            common_direction 0 0 2
            common_up_vector 0 3
            texture_coords_rows 3
            texture_coords_columns 65536
        }
    }
    technique plain
    {
        renderer Billboard
        {
            billboard_type Point
            billboard_origin nowhere
        }
    }
    technique odd
    {
        renderer Wobble
        {
        }
    }
}
)";

// A renderer block: the billboard's properties, the technique's material (depth flags, blend, the
// texture in the textures folder beside the script's folder), defaults, and kinds that make nothing.
TEST_F(PUParticle3DQuadRenderTest, RendererSection) {
  test::TempDir dir;
  dir.write("fx/materials/quad.material",
            "material quad_lit\n{\n  technique\n  {\n    pass\n    {\n      scene_blend add\n"
            "      depth_check off\n      depth_write on\n      texture_unit\n      {\n"
            "        texture glow.png\n      }\n    }\n  }\n}\n");
  test::Bytes rows(12, 255);
  const test::Bytes png = test::encodePng(2, 2, 2, 8, rows);
  const std::string texture = dir.write("fx/textures/glow.png", std::string(png.begin(), png.end()));
  PUParticleSystem3D* fx = PUParticleSystem3D::create(dir.write("fx/scripts/renders.pu", kRendererScript));
  ASSERT_NE(fx, nullptr);
  ASSERT_EQ(fx->getChildrenCount(), 3);
  auto technique = [&](int i) { return static_cast<PUParticleSystem3D*>(fx->getChildren().at(i)); };

  auto* lit = dynamic_cast<PUParticle3DQuadRender*>(technique(0)->getRender());
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->getRenderType(), "Billboard");
  EXPECT_EQ(lit->getType(), PUParticle3DQuadRender::PERPENDICULAR_SELF);
  EXPECT_FALSE(lit->getRenderStateBlock()->_cullFaceEnabled);
  EXPECT_EQ(lit->getOrigin(), PUParticle3DQuadRender::BOTTOM_LEFT);
  EXPECT_EQ(lit->getRotateType(), PUParticle3DQuadRender::VERTEX);
  EXPECT_EQ(lit->getCommonDirection(), Vec3(0, 0, 2));
  EXPECT_EQ(lit->getCommonUpVector(), Vec3(0, 1, 0));  // two numbers are no vector
  EXPECT_EQ(lit->getTextureCoordsRows(), 3);
  EXPECT_EQ(lit->getTextureCoordsColumns(), 1);  // 65536 cut to 16 bits is 0: refused
  EXPECT_FALSE(lit->isDepthTest());
  EXPECT_TRUE(lit->isDepthWrite());
  EXPECT_FALSE(lit->getRenderStateBlock()->_depthTestEnabled);
  EXPECT_EQ(lit->getStateBlock()->_blendSrc, 1u);
  EXPECT_EQ(lit->getTextureFile(), texture);
  EXPECT_NE(lit->getTexture(), nullptr);

  // No material: untextured, default flags, no render type; other-case words change nothing.
  auto* plain = dynamic_cast<PUParticle3DQuadRender*>(technique(1)->getRender());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getRenderType(), "");
  EXPECT_EQ(plain->getType(), PUParticle3DQuadRender::POINT);
  EXPECT_EQ(plain->getOrigin(), PUParticle3DQuadRender::CENTER);
  EXPECT_EQ(plain->getRotateType(), PUParticle3DQuadRender::TEXCOORD);
  EXPECT_EQ(plain->getTextureCoordsRows(), 1);
  EXPECT_EQ(plain->getTexture(), nullptr);
  EXPECT_TRUE(plain->isDepthTest());
  EXPECT_FALSE(plain->isDepthWrite());

  EXPECT_EQ(technique(2)->getRender(), nullptr);
  test::clearPool();
}

class PUParticle3DQuadRenderFrameTest : public test::FrameTest {
 protected:
  std::string solidPng(const std::string& name, unsigned char r, unsigned char g, unsigned char b) {
    test::Bytes rows;
    for (int i = 0; i < 4; ++i) rows.insert(rows.end(), {r, g, b});
    const test::Bytes png = test::encodePng(2, 2, 2, 8, rows);
    return dir.write(name, std::string(png.begin(), png.end()));
  }
  test::TempDir dir;
};

// Two techniques of one system on a real frame: one textured and one coloured billboard, one draw
// each; a technique without live particles queues nothing.
TEST_F(PUParticle3DQuadRenderFrameTest, DrawsBillboards) {
  PUParticleSystem3D* system = PUParticleSystem3D::create();
  PUParticle3DQuadRender* textured = PUParticle3DQuadRender::create(solidPng("red.png", 255, 0, 0));
  ASSERT_NE(textured->getTexture(), nullptr);
  PUParticleSystem3D* left = quadTechnique(textured);
  PUParticleSystem3D* right = quadTechnique(PUParticle3DQuadRender::create());
  PUParticleSystem3D* empty = quadTechnique(PUParticle3DQuadRender::create());
  empty->getParticlePool().addData(new PUParticle3D());
  system->addChild(left);
  system->addChild(right);
  system->addChild(empty);

  // Without live particles no technique queues a command: what is drawn is the frame's own.
  test::GLCallRecorder calls;
  drawFrame(system);
  const int frameDraws = calls.count("glDrawElements");
  EXPECT_TRUE(pixelIs(16, 32, test::kBlack));

  addParticle(left, Vec3(16, 32, 0), 16);
  addParticle(left, Vec3(16, 12, 0), 8);
  addParticle(right, Vec3(48, 32, 0), 16)->color = Vec4(0, 0, 1, 1);
  calls.clear();
  nextFrame();
  EXPECT_EQ(calls.count("glDrawElements") - frameDraws, 2);
  EXPECT_TRUE(pixelIs(16, 32, test::kRed));    // the textured quad's centre
  EXPECT_TRUE(pixelIs(16, 12, test::kRed));    // the second quad of the same draw
  EXPECT_TRUE(pixelIs(48, 32, test::kBlue));   // the coloured quad's centre
  EXPECT_TRUE(pixelIs(32, 32, test::kBlack));  // between them
  EXPECT_TRUE(pixelIs(16, 50, test::kBlack));  // above the textured quad
}

// A purge of cached data (a memory warning) leaves the texture a render draws with.
TEST_F(PUParticle3DQuadRenderFrameTest, TextureOutlivesPurge) {
  PUParticleSystem3D* system = PUParticleSystem3D::create();
  PUParticle3DQuadRender* textured = PUParticle3DQuadRender::create(solidPng("red.png", 255, 0, 0));
  ASSERT_NE(textured->getTexture(), nullptr);
  PUParticleSystem3D* technique = quadTechnique(textured);
  system->addChild(technique);
  Director::getInstance()->purgeCachedData();
  addParticle(technique, Vec3(16, 32, 0), 16);
  drawFrame(system);
  EXPECT_TRUE(pixelIs(16, 32, test::kRed));  // the textured quad's centre
}

}  // namespace
}  // namespace kite
