/*
 * Loads a navigation mesh from a binary file of tile-cache layers and an optional text file of
 * off-mesh links, then moves agents and obstacles on it and draws it for debugging. initWithData
 * reads the links first, because the mesh process holds a pointer to _connectionData and passes
 * those links to each tile build in loadTileCache. The query and crowd are made only after the
 * mesh is finished. Each file field and each layer cell is checked before Detour sees it. Agents
 * and obstacles are retained while registered, and update steps the crowd and the tile cache once
 * per frame between their pre- and post-updates.
 */
#include "3d/navmesh/NavMesh.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourDebugDraw.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "3d/Scene3DSupport.h"
#include "3d/navmesh/NavMeshAgent.h"
#include "3d/navmesh/NavMeshObstacle.h"
#include "3d/navmesh/NavMeshTileCompressor.h"
#include "foundation/Data.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "nodes/Node.h"
#include "nodes/Scene.h"

namespace kite {
namespace {

// The first four bytes of a mesh file; loadTileCache refuses any file that does not start with
// them followed by kNavMeshVersion.
constexpr char kNavMeshMagic[4] = {'K', 'N', 'A', 'V'};
constexpr int kNavMeshVersion = 1;
// Upper bounds on the tile and obstacle counts a mesh file may ask for; its own values must lie
// between 1 and these.
constexpr int kNavMeshMaxTiles = 4096;
constexpr int kNavMeshMaxObstacles = 4096;
// Size of the node pool given to the mesh query at init.
constexpr int kNavMeshQueryNodes = 2048;
// Walkable polygons: area 0, flag 1 (what the crowd's filters take).
constexpr unsigned char kNavMeshGroundArea = 0;
constexpr unsigned short kNavMeshWalkFlag = 1;

// Little-endian fields of the mesh file; every read is checked against the
// bytes left.
class NavMeshFileCursor {
 public:
  NavMeshFileCursor(const unsigned char* bytes, size_t size) : _bytes(bytes), _size(size) {}
  // Returns false without moving when fewer than count bytes are left. Comparing against _size -
  // _offset, never _offset + count, keeps the test from wrapping, since _offset never passes
  // _size.
  bool read(void* out, size_t count) {
    if (count > _size - _offset) return false;
    std::memcpy(out, _bytes + _offset, count);
    _offset += count;
    return true;
  }
  // Copies four bytes into an int32_t, so the field's width does not depend on the size of int.
  bool readInt(int* out) {
    int32_t value = 0;
    if (!read(&value, sizeof(value))) return false;
    *out = int(value);
    return true;
  }
  // Also fails on NaN or infinity, so a non-finite float in the file is treated like a missing
  // one.
  bool readFloat(float* out) { return read(out, sizeof(float)) && std::isfinite(*out); }
  const unsigned char* here() const { return _bytes + _offset; }
  size_t left() const { return _size - _offset; }
  // Unchecked: callers must make sure count is at most left() first, as the tile loop does.
  void skip(size_t count) { _offset += count; }

