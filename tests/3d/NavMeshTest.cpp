// The navigation mesh: its files, agents walking a mesh Recast built from
// boxes, obstacles cut into it, the debug primitives, and the scene that
// updates and draws it.
#include <gtest/gtest.h>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "3d/navmesh/NavMesh.h"
#include "3d/navmesh/NavMeshAgent.h"
#include "3d/navmesh/NavMeshObstacle.h"
#include "3d/physics3d/Physics3DComponent.h"
#include "3d/physics3d/Physics3DObject.h"
#include "3d/physics3d/Physics3DWorld.h"
#include "nodes/Camera.h"
#include "nodes/RenderFixture.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "support/NavMeshFixtures.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using test::NavMeshBox;

constexpr float kNavStep = 1.0f / 60.0f;
// A 16 x 16 floor whose top is y = 0.
const std::vector<NavMeshBox> kOpenFloor = {{0, -0.5f, 0, 16, 0, 16}};
// The floor with a wall from z = 0 to 11 at x = 8: the way east goes round its end.
const std::vector<NavMeshBox> kFloorWithWall = {{0, -0.5f, 0, 16, 0, 16}, {7.5f, 0, 0, 8.5f, 2, 11}};
// The floor cut in two by a wall along its whole length.
const std::vector<NavMeshBox> kDividedFloor = {{0, -0.5f, 0, 16, 0, 16}, {7.5f, 0, -1, 8.5f, 2, 17}};

Vec3 navTestWorld(Node* node) {
  const Mat4 world = node->getNodeToWorldTransform();
  return Vec3(world.m[12], world.m[13], world.m[14]);
}

float navTestFlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class NavMeshTest : public test::FrameTest {
 protected:
  NavMesh* makeMesh(const std::vector<NavMeshBox>& boxes, const std::string& links = "") {
    const std::string bytes = test::navMeshFileBytes(boxes);
    EXPECT_FALSE(bytes.empty());
    const std::string nav = dir.write("mesh.nav", bytes);
    return NavMesh::create(nav, links.empty() ? "" : dir.write("mesh.links", links));
  }
  // A running scene with a mesh over the boxes; null when the mesh failed.
  Scene* runMeshScene(const std::vector<NavMeshBox>& boxes, const std::string& links = "",
                      bool withPhysics = false) {
    NavMesh* mesh = makeMesh(boxes, links);
    if (!mesh) return nullptr;
    Scene* scene = withPhysics ? Scene::createWithPhysics() : Scene::create();
    if (!scene) return nullptr;
    scene->setNavMesh(mesh);
    auto* director = Director::getInstance();
    director->setAnimationInterval(kNavStep);
    director->runWithScene(scene);
    director->mainLoop();
    return scene;
  }
  NavMeshAgent* addAgent(Node* parent, const Vec3& at, Node** nodeOut = nullptr) {
    NavMeshAgentParam param;
    param.radius = 0.5f;
    auto* agent = NavMeshAgent::create(param);
    Node* node = Node::create();
    node->setPosition3D(at);
    node->addComponent(agent);
    parent->addChild(node);
    if (nodeOut) *nodeOut = node;
    return agent;
  }
  static void steps(Scene* scene, int count) {
    for (int i = 0; i < count; ++i) scene->stepPhysicsAndNavigation(kNavStep);
  }

  test::TempDir dir;
};

