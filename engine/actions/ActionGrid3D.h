// Effects that move the vertices of a connected grid mesh.
#pragma once

#include "actions/ActionGrid.h"

namespace kite {

// Ripples z across the whole mesh, and `waves` full cycles pass over the action's duration.
class Waves3D : public AmplitudeGridAction<Grid3DAction> {
 public:
  static Waves3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
  Waves3D* clone() const override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);

 protected:
  Waves3D() = default;
  unsigned int _waves = 0;
};

// Always a 1 x 1 grid.
class FlipX3D : public Grid3DAction {
 public:
  static FlipX3D* create(float duration);
  FlipX3D* clone() const override;
  void update(float time) override;
  // Always uses a 1 x 1 grid whatever else is asked.
  bool initWithDuration(float duration);
  // False unless the grid size is exactly 1 x 1.
  virtual bool initWithSize(const Size& gridSize, float duration);

 protected:
  FlipX3D() = default;
};

// Inherits both inits and the 1 x 1 rule, and changes only the flip axis in update.
class FlipY3D : public FlipX3D {
 public:
  static FlipY3D* create(float duration);
  FlipY3D* clone() const override;
  void update(float time) override;

 protected:
  FlipY3D() = default;
};

// Computes the lens once, and again after each change of position.
class Lens3D : public Grid3DAction {
 public:
  static Lens3D* create(float duration, const Size& gridSize, const Vec2& position, float radius);
  float getLensEffect() const { return _lensEffect; }
  // Does not mark the lens dirty, so a new value shows only after the next position change.
  void setLensEffect(float lensEffect) { _lensEffect = lensEffect; }
  // Like setLensEffect, this does not trigger a recomputation by itself.
  void setConcave(bool concave) { _concave = concave; }
  const Vec2& getPosition() const { return _position; }
  void setPosition(const Vec2& position);
  Lens3D* clone() const override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius);

 protected:
  Lens3D() = default;
  Vec2 _position;
  float _radius = 0.0f;
  float _lensEffect = 0.7f;
  bool _concave = false;
  // True until update has computed the lens; setPosition sets it again on a change.
  bool _dirty = true;
};

class Ripple3D : public AmplitudeGridAction<Grid3DAction> {
 public:
  static Ripple3D* create(float duration, const Size& gridSize, const Vec2& position, float radius,
                          unsigned int waves, float amplitude);
  const Vec2& getPosition() const { return _position; }
  // Applies on the next update, since the ripple is recomputed every frame.
  void setPosition(const Vec2& position) { _position = position; }
  Ripple3D* clone() const override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                        unsigned int waves, float amplitude);

 protected:
  Ripple3D() = default;
  Vec2 _position;
  float _radius = 0.0f;
  unsigned int _waves = 0;
};

// Shakes afresh every frame; a range of 0 moves nothing.
class Shaky3D : public Grid3DAction {
 public:
  static Shaky3D* create(float duration, const Size& gridSize, int range, bool shakeZ);
  Shaky3D* clone() const override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ);

 protected:
  Shaky3D() = default;
  // Any int; 0 leaves the mesh unmoved.
  int _randrange = 0;
  bool _shakeZ = false;
};

// Moves the inner vertices only.
class Liquid : public AmplitudeGridAction<Grid3DAction> {
 public:
  static Liquid* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
  Liquid* clone() const override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);

 protected:
  Liquid() = default;
  unsigned int _waves = 0;
};

class Waves : public AmplitudeGridAction<Grid3DAction> {
 public:
  static Waves* create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                       bool vertical);
  Waves* clone() const override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                        bool vertical);

 protected:
  Waves() = default;
  unsigned int _waves = 0;
  // Moves x according to y.
  bool _vertical = false;
  // Moves y according to x.
  bool _horizontal = false;
};

class Twirl : public AmplitudeGridAction<Grid3DAction> {
 public:
  static Twirl* create(float duration, const Size& gridSize, Vec2 position, unsigned int twirls, float amplitude);
  const Vec2& getPosition() const { return _position; }
  void setPosition(const Vec2& position) { _position = position; }
  Twirl* clone() const override;
  void update(float time) override;
  bool initWithDuration(float duration, const Size& gridSize, Vec2 position, unsigned int twirls, float amplitude);

 protected:
  Twirl() = default;
  Vec2 _position;
  // Used as the cycle count of the twist's phase.
  unsigned int _twirls = 0;
};

// A cone curl; its grid blits with depth testing.
class PageTurn3D : public Grid3DAction {
 public:
  static PageTurn3D* create(float duration, const Size& gridSize);
  PageTurn3D* clone() const override;
  // Adds depth testing to the grid made by Grid3DAction::getGrid.
  GridBase* getGrid() override;
  void update(float time) override;

 protected:
  PageTurn3D() = default;
};

}  // namespace kite