 private:
  const unsigned char* _bytes;
  size_t _size;
  size_t _offset = 0;
};

// Debug colour of an agent by its crowd target state, e.g. red for a failed path request and green
// for velocity steering; any other state, valid or none, is light grey.
unsigned int navMeshAgentColor(unsigned char targetState, int alpha) {
  switch (targetState) {
    case DT_CROWDAGENT_TARGET_FAILED:
      return duRGBA(255, 32, 16, alpha);
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
      return duRGBA(208, 192, 224, alpha);
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
      return duRGBA(173, 109, 237, alpha);
    case DT_CROWDAGENT_TARGET_VELOCITY:
      return duRGBA(141, 237, 109, alpha);
    default:  // valid, none
      return duRGBA(220, 220, 220, alpha);
  }
}

// Debug colour of a tile-cache obstacle by state; any other state, including empty, is fully
// transparent.
unsigned int navMeshObstacleColor(unsigned char state) {
  switch (state) {
    case DT_OBSTACLE_PROCESSING:
      return duRGBA(255, 255, 0, 128);
    case DT_OBSTACLE_PROCESSED:
      return duRGBA(255, 192, 0, 192);
    case DT_OBSTACLE_REMOVING:
      return duRGBA(220, 0, 0, 128);
    default:
      return duRGBA(0, 0, 0, 0);
  }
}

// Translation part of the owner's world matrix (elements 12 to 14); a null owner sits at the
// origin.
Vec3 navMeshWorldPosition(Node* owner) {
  if (!owner) return Vec3::ZERO;
  const Mat4 world = owner->getNodeToWorldTransform();
  return Vec3(world.m[12], world.m[13], world.m[14]);
}

// Detour builds a stored layer as Recast writes it, unchecked. Areas are
// 6-bit ids, and an empty cell has no connections. A link (low four bits)
// leads to a non-empty cell of the grid that links back; a portal (high four
// bits) never shares its side. Cells that one region joins (same area, heights
// within the climb) are linked. Detour walks a region's outline along the
// links: a one-way or missing link sends the walk round in loops, and the
// mesh built from that outline reads far past its stack. Null when the layer
// holds; otherwise what is wrong, with the cell in *badX, *badY.
const char* navMeshLayerFault(const unsigned char* heights, const unsigned char* areas, const unsigned char* cons,
                              int width, int height, int climbCells, int* badX, int* badY) {
  // Direction dir steps -x, +y, +x, -y in turn, so (dir + 2) & 3 is the opposite side. For
  // example, a link on side 2 (+x) needs bit 0 set in the neighbour.
  static const int kStepX[4] = {-1, 0, 1, 0};
  static const int kStepY[4] = {0, 1, 0, -1};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      *badX = x;
      *badY = y;
      // The cell coordinates are stored before any test, so whichever check returns leaves *badX,
      // *badY on this cell.
      const int a = x + y * width;
      if (areas[a] == DT_TILECACHE_NULL_AREA) {
        if (cons[a] != 0) return "is empty but has connections";
        continue;
      }
      if (areas[a] > DT_TILECACHE_WALKABLE_AREA) return "has an area id above 63";
      const unsigned char links = cons[a] & 0xf;
      // Low nibble holds links and high nibble holds portals, both indexed by dir; any bit set in
      // both means one side is claimed twice.
      if (links & (cons[a] >> 4)) return "has a link and a portal on one side";
      for (int dir = 0; dir < 4; ++dir) {
        const int nx = x + kStepX[dir];
        const int ny = y + kStepY[dir];
        const bool linked = (links >> dir) & 1;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
          if (linked) return "links to a cell outside its grid";
          continue;
        }
        const int b = nx + ny * width;
        const bool backLinked = (cons[b] >> ((dir + 2) & 3)) & 1;
        if (linked && (areas[b] == DT_TILECACHE_NULL_AREA || !backLinked))
          return "links to a cell that does not link back";
        // The reverse rule: an unlinked in-grid neighbour of the same area within the climb is
        // also a fault. With climbCells 2, heights 10 and 12 of one area must be linked.
        if (!linked && areas[b] == areas[a] && std::abs(int(heights[a]) - int(heights[b])) <= climbCells)
          return "is not linked to a neighbour of its own area and height";
      }
    }
  }
  return nullptr;
}

}  // namespace

