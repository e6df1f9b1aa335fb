// A node component standing as a cylinder cut out of its scene's navigation
// mesh (through the mesh's tile cache); it follows its node.
#pragma once

#include <string>

#include "nodes/Component.h"

class dtTileCache;

namespace kite {

class NavMesh;

class NavMeshObstacle : public Component {
 public:
  enum class NavMeshObstacleSyncFlag { NONE = 0, NODE_TO_OBSTACLE = 1, OBSTACLE_TO_NODE = 2, NODE_AND_NODE = 3 };

  // Null (and a log line) unless both sizes are positive and finite.
  static NavMeshObstacle* create(float radius, float height);
  static const std::string& getNavMeshObstacleComponentName();

  ~NavMeshObstacle() override;
  bool init() override;

  // The new size is cut in at the next update; false (and a log line) for
  // a size that is not positive and finite.
  bool setRadius(float radius);
  bool setHeight(float height);
  float getRadius() const { return _radius; }
  float getHeight() const { return _height; }
  void setSyncFlag(NavMeshObstacleSyncFlag flag) { _syncFlags = flag; }
  NavMeshObstacleSyncFlag getSyncFlag() const { return _syncFlags; }
  // The tile cache's reference; 0 off a mesh, or when the cache took no more.
  unsigned int getObstacleRef() const { return _obstacleRef; }
  NavMesh* getNavMesh() const { return _navMesh; }

  // Adds a cylinder to cache when Detour can index the cells and tiles it
  // covers (finite, within 32-bit cell numbers and a bounded tile span); else
  // a log line, 0 in ref and false.
  static bool addToTileCache(dtTileCache* cache, const float pos[3], float radius, float height,
                             unsigned int* ref);

  void preUpdate(float dt);
  void postUpdate(float dt);
  void syncToObstacle();
  void syncToNode();

  // The obstacle joins its scene's navigation mesh with its node, and leaves with it.
  void onEnter() override;
  void onExit() override;
  // Taken off its node (also as the node goes): it leaves the mesh.
  void onRemove() override;

  // Set by the mesh as the obstacle joins (or leaves: null and 0).
  void attach(NavMesh* navMesh, dtTileCache* tileCache, unsigned int obstacleRef);

 private:
  NavMeshObstacle() = default;
  static bool isUsableSize(float size);

  float _radius = 0.0f;
  float _height = 0.0f;
  NavMeshObstacleSyncFlag _syncFlags = NavMeshObstacleSyncFlag::NODE_AND_NODE;
  unsigned int _obstacleRef = 0;
  dtTileCache* _tileCache = nullptr;
  NavMesh* _navMesh = nullptr;  // the mesh listing this obstacle; not retained
};

}  // namespace kite