// Malformed mesh and links files are refused with a log line; every count
// and size is checked before it is used.
TEST_F(NavMeshTest, MalformedFilesAreRefused) {
  const std::string good = test::navMeshFileBytes(kOpenFloor);
  ASSERT_GT(good.size(), 72u);
  const std::string goodPath = dir.write("good.nav", good);
  ASSERT_NE(NavMesh::create(goodPath, ""), nullptr);

  auto withInt = [&](size_t offset, int32_t value) {
    std::string bytes = good;
    std::memcpy(&bytes[offset], &value, sizeof(value));
    return bytes;
  };
  auto withFloat = [&](size_t offset, float value) {
    std::string bytes = good;
    std::memcpy(&bytes[offset], &value, sizeof(value));
    return bytes;
  };
  const size_t layer = 72;  // the first tile's stored layer
  // Found by the fuzz target: a tile whose connections lead out of the grid,
  // and one whose outlines loop (one-way and missing links).
  auto fixture = [](const char* name) {
    std::ifstream in(test::fixturePath(std::string("navmesh/") + name), std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  const std::string linksOutside = fixture("links_outside_grid.nav");
  const std::string outlineLoops = fixture("outline_loops.nav");
  ASSERT_EQ(linksOutside.size(), 896u);
  ASSERT_EQ(outlineLoops.size(), 896u);
  // Cells Detour's build trusts, made wrong in the layer's first linked cell.
  const size_t grids = layer + size_t(dtAlign4(sizeof(dtTileCacheLayerHeader)));
  const size_t cells = size_t(uint8_t(good[layer + offsetof(dtTileCacheLayerHeader, width)])) *
                       uint8_t(good[layer + offsetof(dtTileCacheLayerHeader, height)]);
  size_t cell = 0;
  while (cell < cells && (good[grids + 2 * cells + cell] & 0xf) == 0) ++cell;
  ASSERT_LT(cell, cells);
  const auto cellLinks = static_cast<unsigned char>(good[grids + 2 * cells + cell] & 0xf);
  auto withCell = [&](size_t grid, unsigned char value) {  // grid 1: areas, 2: connections
    std::string bytes = good;
    bytes[grids + grid * cells + cell] = char(value);
    return bytes;
  };
  std::string badLayerWidth = good;
  badLayerWidth[layer + offsetof(dtTileCacheLayerHeader, width)] = char(200);
  const struct {
    const char* what;
    std::string bytes;
  } files[] = {
      {"empty", ""},
      {"wrong magic", "XNAV" + good.substr(4)},
      {"version 2", withInt(4, 2)},
      {"origin not a number", withFloat(8, std::numeric_limits<float>::quiet_NaN())},
      {"no cell size", withFloat(20, 0)},
      {"climb of more than 255 cells", withFloat(44, 1e30f)},
      {"tile width 256", withInt(28, 256)},
      {"5000 tiles", withInt(52, 5000)},
      {"no obstacles", withInt(56, 0)},
      {"more tiles than room", withInt(64, 17)},
      {"cut in the header", good.substr(0, 40)},
      {"cut in a tile", good.substr(0, good.size() - 10)},
      {"bytes after the tiles", good + "x"},
      {"tile size one short", withInt(68, int32_t(good.size() - 72) - 1)},
      {"layer magic", withInt(layer, 0)},
      {"layer wider than the tile", badLayerWidth},
      {"connections out of the grid", linksOutside},
      {"outlines that loop", outlineLoops},
      {"area id 64", withCell(1, 64)},
      {"an empty cell with links", withCell(1, 0)},
      {"a one-way link", withCell(2, cellLinks & (cellLinks - 1))},
      {"a portal beside a link", withCell(2, cellLinks | (cellLinks << 4))},
  };
  for (const auto& file : files) {
    test::LogCapture logs;
    EXPECT_EQ(NavMesh::create(dir.write("bad.nav", file.bytes), ""), nullptr) << file.what;
    EXPECT_TRUE(logs.contains("NavMesh:")) << file.what;
  }

  const struct {
    const char* text;
    int count;  // -1: refused
  } links[] = {
      {"link 1 0 1 2 0 2 0.5 1\n", 1},
      {"# two\n\n  link 1 0 1 2 0 2 0.5 0\nlink 3 0 3 4 0 4 1 1", 2},
      {"link 1 0 1 2 0 2 0 1\n", -1},      // no radius
      {"link 1 0 1 2 0 2 0.5 2\n", -1},    // direction neither 0 nor 1
      {"link 1 0 1\n", -1},                // cut short
      {"link 1 0 1 2 0 2 0.5 1 9\n", -1},  // more fields
      {"jump 1 0 1 2 0 2 0.5 1\n", -1},
  };
  for (const auto& link : links) {
    test::LogCapture logs;
    NavMesh* mesh = NavMesh::create(goodPath, dir.write("mesh.links", link.text));
    if (link.count < 0) {
      EXPECT_EQ(mesh, nullptr) << link.text;
      EXPECT_TRUE(logs.contains("NavMesh: links line")) << link.text;
    } else {
      ASSERT_NE(mesh, nullptr) << link.text;
      EXPECT_EQ(mesh->getOffMeshConnections().count, link.count) << link.text;
    }
  }
  // The record has room for 256 links; the rest are dropped, said once.
  std::string many;
  for (int i = 0; i < 300; ++i) many += "link 1 0 1 2 0 2 0.5 1\n";
  test::LogCapture logs;
  NavMesh* mesh = NavMesh::create(goodPath, dir.write("mesh.links", many));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->getOffMeshConnections().count, 256);
  EXPECT_TRUE(logs.contains("only the first 256 links"));

  EXPECT_EQ(NavMesh::create(dir.path() + "missing.nav", ""), nullptr);
  EXPECT_EQ(NavMesh::create(goodPath, dir.path() + "missing.links"), nullptr);
}

// An agent sent east of the wall walks round its end and reaches the
// target; its node follows in its parent's space and its callback counts
// the time since the move.
TEST_F(NavMeshTest, AgentWalksRoundTheWallToItsTarget) {
  Scene* scene = runMeshScene(kFloorWithWall);
  ASSERT_NE(scene, nullptr);
  NavMesh* mesh = scene->getNavMesh();
  Node* parent = Node::create();
  parent->setPosition3D(Vec3(1, 0, 1));
  scene->addChild(parent);
  Node* node = nullptr;
  NavMeshAgent* agent = addAgent(parent, Vec3(1, 0, 1), &node);
  ASSERT_EQ(agent->getNavMesh(), mesh);
  ASSERT_GE(agent->getAgentId(), 0);
  EXPECT_EQ(agent->getState(), NavMeshAgent::State::WALKING);
  std::vector<float> times;
  agent->setMoveCallback([&](NavMeshAgent* self, float time) {
    EXPECT_EQ(self, agent);
    times.push_back(time);
  });

  const Vec3 target(14, 0, 2);
  ASSERT_TRUE(agent->move(target));
  float furthestSouth = 0;
  int frames = 0;
  for (; frames < 900 && navTestFlatDistance(navTestWorld(node), target) > 0.3f; ++frames) {
    steps(scene, 1);
    furthestSouth = std::max(furthestSouth, navTestWorld(node).z);
  }
  EXPECT_LT(frames, 900);
  EXPECT_GT(furthestSouth, 11.0f);  // round the wall's end
  const Vec3 world = navTestWorld(node);
  EXPECT_NEAR(node->getPosition3D().x, world.x - 1, 1e-3f);
  EXPECT_NEAR(node->getPosition3D().z, world.z - 1, 1e-3f);
  // One call before the move was issued, then one per frame since it.
  ASSERT_EQ(times.size(), size_t(frames));
  EXPECT_NEAR(times.back(), float(frames - 1) * kNavStep, 1e-3f);
}

// The node turns to face the crowd velocity only above 0.3 in some
// component; along its reference axis it keeps no turn, against it it
// turns half round, never to NaN.
TEST_F(NavMeshTest, OrientationFollowsTheVelocityAboveTheThreshold) {
  Scene* scene = runMeshScene(kOpenFloor);
  ASSERT_NE(scene, nullptr);
  NavMesh* mesh = scene->getNavMesh();
  Node* node = nullptr;
  NavMeshAgent* agent = addAgent(scene, Vec3(8, 0, 8), &node);
  ASSERT_GE(agent->getAgentId(), 0);
  dtCrowdAgent* crowdAgent = mesh->getCrowd()->getEditableAgent(agent->getAgentId());
  const Quaternion start(Vec3(0, 1, 0), 0.3f);
  const struct {
    Vec3 reference;
    Vec3 velocity;
    bool turns;
    Vec3 referenceAfter;  // the reference axis as the node's rotation leaves it
  } cases[] = {
      {Vec3(0, 0, 1), Vec3(0.2f, 0, 0.25f), false, Vec3()},
      {Vec3(0, 0, 1), Vec3(0.31f, 0, 0), true, Vec3(1, 0, 0)},
      {Vec3(1, 0, 0), Vec3(2, 0, 0), true, Vec3(1, 0, 0)},
      {Vec3(1, 0, 0), Vec3(-1, 0, 0), true, Vec3(-1, 0, 0)},
      {Vec3(0, 1, 0), Vec3(0, -1, 0), true, Vec3(0, -1, 0)},
  };
  for (const auto& c : cases) {
    node->setRotationQuat(start);
    agent->setRotationReference(c.reference);
    crowdAgent->vel[0] = c.velocity.x;
    crowdAgent->vel[1] = c.velocity.y;
    crowdAgent->vel[2] = c.velocity.z;
    agent->syncToNode();
    const Quaternion q = node->getRotationQuat();
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    if (!c.turns) {
      EXPECT_NEAR(q.y, start.y, 1e-5f);
      EXPECT_NEAR(q.w, start.w, 1e-5f);
      continue;
    }
    Mat4 rotation;
    Mat4::createRotation(q, &rotation);
    Vec3 turned;
    rotation.transformVector(c.reference.x, c.reference.y, c.reference.z, 0.0f, &turned);
    EXPECT_LT(turned.distance(c.referenceAfter), 1e-4f)
        << "velocity " << c.velocity.x << "," << c.velocity.y << "," << c.velocity.z;
  }
  agent->setOrientationFollowing(false);
  node->setRotationQuat(start);
  agent->syncToNode();
  EXPECT_NEAR(node->getRotationQuat().w, start.w, 1e-5f);
}

// A move asked while the agent crosses an off-mesh link is issued on the
// first update after it has left the link.
TEST_F(NavMeshTest, MoveAskedOnALinkWaitsTillTheLinkIsLeft) {
  Scene* scene = runMeshScene(kDividedFloor, "# over the wall\nlink 6 0 4 10 0 4 0.5 1\n");
  ASSERT_NE(scene, nullptr);
  NavMesh* mesh = scene->getNavMesh();
  ASSERT_EQ(mesh->getOffMeshConnections().count, 1);
  NavMeshAgent* agent = addAgent(scene, Vec3(2, 0, 4));
  ASSERT_GE(agent->getAgentId(), 0);
  const dtCrowdAgent* crowdAgent = mesh->getCrowd()->getAgent(agent->getAgentId());
  agent->move(Vec3(14, 0, 4));
  int frames = 0;
  for (; frames < 900 && !agent->isOnOffMeshLink(); ++frames) steps(scene, 1);
  ASSERT_TRUE(agent->isOnOffMeshLink()) << "the agent never took the link";

  agent->move(Vec3(2, 0, 12));
  for (frames = 0; frames < 300 && agent->isOnOffMeshLink(); ++frames) {
    steps(scene, 1);
    EXPECT_NEAR(crowdAgent->targetPos[0], 14, 0.5f) << "issued on the link";
  }
  ASSERT_FALSE(agent->isOnOffMeshLink());
  EXPECT_NEAR(crowdAgent->targetPos[0], 14, 0.5f);
  steps(scene, 1);
  EXPECT_NEAR(crowdAgent->targetPos[0], 2, 0.5f);
  EXPECT_NEAR(crowdAgent->targetPos[2], 12, 0.5f);
}

// An agent off the mesh (invalid) and one the full crowd refused neither
// advance nor call back nor move.
TEST_F(NavMeshTest, InvalidAndRefusedAgentsStandStill) {
  Scene* scene = runMeshScene(kOpenFloor);
  ASSERT_NE(scene, nullptr);
  NavMesh* mesh = scene->getNavMesh();
  Node* offNode = nullptr;
  NavMeshAgent* off = addAgent(scene, Vec3(100, 50, 100), &offNode);
  ASSERT_GE(off->getAgentId(), 0);
  EXPECT_EQ(off->getState(), NavMeshAgent::State::INVALID);
  for (int i = 1; i < NavMesh::MAX_AGENTS; ++i) addAgent(scene, Vec3(1 + float(i % 12), 0, 1 + float(i / 12)));
  test::LogCapture logs;
  Node* refusedNode = nullptr;
  NavMeshAgent* refused = addAgent(scene, Vec3(14, 0, 14), &refusedNode);
  EXPECT_EQ(refused->getAgentId(), -1);
  EXPECT_EQ(refused->getNavMesh(), mesh);  // listed, without a crowd index
  EXPECT_TRUE(logs.contains("no more agents"));

  int calls = 0;
  for (NavMeshAgent* agent : {off, refused}) {
    agent->setMoveCallback([&](NavMeshAgent*, float) { ++calls; });
    agent->move(Vec3(8, 0, 8));
  }
  steps(scene, 10);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(offNode->getPosition3D(), Vec3(100, 50, 100));
  EXPECT_EQ(refusedNode->getPosition3D(), Vec3(14, 0, 14));
  EXPECT_EQ(refused->getVelocity(), Vec3::ZERO);
}

// Bad parameters and destinations are refused with a log line.
TEST_F(NavMeshTest, BadAgentAndObstacleSettingsAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  NavMeshAgentParam negative;
  negative.radius = -1;
  NavMeshAgentParam notANumber;
  notANumber.maxSpeed = nan;
  NavMeshAgentParam avoidance;
  avoidance.obstacleAvoidanceType = 8;
  NavMeshAgentParam filter;
  filter.queryFilterType = 16;
  for (const NavMeshAgentParam& param : {negative, notANumber, avoidance, filter}) {
    test::LogCapture logs;
    EXPECT_EQ(NavMeshAgent::create(param), nullptr);
    EXPECT_TRUE(logs.contains("NavMeshAgent: unusable parameters"));
  }
  NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParam());
  ASSERT_NE(agent, nullptr);
  EXPECT_FALSE(agent->setRadius(0));
  EXPECT_FALSE(agent->move(Vec3(nan, 0, 0)));
  EXPECT_FLOAT_EQ(agent->getRadius(), 0.6f);
  EXPECT_EQ(NavMeshObstacle::create(0, 1), nullptr);
  EXPECT_EQ(NavMeshObstacle::create(1, nan), nullptr);
  test::clearPool();
}