// Gives the built polygons their area and flags and the tiles their links.
class NavMeshMeshProcess : public dtTileCacheMeshProcess {
 public:
  explicit NavMeshMeshProcess(const NavMeshOffMeshConnections* links) : _links(links) {}
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
    for (int i = 0; i < params->polyCount; ++i) {
      // Only the walkable id is remapped; other area ids pass through, but each polygon gets the
      // walk flag.
      if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = kNavMeshGroundArea;
      polyFlags[i] = kNavMeshWalkFlag;
    }
    // These arrays belong to _links and are read during the build, so they must outlive every call
    // to buildNavMeshTile.
    params->offMeshConVerts = _links->endPoints;
    params->offMeshConRad = _links->radii;
    params->offMeshConDir = _links->directions;
    params->offMeshConAreas = _links->areas;
    params->offMeshConFlags = _links->flags;
    params->offMeshConUserID = _links->userIds;
    params->offMeshConCount = _links->count;
  }

 private:
  const NavMeshOffMeshConnections* _links;
};

// What the tile cache keeps pointers to for its whole life.
struct NavMeshTileCacheParts {
  explicit NavMeshTileCacheParts(const NavMeshOffMeshConnections* links) : meshProcess(links) {}
  dtTileCacheAlloc alloc;
  NavMeshTileCompressor compressor;
  NavMeshMeshProcess meshProcess;
};

NavMesh::NavMesh() = default;

// Returns an autoreleased mesh, or null after logging if either file cannot be read or the data
// fails any check. With an empty geomFilePath the mesh has no off-mesh links.
NavMesh* NavMesh::create(const std::string& navFilePath, const std::string& geomFilePath) {
  installScene3DHooks();
  FileUtils* files = FileUtils::getInstance();
  Data navData = files->getDataFromFile(navFilePath);
  if (navData.isNull()) {
    log("NavMesh: cannot read the mesh file \"%s\"", navFilePath.c_str());
    return nullptr;
  }
  std::string links;
  if (!geomFilePath.empty()) {
    if (!files->isFileExist(geomFilePath)) {
      log("NavMesh: cannot read the links file \"%s\"", geomFilePath.c_str());
      return nullptr;
    }
    links = files->getStringFromFile(geomFilePath);
  }
  auto* navMesh = new (std::nothrow) NavMesh();
  if (navMesh && navMesh->initWithData(navData, links)) {
    navMesh->autorelease();
    return navMesh;
  }
  // A mesh that failed half way is deleted here; its destructor frees whatever Detour objects were
  // already made.
  delete navMesh;
  return nullptr;
}

NavMesh* NavMesh::ofScene(Node* node) {
  Scene* scene = node ? node->getScene() : nullptr;
  return scene ? scene->getNavMesh() : nullptr;
}

// Each registered agent and obstacle is detached and then released, undoing the retain taken when
// it was added. The crowd and query are freed before the nav mesh they point into.
NavMesh::~NavMesh() {
  for (auto* agent : _agents) {
    agent->attach(nullptr, nullptr, nullptr, -1);
    agent->release();
  }
  for (auto* obstacle : _obstacles) {
    obstacle->attach(nullptr, nullptr, 0);
    obstacle->release();
  }
  dtFreeCrowd(_crowd);
  dtFreeNavMeshQuery(_meshQuery);
  dtFreeTileCache(_tileCache);
  dtFreeNavMesh(_detourMesh);
}

bool NavMesh::initWithData(const Data& navData, const std::string& links) {
  // A second call would replace Detour objects that are still in use, so it is refused.
  if (_detourMesh) {
    log("NavMesh: the mesh is already built");
    return false;
  }
  if (!loadLinks(links) || !loadTileCache(navData)) return false;
  _meshQuery = dtAllocNavMeshQuery();
  _crowd = dtAllocCrowd();
  // The crowd is sized by MAX_AGENTS and MAX_AGENT_RADIUS; agents past that count are still
  // tracked but get no crowd slot.
  if (!_meshQuery || dtStatusFailed(_meshQuery->init(_detourMesh, kNavMeshQueryNodes)) || !_crowd ||
      !_crowd->init(MAX_AGENTS, MAX_AGENT_RADIUS, _detourMesh)) {
    log("NavMesh: cannot make the mesh query and crowd");
    return false;
  }
  return true;
}

