#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "actions/ActionGrid.h"
#include "actions/ActionGrid3D.h"
#include "actions/ActionInterval.h"
#include "actions/ActionTiledGrid.h"
#include "nodes/NodeGrid.h"
#include "nodes/RenderFixture.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {

constexpr float kPi = 3.1415927f;

// A 64 x 64 window: a 4 x 4 grid has cells of 16.
class GridActionTest : public test::FrameTest {
 protected:
  NodeGrid* node() { return NodeGrid::create(); }
  // Starts the action on a fresh grid node and applies progress t.
  template <class A>
  A* startAt(A* action, float t, NodeGrid* target = nullptr) {
    action->startWithTarget(target ? target : node());
    action->update(t);
    return action;
  }
  static Grid3D* grid3D(Action* action) {
    return dynamic_cast<Grid3D*>(static_cast<NodeGrid*>(action->getTarget())->getGrid());
  }
  static TiledGrid3D* tiled(Action* action) {
    return dynamic_cast<TiledGrid3D*>(static_cast<NodeGrid*>(action->getTarget())->getGrid());
  }
  static bool sameQuad(const Quad3& a, const Quad3& b) {
    return a.bl == b.bl && a.br == b.br && a.tl == b.tl && a.tr == b.tr;
  }
  static bool isOff(const Quad3& q) { return sameQuad(q, Quad3()); }
  // The tile order srand(seed) and the shuffle give.
  static std::vector<unsigned> order(unsigned seed, unsigned count) {
    std::srand(seed);
    std::vector<unsigned> o(count);
    std::iota(o.begin(), o.end(), 0u);
    for (int i = int(count) - 1; i >= 0; --i) std::swap(o[i], o[unsigned(std::rand()) % unsigned(i + 1)]);
    return o;
  }
};

// Each effect installs a fresh active grid; the next effect without reuse
// replaces it and the first deformation is gone.
TEST_F(GridActionTest, EachEffectInstallsAFreshGrid) {
  auto* target = node();
  auto* first = startAt(Waves3D::create(1, Size(4, 4), 1, 10), 0.25f, target);
  GridBase* firstGrid = target->getGrid();
  ASSERT_NE(firstGrid, nullptr);
  EXPECT_TRUE(firstGrid->isActive());
  EXPECT_NE(grid3D(first)->getVertex(Vec2(1, 1)).z, 0);
  firstGrid->retain();
  startAt(Waves3D::create(1, Size(4, 4), 1, 10), 0.0f, target);
  EXPECT_NE(target->getGrid(), firstGrid);
  EXPECT_FALSE(firstGrid->isActive());
  EXPECT_EQ(static_cast<Grid3D*>(target->getGrid())->getOriginalVertex(Vec2(1, 1)).z, 0);
  firstGrid->release();
}

// ReuseGrid(1) makes the next effect go on from the last frame; StopGrid
// switches the grid off and keeps it installed.
TEST_F(GridActionTest, ReuseAndStop) {
  auto* target = node();
  auto* first = startAt(Waves3D::create(1, Size(4, 4), 1, 10), 1.0f, target);
  const float last = grid3D(first)->getVertex(Vec2(2, 1)).z;
  GridBase* grid = target->getGrid();
  ReuseGrid::create(1)->startWithTarget(target);
  EXPECT_EQ(grid->getReuseGrid(), 1);
  startAt(Waves3D::create(1, Size(4, 4), 1, 10), 0.0f, target);
  EXPECT_EQ(target->getGrid(), grid);
  EXPECT_EQ(grid->getReuseGrid(), 0);
  EXPECT_FLOAT_EQ(static_cast<Grid3D*>(grid)->getOriginalVertex(Vec2(2, 1)).z, last);

  StopGrid::create()->startWithTarget(target);
  EXPECT_FALSE(grid->isActive());
  EXPECT_EQ(target->getGrid(), grid);
  // On an inactive grid both instants change nothing.
  ReuseGrid::create(3)->startWithTarget(target);
  StopGrid::create()->startWithTarget(target);
  EXPECT_EQ(grid->getReuseGrid(), 0);
  EXPECT_FALSE(grid->isActive());
}

