/*
 * Implements tiled-grid effects as actions that, each frame, read a tile's original quad through
 * getOriginalTile, change its corners and write it back with setTile. Helpers in the anonymous
 * namespace provide the shared tile walk (columns outer, rows inner), the seeded shuffle used by
 * ShuffleTiles and TurnOffTiles, and the corner shaking of ShakyTiles3D and ShatteredTiles3D. The
 * shuffle-based actions draw their order in startWithTarget, and only once the grid has started,
 * so their update does nothing before that. The fade-out family shares one update that hides,
 * shrinks or restores each tile from a per-class testFunc score.
 */
#include "actions/ActionTiledGrid.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

#include "app/Director.h"
#include "foundation/Log.h"

namespace kite {

namespace {

// Seed that buildOrder treats as keep the current std::rand state; any other value, 0 included,
// calls std::srand.
constexpr unsigned int kNoReseed = 0xFFFFFFFFu;

// Every tile (i, j), columns outer, rows inner.
template <class F>
void forEachTile(const Size& gridSize, F&& f) {
  // Sizes are floats and the int conversion truncates, so a 3.7 x 2 size walks 3 columns of 2
  // rows.
  const int columns = int(gridSize.width), rows = int(gridSize.height);
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) f(i, j);
}

// One random number per element, from the last element down.
void shuffleOrder(unsigned int* array, unsigned int len) {
  // Walks from the top down, swapping slot i with a slot j in [0, i]. For len 3: i = 2 draws j in
  // 0..2, i = 1 draws j in 0..1, i = 0 swaps with itself. With len 0 the loop starts at -1 and
  // never runs.
  for (int i = int(len) - 1; i >= 0; --i) {
    const unsigned int j = unsigned(std::rand()) % unsigned(i + 1);
    std::swap(array[i], array[j]);
  }
}

// Reseeds unless told not to, and numbers the tiles in a shuffled order.
unsigned int buildOrder(std::vector<unsigned int>& order, const Size& gridSize, unsigned int seed) {
  if (seed != kNoReseed) std::srand(seed);
  // The float product is truncated, so a 4 x 3 grid gives 12 tile numbers.
  const auto count = unsigned(gridSize.width * gridSize.height);
  order.resize(count);
  // Entries start as 0..count-1; callers decode a number n as column n / rows, row n % rows.
  std::iota(order.begin(), order.end(), 0u);
  if (count) shuffleOrder(order.data(), count);
  return count;
}

// Turning on writes the original quad back; turning off collapses it to 0.
void restoreTile(TiledGrid3DAction* action, const Vec2& pos) {
  action->setTile(pos, action->getOriginalTile(pos));
}
void collapseTile(TiledGrid3DAction* action, const Vec2& pos) { action->setTile(pos, Quad3()); }

// Every corner coordinate shaken in place, the z ones when asked.
void shakeTiles(TiledGrid3DAction* action, const Size& gridSize, int range, bool z) {
  // Each frame starts again from the original quad, so the offsets never pile up from one frame to
  // the next.
  forEachTile(gridSize, [&](int i, int j) {
    const Vec2 p = Vec2(float(i), float(j));
    Quad3 q = action->getOriginalTile(p);
    // Each corner gets its own gridShakeOffset call, so the four corners move apart and a tile can
    // skew.
    for (Vec3* c : {&q.bl, &q.br, &q.tl, &q.tr}) c->x += gridShakeOffset(range);
    for (Vec3* c : {&q.bl, &q.br, &q.tl, &q.tr}) c->y += gridShakeOffset(range);
    if (z)
      for (Vec3* c : {&q.bl, &q.br, &q.tl, &q.tr}) c->z += gridShakeOffset(range);
    action->setTile(p, q);
  });
}

}  // namespace

// ShakyTiles3D

ShakyTiles3D* ShakyTiles3D::create(float duration, const Size& gridSize, int range, bool shakeZ) {
  auto* ret = new ShakyTiles3D();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, range, shakeZ));
}