// Parses lines of "link sx sy sz ex ey ez radius 0|1". Blank lines and lines whose first word
// starts with '#' are skipped. For example, "link 0 0 0 5 1 0 0.5 1" gives a two-way link from
// (0,0,0) to (5,1,0) of radius 0.5.
bool NavMesh::loadLinks(const std::string& links) {
  // Reset in place: the mesh process already points at this member, so it is assigned, not
  // replaced.
  _connectionData = NavMeshOffMeshConnections();
  std::istringstream lines(links);
  std::string line;
  int lineNumber = 0;
  bool clamped = false;
  while (std::getline(lines, line)) {
    ++lineNumber;
    std::istringstream fields(line);
    std::string keyword;
    if (!(fields >> keyword) || keyword[0] == '#') continue;
    float values[7];
    int bidirectional = -1;
    bool good = keyword == "link";
    for (float& value : values) good = good && (fields >> value) && std::isfinite(value);
    good = good && (fields >> bidirectional) && (bidirectional == 0 || bidirectional == 1) && values[6] > 0.0f;
    std::string rest;
    // Any trailing word, bad keyword, non-finite number, radius of zero or less, or direction
    // other than 0 or 1 fails the whole load.
    if (!good || (fields >> rest)) {
      log("NavMesh: links line %d is not \"link sx sy sz ex ey ez radius 0|1\"", lineNumber);
      return false;
    }
    const int i = _connectionData.count;
    // Lines past the cap are still parsed, so a malformed line after it still fails the load;
    // valid ones are dropped, with a single log.
    if (i == NavMeshOffMeshConnections::MAX_CONNECTIONS) {
      if (!clamped) log("NavMesh: only the first %d links are kept", NavMeshOffMeshConnections::MAX_CONNECTIONS);
      clamped = true;
      continue;
    }
    // Each link takes six floats at i * 6: start point, then end point. Its user id is its index
    // in these arrays.
    std::copy(values, values + 6, _connectionData.endPoints + i * 6);
    _connectionData.radii[i] = values[6];
    _connectionData.directions[i] = bidirectional ? DT_OFFMESH_CON_BIDIR : 0;
    _connectionData.areas[i] = kNavMeshGroundArea;
    _connectionData.flags[i] = kNavMeshWalkFlag;
    _connectionData.userIds[i] = unsigned(i);
    _connectionData.count = i + 1;
  }
  return true;
}