// A reused grid that is inactive, of another size or of the other kind is
// replaced by a fresh one, logged.
TEST_F(GridActionTest, UnfitReusedGridIsReplaced) {
  struct Case {
    const char* name;
    Size size;
    bool tiledFirst;
    bool stop;
  } cases[] = {{"inactive", Size(4, 4), false, true},
               {"other size", Size(2, 2), false, false},
               {"other kind", Size(4, 4), true, false}};
  for (const auto& c : cases) {
    auto* target = node();
    if (c.tiledFirst)
      startAt(ShakyTiles3D::create(1, c.size, 1, false), 0, target);
    else
      startAt(Waves3D::create(1, c.size, 1, 10), 0, target);
    GridBase* old = target->getGrid();
    old->setReuseGrid(1);
    if (c.stop) old->setActive(false);
    test::LogCapture logs;
    auto* next = startAt(Waves3D::create(1, Size(4, 4), 1, 10), 0.5f, target);
    EXPECT_NE(target->getGrid(), old) << c.name;
    ASSERT_NE(grid3D(next), nullptr) << c.name;
    EXPECT_EQ(grid3D(next)->getMesh().columns, 4) << c.name;
    EXPECT_TRUE(logs.contains("replaces")) << c.name;
  }
}

// On a node that is no grid node, or when no grid can be made, grid actions
// do nothing, logged; the installed grid is left as it was.
TEST_F(GridActionTest, NoGridNoWork) {
  auto* plain = Node::create();
  test::LogCapture logs;
  for (Action* a : std::vector<Action*>{Waves3D::create(1, Size(4, 4), 1, 10), StopGrid::create(), ReuseGrid::create(1),
                                        TurnOffTiles::create(1, Size(3, 3), 1), ShuffleTiles::create(1, Size(2, 2), 1)}) {
    a->startWithTarget(plain);
    a->update(0.5f);
  }
  EXPECT_TRUE(logs.contains("not a grid node"));

  auto* target = node();
  startAt(Waves3D::create(1, Size(2, 2), 1, 10), 0.5f, target);
  GridBase* installed = target->getGrid();
  const Vec3 before = static_cast<Grid3D*>(installed)->getVertex(Vec2(1, 1));
  logs.clear();
  startAt(Ripple3D::create(1, Size(0, 3), Vec2(32, 32), 100, 2, 50), 0.5f, target);
  startAt(Waves3D::create(1, Size(1e9f, 1), 1, 10), 0.5f, target);
  EXPECT_TRUE(logs.contains("no grid could be made"));
  EXPECT_EQ(target->getGrid(), installed);
  EXPECT_EQ(static_cast<Grid3D*>(installed)->getVertex(Vec2(1, 1)).z, before.z);
}

// Before the action has a grid node the script-reachable accessors answer
// nil, a zero rect, no change or (0, 0), logged.
TEST_F(GridActionTest, AccessorsBeforeStart) {
  test::LogCapture logs;
  EXPECT_EQ(Waves3D::create(1, Size(2, 2), 1, 1)->getGrid(), nullptr);
  EXPECT_TRUE(Lens3D::create(1, Size(2, 2), Vec2(), 5)->getGridRect().equals(Rect::ZERO));
  FadeOutTRTiles::create(1, Size(2, 2))->turnOffTile(Vec2(0, 0));
  TurnOffTiles::create(1, Size(2, 2))->turnOnTile(Vec2(0, 0));
  FadeOutUpTiles::create(1, Size(2, 2))->transformTile(Vec2(0, 0), 0.5f);
  EXPECT_TRUE(ShuffleTiles::create(1, Size(2, 2), 1)->getDelta(Size(0, 0)).equals(Size::ZERO));
  EXPECT_GE(logs.lines().size(), 6u);
  // Started, getDelta still refuses positions outside the grid.
  auto* shuffle = startAt(ShuffleTiles::create(1, Size(2, 2), 1), 0);
  logs.clear();
  EXPECT_TRUE(shuffle->getDelta(Size(2, 0)).equals(Size::ZERO));
  EXPECT_TRUE(shuffle->getDelta(Size(-1, 5)).equals(Size::ZERO));
  EXPECT_TRUE(logs.contains("outside"));
}

