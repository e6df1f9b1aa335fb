// Frames of particle systems: a white texture, systems stepped by hand
// (frames are drawn with a zero delta), and one-quad particle setups.
#pragma once

#include <cstdlib>
#include <vector>

#include "app/Director.h"
#include "foundation/Image.h"
#include "nodes/RenderFixture.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite::test {

class ParticleFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (IsSkipped()) return;
    std::srand(7);
    white = whiteTexture("/particle-white", 16, 8);
    ASSERT_NE(white, nullptr);
  }
  void TearDown() override {
    if (Director::hasInstance()) Director::getInstance()->getTextureCache()->removeAllTextures();
    FrameTest::TearDown();
  }
  static Texture2D* whiteTexture(const char* key, int w, int h) {
    std::vector<unsigned char> bytes(size_t(w) * h * 4, 255);
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(bytes.data(), ssize_t(bytes.size()), w, h, 8, false));
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, key);
    image->release();
    return texture;
  }
  // A system whose particles stay where they are born, white, size `size`,
  // at the node's origin plus `at`, all emitted by one update.
  static ParticleSystemQuad* still(int capacity, const Vec2& at, float size, Texture2D* texture) {
    ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(capacity);
    EXPECT_NE(s, nullptr);
    s->setDuration(-1);
    s->setLife(100);
    s->setEmissionRate(1e9f);
    s->setSourcePosition(at);
    s->setStartSize(size);
    s->setEndSize(-1);
    s->setStartColor(Color4F(1, 1, 1, 1));
    s->setEndColor(Color4F(1, 1, 1, 1));
    s->setPositionType(ParticleSystem::PositionType::Grouped);
    if (texture) s->setTexture(texture);
    return s;
  }
  // Frames drawn with a zero delta: only explicit updates move particles.
  void drawStill(Node* content) {
    Director::getInstance()->setNextDeltaTimeZero(true);
    drawFrame(content);
  }
  void nextStill() {
    Director::getInstance()->setNextDeltaTimeZero(true);
    nextFrame();
  }

  Texture2D* white = nullptr;
};

}  // namespace kite::test