// Reads the header, builds an empty tile cache and nav mesh, then reads, checks and adds each
// stored layer. Only after every tile is added and no bytes remain are the nav mesh tiles built.
// On any failure it logs and returns false, leaving the partly made objects for the destructor.
bool NavMesh::loadTileCache(const Data& navData) {
  if (navData.getSize() <= 0) {
    log("NavMesh: the mesh file is empty");
    return false;
  }
  NavMeshFileCursor cursor(navData.getBytes(), size_t(navData.getSize()));
  char magic[4];
  int version = 0;
  if (!cursor.read(magic, sizeof(magic)) || std::memcmp(magic, kNavMeshMagic, sizeof(magic)) != 0 ||
      !cursor.readInt(&version) || version != kNavMeshVersion) {
    log("NavMesh: not a mesh file of version %d", kNavMeshVersion);
    return false;
  }
  dtTileCacheParams params{};
  int maxPolys = 0;
  int tileCount = 0;
  // Header fields in file order after the magic and version: origin, cell size and height, layer
  // width and height, the four agent and simplification values, max tiles, max obstacles, max
  // polygons per tile, then the tile count.
  bool good = cursor.readFloat(&params.orig[0]) && cursor.readFloat(&params.orig[1]) &&
              cursor.readFloat(&params.orig[2]) && cursor.readFloat(&params.cs) && cursor.readFloat(&params.ch) &&
              cursor.readInt(&params.width) && cursor.readInt(&params.height) &&
              cursor.readFloat(&params.walkableHeight) && cursor.readFloat(&params.walkableRadius) &&
              cursor.readFloat(&params.walkableClimb) && cursor.readFloat(&params.maxSimplificationError) &&
              cursor.readInt(&params.maxTiles) && cursor.readInt(&params.maxObstacles) &&
              cursor.readInt(&maxPolys) && cursor.readInt(&tileCount);
  // Layer width and height must be 1 to 255, the range of the layer header's byte-sized
  // dimensions.
  good = good && params.cs > 0.0f && params.ch > 0.0f && params.width >= 1 && params.width <= 255 &&
         params.height >= 1 && params.height <= 255 && params.walkableHeight >= 0.0f &&
         params.walkableRadius >= 0.0f && params.walkableClimb >= 0.0f && params.maxSimplificationError >= 0.0f &&
         params.maxTiles >= 1 && params.maxTiles <= kNavMeshMaxTiles && params.maxObstacles >= 1 &&
         params.maxObstacles <= kNavMeshMaxObstacles && maxPolys >= 1 && maxPolys <= 65535 && tileCount >= 0 &&
         tileCount <= params.maxTiles;
  // Detour converts the climb to whole cells of height; heights are bytes.
  good = good && params.walkableClimb / params.ch <= 255.0f;
  if (!good) {
    log("NavMesh: the mesh file's parameters are missing or out of range");
    return false;
  }

  // The parts go to the heap and are owned by this mesh, so the pointers given to init stay valid.
  _tileCacheParts.reset(new (std::nothrow) NavMeshTileCacheParts(&_connectionData));
  _tileCache = dtAllocTileCache();
  _detourMesh = dtAllocNavMesh();
  if (!_tileCacheParts || !_tileCache || !_detourMesh ||
      dtStatusFailed(_tileCache->init(&params, &_tileCacheParts->alloc, &_tileCacheParts->compressor,
                                      &_tileCacheParts->meshProcess))) {
    log("NavMesh: cannot make the tile cache");
    return false;
  }
  dtNavMeshParams meshParams{};
  dtVcopy(meshParams.orig, params.orig);
  // A tile's world size is its cell count times the cell size; e.g. 48 cells of 0.3 give tiles
  // 14.4 units wide.
  meshParams.tileWidth = float(params.width) * params.cs;
  meshParams.tileHeight = float(params.height) * params.cs;
  meshParams.maxTiles = params.maxTiles;
  meshParams.maxPolys = maxPolys;
  if (dtStatusFailed(_detourMesh->init(&meshParams))) {
    log("NavMesh: %d tiles of %d polygons do not fit the mesh's references", params.maxTiles, maxPolys);
    return false;
  }

  // Each stored tile is a 4-aligned layer header followed by three planes of width * height bytes:
  // heights, areas, then connections.
  const size_t headerSize = size_t(dtAlign4(sizeof(dtTileCacheLayerHeader)));
  // The climb in whole cells of height, as the tile cache's build takes it.
  const int climbCells = int(params.walkableClimb / params.ch);
  std::vector<dtCompressedTileRef> tiles;
  for (int t = 0; t < tileCount; ++t) {
    int size = 0;
    dtTileCacheLayerHeader header;
    // Each tile starts with its byte size, which must cover at least the header and fit in what is
    // left of the file.
    if (!cursor.readInt(&size) || size < int(headerSize) || size_t(size) > cursor.left()) {
      log("NavMesh: tile %d is cut short", t);
      return false;
    }
    // The header is copied out rather than read in place, since the file bytes carry no alignment
    // promise.
    std::memcpy(&header, cursor.here(), sizeof(header));
    const bool headerGood =
        header.magic == DT_TILECACHE_MAGIC && header.version == DT_TILECACHE_VERSION && header.tx >= 0 &&
        header.tx < 32768 && header.ty >= 0 && header.ty < 32768 && header.tlayer >= 0 && header.tlayer < 256 &&
        header.width >= 1 && header.width <= params.width && header.height >= 1 &&
        header.height <= params.height && header.minx <= header.maxx && header.maxx < header.width &&
        header.miny <= header.maxy && header.maxy < header.height && header.hmin <= header.hmax &&
        size_t(size) == headerSize + size_t(header.width) * header.height * 3;
    bool boundsGood = headerGood;
    for (int i = 0; i < 3; ++i)
      boundsGood = boundsGood && std::isfinite(header.bmin[i]) && std::isfinite(header.bmax[i]) &&
                   header.bmin[i] <= header.bmax[i];
    if (!boundsGood) {
      log("NavMesh: tile %d is not a stored layer of this mesh", t);
      return false;
    }
    const unsigned char* heights = cursor.here() + headerSize;
    const size_t cells = size_t(header.width) * header.height;
    int badX = 0;
    int badY = 0;
    if (const char* fault = navMeshLayerFault(heights, heights + cells, heights + cells * 2, header.width,
                                              header.height, climbCells, &badX, &badY)) {
      log("NavMesh: tile %d refused: its cell (%d, %d) %s", t, badX, badY, fault);
      return false;
    }
    // The tile cache frees this buffer itself once addTile succeeds, because of
    // DT_COMPRESSEDTILE_FREE_DATA; only a failed add leaves it here to free.
    auto* data = static_cast<unsigned char*>(dtAlloc(size_t(size), DT_ALLOC_PERM));
    if (!data) {
      log("NavMesh: no memory for tile %d", t);
      return false;
    }
    std::memcpy(data, cursor.here(), size_t(size));
    cursor.skip(size_t(size));
    dtCompressedTileRef ref = 0;
    if (dtStatusFailed(_tileCache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, &ref))) {
      dtFree(data);
      log("NavMesh: tile %d is a duplicate or one too many", t);
      return false;
    }
    tiles.push_back(ref);
  }
  if (cursor.left() != 0) {
    log("NavMesh: the mesh file has bytes after its last tile");
    return false;
  }
  // Tiles are built only after every tile is added and the whole file is checked, so a refused
  // file never leaves built tiles behind.
  for (size_t t = 0; t < tiles.size(); ++t) {
    const dtStatus status = _tileCache->buildNavMeshTile(tiles[t], _detourMesh);
    if (dtStatusFailed(status)) {
      log("NavMesh: tile %d cannot be built (Detour status 0x%x)", int(t), unsigned(status));
      return false;
    }
  }
  return true;
}

