/*
 * Represents an oriented bounding box as a centre, three axes and half-lengths along them, and
 * caches the half-length vectors through computeExtAxis after every change. A box can come from an
 * AABB, from explicit values, or from fitting points. To fit points, it diagonalises their
 * covariance matrix with Jacobi rotations and takes the eigenvectors as the axes. Overlap tests
 * use separating axes: the two boxes' face normals and the cross products of their edges.
 */
#include "3d/OBB.h"

#include <cfloat>
#include <cmath>

#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"

namespace kite {

namespace {

// Eigenvectors of a real symmetric 3×3 matrix by cyclic Jacobi sweeps; the
// columns of v are the vectors.
void jacobiEigenvectors(float a[3][3], float v[3][3]) {
  // d holds the current eigenvalue estimates, b their values at the start of the sweep, and z the
  // diagonal changes gathered during the sweep.
  float b[3], d[3], z[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) v[i][j] = i == j ? 1.0f : 0.0f;
    b[i] = d[i] = a[i][i];
  }
  static const int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  // Applies one Jacobi rotation to a pair of entries in double precision, using tau = s/(1+c) to
  // limit rounding.
  auto rotate = [](float& g, float& h, double s, double tau) {
    const double gg = g, hh = h;
    g = static_cast<float>(gg - s * (hh + gg * tau));
    h = static_cast<float>(hh + s * (gg - hh * tau));
  };
  // At most 50 sweeps; the loop ends early once the off-diagonal sum falls below FLT_EPSILON.
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double sm = static_cast<double>(std::fabs(a[0][1])) + std::fabs(a[0][2]) +
                      std::fabs(a[1][2]);
    if (sm < static_cast<double>(FLT_EPSILON)) break;
    // In the first three sweeps only entries above 0.2·sm/9 are rotated; for example, sm 0.9 gives
    // a threshold of 0.02.
    const double thresh = sweep < 3 ? 0.2 * sm / 9.0 : 0.0;
    for (const auto& pq : kPairs) {
      const int p = pq[0], q = pq[1];
      const double g = 100.0 * std::fabs(a[p][q]);
      // After three sweeps, an entry too small to change either diagonal value is set to zero
      // without a rotation.
      if (sweep > 3 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
          std::fabs(d[q]) + g == std::fabs(d[q])) {
        a[p][q] = 0.0f;
        continue;
      }
      if (!(std::fabs(a[p][q]) > thresh)) continue;
      float h = d[q] - d[p];
      double t;
      // When h dwarfs the entry, t is taken as a[p][q]/h so that theta squared cannot overflow.
      if (std::fabs(h) + g == std::fabs(h)) {
        t = a[p][q] / h;
      } else {
        const double theta = 0.5 * h / a[p][q];
        // t is the smaller root of t² + 2θt − 1 = 0, the tangent of the rotation angle.
        t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        if (theta < 0.0) t = -t;
      }
      const double c = 1.0 / std::sqrt(t * t + 1.0);
      const double s = t * c;
      const double tau = s / (1.0 + c);
      h = static_cast<float>(t * a[p][q]);
      z[p] -= h;
      z[q] += h;
      d[p] -= h;
      d[q] += h;
      a[p][q] = 0.0f;
      // These loops rotate the upper-triangle entries in rows and columns p and q, then the
      // eigenvector columns p and q.
      for (int j = 0; j < p; ++j) rotate(a[j][p], a[j][q], s, tau);
      for (int j = p + 1; j < q; ++j) rotate(a[p][j], a[j][q], s, tau);
      for (int j = q + 1; j < 3; ++j) rotate(a[p][j], a[q][j], s, tau);
      for (int j = 0; j < 3; ++j) rotate(v[j][p], v[j][q], s, tau);
    }
    // The diagonal changes gathered in z are folded into b once per sweep.
    for (int k = 0; k < 3; ++k) {
      b[k] += z[k];
      d[k] = b[k];
      z[k] = 0.0f;
    }
  }
}

}  // namespace

OBB::OBB() { reset(); }

