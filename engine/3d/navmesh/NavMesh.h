// A navigation mesh in a scene: a tile-cached mesh with its query, the crowd
// its agents walk in, the obstacles cut into it and its debug view. The
// scene updates it each frame after its physics.
//
// The mesh file holds the tile cache (little-endian):
//   "KNAV", int32 version 1,
//   float origin x y z, cell size, cell height,
//   int32 tile width, tile height (cells, 1 to 255),
//   float walkable height, walkable radius, walkable climb, simplification error,
//   int32 max tiles (1 to 4096), max obstacles (1 to 4096), max polygons per tile,
//   int32 tile count, then per tile: int32 size and the stored layer
//   (its header, then its height, area and connection grids), as Recast
//   writes it: areas 0 to 63, links only between non-empty cells and both
//   ways, and every pair of neighbours of one area within the climb linked.
// The links file (may be absent) is text, one off-mesh link a line:
//   link sx sy sz ex ey ez radius bidirectional(0|1)
// with blank lines and lines starting with "#" ignored; at most 256 links.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "3d/navmesh/NavMeshDebugDraw.h"
#include "foundation/Ref.h"

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class dtTileCache;

namespace kite {

class Data;
class Node;
class NavMeshAgent;
class NavMeshObstacle;
class Renderer;
struct NavMeshTileCacheParts;

// The mesh's off-mesh links, laid out as the tiles are built from them.
struct NavMeshOffMeshConnections {
  static constexpr int MAX_CONNECTIONS = 256;
  float endPoints[MAX_CONNECTIONS * 6] = {};  // start x y z, end x y z
  float radii[MAX_CONNECTIONS] = {};
  unsigned char directions[MAX_CONNECTIONS] = {};  // bit 0: both ways
  unsigned char areas[MAX_CONNECTIONS] = {};
  unsigned short flags[MAX_CONNECTIONS] = {};
  unsigned int userIds[MAX_CONNECTIONS] = {};
  int count = 0;
};

class NavMesh : public Ref {
 public:
  // Agents one crowd holds; later ones get no crowd index.
  static constexpr int MAX_AGENTS = 128;
  // The crowd's largest agent radius, which also sets how far from the mesh
  // a destination is looked for.
  static constexpr float MAX_AGENT_RADIUS = 2.0f;

  // Null (and a log line) when a file cannot be read or is malformed; an
  // empty links path means no links.
  static NavMesh* create(const std::string& navFilePath, const std::string& geomFilePath);

  // The mesh of the scene the node runs in, or null.
  static NavMesh* ofScene(Node* node);

  ~NavMesh() override;

  // Builds the mesh from the bytes of a mesh file and the text of a links
  // file; false (and a log line) when either is malformed.
  bool initWithData(const Data& navData, const std::string& links);

  // Retained while on the mesh; the crowd or tile cache gets its own entry.
  void addNavMeshAgent(NavMeshAgent* agent);
  void removeNavMeshAgent(NavMeshAgent* agent);
  void addNavMeshObstacle(NavMeshObstacle* obstacle);
  void removeNavMeshObstacle(NavMeshObstacle* obstacle);
  const std::vector<NavMeshAgent*>& getAgents() const { return _agents; }
  const std::vector<NavMeshObstacle*>& getObstacles() const { return _obstacles; }

  // One frame: agents and obstacles pushed, the crowd and tile cache
  // updated, agents and obstacles pulled.
  void update(float dt);

  void setDebugDrawEnable(bool enabled) { _debugDrawEnabled = enabled; }
  bool isDebugDrawEnabled() const { return _debugDrawEnabled; }
  // With debug drawing on: the mesh, obstacles, agents and links queued.
  void debugDraw(Renderer* renderer);
  NavMeshDebugDraw& getDebugDrawer() { return _debugDrawer; }

  dtNavMesh* getDetourMesh() const { return _detourMesh; }
  dtNavMeshQuery* getMeshQuery() const { return _meshQuery; }
  dtCrowd* getCrowd() const { return _crowd; }
  dtTileCache* getTileCache() const { return _tileCache; }
  const NavMeshOffMeshConnections& getOffMeshConnections() const { return _connectionData; }

 private:
  NavMesh();
  bool loadLinks(const std::string& links);
  bool loadTileCache(const Data& navData);
  void dtDraw();
  void drawObstacles();
  void drawAgents();
  void drawOffMeshConnections();

  dtNavMesh* _detourMesh = nullptr;
  dtNavMeshQuery* _meshQuery = nullptr;
  dtCrowd* _crowd = nullptr;
  dtTileCache* _tileCache = nullptr;
  std::unique_ptr<NavMeshTileCacheParts> _tileCacheParts;
  NavMeshOffMeshConnections _connectionData;
  std::vector<NavMeshAgent*> _agents;
  std::vector<NavMeshObstacle*> _obstacles;
  NavMeshDebugDraw _debugDrawer;
  bool _debugDrawEnabled = false;
};

}  // namespace kite