bool ShakyTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ) {
  // If grid setup fails, the range and the shake flag keep their defaults.
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _randrange = range;
  _shakeZ = shakeZ;
  return true;
}

ShakyTiles3D* ShakyTiles3D::clone() const { return ShakyTiles3D::create(_duration, _gridSize, _randrange, _shakeZ); }

// Time is ignored: every frame draws a fresh shake around the original tiles.
void ShakyTiles3D::update(float /*time*/) { shakeTiles(this, activeGridSize(), _randrange, _shakeZ); }

// ShatteredTiles3D

ShatteredTiles3D* ShatteredTiles3D::create(float duration, const Size& gridSize, int range, bool shatterZ) {
  auto* ret = new ShatteredTiles3D();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, range, shatterZ));
}

bool ShatteredTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  // Reset here, so only initWithDuration arms the one shake again.
  _once = false;
  _randrange = range;
  _shatterZ = shatterZ;
  return true;
}

ShatteredTiles3D* ShatteredTiles3D::clone() const {
  return ShatteredTiles3D::create(_duration, _gridSize, _randrange, _shatterZ);
}

void ShatteredTiles3D::update(float /*time*/) {
  // ShatteredTiles3D has no startWithTarget of its own, so running the same object a second time
  // shakes nothing after _once is set.
  if (_once) return;
  shakeTiles(this, activeGridSize(), _randrange, _shatterZ);
  _once = true;
}

// ShuffleTiles

ShuffleTiles* ShuffleTiles::create(float duration, const Size& gridSize, unsigned int seed) {
  auto* ret = new ShuffleTiles();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, seed));
}

bool ShuffleTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  // The lists are cleared here and again at start, so an object that is set up again carries no
  // earlier order.
  _seed = seed;
  _tilesCount = 0;
  _tilesOrder.clear();
  _tiles.clear();
  return true;
}

ShuffleTiles* ShuffleTiles::clone() const { return ShuffleTiles::create(_duration, _gridSize, _seed); }

void ShuffleTiles::shuffle(unsigned int* array, unsigned int len) {
  // A null array is ignored; len must not exceed the array's length.
  if (array) shuffleOrder(array, len);
}

// Looks up which tile number the shuffle put at pos and returns the whole-cell step from pos to
// that number's column and row. Example: rows = 3, pos (1, 2) gives index 1 * 3 + 2 = 5; if
// _tilesOrder[5] is 7, that is column 2, row 1, so the delta is (1, -1).
Size ShuffleTiles::getDelta(const Size& pos) const {
  const auto rows = unsigned(_gridSize.height);
  const bool inside = pos.width >= 0 && pos.height >= 0 && pos.width < _gridSize.width && pos.height < _gridSize.height;
  // Column-major index, matching the order of forEachTile and of buildOrder's numbering.
  const auto index = inside ? unsigned(pos.width * float(rows) + pos.height) : 0u;
  // The size check also covers calls before startWithTarget, when _tilesOrder is empty, and rows
  // == 0 would divide by zero below.
  if (!inside || index >= _tilesOrder.size() || rows == 0) {
    // startedGrid decides the pre-start case; only a started grid reaches the out-of-grid log
    // line.
    if (!startedGrid("getDelta")) return Size::ZERO;
    log("ShuffleTiles: getDelta of (%g, %g) is outside the %g x %g grid", pos.width, pos.height, _gridSize.width,
        _gridSize.height);
    return Size::ZERO;
  }
  const unsigned int n = _tilesOrder[index];
  const unsigned int column = n / rows, row = n % rows;
  // Truncation toward zero is exact here, because the tile positions passed in are whole numbers.
  return Size(float(int(float(column) - pos.width)), float(int(float(row) - pos.height)));
}

