// Hot math paths: matrix products, vector transforms, affine concatenation,
// oriented-box tests and fits.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "3d/OBB.h"
#include "foundation/AffineTransform.h"
#include "foundation/Mat4.h"
#include "foundation/Vec3.h"

namespace {

// Rotation, translation and scale are composed into one matrix, so every benchmark below works on
// a general transform rather than the identity or a pure rotation.
kite::Mat4 sampleMatrix() {
  kite::Mat4 m;
  kite::Mat4::createRotation(kite::Vec3(1, 2, 3), 0.7f, &m);
  m.translate(1, -2, 3);
  m.scale(2, 3, 4);
  return m;
}

void BM_Mat4Multiply(benchmark::State& state) {
  const kite::Mat4 a = sampleMatrix();
  kite::Mat4 b = sampleMatrix();
  kite::Mat4 dst;
  for (auto _ : state) {
    kite::Mat4::multiply(a, b, &dst);
    // DoNotOptimize and ClobberMemory make the product count as used and written to memory on each
    // iteration, so the multiply cannot be dropped or hoisted out of the loop.
    benchmark::DoNotOptimize(dst);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mat4Multiply);

void BM_Vec3TransformPoint(benchmark::State& state) {
  const kite::Mat4 m = sampleMatrix();
  kite::Vec3 v(1, 2, 3), out;
  for (auto _ : state) {
    // Marking the input as possibly changed stops the compiler from computing this constant
    // transform once, outside the loop.
    benchmark::DoNotOptimize(v);
    // A w of 1 treats v as a point, so the matrix's translation is applied as well as its linear
    // part.
    m.transformVector(v.x, v.y, v.z, 1.0f, &out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Vec3TransformPoint);

void BM_AffineTransformConcat(benchmark::State& state) {
  const kite::AffineTransform t = kite::AffineTransformRotate(
      kite::AffineTransformTranslate(kite::AffineTransform::IDENTITY, 3, 4), 0.3f);
  kite::AffineTransform acc = kite::AffineTransform::IDENTITY;
  for (auto _ : state) {
    // Feeding acc back in makes each concatenation depend on the one before, so iterations cannot
    // be folded together.
    acc = kite::AffineTransformConcat(t, acc);
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_AffineTransformConcat);

// Two overlapping, rotated boxes: every separating axis is tried.
void BM_OBBIntersects(benchmark::State& state) {
  kite::OBB a(kite::AABB(kite::Vec3(-1, -1, -1), kite::Vec3(1, 1, 1)));
  kite::OBB b(kite::AABB(kite::Vec3(0, 0, 0), kite::Vec3(2, 3, 1)));
  b.transform(sampleMatrix());
  for (auto _ : state) {
    // As with the point transform, a is treated as changed, so intersects is evaluated again on
    // every pass.
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(a.intersects(b));
  }
}
BENCHMARK(BM_OBBIntersects);

// Fitting a box to 1,000 points on a tilted ellipsoid.
void BM_OBBFit1000(benchmark::State& state) {
  std::vector<kite::Vec3> points;
  const kite::Mat4 m = sampleMatrix();
  for (int i = 0; i < 1000; ++i) {
    // t and u step by 0.37 and 0.11 radians per point, so point 10 uses t = 3.7 and u = 1.1. The
    // ellipsoid has semi-axes 3, 2 and 1 before sampleMatrix places it.
    const float t = float(i) * 0.37f, u = float(i) * 0.11f;
    kite::Vec3 p(3 * std::cos(t) * std::sin(u), 2 * std::sin(t) * std::sin(u), std::cos(u)), out;
    m.transformVector(p.x, p.y, p.z, 1.0f, &out);
    points.push_back(out);
  }
  for (auto _ : state) {
    kite::OBB box(points.data(), int(points.size()));
    benchmark::DoNotOptimize(box);
  }
  // Reports points fitted per second, at 1,000 per iteration.
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_OBBFit1000);

}  // namespace
