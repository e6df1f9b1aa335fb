/*
 * Sets up, updates and sizes one script-driven particle. Each particle owns retained clones of its
 * behaviours and releases them when it is destroyed. process() refreshes the particle's life
 * fraction before running every behaviour on it.
 */
#include "particles-3d/PUParticle3D.h"

#include <algorithm>

#include "particles-3d/PUBehaviour.h"

namespace kite {

// Non-const class statics read by the constructor, so changing them affects only particles built
// afterwards.
float PUParticle3D::DEFAULT_TTL = 10.0f;
float PUParticle3D::DEFAULT_MASS = 1.0f;

PUParticle3D::PUParticle3D() : timeToLive(DEFAULT_TTL), totalTimeToLive(DEFAULT_TTL), mass(DEFAULT_MASS) {}

PUParticle3D::~PUParticle3D() {
  for (PUBehaviour* behaviour : behaviours) behaviour->release();
}

void PUParticle3D::copyBehaviours(const std::vector<PUBehaviour*>& list) {
  for (PUBehaviour* behaviour : list) {
    // Each particle keeps its own clone, retained here and released by the destructor; the
    // originals in the list stay with the caller.
    PUBehaviour* copy = behaviour->clone();
    copy->retain();
    behaviours.push_back(copy);
  }
}

void PUParticle3D::process(float timeElapsed) {
  // 0 at birth, rising towards 1 as timeToLive counts down: a total of 10 with 2.5 left gives
  // 0.75.
  timeFraction = (totalTimeToLive - timeToLive) / totalTimeToLive;
  for (PUBehaviour* behaviour : behaviours) behaviour->updateBehaviour(this, timeElapsed);
}

// Speed scales with how much the direction has grown since emission: velocity 5, scaled length 2
// and current length 3 give 7.5. A scaled length of 0 means none was recorded, so the raw length
// multiplies instead.
float PUParticle3D::calculateVelocity() const {
  if (originalScaledDirectionLength != 0.0f)
    return originalVelocity * (direction.length() / originalScaledDirectionLength);
  return originalVelocity * direction.length();
}

void PUParticle3D::setOwnDimensions(float newWidth, float newHeight, float newDepth) {
  ownDimensions = true;
  // A zero argument keeps the current value, so 0 means unchanged for that side.
  if (newWidth != 0.0f) width = newWidth;
  if (newHeight != 0.0f) height = newHeight;
  if (newDepth != 0.0f) depth = newDepth;
  calculateBoundingSphereRadius();
}

// Half the largest side: width 2, height 6 and depth 4 give 3.
void PUParticle3D::calculateBoundingSphereRadius() { radius = 0.5f * std::max({width, height, depth}); }

}  // namespace kite
