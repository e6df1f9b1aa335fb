/*
 * Implements the shared start-up of the grid effects and the two grid instants. startWithTarget
 * resolves the target as a NodeGrid. It then either resumes the node's installed grid, when that
 * grid has a positive reuse count and matches in activity, size and kind, or installs and
 * activates the grid returned by the subclass's getGrid; _gridStarted records whether either
 * happened. The vertex and tile accessors all go through startedGrid, so before a successful start
 * they read zero values and drop writes. StopGrid deactivates the node's grid and ReuseGrid adds
 * to its reuse count. gridShakeOffset supplies the shaking effects' random offsets.
 */
#include "actions/ActionGrid.h"

#include <cstdlib>

#include "foundation/Log.h"
#include "nodes/NodeGrid.h"

namespace kite {

namespace {
// The target as a grid node; any other node is logged.
NodeGrid* gridNodeOf(Node* target, const char* who) {
  // Yields null both for a null target and for a node that is not a NodeGrid.
  auto* node = dynamic_cast<NodeGrid*>(target);
  if (!node) log("%s: the target is not a grid node", who);
  return node;
}
}  // namespace

// With range 5, span is 10, rand() % 10 lies in 0..9, and the result lies in -5..4.
float gridShakeOffset(int range) {
  // Computed in long long because 2 * range would overflow int for ranges above half of INT_MAX.
  const long long span = 2LL * range;
  // Avoids a modulo by zero when range is 0.
  if (span == 0) return 0.0f;
  return float(static_cast<long long>(std::rand()) % span - range);
}

bool GridAction::initWithDuration(float duration, const Size& gridSize) {
  if (!ActionInterval::initWithDuration(duration)) return false;
  _gridSize = gridSize;
  return true;
}

// GridAction::clone returns null, so only subclasses whose clone yields a copy get a ReverseTime;
// for the others this returns null.
ActionInterval* GridAction::reverse() const {
  GridAction* copy = clone();
  return copy ? ReverseTime::create(copy) : nullptr;
}

GridBase* GridAction::getGrid() { return nullptr; }

// Sets up the grid on each start and records in _gridStarted whether an effect may touch it.
void GridAction::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Reset first, so a restart that fails does not keep the previous run's started state.
  _gridStarted = false;
  _gridNodeTarget = gridNodeOf(target, "Grid action");
  if (!_gridNodeTarget) return;
  // Must follow the assignment of _gridNodeTarget, because the Grid3D and TiledGrid3D versions of
  // getGrid read it and return null without it.
  GridBase* newGrid = getGrid();
  GridBase* targetGrid = _gridNodeTarget->getGrid();
  if (targetGrid && targetGrid->getReuseGrid() > 0) {
    // Reuse needs all four checks: the grid is active, both dimensions equal _gridSize, and
    // isOwnKind accepts it. A Grid3D marked for reuse is therefore never taken over by a tiled
    // action.
    if (targetGrid->isActive() && targetGrid->getGridSize().width == _gridSize.width &&
        targetGrid->getGridSize().height == _gridSize.height && isOwnKind(targetGrid)) {
      targetGrid->reuse();
      _gridStarted = true;
      return;
    }
    // Falls through to installing the fresh grid.
    log("Grid action: the grid marked for reuse is inactive, of another size or kind; a fresh one replaces it");
  }
  if (!newGrid) {
    log("Grid action: no grid could be made; the action does nothing");
    return;
  }
  // The old grid is switched off before the new one replaces it on the node.
  if (targetGrid && targetGrid->isActive()) targetGrid->setActive(false);
  _gridNodeTarget->setGrid(newGrid);
  newGrid->setActive(true);
  _gridStarted = true;
}

GridBase* GridAction::startedGrid(const char* what) const {
  GridBase* grid = _gridStarted && _gridNodeTarget ? _gridNodeTarget->getGrid() : nullptr;
  // Only calls that pass a name log, and at most once per action. _warned is mutable so const
  // getters can set it.
  if (!grid && what && !_warned) {
    _warned = true;
    log("Grid action: %s before the action has started on a grid node", what);
  }
  return grid;
}

// Grid3DAction

