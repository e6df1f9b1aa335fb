// Hot math paths: matrix products, vector transforms, affine concatenation.
#include <benchmark/benchmark.h>

#include "foundation/AffineTransform.h"
#include "foundation/Mat4.h"
#include "foundation/Vec3.h"

namespace {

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
    benchmark::DoNotOptimize(dst);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mat4Multiply);

void BM_Vec3TransformPoint(benchmark::State& state) {
  const kite::Mat4 m = sampleMatrix();
  kite::Vec3 v(1, 2, 3), out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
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
    acc = kite::AffineTransformConcat(t, acc);
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_AffineTransformConcat);

}  // namespace
