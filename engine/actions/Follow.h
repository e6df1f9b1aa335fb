#pragma once

#include "foundation/Geometry.h"
#include "nodes/Action.h"

namespace kite {

// Moves its target so that the followed node stays at the screen centre,
// optionally clamped to a world rectangle.
class Follow : public Action {
 public:
  static Follow* create(Node* followedNode, const Rect& rect = Rect::ZERO);

  bool isBoundarySet() const { return _boundarySet; }
  void setBoundarySet(bool value) { _boundarySet = value; }

  Follow* clone() const override;
  Follow* reverse() const override;
  bool isDone() const override;
  void stop() override;
  void step(float dt) override;

  bool initWithTarget(Node* followedNode, const Rect& rect = Rect::ZERO);

 protected:
  Follow() = default;
  ~Follow() override;

  Node* _followedNode = nullptr;
  bool _boundarySet = false;
  bool _boundaryFullyCovered = false;
  Vec2 _halfScreenSize;
  Vec2 _fullScreenSize;
  float _leftBoundary = 0.0f;
  float _rightBoundary = 0.0f;
  float _topBoundary = 0.0f;
  float _bottomBoundary = 0.0f;
  Rect _worldRect;
};

}  // namespace kite