// Shifts the original quad by tile->position, given in cells, turned into grid units with the grid
// step.
void ShuffleTiles::placeTile(const Vec2& pos, Tile* tile) {
  auto* grid = tiledGrid("placeTile");
  if (!grid || !tile) return;
  Quad3 q = getOriginalTile(pos);
  const Vec2 step = grid->getStep();
  // The pixel offset is truncated: position.x 0.55 with step.x 30 gives 16.5, written as 16.
  const float ox = float(int(tile->position.x * step.x));
  const float oy = float(int(tile->position.y * step.y));
  for (Vec3* c : {&q.bl, &q.br, &q.tl, &q.tr}) {
    c->x += ox;
    c->y += oy;
  }
  setTile(pos, q);
}

void ShuffleTiles::startWithTarget(Node* target) {
  // The base start runs first because it sets _gridStarted; without a started grid the lists stay
  // empty and update returns at once.
  TiledGrid3DAction::startWithTarget(target);
  _tilesOrder.clear();
  _tiles.clear();
  _tilesCount = 0;
  if (!_gridStarted) return;
  _tilesCount = buildOrder(_tilesOrder, _gridSize, _seed);
  _tiles.reserve(_tilesCount);
  forEachTile(_gridSize, [&](int i, int j) {
    const Vec2 p = Vec2(float(i), float(j));
    // Tiles are pushed in forEachTile order; update walks the same order with its running index k.
    _tiles.push_back(Tile{p, p, getDelta(Size(float(i), float(j)))});
  });
}

void ShuffleTiles::update(float time) {
  if (_tiles.empty()) return;
  size_t k = 0;
  // At time 0 every tile sits in its own cell, at time 1 it has moved its whole delta to its
  // shuffled cell.
  forEachTile(activeGridSize(), [&](int i, int j) {
    Tile& tile = _tiles[k++];
    // Example: delta (2, -1) at time 0.5 gives position (1, -0.5) cells.
    tile.position = Vec2(tile.delta.width * time, tile.delta.height * time);
    placeTile(Vec2(float(i), float(j)), &tile);
  });
}

// FadeOutTRTiles and its kin

FadeOutTRTiles* FadeOutTRTiles::create(float duration, const Size& gridSize) {
  auto* ret = new FadeOutTRTiles();
  // The fade family has no parameters of its own, so GridAction's init is called directly.
  return finishCreate(ret, ret->GridAction::initWithDuration(duration, gridSize));
}
FadeOutTRTiles* FadeOutTRTiles::clone() const { return FadeOutTRTiles::create(_duration, _gridSize); }

// Score is ((i + j) / ((w + h) * time)) to the sixth power. On a 4 x 4 grid at time 0.5, n = 4:
// tile (1, 1) scores (2/4)^6 ≈ 0.016 and shrinks, tile (3, 3) scores 1.5^6 ≈ 11.4 and stays whole.
// Tile (0, 0) scores 0 once time > 0 and is hidden.
float FadeOutTRTiles::testFunc(const Size& pos, float time) {
  const float n = _gridSize.width * time + _gridSize.height * time;
  // At time 0 n is 0; returning 1 keeps every tile whole instead of dividing by zero.
  if (n == 0.0f) return 1.0f;
  return std::pow((pos.width + pos.height) / n, 6.0f);
}

void FadeOutTRTiles::turnOnTile(const Vec2& pos) {
  if (tiledGrid("turnOnTile")) restoreTile(this, pos);
}

void FadeOutTRTiles::turnOffTile(const Vec2& pos) {
  if (tiledGrid("turnOffTile")) collapseTile(this, pos);
}

