// The ready-made particle effects: quad systems that fill in a fixed emitter
// configuration (one row of data each) and the built-in soft white spot.
#pragma once

#include "foundation/Types.h"
#include "foundation/Vec2.h"
#include "particles-tilemaps/ParticleSystemQuad.h"

namespace kite {

// One effect's settings; positions are a fraction of the window plus points.
struct ParticlePresetConfig {
  int defaultCount;
  float duration;
  Vec2 gravity;
  float speed, speedVar;
  float radialAccel, radialAccelVar;
  bool setsTangentialAccel;
  float tangentialAccel, tangentialAccelVar;
  float angle, angleVar;
  Vec2 positionOfWindow, position;
  Vec2 posVarOfWindow, posVar;
  float life, lifeVar;
  float startSize, startSizeVar;
  float rateDivisor;  // emission rate = capacity / rateDivisor, when fixedRate is 0
  float fixedRate;
  Color4F startColor, startColorVar, endColor, endColorVar;
  bool additive;
  bool additiveFirst;  // additive before the texture: premultiplication stays off
};

// The texture every effect starts with, cached under "/__firePngData"; null
// when the built-in image does not decode.
Texture2D* getDefaultParticleTexture();

// Gives an initialised quad system the configuration and the default texture.
void applyParticlePreset(ParticleSystemQuad* system, const ParticlePresetConfig& config);

template <class Self>
class ParticlePreset : public ParticleSystemQuad {
 public:
  static Self* create() {
    return ParticleSystemQuad::made<Self>([](Self* s) { return s->init(); });
  }
  static Self* createWithTotalParticles(int numberOfParticles) {
    return ParticleSystemQuad::made<Self>(
        [numberOfParticles](Self* s) { return s->initWithTotalParticles(numberOfParticles); });
  }
  bool init() override { return initWithTotalParticles(Self::config().defaultCount); }
  bool initWithTotalParticles(int numberOfParticles) override {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    applyParticlePreset(this, Self::config());
    return true;
  }
};

#define KT_PARTICLE_PRESET(Name)                               \
  class Name : public ParticlePreset<Name> {                   \
   public:                                                     \
    static const ParticlePresetConfig& config();               \
  }

KT_PARTICLE_PRESET(ParticleFire);
KT_PARTICLE_PRESET(ParticleFireworks);
KT_PARTICLE_PRESET(ParticleSun);
KT_PARTICLE_PRESET(ParticleGalaxy);
KT_PARTICLE_PRESET(ParticleFlower);
KT_PARTICLE_PRESET(ParticleMeteor);
KT_PARTICLE_PRESET(ParticleSpiral);
KT_PARTICLE_PRESET(ParticleExplosion);
KT_PARTICLE_PRESET(ParticleSmoke);
KT_PARTICLE_PRESET(ParticleSnow);
KT_PARTICLE_PRESET(ParticleRain);

#undef KT_PARTICLE_PRESET

}  // namespace kite
