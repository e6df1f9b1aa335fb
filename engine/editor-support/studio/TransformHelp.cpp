/*
 * Converts a BaseData pose (position, two skews, two scales) into the linear part and translation
 * of a 2D affine matrix or a Mat4, and reads a pose back from one. transformFromParent uses both
 * directions so that poses can be combined by matrix product. nodeConcat and nodeSub work on the
 * fields directly.
 */
#include "editor-support/studio/TransformHelp.h"

#include <cmath>

#include "editor-support/studio/ArmatureDatas.h"
#include "foundation/AffineTransform.h"
#include "foundation/Mat4.h"

namespace kitestudio {

namespace {

constexpr float kHalfPi = 1.5707964f;

struct Linear {
  float a, b, c, d;
};

// The columns are the images of the unit axes: the x axis goes to scaleX times (cos skewY, sin
// skewY) and the y axis to scaleY times (sin skewX, cos skewX). For example, no skews with scales
// 2 and 3 give a=2, b=0, c=0, d=3. When skewY is -skewX, both columns come from one angle, which
// gives the same values with fewer trig calls.
Linear linearPart(const BaseData& node) {
  if (node.skewX == -node.skewY) {
    // A plain rotation: one sine and one cosine.
    const double sine = std::sin(node.skewX);
    const double cosine = std::cos(node.skewX);
    return {static_cast<float>(node.scaleX * cosine), static_cast<float>(-node.scaleX * sine),
            static_cast<float>(node.scaleY * sine), static_cast<float>(node.scaleY * cosine)};
  }
  return {static_cast<float>(node.scaleX * std::cos(node.skewY)),
          static_cast<float>(node.scaleX * std::sin(node.skewY)),
          static_cast<float>(node.scaleY * std::sin(node.skewX)),
          static_cast<float>(node.scaleY * std::cos(node.skewX))};
}

// From the images of the unit axes (translation removed) and the translation.
void fromAxes(float a, float b, float c, float d, float tx, float ty, BaseData& node) {
  // (0, 1) maps to (c, d); (1, 0) to (a, b).
  node.skewX = -(std::atan2(d, c) - kHalfPi);
  node.skewY = std::atan2(b, a);
  node.scaleX = std::sqrt(a * a + b * b);
  node.scaleY = std::sqrt(c * c + d * d);
  node.x = tx;
  node.y = ty;
}

}  // namespace

void TransformHelp::transformFromParent(BaseData& node, const BaseData& parentNode) {
  kite::AffineTransform matrix;
  kite::AffineTransform parentMatrix;
  nodeToMatrix(node, matrix);
  nodeToMatrix(parentNode, parentMatrix);
  // The node's matrix is concatenated with the inverse of the parent's, so the pose read back is
  // the node in the parent's frame.
  matrix = kite::AffineTransformConcat(matrix, kite::AffineTransformInvert(parentMatrix));
  matrixToNode(matrix, node);
}

void TransformHelp::nodeToMatrix(const BaseData& node, kite::AffineTransform& matrix) {
  const Linear l = linearPart(node);
  matrix.a = l.a;
  matrix.b = l.b;
  matrix.c = l.c;
  matrix.d = l.d;
  matrix.tx = node.x;
  matrix.ty = node.y;
}

void TransformHelp::nodeToMatrix(const BaseData& node, kite::Mat4& matrix) {
  const Linear l = linearPart(node);
  // Starts from a fresh Mat4 so that entries outside the 2D part hold default values rather than
  // old ones.
  matrix = kite::Mat4();
  matrix.m[0] = l.a;
  matrix.m[1] = l.b;
  matrix.m[4] = l.c;
  matrix.m[5] = l.d;
  matrix.m[12] = node.x;
  matrix.m[13] = node.y;
}

void TransformHelp::matrixToNode(const kite::AffineTransform& matrix, BaseData& node) {
  fromAxes(matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty, node);
}

void TransformHelp::matrixToNode(const kite::Mat4& matrix, BaseData& node) {
  fromAxes(matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], matrix.m[12], matrix.m[13], node);
}

// Sums field by field, so scales are added, not multiplied.
void TransformHelp::nodeConcat(BaseData& target, BaseData& source) {
  target.x += source.x;
  target.y += source.y;
  target.skewX += source.skewX;
  target.skewY += source.skewY;
  target.scaleX += source.scaleX;
  target.scaleY += source.scaleY;
}

void TransformHelp::nodeSub(BaseData& target, BaseData& source) {
  target.x -= source.x;
  target.y -= source.y;
  target.skewX -= source.skewX;
  target.skewY -= source.skewY;
  target.scaleX -= source.scaleX;
  target.scaleY -= source.scaleY;
}

}  // namespace kitestudio
