// Techniques holding hand-made records, for the renders' geometry tests.
#pragma once

#include <gtest/gtest.h>

#include "foundation/Vec3.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PURender.h"

namespace kite::test {

// A technique drawn by the render, with no records yet.
inline PUParticleSystem3D* techniqueWith(PURender* render) {
  PUParticleSystem3D* technique = PUParticleSystem3D::create();
  technique->setRender(render);
  return technique;
}

// A new live record of the given size at `at`.
inline PUParticle3D* addParticle(PUParticleSystem3D* technique, const Vec3& at, float size = 2.0f) {
  ParticlePool& pool = technique->getParticlePool();
  pool.addData(new PUParticle3D());
  auto* p = static_cast<PUParticle3D*>(pool.createData());
  p->position = at;
  p->width = size;
  p->height = size;
  p->depth = size;
  return p;
}

inline void expectVec3(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

}  // namespace kite::test