// reverse() is a ReverseTime around a copy: it starts where the effect ends.
TEST_F(GridActionTest, ReverseIsReverseTime) {
  auto* waves = Waves3D::create(1, Size(2, 2), 1, 10);
  auto* reversed = waves->reverse();
  ASSERT_NE(dynamic_cast<ReverseTime*>(reversed), nullptr);
  auto* target = node();
  reversed->startWithTarget(target);
  reversed->update(0.0f);
  const float atStart = static_cast<Grid3D*>(target->getGrid())->getVertex(Vec2(1, 1)).z;
  startAt(Waves3D::create(1, Size(2, 2), 1, 10), 1.0f, target);
  EXPECT_FLOAT_EQ(static_cast<Grid3D*>(target->getGrid())->getVertex(Vec2(1, 1)).z, atStart);
  EXPECT_NE(StopGrid::create()->reverse(), nullptr);
  EXPECT_NE(ReuseGrid::create(2)->clone(), nullptr);
}

// The continuous effects at chosen t, recomputed from their formulas.
TEST_F(GridActionTest, ContinuousEffects) {
  // Waves3D: z from the sine of phase and position.
  auto* waves = startAt(Waves3D::create(1, Size(4, 4), 2, 10), 0.25f);
  EXPECT_FLOAT_EQ(grid3D(waves)->getVertex(Vec2(1, 2)).z, std::sin(2 * (0.25f * kPi * 2) + 48 * 0.01f) * 10);

  // FlipX3D: at 0 the left corners get x = 0; at 0.5 they move in by
  // e - e cos(pi/4) and up by 16.
  auto* flip = startAt(FlipX3D::create(1), 0.0f);
  EXPECT_EQ(grid3D(flip)->getVertex(Vec2(0, 1)).x, 0);
  EXPECT_EQ(grid3D(flip)->getVertex(Vec2(1, 0)).x, 64);
  flip->update(0.5f);
  const float dx = 64 - 64 * std::cos(kPi * 0.5f * 0.5f);
  EXPECT_FLOAT_EQ(grid3D(flip)->getVertex(Vec2(0, 0)).x, dx);
  EXPECT_FLOAT_EQ(grid3D(flip)->getVertex(Vec2(0, 0)).z, 16);
  EXPECT_FLOAT_EQ(grid3D(flip)->getVertex(Vec2(1, 1)).x, 64 - dx);
  EXPECT_FLOAT_EQ(grid3D(flip)->getVertex(Vec2(1, 1)).z, -16);
  EXPECT_EQ(FlipX3D::create(1)->getGridSize().width, 1);

  // PageTurn3D at 0 lies flat, every z clamped to at least 0.5; its grid blits with depth.
  auto* page = startAt(PageTurn3D::create(1, Size(4, 4)), 0.0f);
  EXPECT_TRUE(grid3D(page)->getNeedDepthTestForBlit());
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) EXPECT_GE(grid3D(page)->getVertex(Vec2(i, j)).z, 0.5f);
  EXPECT_FLOAT_EQ(grid3D(page)->getVertex(Vec2(0, 0)).z, 0.5f);

  // Liquid leaves the border alone and moves the inner vertices; on 2 x 1 it writes nothing.
  auto* liquid = startAt(Liquid::create(1, Size(4, 4), 1, 20), 0.25f);
  EXPECT_EQ(grid3D(liquid)->getVertex(Vec2(0, 2)).x, 0);
  EXPECT_EQ(grid3D(liquid)->getVertex(Vec2(4, 4)).y, 64);
  EXPECT_FLOAT_EQ(grid3D(liquid)->getVertex(Vec2(1, 1)).x, 16 + std::sin(2 * (0.25f * kPi) + 0.16f) * 20);
  auto* flat = startAt(Liquid::create(1, Size(2, 1), 1, 20), 0.25f);
  EXPECT_EQ(grid3D(flat)->getMesh().vertices, grid3D(flat)->getMesh().originalVertices);
}