// Pulls each corner toward the tile centre by (1 - distance) half-steps: distance 1 leaves the
// quad as it is, a distance near 0 shrinks it almost to a point.
void FadeOutTRTiles::transformTile(const Vec2& pos, float distance) {
  auto* grid = tiledGrid("transformTile");
  if (!grid) return;
  Quad3 q = getOriginalTile(pos);
  const Vec2 step = grid->getStep();
  // Example: step.x 40 and distance 0.5 give hx = 0.5 * 20 = 10, so a 40-wide tile becomes 20
  // wide.
  const float hx = (1.0f - distance) * (step.x * 0.5f);
  const float hy = (1.0f - distance) * (step.y * 0.5f);
  q.bl.x += hx, q.bl.y += hy;
  q.br.x -= hx, q.br.y += hy;
  q.tl.x += hx, q.tl.y -= hy;
  q.tr.x -= hx, q.tr.y -= hy;
  setTile(pos, q);
}

// A score of exactly 0 hides the tile, below 1 shrinks it, 1 or more restores it; subclasses
// change only testFunc and transformTile, both virtual.
void FadeOutTRTiles::update(float time) {
  forEachTile(activeGridSize(), [&](int i, int j) {
    const Vec2 p = Vec2(float(i), float(j));
    const float distance = testFunc(Size(float(i), float(j)), time);
    if (distance == 0.0f)
      turnOffTile(p);
    else if (distance < 1.0f)
      transformTile(p, distance);
    else
      turnOnTile(p);
  });
}

FadeOutBLTiles* FadeOutBLTiles::create(float duration, const Size& gridSize) {
  auto* ret = new FadeOutBLTiles();
  return finishCreate(ret, ret->GridAction::initWithDuration(duration, gridSize));
}
FadeOutBLTiles* FadeOutBLTiles::clone() const { return FadeOutBLTiles::create(_duration, _gridSize); }

// Mirror of the top-right rule: n shrinks as time grows, so tiles far from the origin fall below 1
// first. On a 4 x 4 grid at time 0.5, n = 4 and tile (3, 3) scores (4/6)^6 ≈ 0.088. At time 1 n is
// 0, hiding every tile but (0, 0), which has no denominator and always scores 1.
float FadeOutBLTiles::testFunc(const Size& pos, float time) {
  const float n = _gridSize.width * (1.0f - time) + _gridSize.height * (1.0f - time);
  if (pos.width + pos.height == 0.0f) return 1.0f;
  return std::pow(n / (pos.width + pos.height), 6.0f);
}

FadeOutUpTiles* FadeOutUpTiles::create(float duration, const Size& gridSize) {
  auto* ret = new FadeOutUpTiles();
  return finishCreate(ret, ret->GridAction::initWithDuration(duration, gridSize));
}
FadeOutUpTiles* FadeOutUpTiles::clone() const { return FadeOutUpTiles::create(_duration, _gridSize); }

// Only the row counts: (j / (h * time))^6, so row 0 scores 0 and is hidden once time > 0.
float FadeOutUpTiles::testFunc(const Size& pos, float time) {
  const float n = _gridSize.height * time;
  if (n == 0.0f) return 1.0f;
  return std::pow(pos.height / n, 6.0f);
}

// Vertical-only shrink: bottom corners move up and top corners down by the same amount, and the
// width stays.
void FadeOutUpTiles::transformTile(const Vec2& pos, float distance) {
  auto* grid = tiledGrid("transformTile");
  if (!grid) return;
  Quad3 q = getOriginalTile(pos);
  const float hy = (1.0f - distance) * (grid->getStep().y * 0.5f);
  q.bl.y += hy;
  q.br.y += hy;
  q.tl.y -= hy;
  q.tr.y -= hy;
  setTile(pos, q);
}

FadeOutDownTiles* FadeOutDownTiles::create(float duration, const Size& gridSize) {
  auto* ret = new FadeOutDownTiles();
  return finishCreate(ret, ret->GridAction::initWithDuration(duration, gridSize));
}
FadeOutDownTiles* FadeOutDownTiles::clone() const { return FadeOutDownTiles::create(_duration, _gridSize); }

