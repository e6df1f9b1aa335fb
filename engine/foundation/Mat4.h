// 4×4 float matrix, column-major: element (row r, column c) is m[c * 4 + r],
// translation in m[12..14]. Transforms column vectors (M × v).
#pragma once

namespace kite {

class Vec3;
class Vec4;
class Quaternion;

class Mat4 {
 public:
  float m[16];

  // Identity.
  constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
  // Elements given row by row, stored column-major.
  Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
       float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
  // Sixteen floats already in column-major order.
  explicit Mat4(const float* mat);
  Mat4(const Mat4& copy) = default;
  Mat4& operator=(const Mat4& copy) = default;

  void set(const float* mat);
  void set(const Mat4& mat) { *this = mat; }
  void setIdentity();

  static void createScale(float sx, float sy, float sz, Mat4* dst);
  static void createTranslation(float x, float y, float z, Mat4* dst);
  static void createTranslation(const Vec3& t, Mat4* dst);
  static void createRotationZ(float angle, Mat4* dst);
  static void createRotation(const Vec3& axis, float angle, Mat4* dst);
  static void createRotation(const Quaternion& q, Mat4* dst);
  static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
  static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                           float targetZ, float upX, float upY, float upZ, Mat4* dst);
  // Field of view in degrees. A field of view whose half-angle has no tangent
  // leaves dst untouched.
  static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar,
                                Mat4* dst);
  static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                          float zNear, float zFar, Mat4* dst);

  // this = this × mat.
  void multiply(const Mat4& mat);
  // dst = m1 × m2; dst may be m1 or m2.
  static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);

  // Post-multiply by the matching factory matrix (acts first, in the local frame).
  void rotate(const Quaternion& q);
  void scale(float sx, float sy, float sz);
  void scale(const Vec3& s);
  void translate(float x, float y, float z);
  void translate(const Vec3& t);

  void transpose();
  float determinant() const;
  // False, leaving the matrix unchanged, when it is singular.
  bool inverse();
  Mat4 getInversed() const;

  // Any output may be null. False when a rotation is asked for and an axis is degenerate.
  bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
  bool getRotation(Quaternion* rotation) const;

  // v = M × (v, 0).
  void transformVector(Vec3* v) const;
  void transformVector(const Vec3& v, Vec3* dst) const;
  // First three rows of M × (x, y, z, w); w = 1 transforms a point.
  void transformVector(float x, float y, float z, float w, Vec3* dst) const;
  void transformVector(Vec4* v) const;
  void transformVector(const Vec4& v, Vec4* dst) const;

  Mat4 operator*(const Mat4& mat) const {
    Mat4 r;
    multiply(*this, mat, &r);
    return r;
  }
  Mat4& operator*=(const Mat4& mat) {
    multiply(mat);
    return *this;
  }

  static const Mat4 IDENTITY;
};

}  // namespace kite