// Lens3D computes once and again only after a change of position; the
// centre vertex and those outside the radius stay.
TEST_F(GridActionTest, LensDirtyRule) {
  auto* lens = startAt(Lens3D::create(1, Size(4, 4), Vec2(32, 32), 20), 0.5f);
  Grid3D* grid = grid3D(lens);
  EXPECT_EQ(grid->getVertex(Vec2(2, 2)).z, 0);
  EXPECT_EQ(grid->getVertex(Vec2(0, 0)).z, 0);
  const float z = grid->getVertex(Vec2(1, 2)).z;
  EXPECT_GT(z, 0);
  lens->setLensEffect(2.0f);
  lens->setPosition(Vec2(32, 32));
  lens->update(0.7f);
  EXPECT_EQ(grid->getVertex(Vec2(1, 2)).z, z);
  lens->setPosition(Vec2(33, 32));
  lens->update(0.7f);
  EXPECT_NE(grid->getVertex(Vec2(1, 2)).z, z);
}

// The shaking effects draw from rand(); a range of 0 moves nothing and a
// huge range overflows nothing.
TEST_F(GridActionTest, ShakingEffects) {
  std::srand(3);
  const int r1 = std::rand() % 2 - 1, r2 = std::rand() % 2 - 1;
  std::srand(3);
  auto* shaky = startAt(Shaky3D::create(1, Size(2, 2), 1, false), 0.5f);
  EXPECT_EQ(grid3D(shaky)->getVertex(Vec2(0, 0)).x, float(r1));
  EXPECT_EQ(grid3D(shaky)->getVertex(Vec2(0, 0)).y, float(r2));

  auto* still = startAt(Shaky3D::create(1, Size(2, 2), 0, true), 0.5f);
  EXPECT_EQ(grid3D(still)->getMesh().vertices, grid3D(still)->getMesh().originalVertices);
  auto* tiles = startAt(ShakyTiles3D::create(1, Size(2, 2), 0, true), 0.5f);
  auto* shattered = startAt(ShatteredTiles3D::create(1, Size(2, 2), 0, true), 0.5f);
  EXPECT_EQ(tiled(tiles)->getMesh().vertices, tiled(tiles)->getMesh().originalVertices);
  EXPECT_EQ(tiled(shattered)->getMesh().vertices, tiled(shattered)->getMesh().originalVertices);
  for (int range : {INT_MAX, INT_MIN}) {
    auto* wide = startAt(ShakyTiles3D::create(1, Size(2, 2), range, true), 0.5f);
    EXPECT_TRUE(std::isfinite(tiled(wide)->getTile(Vec2(1, 1)).tr.z));
  }
}

