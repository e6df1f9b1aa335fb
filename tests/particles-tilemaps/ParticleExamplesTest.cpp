/*
 * Tests the preset particle effects: each preset's settings against a table, the explosion's
 * emission and stop timing, and seeded frames drawn and compared with reference images.
 * frameMatches reads the drawn framebuffer, puts the top row first, makes every pixel opaque and
 * compares colour channels within a tolerance of 6. On a mismatch or a missing reference it saves
 * the frame and a copy with the differing pixels in magenta, then fails. The presets expect to
 * share the default particle texture from the texture cache.
 */
#include "particles-tilemaps/ParticleExamples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Image.h"
#include "particles-tilemaps/ParticleFrameFixture.h"
#include "platform/GL.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

class ParticleExamplesTest : public test::ParticleFrameTest {
 protected:
  // The whole frame, top row first, compared with a reference image in
  // tests/fixtures/particles/; on a mismatch the frame and a copy with the
  // differing pixels in magenta stay in the working folder.
  ::testing::AssertionResult frameMatches(const std::string& name) {
    std::vector<unsigned char> rgba(size_t(kSize) * kSize * 4);
    // Rows are read tightly packed, so the buffer size and the row offsets computed below match
    // the data.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<unsigned char> frame(rgba.size());
    // glReadPixels delivers the bottom row first; copying read row kSize - 1 - y into row y flips
    // the order, so read row kSize - 1 becomes row 0, as in the image file.
    for (int y = 0; y < kSize; ++y)
      std::copy_n(&rgba[size_t(kSize - 1 - y) * kSize * 4], kSize * 4, &frame[size_t(y) * kSize * 4]);
    // Alpha is forced to 255 so the saved images are opaque whatever the framebuffer holds; the
    // comparison below uses only the three colour channels.
    for (size_t i = 3; i < frame.size(); i += 4) frame[i] = 255;

    auto* reference = new Image();
    const bool loaded = reference->initWithImageFile(test::fixturePath("particles/" + name + ".png"));
    int differing = 0;
    std::vector<unsigned char> marked = frame;
    if (loaded && reference->getWidth() == kSize && reference->getHeight() == kSize) {
      // The reference may be stored with or without alpha, so its pixel stride is 3 or 4 while the
      // frame's is always 4.
      const int channels = reference->hasAlpha() ? 4 : 3;
      for (size_t p = 0; p < size_t(kSize) * kSize; ++p) {
        for (int k = 0; k < 3; ++k) {
          // A pixel counts once, at its first colour channel that differs by more than 6: 200
          // against 207 differs, 200 against 206 does not.
          if (std::abs(int(frame[p * 4 + k]) - int(reference->getData()[p * channels + k])) > 6) {
            ++differing;
            marked[p * 4] = 255, marked[p * 4 + 1] = 0, marked[p * 4 + 2] = 255;
            break;
          }
        }
      }
    }
    reference->release();
    // Success needs the reference to have loaded and no pixel to differ; otherwise both images are
    // saved and the result is a failure.
    if (loaded && differing == 0) return ::testing::AssertionSuccess();
    for (const auto& [file, bytes] : {std::make_pair(name + "-actual.png", &frame),
                                      std::make_pair(name + "-diff.png", &marked)}) {
      auto* out = new Image();
      out->initWithRawData(bytes->data(), ssize_t(bytes->size()), kSize, kSize, 8, false);
      out->saveToFile(file, true);
      out->release();
    }
    return ::testing::AssertionFailure() << name << ": " << (loaded ? std::to_string(differing) + " pixels differ"
                                                                    : std::string("no reference"));
  }
};

// One row of expected settings per preset, filled positionally in the order of these fields.
struct PresetCase {
  const char* name;
  std::function<ParticleSystemQuad*()> create;
  int total;
  float duration;
  Vec2 gravity;
  float speed, speedVar, radial, tangential, angle, angleVar;
  Vec2 position, posVar;
  float life, startSize, rate;
  Color4F startColor;
  bool additive;
  bool premultiplies;  // opacityModifyRGB follows the texture
};

