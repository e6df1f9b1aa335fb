#include "particles-tilemaps/ParticleSystemQuad.h"

#include <gtest/gtest.h>

#include <cmath>

#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"
#include "particles-tilemaps/ParticleFrameFixture.h"
#include "renderer/Renderer.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"

namespace kite {
namespace {

using test::kBlack;
using test::kWhite;

class ParticleSystemQuadTest : public test::ParticleFrameTest {};

struct QuadCase {
  bool opacityModifyRGB;
  float rotation;
  Color4B colour;
  // Corners bl, br, tl, tr around (20, 30) with half size 5.
  Vec2 corners[4];
};

// One particle's colour (truncated bytes) and corners, plain and turned.
TEST_F(ParticleSystemQuadTest, WritesColourAndCorners) {
  const QuadCase cases[] = {
      {true, 0, Color4B(127, 63, 0, 127), {{15, 25}, {25, 25}, {15, 35}, {25, 35}}},
      {false, 0, Color4B(255, 127, 0, 127), {{15, 25}, {25, 25}, {15, 35}, {25, 35}}},
      // A quarter turn clockwise: each corner takes its clockwise neighbour's place.
      {false, 90, Color4B(255, 127, 0, 127), {{15, 35}, {15, 25}, {25, 35}, {25, 25}}},
  };
  for (const QuadCase& c : cases) {
    SCOPED_TRACE(c.rotation + c.opacityModifyRGB);
    ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(2);
    ASSERT_NE(s, nullptr);
    s->setOpacityModifyRGB(c.opacityModifyRGB);
    sParticle p;
    p.color = Color4F(1, 0.5f, 0, 0.5f);
    p.size = 10;
    p.rotation = c.rotation;
    s->updateQuadWithParticle(&p, Vec2(20, 30));
    const V3F_C4B_T2F_Quad& q = s->getQuads()[0];
    for (const V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
      EXPECT_EQ(v->colors.r, c.colour.r);
      EXPECT_EQ(v->colors.g, c.colour.g);
      EXPECT_EQ(v->colors.b, c.colour.b);
      EXPECT_EQ(v->colors.a, c.colour.a);
    }
    const V3F_C4B_T2F* vs[] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(vs[i]->vertices.x, c.corners[i].x, 1e-4) << i;
      EXPECT_NEAR(vs[i]->vertices.y, c.corners[i].y, 1e-4) << i;
      EXPECT_EQ(vs[i]->vertices.z, 0.0f);
    }
  }
}

// Texture coordinates from a rectangle measured from the image's top; a
// null texture keeps the current one; a frame of the same texture changes nothing.
TEST_F(ParticleSystemQuadTest, TextureRects) {
  ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(3);
  ASSERT_NE(s, nullptr);
  s->setTextureWithRect(white, Rect(4, 2, 8, 4));
  for (int i = 0; i < 3; ++i) {
    const V3F_C4B_T2F_Quad& q = s->getQuads()[i];
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, 0.25f);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 0.75f);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, 0.75f);
    EXPECT_FLOAT_EQ(q.tr.texCoords.v, 0.25f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.25f);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 0.75f);
  }
  s->setDisplayFrame(SpriteFrame::createWithTexture(white, Rect(0, 0, 4, 4)));
  EXPECT_FLOAT_EQ(s->getQuads()[0].bl.texCoords.u, 0.25f);
  {
    test::LogCapture log;
    s->setTexture(nullptr);
    EXPECT_TRUE(log.contains("null texture is refused"));
  }
  EXPECT_EQ(s->getTexture(), white);
  // Growing the pool maps the whole texture again.
  s->setTotalParticles(5);
  EXPECT_FLOAT_EQ(s->getQuads()[4].bl.texCoords.u, 0.0f);
  EXPECT_FLOAT_EQ(s->getQuads()[4].bl.texCoords.v, 1.0f);
  EXPECT_FLOAT_EQ(s->getQuads()[4].tr.texCoords.u, 1.0f);
}

