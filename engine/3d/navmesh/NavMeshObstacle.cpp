/*
 * Keeps a node component and one cylinder obstacle of a tile cache in step. The mesh calls attach
 * with its tile cache and the obstacle's reference. Each frame, preUpdate moves or resizes the
 * cylinder to match the node by removing it and adding it again. postUpdate then copies the
 * cylinder's position and size back into the node and the component. addToTileCache checks a
 * cylinder against the cache's cell grid before adding it.
 */
#include "3d/navmesh/NavMeshObstacle.h"

#include <DetourTileCache.h>

#include <cmath>
#include <new>

#include "3d/navmesh/NavMesh.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "foundation/Mat4.h"
#include "nodes/Node.h"

namespace kite {

const std::string& NavMeshObstacle::getNavMeshObstacleComponentName() {
  static const std::string name = "NavMeshObstacle";
  return name;
}

NavMeshObstacle* NavMeshObstacle::create(float radius, float height) {
  auto* obstacle = new (std::nothrow) NavMeshObstacle();
  // Both sizes must pass the checks; if either fails, the half-made component is deleted rather
  // than autoreleased.
  if (obstacle && obstacle->init() && obstacle->setRadius(radius) && obstacle->setHeight(height)) {
    obstacle->autorelease();
    return obstacle;
  }
  delete obstacle;
  return nullptr;
}

bool NavMeshObstacle::init() {
  setName(getNavMeshObstacleComponentName());
  return Component::init();
}

NavMeshObstacle::~NavMeshObstacle() = default;

bool NavMeshObstacle::isUsableSize(float size) {
  // Zero, negative, infinite and NaN sizes are refused.
  if (std::isfinite(size) && size > 0.0f) return true;
  log("NavMeshObstacle: sizes must be positive and finite");
  return false;
}

bool NavMeshObstacle::setRadius(float radius) {
  if (!isUsableSize(radius)) return false;
  _radius = radius;
  return true;
}

bool NavMeshObstacle::setHeight(float height) {
  if (!isUsableSize(height)) return false;
  _height = height;
  return true;
}

namespace {

// Tiles one obstacle may span per axis; Detour walks the span cell by cell.
constexpr double kMaxObstacleTileSpan = 64;

// Whether lo ... hi in units of step from origin stays within 32-bit numbers.
bool fitsCells(double lo, double hi, double origin, double step) {
  // Doubles keep large float coordinates and tiny steps from overflowing before the check. A zero
  // step yields an infinity or NaN, which is refused.
  const double a = (lo - origin) / step;
  const double b = (hi - origin) / step;
  // Each end is accepted when its truncated cell number comes back unchanged from the 32-bit
  // conversion.
  return std::isfinite(a) && std::isfinite(b) && double(utils::truncateToInt32(a)) == std::trunc(a) &&
         double(utils::truncateToInt32(b)) == std::trunc(b);
}

}  // namespace

bool NavMeshObstacle::addToTileCache(dtTileCache* cache, const float pos[3], float radius, float height,
                                     unsigned int* ref) {
  *ref = 0;
  if (!cache) return false;
  const dtTileCacheParams& p = *cache->getParams();
  // A tile spans cs times its width in cells along x, and cs times its height in cells along z.
  const double tile[2] = {double(p.cs) * p.width, double(p.cs) * p.height};
  // Vertically the cylinder runs from pos[1] up by height, counted in cells of height ch.
  bool fits = fitsCells(pos[1], double(pos[1]) + height, p.orig[1], p.ch);
  for (int axis : {0, 2}) {
    const double lo = double(pos[axis]) - radius, hi = double(pos[axis]) + radius;
    const double size = tile[axis / 2];
    // Horizontally the cylinder spans from pos minus radius to pos plus radius, counted in cells
    // of size cs, and may cover at most kMaxObstacleTileSpan tiles. Example: cs 0.3 with tiles 64
    // cells wide gives 19.2-unit tiles; radius 700 spans 1400 units, about 73 tiles, and is
    // refused.
    fits = fits && fitsCells(lo, hi, p.orig[axis], p.cs) && (hi - lo) / size <= kMaxObstacleTileSpan;
  }
  if (!fits) {
    log("NavMeshObstacle: (%g, %g, %g) radius %g height %g is outside what the mesh can cut; the obstacle cuts nothing",
        double(pos[0]), double(pos[1]), double(pos[2]), double(radius), double(height));
    return false;
  }
  dtObstacleRef added = 0;
  // The cache can refuse an obstacle, for instance when it already holds its maximum number.
  if (dtStatusFailed(cache->addObstacle(pos, radius, height, &added))) {
    log("NavMeshObstacle: the tile cache takes no more obstacles; the obstacle cuts nothing");
    return false;
  }
  *ref = added;
  return true;
}

void NavMeshObstacle::attach(NavMesh* navMesh, dtTileCache* tileCache, unsigned int obstacleRef) {
  _navMesh = navMesh;
  _tileCache = tileCache;
  _obstacleRef = obstacleRef;
}

void NavMeshObstacle::preUpdate(float /*dt*/) {
  if (int(_syncFlags) & int(NavMeshObstacleSyncFlag::NODE_TO_OBSTACLE)) syncToObstacle();
}

void NavMeshObstacle::postUpdate(float /*dt*/) {
  if (int(_syncFlags) & int(NavMeshObstacleSyncFlag::OBSTACLE_TO_NODE)) syncToNode();
}

void NavMeshObstacle::syncToObstacle() {
  if (!_tileCache || !_obstacleRef || !_owner) return;
  const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(_obstacleRef);
  if (!obstacle) return;
  const Mat4 world = _owner->getNodeToWorldTransform();
  const float position[3] = {world.m[12], world.m[13], world.m[14]};
  const dtObstacleCylinder& cylinder = obstacle->cylinder;
  // Exact comparison: the cylinder is rebuilt only when the node moved or the size changed;
  // otherwise the cache is left alone.
  if (position[0] == cylinder.pos[0] && position[1] == cylinder.pos[1] && position[2] == cylinder.pos[2] &&
      cylinder.radius == _radius && cylinder.height == _height)
    return;
  // A change is made by removing the cylinder and adding a new one, which gets a new reference. If
  // the addition is refused, the reference becomes 0 and later syncs do nothing.
  _tileCache->removeObstacle(_obstacleRef);
  addToTileCache(_tileCache, position, _radius, _height, &_obstacleRef);
}

void NavMeshObstacle::syncToNode() {
  if (!_tileCache || !_obstacleRef || !_owner) return;
  const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(_obstacleRef);
  if (!obstacle) return;
  const dtObstacleCylinder& cylinder = obstacle->cylinder;
  Vec3 position(cylinder.pos[0], cylinder.pos[1], cylinder.pos[2]);
  // Without a parent, the cylinder's world position becomes the node position; with one, it is
  // taken into the parent's space.
  if (Node* parent = _owner->getParent())
    parent->getWorldToNodeTransform().transformVector(cylinder.pos[0], cylinder.pos[1], cylinder.pos[2], 1.0f,
                                                      &position);
  _owner->setPosition3D(position);
  // The size is copied back too. So with only OBSTACLE_TO_NODE set, sizes given through setRadius
  // or setHeight are overwritten by the cylinder's.
  _radius = cylinder.radius;
  _height = cylinder.height;
}

void NavMeshObstacle::onEnter() {
  Component::onEnter();
  // Joins only when not already listed on a mesh and the scene has one.
  if (NavMesh* navMesh = _navMesh ? nullptr : NavMesh::ofScene(_owner)) navMesh->addNavMeshObstacle(this);
}

void NavMeshObstacle::onExit() {
  Component::onExit();
  // onExit and onRemove may both run for one removal. The mesh's leave sets _navMesh to null
  // through attach, so the second call does nothing.
  if (_navMesh) _navMesh->removeNavMeshObstacle(this);
}

void NavMeshObstacle::onRemove() {
  Component::onRemove();
  if (_navMesh) _navMesh->removeNavMeshObstacle(this);
}

}  // namespace kite
