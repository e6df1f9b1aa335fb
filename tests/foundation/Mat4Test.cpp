#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/Mat4.h"
#include "foundation/MathUtil.h"
#include "foundation/Quaternion.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "support/TestMath.h"

using kite::Mat4;
using kite::test::kPi;
using kite::Quaternion;
using kite::Vec3;
using kite::Vec4;

namespace {

void expectNear(const Mat4& a, const Mat4& b, float tol = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

void expectNear(const Quaternion& a, const Quaternion& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
  EXPECT_NEAR(a.w, b.w, tol);
}

bool sameBits(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof(a.m)) == 0; }

// A general affine transform: translate, rotate about a tilted axis, scale.
Mat4 sample() {
  Mat4 r;
  Mat4::createTranslation(1, -2, 3, &r);
  Mat4 rot;
  Mat4::createRotation(Vec3(1, 2, 3), 0.7f, &rot);
  r.multiply(rot);
  r.scale(2, 3, 4);
  return r;
}

}  // namespace

// The row-by-row constructor stores column-major; translation lands in 12..14.
TEST(Mat4, LayoutAndTransform) {
  Mat4 t(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1);
  EXPECT_EQ(t.m[12], 5);
  EXPECT_EQ(t.m[13], 6);
  EXPECT_EQ(t.m[14], 7);
  Mat4 ref;
  Mat4::createTranslation(Vec3(5, 6, 7), &ref);
  EXPECT_TRUE(sameBits(t, ref));

  Vec3 p;
  t.transformVector(1, 1, 1, 1, &p);  // a point
  EXPECT_EQ(p, Vec3(6, 7, 8));
  Vec3 dir(1, 1, 1);
  t.transformVector(&dir);  // a direction ignores translation
  EXPECT_EQ(dir, Vec3(1, 1, 1));
  Vec4 v(1, 2, 3, 1);
  t.transformVector(&v);
  EXPECT_EQ(v, Vec4(6, 8, 10, 1));

  Mat4 rz;
  Mat4::createRotationZ(kPi / 2, &rz);
  Vec3 x;
  rz.transformVector(Vec3::UNIT_X, &x);
  EXPECT_NEAR(x.x, 0, 1e-6f);
  EXPECT_NEAR(x.y, 1, 1e-6f);
}

// translate/scale/rotate post-multiply: the new transform acts first.
TEST(Mat4, LocalFrameOperations) {
  Mat4 m;
  m.scale(2, 2, 2);
  m.translate(1, 0, 0);
  Vec3 p;
  m.transformVector(0, 0, 0, 1, &p);
  EXPECT_EQ(p, Vec3(2, 0, 0));

  Mat4 a = sample(), b;
  Mat4::createRotationZ(0.3f, &b);
  Mat4 separate;
  Mat4::multiply(a, b, &separate);
  Mat4 aliased = a;
  Mat4::multiply(aliased, b, &aliased);
  EXPECT_TRUE(sameBits(aliased, separate));
  Mat4 aliased2 = b;
  Mat4::multiply(a, aliased2, &aliased2);
  EXPECT_TRUE(sameBits(aliased2, separate));
  EXPECT_TRUE(sameBits(a * b, separate));
}

// inverse undoes a general matrix; a singular one is left as it was.
TEST(Mat4, Inverse) {
  Mat4 a = sample();
  Mat4 inv = a.getInversed();
  expectNear(a * inv, Mat4::IDENTITY);
  expectNear(inv * a, Mat4::IDENTITY);
  EXPECT_NEAR(a.determinant() * inv.determinant(), 1.0f, 1e-4f);
  EXPECT_NEAR(a.determinant(), 24.0f, 1e-4f);

  Mat4 singulars[] = {
      Mat4(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3),  // zero row
      Mat4(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1),  // dependent rows
      Mat4(1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f),  // det 1e-40
  };
  for (const Mat4& s : singulars) {
    Mat4 copy = s;
    EXPECT_FALSE(copy.inverse());
    EXPECT_TRUE(sameBits(copy, s));
    EXPECT_TRUE(sameBits(s.getInversed(), s));
  }
}