// Row 0 always stays whole; any other row j scores (h * (1 - time) / j)^6, which is 0 at time 1.
// The shrink is inherited from FadeOutUpTiles.
float FadeOutDownTiles::testFunc(const Size& pos, float time) {
  const float n = _gridSize.height * (1.0f - time);
  if (pos.height == 0.0f) return 1.0f;
  return std::pow(n / pos.height, 6.0f);
}

// TurnOffTiles

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize) {
  auto* ret = new TurnOffTiles();
  // Seed 0 is a real seed here: buildOrder calls std::srand(0), unlike kNoReseed.
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, 0u));
}
TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize, unsigned int seed) {
  auto* ret = new TurnOffTiles();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, seed));
}

bool TurnOffTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _seed = seed;
  _tilesCount = 0;
  _tilesOrder.clear();
  return true;
}

TurnOffTiles* TurnOffTiles::clone() const { return TurnOffTiles::create(_duration, _gridSize, _seed); }

void TurnOffTiles::shuffle(unsigned int* array, unsigned int len) {
  if (array) shuffleOrder(array, len);
}

void TurnOffTiles::turnOnTile(const Vec2& pos) {
  if (tiledGrid("turnOnTile")) restoreTile(this, pos);
}

void TurnOffTiles::turnOffTile(const Vec2& pos) {
  if (tiledGrid("turnOffTile")) collapseTile(this, pos);
}

void TurnOffTiles::startWithTarget(Node* target) {
  TiledGrid3DAction::startWithTarget(target);
  _tilesOrder.clear();
  // The order is only drawn once the grid has started; otherwise the count is 0 and update does
  // nothing.
  _tilesCount = _gridStarted ? buildOrder(_tilesOrder, _gridSize, _seed) : 0;
}

void TurnOffTiles::update(float time) {
  if (_tilesCount == 0) return;
  const auto rows = unsigned(_gridSize.height);
  // Number of tiles off at this time, truncated: with 10 tiles at time 0.35, the first 3 in the
  // order are off and the other 7 are on.
  const auto l = unsigned(float(_tilesCount) * time);
  for (unsigned int k = 0; k < _tilesCount; ++k) {
    const unsigned int n = _tilesOrder[k];
    // Decodes n column-major like buildOrder: n = 7 with 3 rows is column 2, row 1.
    const Vec2 tilePos(float(unsigned(float(n) / float(rows))), float(n % rows));
    // Every tile is written each frame, so tiles past l are put back on if time goes back down.
    if (k < l)
      turnOffTile(tilePos);
    else
      turnOnTile(tilePos);
  }
}

// WavesTiles3D

WavesTiles3D* WavesTiles3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
  auto* ret = new WavesTiles3D();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, waves, amplitude));
}

bool WavesTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _waves = waves;
  _amplitude = amplitude;
  // The rate starts at 1, so z uses the full amplitude until it is changed.
  _amplitudeRate = 1.0f;
  return true;
}

WavesTiles3D* WavesTiles3D::clone() const { return WavesTiles3D::create(_duration, _gridSize, _waves, _amplitude); }

void WavesTiles3D::update(float time) {
  forEachTile(activeGridSize(), [&](int i, int j) {
    const Vec2 p = Vec2(float(i), float(j));
    Quad3 q = getOriginalTile(p);
    // The phase mixes time with the tile's bottom-left position, so neighbouring tiles sit at
    // different points of the wave; all four corners get the same z, so tiles stay flat and
    // replace their original z.
    const float z =
        std::sin(2 * (time * kGridPi * float(_waves)) + (q.bl.y + q.bl.x) * 0.01f) * _amplitude * _amplitudeRate;
    q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
    setTile(p, q);
  });
}

// JumpTiles3D

JumpTiles3D* JumpTiles3D::create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude) {
  auto* ret = new JumpTiles3D();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, numberOfJumps, amplitude));
}

bool JumpTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int numberOfJumps,
                                   float amplitude) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _jumps = numberOfJumps;
  _amplitude = amplitude;
  _amplitudeRate = 1.0f;
  return true;
}

