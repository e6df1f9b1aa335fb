#include "particles-tilemaps/ParticleBatchNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "nodes/Sprite.h"
#include "particles-tilemaps/ParticleFrameFixture.h"
#include "renderer/TextureAtlas.h"
#include "renderer/Renderer.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"

namespace kite {
namespace {

using test::kWhite;

class ParticleBatchNodeTest : public test::ParticleFrameTest {
 protected:
  ParticleBatchNode* batch(int capacity = 4) {
    ParticleBatchNode* b = ParticleBatchNode::createWithTexture(white, capacity);
    EXPECT_NE(b, nullptr);
    return b;
  }
  static std::vector<ParticleSystem*> children(ParticleBatchNode* b) {
    std::vector<ParticleSystem*> out;
    for (Node* child : b->getChildren()) out.push_back(static_cast<ParticleSystem*>(child));
    return out;
  }
  static float quadX(ParticleBatchNode* b, int index) { return b->getTextureAtlas()->getQuads()[index].bl.vertices.x; }
};

// Children at z 5, 1, 5 are kept in z order (equal z by arrival) with their
// ranges back to back; removing the middle one moves the last one down.
TEST_F(ParticleBatchNodeTest, ChildrenOrderedAndIndexed) {
  ParticleBatchNode* b = batch(2);
  ParticleSystemQuad* a = still(3, Vec2::ZERO, 2, white);
  ParticleSystemQuad* one = still(4, Vec2::ZERO, 2, white);
  ParticleSystemQuad* c = still(5, Vec2::ZERO, 2, white);
  b->addChild(a, 5);
  b->addChild(one, 1);
  b->addChild(c, 5);
  EXPECT_EQ(children(b), (std::vector<ParticleSystem*>{one, a, c}));
  EXPECT_EQ(one->getAtlasIndex(), 0);
  EXPECT_EQ(a->getAtlasIndex(), 4);
  EXPECT_EQ(c->getAtlasIndex(), 7);
  EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), 12);
  EXPECT_GE(b->getTextureAtlas()->getCapacity(), 12);
  EXPECT_EQ(a->getQuads(), nullptr);

  c->setPosition(40, 0);
  c->update(0.01f);
  EXPECT_FLOAT_EQ(quadX(b, 7), 39.0f);  // the system's position is added

  b->removeChild(a, true);
  EXPECT_EQ(c->getAtlasIndex(), 4);
  EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), 9);
  EXPECT_FLOAT_EQ(quadX(b, 4), 39.0f);

  // Reordering to the same z changes nothing; a new z moves the block.
  b->reorderChild(one, 1);
  EXPECT_EQ(one->getAtlasIndex(), 0);
  b->reorderChild(one, 9);
  EXPECT_EQ(children(b), (std::vector<ParticleSystem*>{c, one}));
  EXPECT_EQ(c->getAtlasIndex(), 0);
  EXPECT_EQ(one->getAtlasIndex(), 5);
  EXPECT_EQ(one->getLocalZOrder(), 9);
  EXPECT_FLOAT_EQ(quadX(b, 0), 39.0f);
}

// The first child's blend function becomes the batch's; later ones do not.
TEST_F(ParticleBatchNodeTest, FirstChildsBlendWins) {
  ParticleBatchNode* b = batch();
  ParticleSystemQuad* additive = still(1, Vec2::ZERO, 2, white);
  additive->setBlendAdditive(true);
  ParticleSystemQuad* plain = still(1, Vec2::ZERO, 2, white);
  b->addChild(additive);
  b->addChild(plain);
  EXPECT_EQ(b->getBlendFunc().src, BlendFunc::ADDITIVE.src);
  EXPECT_EQ(b->getBlendFunc().dst, BlendFunc::ADDITIVE.dst);
}

// All children in one draw call; a system taken out draws by itself, one
// put in draws through the batch.
TEST_F(ParticleBatchNodeTest, OneDrawCallAndSystemsMovingInAndOut) {
  auto* layer = Node::create();
  ParticleBatchNode* b = batch();
  layer->addChild(b);
  ParticleSystemQuad* left = still(3, Vec2::ZERO, 6, white);
  left->setPosition(12, 20);
  ParticleSystemQuad* right = still(3, Vec2::ZERO, 6, white);
  right->setPosition(52, 20);
  b->addChild(left);
  b->addChild(right);
  drawStill(layer);
  left->update(0.01f);
  right->update(0.01f);
  nextStill();
  EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 1);
  EXPECT_TRUE(pixelIs(12, 20, kWhite));
  EXPECT_TRUE(pixelIs(52, 20, kWhite));

  left->retain();
  b->removeChild(left, false);
  ASSERT_NE(left->getQuads(), nullptr);
  EXPECT_EQ(left->getTexture(), white);
  layer->addChild(left);
  left->release();
  ParticleSystemQuad* middle = still(2, Vec2::ZERO, 6, white);
  middle->setPosition(32, 40);
  b->addChild(middle);
  left->update(0.01f);
  right->update(0.01f);
  middle->update(0.01f);
  nextStill();
  EXPECT_TRUE(pixelIs(12, 20, kWhite));
  EXPECT_TRUE(pixelIs(52, 20, kWhite));
  EXPECT_TRUE(pixelIs(32, 40, kWhite));
}