// An agent already on a mesh is left alone. Otherwise it joins the crowd at its owner's world
// position, and the mesh retains it until removal or destruction.
void NavMesh::addNavMeshAgent(NavMeshAgent* agent) {
  if (!agent) return;
  if (agent->getNavMesh()) {
    if (agent->getNavMesh() != this) log("NavMesh: the agent is on another mesh");
    return;
  }
  const Vec3 position = navMeshWorldPosition(agent->getOwner());
  const float at[3] = {position.x, position.y, position.z};
  dtCrowdAgentParams params;
  agent->fillCrowdParams(&params);
  const int index = _crowd ? _crowd->addAgent(at, &params) : -1;
  // The agent is kept and attached even with index -1, and later crowd calls on it are skipped
  // because the id is negative.
  if (index < 0) log("NavMesh: the crowd holds no more agents; the agent will stand still");
  agent->retain();
  _agents.push_back(agent);
  agent->attach(this, _crowd, _meshQuery, index);
}

// Agents not registered here are ignored. The crowd slot is freed before detaching, while the
// agent still reports its id.
void NavMesh::removeNavMeshAgent(NavMeshAgent* agent) {
  auto it = std::find(_agents.begin(), _agents.end(), agent);
  if (it == _agents.end()) return;
  if (_crowd && agent->getAgentId() >= 0) _crowd->removeAgent(agent->getAgentId());
  _agents.erase(it);
  agent->attach(nullptr, nullptr, nullptr, -1);
  agent->release();
}