// decompose recovers scale, rotation and translation, including a mirrored z.
TEST(Mat4, Decompose) {
  Quaternion q(Vec3(1, 2, 3), 0.7f);
  Mat4 m;
  Mat4::createTranslation(4, 5, 6, &m);
  m.rotate(q);
  m.scale(2, 3, -4);
  Vec3 s, t;
  Quaternion r;
  ASSERT_TRUE(m.decompose(&s, &r, &t));
  EXPECT_EQ(t, Vec3(4, 5, 6));
  EXPECT_NEAR(s.x, 2, 1e-5f);
  EXPECT_NEAR(s.y, 3, 1e-5f);
  EXPECT_NEAR(s.z, -4, 1e-5f);
  expectNear(r, q);
  EXPECT_TRUE(m.decompose(nullptr, nullptr, nullptr));

  // Rotations by about π exercise each non-trace branch.
  for (const Vec3& axis : {Vec3::UNIT_X, Vec3::UNIT_Y, Vec3::UNIT_Z, Vec3(1, 1, 0)}) {
    Quaternion want(axis, kPi);
    Mat4 rot;
    Mat4::createRotation(want, &rot);
    Quaternion got;
    ASSERT_TRUE(rot.getRotation(&got));
    if (got.w * want.w + got.x * want.x + got.y * want.y + got.z * want.z < 0)
      got = Quaternion(-got.x, -got.y, -got.z, -got.w);
    expectNear(got, want, 1e-3f);
  }

  // A zero axis column fails the rotation but still writes scale and translation.
  Mat4 flat;
  Mat4::createScale(1, 0, 1, &flat);
  flat.m[12] = 7;
  s = t = Vec3(-1, -1, -1);
  EXPECT_FALSE(flat.decompose(&s, &r, &t));
  EXPECT_EQ(t, Vec3(7, 0, 0));
  EXPECT_EQ(s.x, 1);
  EXPECT_EQ(s.y, 0);
}

// Perspective maps the near and far planes to -1 and 1; 180° leaves dst untouched.
TEST(Mat4, Perspective) {
  Mat4 p;
  Mat4::createPerspective(60, 2, 1, 100, &p);
  EXPECT_NEAR(p.m[5], 1.0f / std::tan(kPi / 6), 1e-5f);
  EXPECT_NEAR(p.m[0], p.m[5] / 2, 1e-5f);
  EXPECT_EQ(p.m[11], -1);
  EXPECT_EQ(p.m[15], 0);
  for (float z : {1.0f, 100.0f}) {
    Vec4 v(0, 0, -z, 1);
    p.transformVector(&v);
    EXPECT_NEAR(v.z / v.w, z == 1.0f ? -1.0f : 1.0f, 1e-5f);
  }
  for (float fov : {180.0f, 0.0f, 360.0f}) {
    Mat4 untouched(sample());
    Mat4::createPerspective(fov, 1, 1, 100, &untouched);
    EXPECT_TRUE(sameBits(untouched, sample())) << fov;
  }
}

// Orthographic maps the box corners to the unit cube.
TEST(Mat4, Orthographic) {
  Mat4 o;
  Mat4::createOrthographicOffCenter(0, 480, 0, 320, -1, 1, &o);
  Vec4 lo(0, 0, 1, 1), hi(480, 320, -1, 1);
  o.transformVector(&lo);
  o.transformVector(&hi);
  EXPECT_EQ(lo, Vec4(-1, -1, -1, 1));
  EXPECT_EQ(hi, Vec4(1, 1, 1, 1));
}

// look-at puts the eye at the origin looking down -z, up along +y.
TEST(Mat4, LookAt) {
  Mat4 v;
  Mat4::createLookAt(Vec3(0, 0, 10), Vec3::ZERO, Vec3(0, 2, 0), &v);
  expectNear(v, Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -10, 0, 0, 0, 1));

  Mat4::createLookAt(5, 5, 5, 1, 2, 3, 0, 1, 0, &v);
  Vec3 eye, target;
  v.transformVector(5, 5, 5, 1, &eye);
  v.transformVector(1, 2, 3, 1, &target);
  EXPECT_NEAR(eye.length(), 0, 1e-5f);
  EXPECT_NEAR(target.x, 0, 1e-5f);
  EXPECT_NEAR(target.y, 0, 1e-5f);
  EXPECT_NEAR(target.z, -Vec3(4, 3, 2).length(), 1e-5f);
  EXPECT_NEAR(v.determinant(), 1, 1e-5f);
}

// Axis-angle rotation matches its quaternion form; a near-zero axis is used as given.
TEST(Mat4, RotationForms) {
  Mat4 a, b;
  Mat4::createRotation(Vec3(0, 0, 5), 0.4f, &a);
  Mat4::createRotationZ(0.4f, &b);
  expectNear(a, b);
  Mat4::createRotation(Quaternion(Vec3(0, 0, 1), 0.4f), &a);
  expectNear(a, b);
  Mat4::createRotation(Vec3::ZERO, 0.4f, &a);
  EXPECT_NEAR(a.m[0], std::cos(0.4f), 1e-6f);
  EXPECT_EQ(a.m[1], 0);
}