// Growing past the pool clears the particles and restarts; shrinking keeps
// the pool; both reset; capacities beyond the setting are refused.
TEST_F(ParticleSystemQuadTest, SetTotalParticlesUpAndDown) {
  ParticleSystemQuad* s = still(4, Vec2::ZERO, 4, white);
  s->update(0.01f);
  ASSERT_EQ(s->getParticleCount(), 4);
  s->setTotalParticles(10);
  EXPECT_EQ(s->getAllocatedCount(), 10);
  EXPECT_EQ(s->getTotalParticles(), 10);
  EXPECT_FLOAT_EQ(s->getEmissionRate(), 10 / 100.0f);
  EXPECT_EQ(s->getParticles()[0].remainingLife, 0.0f);
  s->update(0.01f);
  EXPECT_EQ(s->getParticleCount(), 0);

  s->setEmissionRate(1e9f);
  s->update(0.01f);
  EXPECT_EQ(s->getParticleCount(), 10);
  s->setTotalParticles(3);
  EXPECT_EQ(s->getAllocatedCount(), 10);
  EXPECT_EQ(s->getTotalParticles(), 3);
  s->setEmissionRate(1e9f);
  s->update(0.01f);
  s->update(0.01f);
  EXPECT_EQ(s->getParticleCount(), 3);
  // Back up within the pool: the quads cover the pool, not only the last count.
  s->setTotalParticles(10);
  s->setEmissionRate(1e9f);
  s->update(0.01f);
  s->update(0.01f);
  EXPECT_EQ(s->getParticleCount(), 10);
  EXPECT_EQ(s->getQuadCursor(), 10);

  test::LogCapture log;
  s->setTotalParticles(ParticleSystem::getMaxTotalParticles() + 1);
  s->setTotalParticles(-1);
  EXPECT_EQ(s->getTotalParticles(), 10);
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(ParticleSystem::getMaxTotalParticles() + 1), nullptr);
}

// A drawn system shows its particles; without a texture, or with no live
// particle after the last update, nothing is drawn.
TEST_F(ParticleSystemQuadTest, DrawsOnlyWithTextureAndParticles) {
  ParticleSystemQuad* textured = still(2, Vec2::ZERO, 8, white);
  textured->setPosition(16, 32);
  ParticleSystemQuad* bare = still(2, Vec2::ZERO, 8, nullptr);
  bare->setPosition(48, 32);
  textured->update(0.01f);
  bare->update(0.01f);
  auto* layer = Node::create();
  layer->addChild(textured);
  layer->addChild(bare);
  drawStill(layer);
  // The textured square is white, the other place stays clear.
  EXPECT_TRUE(pixelIs(16, 32, kWhite));
  EXPECT_TRUE(pixelIs(48, 32, test::Pixel{0, 0, 0, 0}) || pixelIs(48, 32, kBlack));

  textured->setLife(0.001f);
  textured->resetSystem();
  textured->setEmissionRate(0);
  textured->update(0.01f);
  ASSERT_EQ(textured->getQuadCursor(), 0);
  nextStill();
  EXPECT_FALSE(pixelIs(16, 32, kWhite));
}

// More quads than one command may carry go out as several commands.
TEST_F(ParticleSystemQuadTest, OverOneCommandsWorthDrawsAll) {
  const int count = ParticleSystemQuad::MAX_QUADS_PER_COMMAND + 100;
  ParticleSystemQuad* s = still(count, Vec2::ZERO, 6, white);
  s->setPosition(32, 32);
  s->update(0.01f);
  ASSERT_EQ(s->getQuadCursor(), count);
  test::LogCapture log;
  drawStill(s);
  EXPECT_TRUE(pixelIs(32, 32, kWhite));
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find("refused"), std::string::npos) << line;
}

// Unbatched systems on one texture, one after the other, draw in one call.
TEST_F(ParticleSystemQuadTest, SystemsOfOneTextureShareADrawCall) {
  auto* layer = Node::create();
  for (float x : {12.0f, 32.0f, 52.0f}) {
    ParticleSystemQuad* s = still(3, Vec2::ZERO, 6, white);
    s->setPosition(x, 20);
    s->update(0.01f);
    layer->addChild(s);
  }
  drawStill(layer);
  nextStill();
  EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 1);
  for (int x : {12, 32, 52}) EXPECT_TRUE(pixelIs(x, 20, kWhite)) << x;
}

TEST_F(ParticleSystemQuadTest, Description) {
  ParticleSystemQuad* s = ParticleSystemQuad::create();
  ASSERT_NE(s, nullptr);
  s->setTag(3);
  EXPECT_EQ(s->getDescription(), "<ParticleSystemQuad | Tag = 3, Total Particles = 150>");
}

}  // namespace
}  // namespace kite