// Each effect's configuration, in a 64 x 64 window.
TEST_F(ParticleExamplesTest, PresetsConfigure) {
  // In most rows the rate is total over life, e.g. fire 250 / 3. The explosion's 7000 is its 700
  // over its 0.1 s duration, and snow and rain keep fixed rates of 10 and 20. With fewer
  // particles, fire's rate drops to 100 / 3 while rain's stays 20.
  const PresetCase cases[] = {
      {"fire", [] { return ParticleFire::create(); }, 250, -1, {0, 0}, 60, 20, 0, 0, 90, 10, {32, 60}, {40, 20}, 3,
       54, 250 / 3.0f, Color4F(0.76f, 0.25f, 0.12f, 1), true, true},
      {"fireworks", [] { return ParticleFireworks::create(); }, 1500, -1, {0, -90}, 180, 50, 0, 0, 90, 20, {32, 32},
       {0, 0}, 3.5f, 8, 1500 / 3.5f, Color4F(0.5f, 0.5f, 0.5f, 1), false, true},
      {"sun", [] { return ParticleSun::create(); }, 350, -1, {0, 0}, 20, 5, 0, 0, 90, 360, {32, 32}, {0, 0}, 1, 30,
       350, Color4F(0.76f, 0.25f, 0.12f, 1), true, false},
      {"galaxy", [] { return ParticleGalaxy::create(); }, 200, -1, {0, 0}, 60, 10, -80, 80, 90, 360, {32, 32},
       {0, 0}, 4, 37, 50, Color4F(0.12f, 0.25f, 0.76f, 1), true, true},
      {"flower", [] { return ParticleFlower::create(); }, 250, -1, {0, 0}, 80, 10, -60, 15, 90, 360, {32, 32},
       {0, 0}, 4, 30, 62.5f, Color4F(0.5f, 0.5f, 0.5f, 1), true, true},
      {"meteor", [] { return ParticleMeteor::create(); }, 150, -1, {-200, 200}, 15, 5, 0, 0, 90, 360, {32, 32},
       {0, 0}, 2, 60, 75, Color4F(0.2f, 0.4f, 0.7f, 1), true, true},
      {"spiral", [] { return ParticleSpiral::create(); }, 500, -1, {0, 0}, 150, 0, -380, 45, 90, 0, {32, 32},
       {0, 0}, 12, 20, 500 / 12.0f, Color4F(0.5f, 0.5f, 0.5f, 1), false, true},
      {"explosion", [] { return ParticleExplosion::create(); }, 700, 0.1f, {0, 0}, 70, 40, 0, 0, 90, 360,
       {32, 32}, {0, 0}, 5, 15, 7000, Color4F(0.7f, 0.1f, 0.2f, 1), false, true},
      {"smoke", [] { return ParticleSmoke::create(); }, 200, -1, {0, 0}, 25, 10, 0, 0, 90, 5, {32, 0}, {20, 0}, 4,
       60, 50, Color4F(0.8f, 0.8f, 0.8f, 1), false, true},
      {"snow", [] { return ParticleSnow::create(); }, 700, -1, {0, -1}, 5, 1, 0, 0, -90, 5, {32, 74}, {32, 0}, 45,
       10, 10, Color4F(1, 1, 1, 1), false, true},
      {"rain", [] { return ParticleRain::create(); }, 1000, -1, {10, -10}, 130, 30, 0, 0, -90, 5, {32, 64},
       {32, 0}, 4.5f, 4, 20, Color4F(0.7f, 0.8f, 1, 1), false, true},
      {"fire of 100", [] { return ParticleFire::createWithTotalParticles(100); }, 100, -1, {0, 0}, 60, 20, 0, 0, 90,
       10, {32, 60}, {40, 20}, 3, 54, 100 / 3.0f, Color4F(0.76f, 0.25f, 0.12f, 1), true, true},
      {"rain of 10", [] { return ParticleRain::createWithTotalParticles(10); }, 10, -1, {10, -10}, 130, 30, 0, 0,
       -90, 5, {32, 64}, {32, 0}, 4.5f, 4, 20, Color4F(0.7f, 0.8f, 1, 1), false, true},
  };
  Texture2D* spot = getDefaultParticleTexture();
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->getPixelsWide(), 32);
  EXPECT_EQ(spot->getPixelsHigh(), 32);
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystemQuad* s = c.create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTotalParticles(), c.total);
    EXPECT_FLOAT_EQ(s->getDuration(), c.duration);
    EXPECT_EQ(s->getEmitterMode(), ParticleSystem::EmitterMode::Gravity);
    EXPECT_EQ(s->getEndSize(), -1.0f);
    EXPECT_EQ(s->getGravity(), c.gravity);
    EXPECT_FLOAT_EQ(s->getSpeed(), c.speed);
    EXPECT_FLOAT_EQ(s->getSpeedVar(), c.speedVar);
    EXPECT_FLOAT_EQ(s->getRadialAccel(), c.radial);
    EXPECT_FLOAT_EQ(s->getTangentialAccel(), c.tangential);
    EXPECT_FLOAT_EQ(s->getAngle(), c.angle);
    EXPECT_FLOAT_EQ(s->getAngleVar(), c.angleVar);
    EXPECT_EQ(s->getPosition(), c.position);
    EXPECT_EQ(s->getPosVar(), c.posVar);
    EXPECT_FLOAT_EQ(s->getLife(), c.life);
    EXPECT_FLOAT_EQ(s->getStartSize(), c.startSize);
    EXPECT_FLOAT_EQ(s->getEmissionRate(), c.rate);
    EXPECT_FLOAT_EQ(s->getStartColor().r, c.startColor.r);
    EXPECT_FLOAT_EQ(s->getStartColor().b, c.startColor.b);
    EXPECT_EQ(s->isBlendAdditive(), c.additive);
    // Opacity modifies RGB only when the preset asks for it and the texture is premultiplied; the
    // sun expects false either way.
    EXPECT_EQ(s->isOpacityModifyRGB(), c.premultiplies && spot->hasPremultipliedAlpha());
    // Every effect shares the one cached spot.
    EXPECT_EQ(s->getTexture(), spot);
  }
  // The spot is the texture cached under this key, which every preset picks up instead of loading
  // its own.
  EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey("/__firePngData"), spot);
}

