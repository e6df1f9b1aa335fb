/*
 * Holds the settings of the ready-made effects and fills a quad system with them. Each preset
 * class returns one constant row from its config. ParticlePreset's init paths size the particle
 * pool and then call applyParticlePreset, which sets gravity-mode emitter values, positions
 * relative to the window size, an emission rate and the default spot texture.
 * getDefaultParticleTexture decodes the compiled-in image only when its cache key is not found.
 */
#include "particles-tilemaps/ParticleExamples.h"

#include "app/Director.h"
#include "foundation/Image.h"
#include "particles-tilemaps/ParticleSpot.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

// The texture cache key under which the decoded spot texture is looked up and added.
constexpr const char* kSpotKey = "/__firePngData";

const Color4F kClear(0, 0, 0, 0);
const Color4F kBlackOpaque(0, 0, 0, 1);
const Vec2 kCentre(0.5f, 0.5f);
const Vec2 kNone(0, 0);

// count, duration, gravity, speed ± var, radial ± var, sets tangential,
// tangential ± var, angle ± var, position (of window, points), posVar (of
// window, points), life ± var, start size ± var, rate divisor, fixed rate,
// colours, additive, additive first.
const ParticlePresetConfig kFire{250, -1, {0, 0}, 60, 20, 0, 0, false, 0, 0, 90, 10, {0.5f, 0}, {0, 60}, kNone,
                                 {40, 20}, 3, 0.25f, 54, 10, 3, 0, Color4F(0.76f, 0.25f, 0.12f, 1), kClear,
                                 kBlackOpaque, kClear, true, false};
// A duration of -1 keeps the system emitting for as long as it runs.
const ParticlePresetConfig kFireworks{1500, -1, {0, -90}, 180, 50, 0, 0, false, 0, 0, 90, 20, kCentre, kNone, kNone,
                                      kNone, 3.5f, 1, 8, 2, 3.5f, 0, Color4F(0.5f, 0.5f, 0.5f, 1),
                                      Color4F(0.5f, 0.5f, 0.5f, 0.1f), Color4F(0.1f, 0.1f, 0.1f, 0.2f),
                                      Color4F(0.1f, 0.1f, 0.1f, 0.2f), false, false};
// Sets additive first, so premultiplied opacity stays off after the texture is set.
const ParticlePresetConfig kSun{350, -1, {0, 0}, 20, 5, 0, 0, false, 0, 0, 90, 360, kCentre, kNone, kNone, kNone, 1,
                                0.5f, 30, 10, 1, 0, Color4F(0.76f, 0.25f, 0.12f, 1), kClear, kBlackOpaque, kClear,
                                true, true};
const ParticlePresetConfig kGalaxy{200, -1, {0, 0}, 60, 10, -80, 0, true, 80, 0, 90, 360, kCentre, kNone, kNone,
                                   kNone, 4, 1, 37, 10, 4, 0, Color4F(0.12f, 0.25f, 0.76f, 1), kClear, kBlackOpaque,
                                   kClear, true, false};
const ParticlePresetConfig kFlower{250, -1, {0, 0}, 80, 10, -60, 0, true, 15, 0, 90, 360, kCentre, kNone, kNone,
                                   kNone, 4, 1, 30, 10, 4, 0, Color4F(0.5f, 0.5f, 0.5f, 1),
                                   Color4F(0.5f, 0.5f, 0.5f, 0.5f), kBlackOpaque, kClear, true, false};
// The gravity pulls left and up, so particles drift toward the upper left.
const ParticlePresetConfig kMeteor{150, -1, {-200, 200}, 15, 5, 0, 0, true, 0, 0, 90, 360, kCentre, kNone, kNone,
                                   kNone, 2, 1, 60, 10, 2, 0, Color4F(0.2f, 0.4f, 0.7f, 1),
                                   Color4F(0, 0, 0.2f, 0.1f), kBlackOpaque, kClear, true, false};
const ParticlePresetConfig kSpiral{500, -1, {0, 0}, 150, 0, -380, 0, true, 45, 0, 90, 0, kCentre, kNone, kNone,
                                   kNone, 12, 0, 20, 0, 12, 0, Color4F(0.5f, 0.5f, 0.5f, 1),
                                   Color4F(0.5f, 0.5f, 0.5f, 0), Color4F(0.5f, 0.5f, 0.5f, 1),
                                   Color4F(0.5f, 0.5f, 0.5f, 0), false, false};
// With the default 700 particles and a rate divisor of 0.1, the rate is 7000 per second. The pool
// of 700 is therefore filled within the 0.1-second duration before the system stops.
const ParticlePresetConfig kExplosion{700, 0.1f, {0, 0}, 70, 40, 0, 0, true, 0, 0, 90, 360, kCentre, kNone, kNone,
                                      kNone, 5, 2, 15, 10, 0.1f, 0, Color4F(0.7f, 0.1f, 0.2f, 1),
                                      Color4F(0.5f, 0.5f, 0.5f, 0), Color4F(0.5f, 0.5f, 0.5f, 0),
                                      Color4F(0.5f, 0.5f, 0.5f, 0), false, false};
const ParticlePresetConfig kSmoke{200, -1, {0, 0}, 25, 10, 0, 0, false, 0, 0, 90, 5, {0.5f, 0}, kNone, kNone,
                                  {20, 0}, 4, 1, 60, 10, 4, 0, Color4F(0.8f, 0.8f, 0.8f, 1),
                                  Color4F(0.02f, 0.02f, 0.02f, 0), kBlackOpaque, kClear, false, false};
