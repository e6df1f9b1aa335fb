// Effects that move, shrink, hide or lift the tiles of a tiled grid.
#pragma once

#include <vector>

#include "actions/ActionGrid.h"

namespace kite {

// Shakes every corner afresh each frame; a range of 0 moves nothing.
class ShakyTiles3D : public TiledGrid3DAction {
 public:
  static ShakyTiles3D* create(float duration, const Size& gridSize, int range, bool shakeZ);
  ShakyTiles3D* clone() const override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ);

 protected:
  ShakyTiles3D() = default;
  int _randrange = 0;
  bool _shakeZ = false;
};

// Shakes once per object, on the first frame.
class ShatteredTiles3D : public TiledGrid3DAction {
 public:
  static ShatteredTiles3D* create(float duration, const Size& gridSize, int range, bool shatterZ);
  ShatteredTiles3D* clone() const override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ);

 protected:
  ShatteredTiles3D() = default;
  int _randrange = 0;
  bool _once = false;
  bool _shatterZ = false;
};

struct Tile {
  Vec2 position;
  Vec2 startPosition;
  Size delta;
};

// Moves every tile to a place drawn at start from the seed (0xFFFFFFFF: the
// generator is not reseeded).
class ShuffleTiles : public TiledGrid3DAction {
 public:
  static ShuffleTiles* create(float duration, const Size& gridSize, unsigned int seed);
  void shuffle(unsigned int* array, unsigned int len);
  // Whole-cell offset of the tile at pos to its place; (0, 0) (logged)
  // before the start or outside the grid.
  Size getDelta(const Size& pos) const;
  void placeTile(const Vec2& pos, Tile* tile);
  ShuffleTiles* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);

 protected:
  ShuffleTiles() = default;
  unsigned int _seed = 0;
  unsigned int _tilesCount = 0;
  std::vector<unsigned int> _tilesOrder;
  std::vector<Tile> _tiles;
};

class FadeOutTRTiles : public TiledGrid3DAction {
 public:
  static FadeOutTRTiles* create(float duration, const Size& gridSize);
  virtual float testFunc(const Size& pos, float time);
  void turnOnTile(const Vec2& pos);
  void turnOffTile(const Vec2& pos);
  virtual void transformTile(const Vec2& pos, float distance);
  FadeOutTRTiles* clone() const override;
  void update(float time) override;

 protected:
  FadeOutTRTiles() = default;
};

class FadeOutBLTiles : public FadeOutTRTiles {
 public:
  static FadeOutBLTiles* create(float duration, const Size& gridSize);
  float testFunc(const Size& pos, float time) override;
  FadeOutBLTiles* clone() const override;

 protected:
  FadeOutBLTiles() = default;
};

class FadeOutUpTiles : public FadeOutTRTiles {
 public:
  static FadeOutUpTiles* create(float duration, const Size& gridSize);
  float testFunc(const Size& pos, float time) override;
  void transformTile(const Vec2& pos, float distance) override;
  FadeOutUpTiles* clone() const override;

 protected:
  FadeOutUpTiles() = default;
};

class FadeOutDownTiles : public FadeOutUpTiles {
 public:
  static FadeOutDownTiles* create(float duration, const Size& gridSize);
  float testFunc(const Size& pos, float time) override;
  FadeOutDownTiles* clone() const override;

 protected:
  FadeOutDownTiles() = default;
};

// Turns tiles off one by one in an order drawn at start from the seed.
class TurnOffTiles : public TiledGrid3DAction {
 public:
  static TurnOffTiles* create(float duration, const Size& gridSize);
  static TurnOffTiles* create(float duration, const Size& gridSize, unsigned int seed);
  void shuffle(unsigned int* array, unsigned int len);
  void turnOnTile(const Vec2& pos);
  void turnOffTile(const Vec2& pos);
  TurnOffTiles* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);

 protected:
  TurnOffTiles() = default;
  unsigned int _seed = 0;
  unsigned int _tilesCount = 0;
  std::vector<unsigned int> _tilesOrder;
};

class WavesTiles3D : public AmplitudeGridAction<TiledGrid3DAction> {
 public:
  static WavesTiles3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
  WavesTiles3D* clone() const override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);

 protected:
  WavesTiles3D() = default;
  unsigned int _waves = 0;
};

class JumpTiles3D : public AmplitudeGridAction<TiledGrid3DAction> {
 public:
  static JumpTiles3D* create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude);
  JumpTiles3D* clone() const override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude);

 protected:
  JumpTiles3D() = default;
  unsigned int _jumps = 0;
};

// Rows slide out alternately left and right, by the window width at the end.
class SplitRows : public TiledGrid3DAction {
 public:
  static SplitRows* create(float duration, unsigned int rows);
  SplitRows* clone() const override;
  void update(float time) override;
  void startWithTarget(Node* target) override;
  bool initWithDuration(float duration, unsigned int rows);

 protected:
  SplitRows() = default;
  unsigned int _rows = 0;
  Size _winSize;
};

// Columns slide out alternately down and up, by the window height at the end.
class SplitCols : public TiledGrid3DAction {
 public:
  static SplitCols* create(float duration, unsigned int cols);
  SplitCols* clone() const override;
  void update(float time) override;
  void startWithTarget(Node* target) override;
  bool initWithDuration(float duration, unsigned int cols);

 protected:
  SplitCols() = default;
  unsigned int _cols = 0;
  Size _winSize;
};

}  // namespace kite