// An obstacle placed or sized beyond what the mesh's cells and tiles can
// number cuts nothing, with a log line, whether it starts there or moves there.
TEST_F(NavMeshTest, FarAndHugeObstaclesCutNothing) {
  Scene* scene = runMeshScene(kOpenFloor);
  ASSERT_NE(scene, nullptr);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    Vec3 position;
    float radius;
  } cases[] = {
      {Vec3(1e30f, 0, 8), 1}, {Vec3(8, 0, -1e30f), 1}, {Vec3(8, 1e30f, 8), 1},
      {Vec3(8, 0, 8), 1e9f},  {Vec3(nan, 0, 8), 1},    {Vec3(8, 0, inf), 1},
  };
  for (const auto& c : cases) {
    for (bool moved : {false, true}) {
      test::LogCapture logs;
      auto* obstacle = NavMeshObstacle::create(moved ? 1 : c.radius, 2);
      Node* node = Node::create();
      node->setPosition3D(moved ? Vec3(8, 0, 8) : c.position);
      node->addComponent(obstacle);
      scene->addChild(node);
      if (moved) {
        ASSERT_NE(obstacle->getObstacleRef(), 0u);
        node->setPosition3D(c.position);
        obstacle->setRadius(c.radius);
        steps(scene, 1);
      }
      EXPECT_EQ(obstacle->getObstacleRef(), 0u) << c.position.x << " r " << c.radius << " moved " << moved;
      EXPECT_TRUE(logs.contains("outside what the mesh can cut"));
      node->removeFromParent();
      steps(scene, 1);
    }
  }
}