JumpTiles3D* JumpTiles3D::clone() const { return JumpTiles3D::create(_duration, _gridSize, _jumps, _amplitude); }

void JumpTiles3D::update(float time) {
  // Two heights for the whole grid: z2's sine argument is z1's plus kGridPi, and tiles pick one by
  // the parity of i + j, like a checkerboard.
  const float z1 = std::sin(2 * (time * kGridPi * float(_jumps))) * _amplitude * _amplitudeRate;
  const float z2 = std::sin((float(_jumps) * time * 2 + 1) * kGridPi) * _amplitude * _amplitudeRate;
  forEachTile(activeGridSize(), [&](int i, int j) {
    const Vec2 p = Vec2(float(i), float(j));
    Quad3 q = getOriginalTile(p);
    const float z = ((i + j) % 2 == 0) ? z1 : z2;
    // Added to the original z, where WavesTiles3D replaces it.
    q.bl.z += z;
    q.br.z += z;
    q.tl.z += z;
    q.tr.z += z;
    setTile(p, q);
  });
}

// SplitRows and SplitCols

namespace {
// Every tile along one axis slides by a signed share of the window size,
// even ones towards negative.
void splitUpdate(TiledGrid3DAction* action, unsigned int count, bool rows, float distance) {
  // Touches only cell 0 on the other axis, which covers the grid since SplitRows builds a 1-column
  // grid and SplitCols a 1-row grid.
  for (unsigned int k = 0; k < count; ++k) {
    const Vec2 p = rows ? Vec2(0, float(k)) : Vec2(float(k), 0);
    Quad3 q = action->getOriginalTile(p);
    // Even k goes negative, odd positive: with distance 100, row 0 moves -100, row 1 +100, row 2
    // -100.
    const float offset = (k % 2 == 0 ? -1.0f : 1.0f) * distance;
    // Rows move along x, columns along y.
    for (Vec3* c : {&q.bl, &q.br, &q.tl, &q.tr}) (rows ? c->x : c->y) += offset;
    action->setTile(p, q);
  }
}
}  // namespace

SplitRows* SplitRows::create(float duration, unsigned int rows) { auto* ret = new SplitRows();
  return finishCreate(ret, ret->initWithDuration(duration, rows)); }

bool SplitRows::initWithDuration(float duration, unsigned int rows) {
  _rows = rows;
  // Grid is 1 x rows, one tile per row.
  return GridAction::initWithDuration(duration, Size(1, float(rows)));
}

SplitRows* SplitRows::clone() const { return SplitRows::create(_duration, _rows); }

void SplitRows::startWithTarget(Node* target) {
  TiledGrid3DAction::startWithTarget(target);
  // The window size is read at each start, so the slide distance follows the window size at that
  // time.
  _winSize = Director::getInstance()->getWinSizeInPixels();
}

// At time 1 each row has moved one full window width.
void SplitRows::update(float time) { splitUpdate(this, unsigned(activeGridSize().height), true, _winSize.width * time); }

SplitCols* SplitCols::create(float duration, unsigned int cols) { auto* ret = new SplitCols();
  return finishCreate(ret, ret->initWithDuration(duration, cols)); }

bool SplitCols::initWithDuration(float duration, unsigned int cols) {
  _cols = cols;
  // Grid is cols x 1, one tile per column.
  return GridAction::initWithDuration(duration, Size(float(cols), 1));
}

SplitCols* SplitCols::clone() const { return SplitCols::create(_duration, _cols); }

void SplitCols::startWithTarget(Node* target) {
  TiledGrid3DAction::startWithTarget(target);
  _winSize = Director::getInstance()->getWinSizeInPixels();
}

// At time 1 each column has moved one full window height.
void SplitCols::update(float time) { splitUpdate(this, unsigned(activeGridSize().width), false, _winSize.height * time); }

}  // namespace kite