// The explosion emits a frame's worth at 7000 per second and stops after 0.1 s.
TEST_F(ParticleExamplesTest, ExplosionStopsAfterATenth) {
  ParticleExplosion* s = ParticleExplosion::create();
  ASSERT_NE(s, nullptr);
  s->update(1 / 60.0f);
  // 7000 per second over 1/60 s is about 116.7, so the first step yields 116 particles.
  EXPECT_EQ(s->getParticleCount(), 116);
  for (int i = 0; i < 6; ++i) s->update(1 / 60.0f);
  // Seven steps reach 7/60, about 0.117 s, past the 0.1 s duration, so the emitter is no longer
  // active.
  EXPECT_FALSE(s->isActive());
  const int count = s->getParticleCount();
  s->update(1 / 60.0f);
  // The count is compared rather than expected to be zero, because the particles already emitted
  // live on; an inactive emitter only adds none.
  EXPECT_EQ(s->getParticleCount(), count);
}

// Seeded effects after fixed steps, drawn against their reference frames
// (tests/fixtures/particles/README.md says what each shows).
TEST_F(ParticleExamplesTest, FramesMatchReferences) {
  struct Case {
    const char* name;
    std::function<ParticleSystemQuad*()> create;
    Vec2 position;
    int steps;
  };
  const Case cases[] = {
      {"fire", [] { return ParticleFire::createWithTotalParticles(60); }, {32, 8}, 40},
      {"explosion", [] { return ParticleExplosion::createWithTotalParticles(80); }, {32, 32}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reseeding before each case makes the random particle spread, and so the frame, the same on
    // every run, as the reference images need.
    std::srand(2024);
    ParticleSystemQuad* s = c.create();
    ASSERT_NE(s, nullptr);
    s->setPosition(c.position);
    // Fixed 1/30 s steps: 40 give fire 1.33 s of motion, 20 give the explosion 0.67 s.
    for (int i = 0; i < c.steps; ++i) s->update(1 / 30.0f);
    // drawStill draws with a zero delta, so drawing does not move the particles past their stepped
    // state.
    drawStill(s);
    EXPECT_TRUE(frameMatches(c.name));
  }
}

}  // namespace
}  // namespace kite