OBB::OBB(const AABB& aabb) {
  reset();
  _center = (aabb._min + aabb._max) * 0.5f;
  _xAxis.set(1, 0, 0);
  _yAxis.set(0, 1, 0);
  _zAxis.set(0, 0, 1);
  _extents = (aabb._max - aabb._min) * 0.5f;
  computeExtAxis();
}

OBB::OBB(const Vec3* verts, int num) {
  reset();
  // A null point array leaves the all-zero box, axes included, while num < 1 sets the world axes.
  if (!verts) return;
  Vec3 axes[3] = {Vec3::UNIT_X, Vec3::UNIT_Y, Vec3::UNIT_Z};
  if (num < 1) {
    // Nothing to fit: a zero box on the world axes.
    _xAxis = axes[0];
    _yAxis = axes[1];
    _zAxis = axes[2];
    return;
  }
  const float n = static_cast<float>(num);
  double sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
  for (int i = 0; i < num; ++i) {
    const Vec3& p = verts[i];
    sx += p.x;
    sy += p.y;
    sz += p.z;
    sxx += p.x * p.x;
    syy += p.y * p.y;
    szz += p.z * p.z;
    sxy += p.x * p.y;
    sxz += p.x * p.z;
    syz += p.y * p.z;
  }
  // Covariance from raw sums, (Σab − Σa·Σb/n)/n: points with x = 0 and x = 2 give (4 − 2·2/2)/2 =
  // 1.
  auto cov = [n](double sab, double sa, double sb) {
    return static_cast<float>(sab - sa * sb / n) / n;
  };
  float a[3][3];
  a[0][0] = cov(sxx, sx, sx);
  a[1][1] = cov(syy, sy, sy);
  a[2][2] = cov(szz, sz, sz);
  a[0][1] = a[1][0] = cov(sxy, sx, sy);
  a[0][2] = a[2][0] = cov(sxz, sx, sz);
  a[1][2] = a[2][1] = cov(syz, sy, sz);
  float v[3][3];
  jacobiEigenvectors(a, v);
  // Column k of v is eigenvector k.
  for (int k = 0; k < 3; ++k) axes[k].set(v[0][k], v[1][k], v[2][k]);

  Vec3 umin, umax;
  // Projects each point onto the three axes and keeps the minimum and maximum per axis.
  for (int i = 0; i < num; ++i) {
    const Vec3 u(verts[i].dot(axes[0]), verts[i].dot(axes[1]), verts[i].dot(axes[2]));
    if (i == 0) {
      umin = umax = u;
      continue;
    }
    umin.set(std::fmin(umin.x, u.x), std::fmin(umin.y, u.y), std::fmin(umin.z, u.z));
    umax.set(std::fmax(umax.x, u.x), std::fmax(umax.y, u.y), std::fmax(umax.z, u.z));
  }
  _xAxis = axes[0].getNormalized();
  _yAxis = axes[1].getNormalized();
  _zAxis = axes[2].getNormalized();
  // The centre is the middle of the projected ranges mapped back to world space; the extents are
  // half their widths.
  _center = axes[0] * (0.5f * (umax.x + umin.x)) + axes[1] * (0.5f * (umax.y + umin.y)) +
            axes[2] * (0.5f * (umax.z + umin.z));
  _extents = (umax - umin) * 0.5f;
  computeExtAxis();
}

void OBB::reset() {
  _center = _xAxis = _yAxis = _zAxis = Vec3::ZERO;
  _extentX = _extentY = _extentZ = _extents = Vec3::ZERO;
}

void OBB::set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis,
              const Vec3& extents) {
  _center = center;
  _xAxis = xAxis;
  _yAxis = yAxis;
  _zAxis = zAxis;
  _extents = extents;
  computeExtAxis();
}

void OBB::computeExtAxis() {
  _extentX = _xAxis * _extents.x;
  _extentY = _yAxis * _extents.y;
  _extentZ = _zAxis * _extents.z;
}

