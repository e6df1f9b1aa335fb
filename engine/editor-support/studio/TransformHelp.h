// Pose arithmetic: a BaseData pose (position, skews, scales) to a matrix and
// back, sums and differences of poses, and a pose made relative to a parent.
#pragma once

namespace kite {
struct AffineTransform;
class Mat4;
}  // namespace kite

namespace kitestudio {

class BaseData;

class TransformHelp {
 public:
  static void transformFromParent(BaseData& node, const BaseData& parentNode);

  static void nodeToMatrix(const BaseData& node, kite::AffineTransform& matrix);
  static void nodeToMatrix(const BaseData& node, kite::Mat4& matrix);
  static void matrixToNode(const kite::AffineTransform& matrix, BaseData& node);
  static void matrixToNode(const kite::Mat4& matrix, BaseData& node);

  // Adds (nodeConcat) or subtracts (nodeSub) position, skews and scales.
  static void nodeConcat(BaseData& target, BaseData& source);
  static void nodeSub(BaseData& target, BaseData& source);
};

}  // namespace kitestudio
