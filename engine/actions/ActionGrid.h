// Interval actions that deform a grid node's picture, and the two instants
// that switch its grid off or mark it for reuse.
#pragma once

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "foundation/Geometry.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "nodes/Grid.h"

namespace kite {

class NodeGrid;

// The effects' single-precision pi.
constexpr float kGridPi = 3.1415927f;

// One shake of the shaking effects: rand() mod (2 range) - range, widened so
// no range overflows; 0 for a range of 0.
float gridShakeOffset(int range);

class GridAction : public ActionInterval {
 public:
  GridAction* clone() const override { return nullptr; }
  // A copy of this action played backwards.
  ActionInterval* reverse() const override;
  // Installs a fresh active grid in the grid node, or goes on with the
  // installed one when it is marked for reuse. On any other node, or when no
  // grid can be made, the action does nothing (logged).
  void startWithTarget(Node* target) override;

  // A new grid of the action's size over the target's grid rectangle; null
  // (logged) before the action has a grid node.
  virtual GridBase* getGrid();

  bool initWithDuration(float duration, const Size& gridSize);
  const Size& getGridSize() const { return _gridSize; }

 protected:
  GridAction() = default;

  // The kind of grid this action works on.
  virtual bool isOwnKind(GridBase* grid) const = 0;
  // The installed grid once the action has started on it; null otherwise,
  // logged once per action for the named operation when `what` is given.
  GridBase* startedGrid(const char* what = nullptr) const;
  // The grid size while the action runs on a grid, else zero: effects loop
  // over it, so an action without a grid does no work.
  Size activeGridSize() const { return startedGrid() ? _gridSize : Size::ZERO; }

  Size _gridSize;
  NodeGrid* _gridNodeTarget = nullptr;
  bool _gridStarted = false;
  mutable bool _warned = false;
};

// Works on a Grid3D.
class Grid3DAction : public GridAction {
 public:
  GridBase* getGrid() override;
  Vec3 getVertex(const Vec2& position) const;
  Vec3 getOriginalVertex(const Vec2& position) const;
  void setVertex(const Vec2& position, const Vec3& vertex);
  // The installed grid's rectangle; a zero rect (logged) before the start.
  Rect getGridRect() const;

 protected:
  Grid3DAction() = default;
  bool isOwnKind(GridBase* grid) const override;
  Grid3D* grid3D(const char* what = nullptr) const;
};

// Works on a TiledGrid3D.
class TiledGrid3DAction : public GridAction {
 public:
  GridBase* getGrid() override;
  Quad3 getTile(const Vec2& position) const;
  Quad3 getOriginalTile(const Vec2& position) const;
  void setTile(const Vec2& position, const Quad3& coords);

 protected:
  TiledGrid3DAction() = default;
  bool isOwnKind(GridBase* grid) const override;
  TiledGrid3D* tiledGrid(const char* what = nullptr) const;
};

// The amplitude and its rate that the wave-like effects scale by.
template <class Base>
class AmplitudeGridAction : public Base {
 public:
  float getAmplitude() const { return _amplitude; }
  void setAmplitude(float amplitude) { _amplitude = amplitude; }
  float getAmplitudeRate() const { return _amplitudeRate; }
  void setAmplitudeRate(float amplitudeRate) { _amplitudeRate = amplitudeRate; }

 protected:
  AmplitudeGridAction() = default;
  float _amplitude = 0.0f;
  float _amplitudeRate = 1.0f;
};

// Switches the grid node's active grid off; the grid stays installed.
class StopGrid : public ActionInstant {
 public:
  static StopGrid* create();
  StopGrid* clone() const override;
  StopGrid* reverse() const override;
  void startWithTarget(Node* target) override;

 protected:
  StopGrid() = default;
  NodeGrid* _gridNodeTarget = nullptr;
};

// Raises the reuse count of the grid node's active grid.
class ReuseGrid : public ActionInstant {
 public:
  static ReuseGrid* create(int times);
  ReuseGrid* clone() const override;
  ReuseGrid* reverse() const override;
  void startWithTarget(Node* target) override;

  bool initWithTimes(int times);

 protected:
  ReuseGrid() = default;
  NodeGrid* _gridNodeTarget = nullptr;
  int _times = 0;
};

}  // namespace kite