// An obstacle is re-added in the frame its node moved or its size changed,
// and left alone otherwise; an agent walks round it.
TEST_F(NavMeshTest, ObstaclesFollowTheirNodesAndAgentsWalkRound) {
  Scene* scene = runMeshScene(kOpenFloor);
  ASSERT_NE(scene, nullptr);
  NavMesh* mesh = scene->getNavMesh();
  auto* obstacle = NavMeshObstacle::create(1.5f, 2);
  Node* obstacleNode = Node::create();
  obstacleNode->setPosition3D(Vec3(8, 0, 8));
  obstacleNode->addComponent(obstacle);
  scene->addChild(obstacleNode);
  ASSERT_EQ(obstacle->getNavMesh(), mesh);
  ASSERT_NE(obstacle->getObstacleRef(), 0u);

  const struct {
    Vec3 position;
    float radius;
    bool readded;
  } moves[] = {
      {Vec3(8, 0, 8), 1.5f, false},
      {Vec3(8.5f, 0, 8), 1.5f, true},
      {Vec3(8.5f, 0, 8), 1.5f, false},
      {Vec3(8, 0, 8), 1.5f, true},
      {Vec3(8, 0, 8), 1.4f, true},
      {Vec3(8, 0, 8), 1.5f, true},
  };
  for (const auto& move : moves) {
    const unsigned int before = obstacle->getObstacleRef();
    obstacleNode->setPosition3D(move.position);
    obstacle->setRadius(move.radius);
    steps(scene, 1);
    EXPECT_EQ(obstacle->getObstacleRef() != before, move.readded) << move.position.x << " r " << move.radius;
    const dtTileCacheObstacle* cut = mesh->getTileCache()->getObstacleByRef(obstacle->getObstacleRef());
    ASSERT_NE(cut, nullptr);
    EXPECT_FLOAT_EQ(cut->cylinder.pos[0], move.position.x);
    EXPECT_FLOAT_EQ(cut->cylinder.radius, move.radius);
    EXPECT_EQ(obstacleNode->getPosition3D(), move.position);
  }
  steps(scene, 2);  // the tile is rebuilt round the obstacle

  Node* node = nullptr;
  NavMeshAgent* agent = addAgent(scene, Vec3(2, 0, 8), &node);
  const Vec3 target(14, 0, 8);
  agent->move(target);
  float closest = 100;
  int frames = 0;
  for (; frames < 900 && navTestFlatDistance(navTestWorld(node), target) > 0.3f; ++frames) {
    steps(scene, 1);
    closest = std::min(closest, navTestFlatDistance(navTestWorld(node), Vec3(8, 0, 8)));
  }
  EXPECT_LT(frames, 900);
  EXPECT_GT(closest, 1.2f);

  obstacleNode->removeFromParent();
  EXPECT_TRUE(mesh->getObstacles().empty());
  EXPECT_EQ(obstacle->getObstacleRef(), 0u);
}