// A rate divisor of 0 is never used here, because a fixed rate of 10 particles per second takes
// precedence. The position is the window's top centre plus 10 points, and the position variance
// spans half the window width.
const ParticlePresetConfig kSnow{700, -1, {0, -1}, 5, 1, 0, 1, true, 0, 1, -90, 5, {0.5f, 1}, {0, 10}, {0.5f, 0},
                                 kNone, 45, 15, 10, 5, 0, 10, Color4F(1, 1, 1, 1), kClear, Color4F(1, 1, 1, 0),
                                 kClear, false, false};
// A fixed rate of 20 per second, with the emitter at the window's top centre and the position
// variance spanning half the window width.
const ParticlePresetConfig kRain{1000, -1, {10, -10}, 130, 30, 0, 1, true, 0, 1, -90, 5, {0.5f, 1}, kNone,
                                 {0.5f, 0}, kNone, 4.5f, 0, 4, 2, 0, 20, Color4F(0.7f, 0.8f, 1, 1), kClear,
                                 Color4F(0.7f, 0.8f, 1, 0.5f), kClear, false, false};

}  // namespace

const ParticlePresetConfig& ParticleFire::config() { return kFire; }
const ParticlePresetConfig& ParticleFireworks::config() { return kFireworks; }
const ParticlePresetConfig& ParticleSun::config() { return kSun; }
const ParticlePresetConfig& ParticleGalaxy::config() { return kGalaxy; }
const ParticlePresetConfig& ParticleFlower::config() { return kFlower; }
const ParticlePresetConfig& ParticleMeteor::config() { return kMeteor; }
const ParticlePresetConfig& ParticleSpiral::config() { return kSpiral; }
const ParticlePresetConfig& ParticleExplosion::config() { return kExplosion; }
const ParticlePresetConfig& ParticleSmoke::config() { return kSmoke; }
const ParticlePresetConfig& ParticleSnow::config() { return kSnow; }
const ParticlePresetConfig& ParticleRain::config() { return kRain; }

// A cache hit returns the shared texture. Otherwise the embedded bytes are decoded into an Image,
// which is added under the key and then released. Returns null when the image cannot be created or
// the bytes do not decode.
Texture2D* getDefaultParticleTexture() {
  TextureCache* cache = Director::getInstance()->getTextureCache();
  if (Texture2D* texture = cache->getTextureForKey(kSpotKey)) return texture;
  auto* image = new (std::nothrow) Image();
  if (!image) return nullptr;
  Texture2D* texture = nullptr;
  if (image->initWithImageData(kParticleSpotPng, static_cast<ssize_t>(kParticleSpotPng_size)))
    texture = cache->addImage(image, kSpotKey);
  image->release();
  return texture;
}

// The order of steps matters. With additiveFirst, the additive blend is set before setTexture, so
// updateBlendFunc leaves premultiplied opacity off. Otherwise setBlendAdditive runs after the
// texture and picks a premultiplied or non-premultiplied blend from it.
void applyParticlePreset(ParticleSystemQuad* s, const ParticlePresetConfig& c) {
  if (c.additiveFirst) s->setBlendAdditive(true);
  s->setEmitterMode(ParticleSystem::EmitterMode::Gravity);
  // An end size of -1 keeps each particle at its start size.
  s->setEndSize(-1);
  s->setDuration(c.duration);
  s->setGravity(c.gravity);
  s->setSpeed(c.speed);
  s->setSpeedVar(c.speedVar);
  s->setRadialAccel(c.radialAccel);
  s->setRadialAccelVar(c.radialAccelVar);
  if (c.setsTangentialAccel) {
    s->setTangentialAccel(c.tangentialAccel);
    s->setTangentialAccelVar(c.tangentialAccelVar);
  }
  s->setAngle(c.angle);
  s->setAngleVar(c.angleVar);
  const Size& win = Director::getInstance()->getWinSize();
  // For example, a 960x640 window with Snow's fraction (0.5,1) and offset (0,10) places the
  // emitter at (480, 650).
  s->setPosition(win.width * c.positionOfWindow.x + c.position.x, win.height * c.positionOfWindow.y + c.position.y);
  s->setPosVar(Vec2(win.width * c.posVarOfWindow.x + c.posVar.x, win.height * c.posVarOfWindow.y + c.posVar.y));
  s->setLife(c.life);
  s->setLifeVar(c.lifeVar);
  s->setStartSize(c.startSize);
  s->setStartSizeVar(c.startSizeVar);
  // For example, 250 particles with a divisor of 3 give about 83.3 per second. A non-zero fixed
  // rate overrides the division.
  s->setEmissionRate(c.fixedRate != 0 ? c.fixedRate : static_cast<float>(s->getTotalParticles()) / c.rateDivisor);
  s->setStartColor(c.startColor);
  s->setStartColorVar(c.startColorVar);
  s->setEndColor(c.endColor);
  s->setEndColorVar(c.endColorVar);
  // If the spot texture does not decode, the system keeps its current texture.
  if (Texture2D* texture = getDefaultParticleTexture()) s->setTexture(texture);
  if (!c.additiveFirst) s->setBlendAdditive(c.additive);
}

}  // namespace kite