void NavMesh::addNavMeshObstacle(NavMeshObstacle* obstacle) {
  if (!obstacle) return;
  if (obstacle->getNavMesh()) {
    if (obstacle->getNavMesh() != this) log("NavMesh: the obstacle is on another mesh");
    return;
  }
  const Vec3 position = navMeshWorldPosition(obstacle->getOwner());
  const float at[3] = {position.x, position.y, position.z};
  // The ref starts at 0. Removal and drawing skip an obstacle whose ref is 0, so it stays tracked
  // without touching the tile cache.
  unsigned int ref = 0;
  NavMeshObstacle::addToTileCache(_tileCache, at, obstacle->getRadius(), obstacle->getHeight(), &ref);
  obstacle->retain();
  _obstacles.push_back(obstacle);
  obstacle->attach(this, _tileCache, ref);
}

// Obstacles not registered here are ignored; the tile-cache obstacle is removed only when the ref
// is non-zero.
void NavMesh::removeNavMeshObstacle(NavMeshObstacle* obstacle) {
  auto it = std::find(_obstacles.begin(), _obstacles.end(), obstacle);
  if (it == _obstacles.end()) return;
  if (_tileCache && obstacle->getObstacleRef()) _tileCache->removeObstacle(obstacle->getObstacleRef());
  _obstacles.erase(it);
  obstacle->attach(nullptr, nullptr, 0);
  obstacle->release();
}

void NavMesh::update(float dt) {
  // A callback may take agents or obstacles off the mesh: walk copies, each
  // kept alive for the frame.
  std::vector<NavMeshAgent*> agents = _agents;
  std::vector<NavMeshObstacle*> obstacles = _obstacles;
  for (auto* agent : agents) agent->retain();
  for (auto* obstacle : obstacles) obstacle->retain();
  // All pre-updates run before the crowd and tile cache step, and all post-updates after, so each
  // component sees one consistent step.
  for (auto* agent : agents) agent->preUpdate(dt);
  for (auto* obstacle : obstacles) obstacle->preUpdate(dt);
  if (_crowd) _crowd->update(dt, nullptr);
  // The tile cache step applies pending obstacle adds and removals by rebuilding the affected
  // tiles of _detourMesh.
  if (_tileCache) _tileCache->update(dt, _detourMesh);
  for (auto* agent : agents) agent->postUpdate(dt);
  for (auto* obstacle : obstacles) obstacle->postUpdate(dt);
  for (auto* agent : agents) agent->release();
  for (auto* obstacle : obstacles) obstacle->release();
}

// Runs only when debug drawing is on. The drawer is cleared, refilled by dtDraw, and sent to the
// renderer each call.
void NavMesh::debugDraw(Renderer* renderer) {
  if (!_debugDrawEnabled || !renderer) return;
  _debugDrawer.clear();
  dtDraw();
  _debugDrawer.draw(renderer);
}

// Obstacles are drawn with depth writes on. The mesh, the polygons the query last visited, agents
// and links are drawn with depth writes off, and the mask is restored afterwards.
void NavMesh::dtDraw() {
  drawObstacles();
  _debugDrawer.depthMask(false);
  duDebugDrawNavMeshWithClosedList(&_debugDrawer, *_detourMesh, *_meshQuery,
                                   DU_DRAWNAVMESH_OFFMESHCONS | DU_DRAWNAVMESH_CLOSEDLIST);
  drawAgents();
  drawOffMeshConnections();
  _debugDrawer.depthMask(true);
}