// The raw workers tolerate dst aliasing an input.
TEST(MathUtil, AliasedOutputs) {
  float v[4] = {1, 2, 3, 1};
  Mat4 t;
  Mat4::createTranslation(1, 1, 1, &t);
  kite::MathUtil::transformVec4(t.m, v, v);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[3], 1);
  kite::MathUtil::transformVec4(t.m, v[0], v[1], v[2], v[3], v);
  EXPECT_EQ(v[2], 5);
  Mat4 s = sample(), st;
  kite::MathUtil::transposeMatrix(s.m, st.m);
  s.transpose();
  EXPECT_TRUE(sameBits(s, st));
  kite::MathUtil::multiplyMatrix(st.m, 2.0f, st.m);
  EXPECT_EQ(st.m[15], 2);
}

// Hamilton product, normalisation and inversion follow their stated thresholds.
TEST(Quaternion, Algebra) {
  Quaternion a(Vec3::UNIT_Z, 0.5f), b(Vec3::UNIT_Z, 0.25f);
  Quaternion ab = a * b;
  expectNear(ab, Quaternion(Vec3::UNIT_Z, 0.75f));
  Quaternion alias = a;
  Quaternion::multiply(alias, b, &alias);
  EXPECT_EQ(alias, ab);
  alias = b;
  Quaternion::multiply(a, alias, &alias);
  EXPECT_EQ(alias, ab);

  Quaternion zero = Quaternion::ZERO;
  EXPECT_TRUE(zero.isZero());
  EXPECT_FALSE(zero.inverse());
  EXPECT_EQ(zero, Quaternion::ZERO);
  zero.normalize();
  EXPECT_EQ(zero, Quaternion::ZERO);

  Quaternion unit(0, 0, 0, 1);
  unit.multiply(Quaternion(1, 0, 0, 0));  // (1, 0, 0, 0): exact unit
  EXPECT_TRUE(unit.inverse());
  EXPECT_EQ(unit, Quaternion(-1, 0, 0, 0));

  Quaternion two(0, 0, 0, 2);
  EXPECT_TRUE(two.inverse());
  EXPECT_EQ(two, Quaternion(0, 0, 0, 0.5f));
  Quaternion n(0, 3, 0, 4);
  n.normalize();
  expectNear(n, Quaternion(0, 0.6f, 0, 0.8f));

  EXPECT_TRUE(Quaternion::identity().isIdentity());
  EXPECT_EQ(&Quaternion::identity(), &Quaternion::identity());
  const float arr[4] = {1, 2, 3, 4};
  EXPECT_EQ(Quaternion(arr), Quaternion(1, 2, 3, 4));
}

// The rotation read back from a matrix is the one that built it.
TEST(Quaternion, FromRotationMatrix) {
  Quaternion q(Vec3(-1, 2, 0.5f), 1.1f);
  Mat4 m;
  Mat4::createRotation(q, &m);
  Quaternion back;
  Quaternion::createFromRotationMatrix(m, &back);
  expectNear(back, q);
}

// lerp and slerp return their inputs exactly at the endpoints.
TEST(Quaternion, InterpolationEndpoints) {
  const Quaternion q1(Vec3(1, 0, 0), 0.3f), q2(Vec3(0, 1, 1), 2.0f);
  Quaternion r;
  Quaternion::slerp(q1, q2, 0.0f, &r);
  EXPECT_EQ(r, q1);
  Quaternion::slerp(q1, q2, 1.0f, &r);
  EXPECT_EQ(r, q2);
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
    Quaternion::slerp(q1, q1, t, &r);
    EXPECT_EQ(r, q1) << t;
  }
  Quaternion::lerp(q1, q2, 0.0f, &r);
  EXPECT_EQ(r, q1);
  Quaternion::lerp(q1, q2, 1.0f, &r);
  EXPECT_EQ(r, q2);
  Quaternion::lerp(Quaternion(0, 0, 0, 1), Quaternion(1, 0, 0, 0), 0.5f, &r);
  EXPECT_EQ(r, Quaternion(0.5f, 0, 0, 0.5f));
}

// slerp stays on the great arc (within the approximation) and takes the short way.
TEST(Quaternion, SlerpMidpoints) {
  const Quaternion q1 = Quaternion::identity();
  const Quaternion q2(Vec3::UNIT_Z, kPi / 2);
  for (float t : {0.25f, 0.5f, 0.75f}) {
    Quaternion r;
    Quaternion::slerp(q1, q2, t, &r);
    expectNear(r, Quaternion(Vec3::UNIT_Z, t * kPi / 2), 2e-3f);
  }
  // -q2 is the same rotation; the result is the same rotation too.
  Quaternion r;
  Quaternion::slerp(q1, Quaternion(-q2.x, -q2.y, -q2.z, -q2.w), 0.5f, &r);
  if (r.w < 0) r = Quaternion(-r.x, -r.y, -r.z, -r.w);
  expectNear(r, Quaternion(Vec3::UNIT_Z, kPi / 4), 2e-3f);
}