void OBB::getCorners(Vec3* verts) const {
  // Corners 0–3 lie on the +z face and 4–7 on the −z face; getEdgeDirection and getFaceDirection
  // depend on this order.
  verts[0] = _center - _extentX + _extentY + _extentZ;
  verts[1] = _center - _extentX - _extentY + _extentZ;
  verts[2] = _center + _extentX - _extentY + _extentZ;
  verts[3] = _center + _extentX + _extentY + _extentZ;
  verts[4] = _center + _extentX + _extentY - _extentZ;
  verts[5] = _center + _extentX - _extentY - _extentZ;
  verts[6] = _center - _extentX - _extentY - _extentZ;
  verts[7] = _center - _extentX + _extentY - _extentZ;
}

bool OBB::containPoint(const Vec3& point) const {
  const Vec3 d = point - _center;
  const Vec3* axes[3] = {&_xAxis, &_yAxis, &_zAxis};
  const float ext[3] = {_extents.x, _extents.y, _extents.z};
  for (int k = 0; k < 3; ++k) {
    const float s = d.dot(*axes[k]);
    if (s > ext[k] || s < -ext[k]) return false;
  }
  return true;
}

// Each value is the dot product times the axis length, the same factor for both boxes. A zero
// axis, such as the cross product of parallel edges, gives [0, 0] for both boxes and so never
// separates them.
void OBB::getInterval(const OBB& box, const Vec3& axis, float& min, float& max) const {
  Vec3 corners[8];
  box.getCorners(corners);
  const float len = axis.length();
  for (int i = 0; i < 8; ++i) {
    const float value = corners[i].dot(axis) * len;
    if (i == 0 || value < min) min = value;
    if (i == 0 || value > max) max = value;
  }
}

// Edges from corner 6 along the box's +x, +y and +z; any other index gives zero.
Vec3 OBB::getEdgeDirection(int index) const {
  Vec3 c[8];
  getCorners(c);
  switch (index) {
    case 0: return (c[5] - c[6]).getNormalized();
    case 1: return (c[7] - c[6]).getNormalized();
    case 2: return (c[1] - c[6]).getNormalized();
    default: return Vec3::ZERO;
  }
}

// Each face normal is the cross product of two edges that share a corner.
Vec3 OBB::getFaceDirection(int index) const {
  Vec3 c[8];
  getCorners(c);
  Vec3 face;
  switch (index) {
    case 0: Vec3::cross(c[2] - c[1], c[0] - c[1], &face); break;
    case 1: Vec3::cross(c[5] - c[2], c[3] - c[2], &face); break;
    case 2: Vec3::cross(c[1] - c[2], c[5] - c[2], &face); break;
    default: return Vec3::ZERO;
  }
  return face.getNormalized();
}

bool OBB::intersects(const OBB& box) const {
  auto separated = [&](const Vec3& axis) {
    float min1, max1, min2, max2;
    getInterval(*this, axis, min1, max1);
    getInterval(box, axis, min2, max2);
    return max1 < min2 || max2 < min1;
  };
  // Tests three face axes of each box, then the nine edge cross products. Any one separating axis
  // proves there is no overlap; touching intervals count as overlap, because the test uses a
  // strict <.
  for (int i = 0; i < 3; ++i) {
    if (separated(getFaceDirection(i))) return false;
  }
  for (int i = 0; i < 3; ++i) {
    if (separated(box.getFaceDirection(i))) return false;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      Vec3 axis;
      Vec3::cross(getEdgeDirection(i), box.getEdgeDirection(j), &axis);
      if (separated(axis)) return false;
    }
  }
  return true;
}

void OBB::transform(const Mat4& mat) {
  // The centre is transformed as a point (w = 1), and the axes as directions that are then
  // renormalised.
  mat.transformVector(_center.x, _center.y, _center.z, 1.0f, &_center);
  mat.transformVector(&_xAxis);
  mat.transformVector(&_yAxis);
  mat.transformVector(&_zAxis);
  _xAxis.normalize();
  _yAxis.normalize();
  _zAxis.normalize();
  Vec3 scale;
  // The extents are scaled by the per-axis scale decomposed from the matrix.
  mat.decompose(&scale, nullptr, nullptr);
  _extents.set(_extents.x * scale.x, _extents.y * scale.y, _extents.z * scale.z);
  // Re-derives the cached half-length vectors from the new axes and extents.
  computeExtAxis();
}

}  // namespace kite