// Growing a batched system grows its range and moves the ranges behind it;
// an index set from outside cannot make it write past the atlas.
TEST_F(ParticleBatchNodeTest, BatchedSystemsStayInsideTheAtlas) {
  ParticleBatchNode* b = batch(2);
  ParticleSystemQuad* first = still(2, Vec2::ZERO, 2, white);
  ParticleSystemQuad* second = still(2, Vec2::ZERO, 2, white);
  second->setPosition(30, 0);
  b->addChild(first);
  b->addChild(second);
  second->update(0.01f);
  first->setTotalParticles(6);
  EXPECT_EQ(first->getTotalParticles(), 6);
  EXPECT_EQ(second->getAtlasIndex(), 6);
  EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), 8);
  EXPECT_FLOAT_EQ(quadX(b, 6), 29.0f);
  first->setEmissionRate(1e9f);
  first->update(0.01f);
  first->update(0.01f);
  EXPECT_EQ(first->getParticleCount(), 6);
  first->setTotalParticles(1);
  EXPECT_EQ(second->getAtlasIndex(), 1);
  EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), 3);
  // Re-initialising a batched system resizes its range the same way.
  ASSERT_TRUE(second->initWithTotalParticles(4));
  EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), 5);
  EXPECT_EQ(second->getQuads(), nullptr);

  second->setAtlasIndex(1000);
  second->setEmissionRate(1e9f);
  second->update(0.01f);
  second->update(0.01f);  // ASan guards the writes
  EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), 5);
}

// What the batch refuses, each with a log line.
TEST_F(ParticleBatchNodeTest, Refusals) {
  ParticleBatchNode* b = batch();
  b->addChild(still(2, Vec2::ZERO, 2, white));
  TextureAtlas* atlas = b->getTextureAtlas();
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"a sprite", [&] { b->addChild(Sprite::create()); }},
      {"an undrawn system", [&] { b->addChild(ParticleSystem::createWithTotalParticles(2)); }},
      {"insertChild past the end", [&] { b->insertChild(ParticleSystemQuad::createWithTotalParticles(1), 3); }},
      {"removeChildAtIndex", [&] { b->removeChildAtIndex(1, true); }},
      {"disableParticle", [&] { b->disableParticle(2); }},
      {"setTextureAtlas(nullptr)", [&] { b->setTextureAtlas(nullptr); }},
  };
  for (const Case& c : cases) {
    test::LogCapture log;
    c.call();
    EXPECT_FALSE(log.lines().empty()) << c.what;
    EXPECT_EQ(b->getChildrenCount(), 1) << c.what;
    EXPECT_EQ(b->getTextureAtlas(), atlas) << c.what;
    EXPECT_EQ(atlas->getTotalQuads(), 2) << c.what;
  }
  EXPECT_EQ(ParticleBatchNode::createWithTexture(white, int(TextureAtlas::MAX_CAPACITY) + 1), nullptr);
}

// Systems past the 16,384 quads 16-bit indices address are held and drawn,
// the last one's particles too, in the batch's one command.
TEST_F(ParticleBatchNodeTest, MoreQuadsThanOneDrawAddresses) {
  ParticleBatchNode* b = batch();
  ParticleSystemQuad* many = still(16380, Vec2(8, 8), 4, white);
  ParticleSystemQuad* last = still(20, Vec2(40, 40), 6, white);
  test::LogCapture log;
  b->addChild(many);
  b->addChild(last);
  EXPECT_FALSE(log.contains("refused"));
  EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), 16400);
  EXPECT_EQ(last->getAtlasIndex(), 16380);
  many->update(0.01f);
  last->update(0.01f);
  drawStill(b);
  EXPECT_TRUE(pixelIs(8, 8, kWhite)) << "the first system";
  EXPECT_TRUE(pixelIs(40, 40, kWhite)) << "the system past the first 16,384 quads";
}

// A system that would take the atlas past its most quads is refused as a
// whole, with one line, and a child's range cannot grow past it either.
TEST_F(ParticleBatchNodeTest, FullAtlasRefusesAWholeSystem) {
  ParticleBatchNode* b = batch();
  ParticleSystemQuad* first = still(2, Vec2::ZERO, 2, white);
  b->addChild(first);
  TextureAtlas* atlas = b->getTextureAtlas();
  ASSERT_TRUE(atlas->resizeCapacity(TextureAtlas::MAX_CAPACITY));
  atlas->increaseTotalQuadsWith(TextureAtlas::MAX_CAPACITY - 3);  // quads of no child: only the room counts
  test::LogCapture log;
  b->addChild(still(4, Vec2::ZERO, 2, white));
  EXPECT_EQ(b->getChildrenCount(), 1);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("do not fit"));
  first->setTotalParticles(6);
  EXPECT_EQ(first->getTotalParticles(), 2);
  EXPECT_EQ(atlas->getTotalQuads(), TextureAtlas::MAX_CAPACITY - 1);
}

// An image that does not load still gives a node, which draws nothing.
TEST_F(ParticleBatchNodeTest, MissingImageDrawsNothing) {
  test::LogCapture log;
  ParticleBatchNode* b = ParticleBatchNode::create("no-such-image.png");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getTexture(), nullptr);
  EXPECT_EQ(b->getTextureAtlas()->getCapacity(), ParticleBatchNode::DEFAULT_CAPACITY);
  ParticleSystemQuad* s = still(2, Vec2::ZERO, 6, white);
  s->setPosition(32, 32);
  b->addChild(s);
  s->update(0.01f);
  drawStill(b);
  EXPECT_FALSE(pixelIs(32, 32, kWhite));
}

}  // namespace
}  // namespace kite
