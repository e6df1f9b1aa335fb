// The record of one particle of the script-driven system: a visual particle,
// an emitted emitter or an emitted technique.
#pragma once

#include <cstdint>
#include <vector>

#include "particles-3d/ParticleSystem3D.h"

namespace kite {

class PUBehaviour;
class PUEmitter;

// Extends the base particle with the fields that behaviours and renders read; lifetime and mass
// start from the class defaults.
struct PUParticle3D : public Particle3D {
  static float DEFAULT_TTL;
  static float DEFAULT_MASS;

  enum ParticleType {
    VISUAL,
    TECHNIQUE,
    EMITTER,
    AFFECTOR,
    SYSTEM,
  };

  // Single bits, so several events can be held in eventFlags at once. hasEventFlags is true when
  // any given bit is set, so EXPIRED | COLLIDED matches a particle with only COLLIDED set.
  enum ReservedParticleEventFlags {
    EXPIRED = 1 << 0,
    EMITTED = 1 << 1,
    COLLIDED = 1 << 2,
  };

  PUParticle3D();
  // Releases the behaviours, not the carried entity (its system does that).
  ~PUParticle3D() override;

  void copyBehaviours(const std::vector<PUBehaviour*>& list);
  void process(float timeElapsed);
  float calculateVelocity() const;
  void setOwnDimensions(float newWidth, float newHeight, float newDepth);
  void calculateBoundingSphereRadius();

  void setEventFlags(uint32_t flags) { eventFlags = flags; }
  void addEventFlags(uint32_t flags) { eventFlags |= flags; }
  void removeEventFlags(uint32_t flags) { eventFlags &= ~flags; }
  bool hasEventFlags(uint32_t flags) const { return (eventFlags & flags) != 0; }

  Ref* particleEntity = nullptr;
  PUEmitter* parentEmitter = nullptr;
  Ref* visualData = nullptr;
  ParticleType particleType = VISUAL;
  Vec3 originalPosition;
  Vec3 latestPosition;
  Vec3 direction;
  Vec3 originalDirection;
  float originalDirectionLength = 0.0f;
  float originalVelocity = 0.0f;
  // The direction length that calculateVelocity measures growth against; 0 makes it use the raw
  // direction length.
  float originalScaledDirectionLength = 0.0f;
  Vec3 rotationAxis{0.0f, 0.0f, 1.0f};
  Vec4 originalColor{1.0f, 1.0f, 1.0f, 1.0f};
  float zRotation = 0.0f;
  Quaternion originalOrientation;
  float rotationSpeed = 0.0f;
  float radius = 0.87f;
  // Owned: each entry is retained once by copyBehaviours and released by the destructor.
  std::vector<PUBehaviour*> behaviours;
  // Set by setOwnDimensions.
  bool ownDimensions = false;
  uint32_t eventFlags = 0;
  bool frozen = false;
  float timeToLive;
  float totalTimeToLive;
  // Refreshed by process() from the two lifetimes before the behaviours run.
  float timeFraction = 0.0f;
  float mass;
  float textureAnimationTimeStep = 0.1f;
  float textureAnimationTimeStepCount = 0.0f;
  // The atlas cell index that the quad render's determineUVCoords turns into leftBottomUV and
  // rightTopUV.
  uint16_t textureCoordsCurrent = 0;
  bool textureAnimationDirectionUp = true;
  float zRotationSpeed = 0.0f;
};

}  // namespace kite