// Each live obstacle is drawn as a solid cylinder over its bounds, coloured by state, plus a
// darker wireframe.
void NavMesh::drawObstacles() {
  if (!_tileCache) return;
  for (auto* obstacle : _obstacles) {
    if (!obstacle || !obstacle->getObstacleRef()) continue;
    const dtTileCacheObstacle* ob = _tileCache->getObstacleByRef(obstacle->getObstacleRef());
    if (!ob || ob->state == DT_OBSTACLE_EMPTY) continue;
    float bmin[3];
    float bmax[3];
    _tileCache->getObstacleBounds(ob, bmin, bmax);
    const unsigned int color = navMeshObstacleColor(ob->state);
    duDebugDrawCylinder(&_debugDrawer, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], color);
    duDebugDrawCylinderWire(&_debugDrawer, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2],
                            duDarkenCol(color), 2.0f);
  }
}

// Two passes: the first draws every agent's ground ring and body cylinder, the second draws every
// head ring and velocity arrow, so the second set lies on top. The body uses the component's
// radius and height; the head uses the crowd's params.
void NavMesh::drawAgents() {
  if (!_crowd) return;
  for (auto* agent : _agents) {
    if (!agent || agent->getAgentId() < 0) continue;
    const dtCrowdAgent* ag = _crowd->getAgent(agent->getAgentId());
    if (!ag) continue;
    const float* p = ag->npos;
    const float r = agent->getRadius();
    const float h = agent->getHeight();
    duDebugDrawCircle(&_debugDrawer, p[0], p[1], p[2], r, duRGBA(0, 0, 0, 32), 2.0f);
    // The body starts a tenth of the radius above the feet, so it does not hide the ground ring.
    duDebugDrawCylinder(&_debugDrawer, p[0] - r, p[1] + r * 0.1f, p[2] - r, p[0] + r, p[1] + h, p[2] + r,
                        navMeshAgentColor(ag->targetState, 128));
  }
  for (auto* agent : _agents) {
    if (!agent || agent->getAgentId() < 0) continue;
    const dtCrowdAgent* ag = _crowd->getAgent(agent->getAgentId());
    if (!ag) continue;
    const float* p = ag->npos;
    const float r = ag->params.radius;
    const float h = ag->params.height;
    const float* v = ag->vel;
    duDebugDrawCircle(&_debugDrawer, p[0], p[1] + h, p[2], r, navMeshAgentColor(ag->targetState, 192), 2.0f);
    // The arrow runs from head height to head plus velocity, one second's travel.
    duDebugDrawArrow(&_debugDrawer, p[0], p[1] + h, p[2], p[0] + v[0], p[1] + h + v[1], p[2] + v[2], 0.0f, 0.4f,
                     duRGBA(0, 0, 0, 160), 2.0f);
  }
}

// All links go into one batch of lines: a 0.2-high tick at each end, a ring of the link radius,
// and an arc 0.25 high.
void NavMesh::drawOffMeshConnections() {
  const unsigned int baseColor = duRGBA(0, 0, 0, 64);
  _debugDrawer.begin(DU_DRAW_LINES, 2.0f);
  for (int i = 0; i < _connectionData.count; ++i) {
    const float* s = &_connectionData.endPoints[i * 6];
    const float* e = s + 3;
    _debugDrawer.vertex(s[0], s[1], s[2], baseColor);
    _debugDrawer.vertex(s[0], s[1] + 0.2f, s[2], baseColor);
    _debugDrawer.vertex(e[0], e[1], e[2], baseColor);
    _debugDrawer.vertex(e[0], e[1] + 0.2f, e[2], baseColor);
    duAppendCircle(&_debugDrawer, s[0], s[1] + 0.1f, s[2], _connectionData.radii[i], baseColor);
    duAppendCircle(&_debugDrawer, e[0], e[1] + 0.1f, e[2], _connectionData.radii[i], baseColor);
    // The end always gets an arrowhead; the start gets one only when direction bit 1 marks the
    // link as two-way.
    duAppendArc(&_debugDrawer, s[0], s[1], s[2], e[0], e[1], e[2], 0.25f,
                (_connectionData.directions[i] & 1) ? 0.6f : 0.0f, 0.6f, duRGBA(192, 0, 128, 192));
  }
  _debugDrawer.end();
}

}  // namespace kite