GridBase* Grid3DAction::getGrid() {
  if (!_gridNodeTarget) {
    log("Grid action: getGrid before the action has a grid node");
    return nullptr;
  }
  // Sized by the action's grid size over the node's own grid rectangle.
  return Grid3D::create(_gridSize, _gridNodeTarget->getGridRect());
}

bool Grid3DAction::isOwnKind(GridBase* grid) const { return dynamic_cast<Grid3D*>(grid) != nullptr; }

// Null both before the start and when the node's current grid is not a Grid3D.
Grid3D* Grid3DAction::grid3D(const char* what) const { return dynamic_cast<Grid3D*>(startedGrid(what)); }

Vec3 Grid3DAction::getVertex(const Vec2& position) const {
  auto* grid = grid3D();
  return grid ? grid->getVertex(position) : Vec3::ZERO;
}

Vec3 Grid3DAction::getOriginalVertex(const Vec2& position) const {
  auto* grid = grid3D();
  return grid ? grid->getOriginalVertex(position) : Vec3::ZERO;
}

void Grid3DAction::setVertex(const Vec2& position, const Vec3& vertex) {
  if (auto* grid = grid3D()) grid->setVertex(position, vertex);
}

Rect Grid3DAction::getGridRect() const {
  // The only Grid3DAction accessor that passes a name, so it alone logs an early call.
  auto* grid = grid3D("getGridRect");
  return grid ? grid->getGridRect() : Rect::ZERO;
}

// TiledGrid3DAction

GridBase* TiledGrid3DAction::getGrid() {
  if (!_gridNodeTarget) {
    log("Grid action: getGrid before the action has a grid node");
    return nullptr;
  }
  return TiledGrid3D::create(_gridSize, _gridNodeTarget->getGridRect());
}

bool TiledGrid3DAction::isOwnKind(GridBase* grid) const { return dynamic_cast<TiledGrid3D*>(grid) != nullptr; }

TiledGrid3D* TiledGrid3DAction::tiledGrid(const char* what) const {
  return dynamic_cast<TiledGrid3D*>(startedGrid(what));
}

Quad3 TiledGrid3DAction::getTile(const Vec2& position) const {
  auto* grid = tiledGrid();
  return grid ? grid->getTile(position) : Quad3();
}

Quad3 TiledGrid3DAction::getOriginalTile(const Vec2& position) const {
  auto* grid = tiledGrid();
  return grid ? grid->getOriginalTile(position) : Quad3();
}

void TiledGrid3DAction::setTile(const Vec2& position, const Quad3& coords) {
  if (auto* grid = tiledGrid()) grid->setTile(position, coords);
}

// StopGrid

StopGrid* StopGrid::create() { return finishCreate(new StopGrid()); }
// Switching a grid off has no opposite here, so the reverse is another StopGrid.
StopGrid* StopGrid::clone() const { return StopGrid::create(); }
StopGrid* StopGrid::reverse() const { return StopGrid::create(); }

// Deactivates only a grid that is installed and active. A non-grid node is logged and left alone.
void StopGrid::startWithTarget(Node* target) {
  ActionInstant::startWithTarget(target);
  _gridNodeTarget = gridNodeOf(target, "StopGrid");
  GridBase* grid = _gridNodeTarget ? _gridNodeTarget->getGrid() : nullptr;
  if (grid && grid->isActive()) grid->setActive(false);
}

// ReuseGrid

ReuseGrid* ReuseGrid::create(int times) {
  auto* ret = new ReuseGrid();
  return finishCreate(ret, ret->initWithTimes(times));
}

// Accepts any count, including zero or negative ones, without checks.
bool ReuseGrid::initWithTimes(int times) {
  _times = times;
  return true;
}

ReuseGrid* ReuseGrid::clone() const { return ReuseGrid::create(_times); }
ReuseGrid* ReuseGrid::reverse() const { return ReuseGrid::create(_times); }

void ReuseGrid::startWithTarget(Node* target) {
  ActionInstant::startWithTarget(target);
  _gridNodeTarget = gridNodeOf(target, "ReuseGrid");
  GridBase* grid = _gridNodeTarget ? _gridNodeTarget->getGrid() : nullptr;
  // Applies only to an active grid. A count of 0 raised by 2 becomes 2, and the next GridAction to
  // start then resumes this grid if it matches.
  if (grid && grid->isActive()) grid->setReuseGrid(grid->getReuseGrid() + _times);
}

}  // namespace kite