// TurnOffTiles per seed: at t the first count * t tiles of the order are off.
TEST_F(GridActionTest, TurnOffTilesOrder) {
  for (unsigned seed : {0u, 7u}) {
    const auto o = order(seed, 3);
    auto* turn = startAt(TurnOffTiles::create(1, Size(3, 1), seed), 0.5f);
    for (unsigned k = 0; k < 3; ++k)
      EXPECT_EQ(isOff(tiled(turn)->getTile(Vec2(float(o[k]), 0))), k < 1) << seed << " " << k;
    turn->update(0.0f);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(isOff(tiled(turn)->getTile(Vec2(i, 0))));
    turn->update(1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(isOff(tiled(turn)->getTile(Vec2(i, 0))));
  }
}

// The fades at 0 and 1.
TEST_F(GridActionTest, FadingTiles) {
  auto whole = [](TiledGrid3D* g, int i, int j) {
    return sameQuad(g->getTile(Vec2(i, j)), g->getOriginalTile(Vec2(i, j)));
  };
  auto* tr = startAt(FadeOutTRTiles::create(1, Size(2, 2)), 0.0f);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_TRUE(whole(tiled(tr), i, j));
  tr->update(1.0f);
  EXPECT_TRUE(isOff(tiled(tr)->getTile(Vec2(0, 0))));
  EXPECT_FALSE(whole(tiled(tr), 1, 1));
  EXPECT_FALSE(isOff(tiled(tr)->getTile(Vec2(1, 1))));

  auto* bl = startAt(FadeOutBLTiles::create(1, Size(2, 2)), 1.0f);
  EXPECT_TRUE(whole(tiled(bl), 0, 0));
  EXPECT_TRUE(isOff(tiled(bl)->getTile(Vec2(1, 0))));
  EXPECT_TRUE(isOff(tiled(bl)->getTile(Vec2(1, 1))));

  auto* up = startAt(FadeOutUpTiles::create(1, Size(2, 3)), 1.0f);
  EXPECT_TRUE(isOff(tiled(up)->getTile(Vec2(1, 0))));
  const Quad3 flattened = tiled(up)->getTile(Vec2(0, 1));
  EXPECT_GT(flattened.bl.y, tiled(up)->getOriginalTile(Vec2(0, 1)).bl.y);
  EXPECT_EQ(flattened.bl.x, tiled(up)->getOriginalTile(Vec2(0, 1)).bl.x);

  auto* down = startAt(FadeOutDownTiles::create(1, Size(2, 3)), 0.5f);
  EXPECT_TRUE(whole(tiled(down), 1, 0));
  EXPECT_FLOAT_EQ(down->testFunc(Size(0, 2), 0.5f), std::pow(1.5f / 2, 6.0f));
}

// Split rows and columns slide alternately by the window size at t = 1.
TEST_F(GridActionTest, SplitRowsAndCols) {
  auto* rows = startAt(SplitRows::create(1, 3), 1.0f);
  auto* cols = startAt(SplitCols::create(1, 3), 1.0f);
  for (int k = 0; k < 3; ++k) {
    const float dir = k % 2 == 0 ? -64.0f : 64.0f;
    EXPECT_FLOAT_EQ(tiled(rows)->getTile(Vec2(0, k)).tr.x, tiled(rows)->getOriginalTile(Vec2(0, k)).tr.x + dir);
    EXPECT_FLOAT_EQ(tiled(cols)->getTile(Vec2(k, 0)).bl.y, tiled(cols)->getOriginalTile(Vec2(k, 0)).bl.y + dir);
  }
}

// JumpTiles3D at 0: even tiles stay, odd ones move by sin(pi) times the amplitude.
TEST_F(GridActionTest, JumpAndWaveTiles) {
  auto* jump = startAt(JumpTiles3D::create(1, Size(2, 2), 2, 30), 0.0f);
  EXPECT_EQ(tiled(jump)->getTile(Vec2(0, 0)).tl.z, 0);
  EXPECT_FLOAT_EQ(tiled(jump)->getTile(Vec2(1, 0)).tl.z, std::sin(kPi) * 30);
  auto* waves = startAt(WavesTiles3D::create(1, Size(2, 2), 1, 10), 0.25f);
  const Quad3 q = tiled(waves)->getTile(Vec2(1, 1));
  EXPECT_FLOAT_EQ(q.tr.z, std::sin(2 * (0.25f * kPi) + 64 * 0.01f) * 10);
  EXPECT_EQ(q.tr.z, q.bl.z);
}

// ShuffleTiles: nothing moved at 0, every tile on its drawn place at 1.
TEST_F(GridActionTest, ShuffleTiles) {
  const auto o = order(5, 4);
  auto* shuffle = startAt(ShuffleTiles::create(1, Size(2, 2), 5), 0.0f);
  EXPECT_EQ(tiled(shuffle)->getMesh().vertices, tiled(shuffle)->getMesh().originalVertices);
  shuffle->update(1.0f);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const unsigned n = o[unsigned(i * 2 + j)];
      const Quad3 moved = tiled(shuffle)->getTile(Vec2(i, j));
      EXPECT_FLOAT_EQ(moved.bl.x, float(n / 2) * 32) << i << "," << j;
      EXPECT_FLOAT_EQ(moved.bl.y, float(n % 2) * 32) << i << "," << j;
      EXPECT_TRUE(shuffle->getDelta(Size(i, j)).equals(Size(float(n / 2) - i, float(n % 2) - j)));
    }
}

}  // namespace