// The drawer keeps vertices only inside begin/end, ignores a nested begin,
// draws quads as points, and stops a frame at 65,535 vertices.
TEST(NavMeshDebugDrawTest, CollectsPrimitives) {
  NavMeshDebugDraw drawer;
  drawer.vertex(1, 2, 3, duRGBA(255, 0, 0, 255));  // outside: dropped
  drawer.end();                                     // nothing open: ignored
  drawer.depthMask(false);
  drawer.begin(DU_DRAW_LINES, 2.0f);
  drawer.vertex(0, 0, 0, duRGBA(255, 128, 0, 51));
  drawer.begin(DU_DRAW_TRIS);  // nested: ignored
  const float at[3] = {1, 1, 1};
  const float uv[2] = {0, 0};
  drawer.vertex(at, duRGBA(0, 0, 255, 255));
  drawer.vertex(at, duRGBA(0, 0, 255, 255), uv);
  drawer.vertex(2, 2, 2, duRGBA(0, 0, 255, 255), 0.5f, 0.5f);
  drawer.end();
  drawer.depthMask(true);
  for (duDebugDrawPrimitives kind : {DU_DRAW_POINTS, DU_DRAW_QUADS, DU_DRAW_TRIS}) {
    drawer.begin(kind);
    drawer.vertex(0, 0, 0, 0);
    drawer.end();
  }
  const struct {
    uint32_t type;
    bool depthMask;
    int start, end;
    float size;
  } expected[] = {{GL_LINES, false, 0, 4, 2.0f},
                  {GL_POINTS, true, 4, 5, 1.0f},
                  {GL_POINTS, true, 5, 6, 1.0f},
                  {GL_TRIANGLES, true, 6, 7, 1.0f}};
  ASSERT_EQ(drawer.getPrimitives().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto* primitive = drawer.getPrimitives()[i];
    EXPECT_EQ(primitive->type, expected[i].type) << i;
    EXPECT_EQ(primitive->depthMask, expected[i].depthMask) << i;
    EXPECT_EQ(primitive->start, expected[i].start) << i;
    EXPECT_EQ(primitive->end, expected[i].end) << i;
    EXPECT_FLOAT_EQ(primitive->size, expected[i].size) << i;
  }
  const Vec4 color = drawer.getVertices()[0].color;
  EXPECT_FLOAT_EQ(color.x, 1.0f);
  EXPECT_NEAR(color.y, 128.0f / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(color.z, 0.0f);
  EXPECT_NEAR(color.w, 0.2f, 1e-6f);

  drawer.clear();
  EXPECT_TRUE(drawer.getVertices().empty());
  EXPECT_TRUE(drawer.getPrimitives().empty());
  drawer.begin(DU_DRAW_POINTS);
  for (int i = 0; i < 70000; ++i) drawer.vertex(float(i), 0, 0, 0);
  drawer.end();
  drawer.begin(DU_DRAW_LINES);
  drawer.vertex(0, 0, 0, 0);
  drawer.vertex(1, 0, 0, 0);
  drawer.end();
  ASSERT_EQ(drawer.getVertices().size(), NavMeshDebugDraw::MAX_VERTICES);
  ASSERT_EQ(drawer.getPrimitives().size(), 2u);
  EXPECT_EQ(drawer.getPrimitives()[0]->end, 65535);
  EXPECT_EQ(drawer.getPrimitives()[1]->start, drawer.getPrimitives()[1]->end);
}

// With debug drawing on, the scene draws the mesh after its debug camera's
// visit: one draw call per primitive, counted, no GL error, the floor seen
// from above; with the switch off, or no debug camera, nothing is drawn.
TEST_F(NavMeshTest, SceneDrawsTheMeshForItsDebugCamera) {
  Scene* scene = runMeshScene(kOpenFloor, "link 2 0 2 6 0 6 0.5 1\n");
  ASSERT_NE(scene, nullptr);
  NavMesh* mesh = scene->getNavMesh();
  addAgent(scene, Vec3(12, 0, 12));
  Node* obstacleNode = Node::create();
  obstacleNode->setPosition3D(Vec3(4, 0, 12));
  obstacleNode->addComponent(NavMeshObstacle::create(1, 2));
  scene->addChild(obstacleNode);
  // Straight down on the floor's centre; the floor fills the middle of the view.
  Camera* camera = Camera::createPerspective(60, 1, 1, 100);
  camera->setPosition3D(Vec3(8, 20, 8));
  camera->lookAt(Vec3(8, 0, 8), Vec3(0, 0, -1));
  camera->setBackgroundBrush(nullptr);
  scene->addChild(camera);
  auto* director = Director::getInstance();
  Renderer* renderer = director->getRenderer();

  mesh->setDebugDrawEnable(false);
  scene->setNavMeshDebugCamera(camera);
  director->mainLoop();
  EXPECT_EQ(renderer->getDrawnBatches(), 0);

  mesh->setDebugDrawEnable(true);
  director->mainLoop();
  const NavMeshDebugDraw& drawer = mesh->getDebugDrawer();
  int64_t vertices = 0;
  for (const auto* primitive : drawer.getPrimitives()) vertices += primitive->end - primitive->start;
  EXPECT_GT(drawer.getPrimitives().size(), 5u);
  EXPECT_EQ(renderer->getDrawnBatches(), int64_t(drawer.getPrimitives().size()));
  EXPECT_EQ(renderer->getDrawnVertices(), vertices);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  // The middle of the floor is tinted; the corner beyond its edge is not.
  const auto middle = target->pixel(kSize / 2, kSize / 2);
  EXPECT_GT(middle[0] + middle[1] + middle[2], 30);
  EXPECT_TRUE(pixelIs(1, 1, test::Pixel{0, 0, 0, 255}, 8));

  scene->setNavMeshDebugCamera(nullptr);
  director->mainLoop();
  EXPECT_EQ(renderer->getDrawnBatches(), 0);
}

// A physics scene holding a mesh with agents and obstacles tears down clean, also
// when a callback takes its own agent off the mesh mid-update, and an agent
// leaves the mesh as its node drops it (ASan checks the frees).
TEST_F(NavMeshTest, SceneTearsDownWithAgentsAndObstacles) {
  Scene* scene = runMeshScene(kFloorWithWall, "", true);
  ASSERT_NE(scene, nullptr);
  NavMesh* mesh = scene->getNavMesh();
  // A falling body of the scene's 3D world on a node of its own.
  Physics3DRigidBodyDes des;
  des.mass = 1;
  des.shape = Physics3DShape::createBox(Vec3(1, 1, 1));
  Mat4::createTranslation(4, 3, 4, &des.originalTransform);
  Physics3DRigidBody* body = Physics3DRigidBody::create(&des);
  scene->getPhysics3DWorld()->addPhysics3DObject(body);
  Node* bodyNode = Node::create();
  bodyNode->addComponent(Physics3DComponent::create(body));
  scene->addChild(bodyNode);
  mesh->setDebugDrawEnable(true);
  scene->setNavMeshDebugCamera(scene->getDefaultCamera());
  Node* leaving = nullptr;
  NavMeshAgent* quitter = addAgent(scene, Vec3(2, 0, 2), &leaving);
  quitter->setMoveCallback([](NavMeshAgent* agent, float) { agent->getOwner()->removeFromParent(); });
  addAgent(scene, Vec3(3, 0, 3))->move(Vec3(14, 0, 2));
  Node* obstacleNode = Node::create();
  obstacleNode->setPosition3D(Vec3(4, 0, 12));
  obstacleNode->addComponent(NavMeshObstacle::create(1, 2));
  scene->addChild(obstacleNode);
  EXPECT_EQ(mesh->getAgents().size(), 2u);
  // An agent put on the mesh by hand leaves it with its node.
  Node* loose = Node::create();
  NavMeshAgent* byHand = NavMeshAgent::create(NavMeshAgentParam());
  loose->addComponent(byHand);
  mesh->addNavMeshAgent(byHand);
  EXPECT_EQ(mesh->getAgents().size(), 3u);
  loose->removeComponent(byHand);
  EXPECT_EQ(byHand->getNavMesh(), nullptr);
  EXPECT_EQ(mesh->getAgents().size(), 2u);
  auto* director = Director::getInstance();
  for (int frame = 0; frame < 3; ++frame) director->mainLoop();
  EXPECT_EQ(mesh->getAgents().size(), 1u);
  EXPECT_EQ(quitter->getNavMesh(), nullptr);
  director->replaceScene(Scene::create());
  for (int frame = 0; frame < 2; ++frame) director->mainLoop();
}

}  // namespace
}  // namespace kite
