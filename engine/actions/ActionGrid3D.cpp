/*
 * Implements the mesh effects that displace the vertices of a Grid3D. Each update reads the
 * original vertex positions, computes displaced ones from the time and the effect's parameters,
 * and writes them back, so frames do not accumulate. Loops run over activeGridSize(). That size is
 * zero before a successful start, so only vertex (0, 0) is visited then, and it reads a zero
 * vertex and writes nothing. Lens3D recomputes only when its position changes. PageTurn3D also
 * marks its grid for depth-tested blitting.
 */
#include "actions/ActionGrid3D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kite {

namespace {

constexpr float kHalfPi = 1.5707964f;

// Every vertex (i, j), columns outer, rows inner.
template <class F>
void forEachVertex(const Size& gridSize, F&& f) {
  // The bounds are inclusive because a grid of cells has one more vertex than cells per axis. A 3
  // x 2 grid visits 4 x 3 = 12 vertices.
  const int columns = int(gridSize.width), rows = int(gridSize.height);
  for (int i = 0; i <= columns; ++i)
    for (int j = 0; j <= rows; ++j) f(Vec2(float(i), float(j)));
}

// Gives `waves` full sine cycles as t goes from 0 to 1. With t = 0.5 and 2 waves, the phase is 2π.
float phaseOf(float t, unsigned int waves) { return 2 * (t * kGridPi * float(waves)); }

}  // namespace

// Waves3D

Waves3D* Waves3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
  auto* ret = new Waves3D();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, waves, amplitude));
}

bool Waves3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _waves = waves;
  _amplitude = amplitude;
  // The amplitude rate starts at 1 on every init, so a clone starts at rate 1 whatever this
  // action's rate is.
  _amplitudeRate = 1.0f;
  return true;
}

Waves3D* Waves3D::clone() const { return Waves3D::create(_duration, _gridSize, _waves, _amplitude); }

void Waves3D::update(float time) {
  const float phase = phaseOf(time, _waves);
  forEachVertex(activeGridSize(), [&](const Vec2& p) {
    Vec3 v = getOriginalVertex(p);
    // Adding x and y into the phase makes the crests run diagonally across the mesh. The lift is
    // scaled by amplitude times rate.
    v.z += std::sin(phase + (v.y + v.x) * 0.01f) * _amplitude * _amplitudeRate;
    setVertex(p, v);
  });
}

// FlipX3D

FlipX3D* FlipX3D::create(float duration) { auto* ret = new FlipX3D();
  return finishCreate(ret, ret->initWithDuration(duration)); }

bool FlipX3D::initWithDuration(float duration) { return GridAction::initWithDuration(duration, Size(1, 1)); }

// Refuses any size other than 1 x 1; Size(2, 1), for example, returns false.
bool FlipX3D::initWithSize(const Size& gridSize, float duration) {
  if (gridSize.width != 1 || gridSize.height != 1) return false;
  return GridAction::initWithDuration(duration, gridSize);
}

FlipX3D* FlipX3D::clone() const { return FlipX3D::create(_duration); }

namespace {
// The flip of a 1 x 1 grid along one axis (0 for x, 1 for y): the two set
// corners get the axis offset, the other two are pulled back by it.
void flipUpdate(Grid3DAction* action, float time, int axis) {
  // angle makes half a turn over the action. mz peaks at time 0.5, and m falls from 1 to 0, so
  // delta grows from 0 to e.
  const float angle = kGridPi * time;
  const float mz = std::sin(angle);
  const float m = std::cos(angle * 0.5f);
  const Vec3 far = action->getOriginalVertex(Vec2(1, 1));
  const Vec3 near = action->getOriginalVertex(Vec2(0, 0));
  const float farA = axis == 0 ? far.x : far.y;
  const float nearA = axis == 0 ? near.x : near.y;
  Vec2 a, b, c, d;
  float e;
  // Picks which corners move by the orientation of the original mesh along the axis. The else
  // branches mirror the corner roles when the far corner does not lie beyond the near one.
  if (farA > nearA) {
    a = Vec2(0, 0), b = Vec2(0, 1), c = Vec2(1, 0), d = Vec2(1, 1);
    e = farA;
  } else if (axis == 0) {
    a = Vec2(1, 0), b = Vec2(1, 1), c = Vec2(0, 0), d = Vec2(0, 1);
    e = nearA;
  } else {
    a = Vec2(0, 1), b = Vec2(0, 0), c = Vec2(1, 1), d = Vec2(1, 0);
    e = nearA;
  }
  // With e = 100 at time 0.5, m is about 0.707, so delta is about 29.3. dz is |floor(1 * 100 *
  // 0.25)| = 25 and returns to 0 at time 1.
  const float delta = e - e * m;
  const float dz = std::fabs(std::floor(mz * e * 0.25f));
  // x: a and b are set; y: a and c are.
  const Vec2 set[2] = {a, axis == 0 ? b : c};
  const Vec2 pulled[2] = {axis == 0 ? c : b, d};
  for (const Vec2& p : set) {
    Vec3 v = action->getOriginalVertex(p);
    (axis == 0 ? v.x : v.y) = delta;
    // Set corners rise by dz and pulled corners sink by it, giving depth mid-flip.
    v.z += dz;
    action->setVertex(p, v);
  }
  for (const Vec2& p : pulled) {
    Vec3 v = action->getOriginalVertex(p);
    (axis == 0 ? v.x : v.y) -= delta;
    v.z -= dz;
    action->setVertex(p, v);
  }
}
}  // namespace

void FlipX3D::update(float time) { flipUpdate(this, time, 0); }

// FlipY3D

FlipY3D* FlipY3D::create(float duration) { auto* ret = new FlipY3D();
  return finishCreate(ret, ret->initWithDuration(duration)); }
FlipY3D* FlipY3D::clone() const { return FlipY3D::create(_duration); }
void FlipY3D::update(float time) { flipUpdate(this, time, 1); }

// Lens3D

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius) {
  auto* ret = new Lens3D();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, position, radius));
}

bool Lens3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  // Starts from a sentinel position; either way _position ends equal to the argument, and _dirty
  // is forced true below.
  _position = Vec2(-1, -1);
  setPosition(position);
  _radius = radius;
  _lensEffect = 0.7f;
  _concave = false;
  _dirty = true;
  return true;
}

void Lens3D::setPosition(const Vec2& position) {
  // An unchanged position does not mark the lens for recomputation.
  if (position.equals(_position)) return;
  _position = position;
  _dirty = true;
}

// The lens effect and concavity are not passed on, so a clone has 0.7 and convex.
Lens3D* Lens3D::clone() const { return Lens3D::create(_duration, _gridSize, _position, _radius); }

void Lens3D::update(float /*time*/) {
  // After one computation the mesh stays as written until setPosition changes the position.
  if (!_dirty) return;
  forEachVertex(activeGridSize(), [&](const Vec2& p) {
    Vec3 v = getOriginalVertex(p);
    Vec2 vect = _position - Vec2(v.x, v.y);
    const float r = vect.length();
    if (r < _radius) {
      // pre runs from 1 at the centre to just above 0 at the radius edge.
      float pre = (_radius - r) / _radius;
      // Keeps std::log away from zero.
      if (pre == 0.0f) pre = 0.001f;
      // With radius 100 and r = 75, pre is 0.25, 0.25^0.7 is about 0.379, and newR is about 37.9.
      // The lift is then about 26.5.
      const float newR = std::exp(std::log(pre) * _lensEffect) * _radius;
      // The vertex exactly at the centre has a zero vector, which cannot be normalized, so it gets
      // no lift.
      if (vect.length() > 0) {
        vect.normalize();
        const Vec2 newVect = vect * newR;
        v.z += (_concave ? -1.0f : 1.0f) * newVect.length() * _lensEffect;
      }
    }
    // Vertices outside the radius are written back at their original position.
    setVertex(p, v);
  });
  _dirty = false;
}

// Ripple3D

Ripple3D* Ripple3D::create(float duration, const Size& gridSize, const Vec2& position, float radius,
                           unsigned int waves, float amplitude) {
  auto* ret = new Ripple3D();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, position, radius, waves, amplitude));
}

bool Ripple3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                                unsigned int waves, float amplitude) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _position = position;
  _radius = radius;
  _waves = waves;
  _amplitude = amplitude;
  _amplitudeRate = 1.0f;
  return true;
}

Ripple3D* Ripple3D::clone() const {
  return Ripple3D::create(_duration, _gridSize, _position, _radius, _waves, _amplitude);
}

void Ripple3D::update(float time) {
  const float phase = phaseOf(time, _waves);
  forEachVertex(activeGridSize(), [&](const Vec2& p) {
    Vec3 v = getOriginalVertex(p);
    const float r = (_position - Vec2(v.x, v.y)).length();
    if (r < _radius) {
      const float d = _radius - r;
      // The effect falls off quadratically toward the edge: halfway out, the scale is 0.25.
      const float rate = std::pow(d / _radius, 2.0f);
      // d * 0.1 sets the ring spacing, and the time phase makes the rings travel.
      v.z += std::sin(d * 0.1f + phase) * _amplitude * _amplitudeRate * rate;
    }
    setVertex(p, v);
  });
}

// Shaky3D

Shaky3D* Shaky3D::create(float duration, const Size& gridSize, int range, bool shakeZ) {
  auto* ret = new Shaky3D();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, range, shakeZ));
}

bool Shaky3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _randrange = range;
  _shakeZ = shakeZ;
  return true;
}

Shaky3D* Shaky3D::clone() const { return Shaky3D::create(_duration, _gridSize, _randrange, _shakeZ); }

// Time is unused; each frame draws new offsets from the original positions, so the mesh jitters
// rather than drifts.
void Shaky3D::update(float /*time*/) {
  forEachVertex(activeGridSize(), [&](const Vec2& p) {
    Vec3 v = getOriginalVertex(p);
    v.x += gridShakeOffset(_randrange);
    v.y += gridShakeOffset(_randrange);
    if (_shakeZ) v.z += gridShakeOffset(_randrange);
    setVertex(p, v);
  });
}

// Liquid

Liquid* Liquid::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
  auto* ret = new Liquid();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, waves, amplitude));
}

bool Liquid::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _waves = waves;
  _amplitude = amplitude;
  _amplitudeRate = 1.0f;
  return true;
}

Liquid* Liquid::clone() const { return Liquid::create(_duration, _gridSize, _waves, _amplitude); }

void Liquid::update(float time) {
  const float phase = phaseOf(time, _waves);
  const float amp = _amplitude * _amplitudeRate;
  const Size size = activeGridSize();
  const int columns = int(size.width), rows = int(size.height);
  // The loops start at 1 and stop before columns and rows, so border vertices are never written. A
  // grid one cell wide moves nothing.
  for (int i = 1; i < columns; ++i) {
    for (int j = 1; j < rows; ++j) {
      const Vec2 p = Vec2(float(i), float(j));
      Vec3 v = getOriginalVertex(p);
      // Each coordinate is displaced by a sine of itself, so x and y wobble independently.
      v.x = v.x + std::sin(phase + v.x * 0.01f) * amp;
      v.y = v.y + std::sin(phase + v.y * 0.01f) * amp;
      setVertex(p, v);
    }
  }
}

// Waves

Waves* Waves::create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                     bool vertical) {
  auto* ret = new Waves();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical));
}

bool Waves::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude,
                             bool horizontal, bool vertical) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _waves = waves;
  _amplitude = amplitude;
  _amplitudeRate = 1.0f;
  _horizontal = horizontal;
  _vertical = vertical;
  return true;
}

Waves* Waves::clone() const { return Waves::create(_duration, _gridSize, _waves, _amplitude, _horizontal, _vertical); }

void Waves::update(float time) {
  const float phase = phaseOf(time, _waves);
  const float amp = _amplitude * _amplitudeRate;
  forEachVertex(activeGridSize(), [&](const Vec2& p) {
    Vec3 v = getOriginalVertex(p);
    // The vertical flag moves x according to y, and the horizontal flag moves y according to x.
    if (_vertical) v.x = v.x + std::sin(phase + v.y * 0.01f) * amp;
    if (_horizontal) v.y = v.y + std::sin(phase + v.x * 0.01f) * amp;
    setVertex(p, v);
  });
}

// Twirl

Twirl* Twirl::create(float duration, const Size& gridSize, Vec2 position, unsigned int twirls, float amplitude) {
  auto* ret = new Twirl();
  return finishCreate(ret, ret->initWithDuration(duration, gridSize, position, twirls, amplitude));
}

bool Twirl::initWithDuration(float duration, const Size& gridSize, Vec2 position, unsigned int twirls,
                             float amplitude) {
  if (!GridAction::initWithDuration(duration, gridSize)) return false;
  _position = position;
  _twirls = twirls;
  _amplitude = amplitude;
  _amplitudeRate = 1.0f;
  return true;
}

Twirl* Twirl::clone() const { return Twirl::create(_duration, _gridSize, _position, _twirls, _amplitude); }

void Twirl::update(float time) {
  const Vec2 c = _position;
  const float phase = phaseOf(time, _twirls);
  forEachVertex(activeGridSize(), [&](const Vec2& p) {
    Vec3 v = getOriginalVertex(p);
    // r is measured in grid units from the grid's centre, not from _position.
    const float r = Vec2(p.x - _gridSize.width * 0.5f, p.y - _gridSize.height * 0.5f).length();
    // cos(kHalfPi + phase) equals -sin(phase), so the twist angle is near 0 at time 0 and swings
    // with the twirl count.
    const float a = _amplitude * 0.1f * _amplitudeRate * (r * std::cos(kHalfPi + phase));
    // Rotates the vertex about _position by the angle a.
    const float dx = std::sin(a) * (v.y - c.y) + std::cos(a) * (v.x - c.x);
    const float dy = std::cos(a) * (v.y - c.y) - std::sin(a) * (v.x - c.x);
    v.x = c.x + dx;
    v.y = c.y + dy;
    setVertex(p, v);
  });
}

// PageTurn3D

PageTurn3D* PageTurn3D::create(float duration, const Size& gridSize) {
  auto* ret = new PageTurn3D();
  return finishCreate(ret, ret->GridAction::initWithDuration(duration, gridSize));
}

PageTurn3D* PageTurn3D::clone() const { return PageTurn3D::create(_duration, _gridSize); }

GridBase* PageTurn3D::getGrid() {
  // The cast holds because Grid3DAction::getGrid returns either a Grid3D or null.
  auto* grid = static_cast<Grid3D*>(Grid3DAction::getGrid());
  // Set on each grid this action makes; a grid resumed through reuse keeps whatever flag it had.
  if (grid) grid->setNeedDepthTestForBlit(true);
  return grid;
}

void PageTurn3D::update(float time) {
  // The curl anchor stays at -100 until time 0.25, then falls. At time 1, tt is 0.75 and ay is
  // -381.25.
  const float tt = std::max(0.0f, time - 0.25f);
  const float deltaAy = tt * tt * 500;
  const float ay = -100 - deltaAy;
  const float s = std::sqrt(time);
  // theta is π/2 at time 0, narrows to π/4 at time 0.25 where s is 0.5, and returns to π/2 at time
  // 1.
  const float theta = (s > 0.5f ? s : 1 - s) * kHalfPi;
  const float sinTheta = std::sin(theta), cosTheta = std::cos(theta);
  // rho turns from 2π to π over the action.
  const float rho = float(double(2 - time) * 3.141592653589793);
  const float sinRho = std::sin(rho), cosRho = std::cos(rho);
  // Logs once if the action has not started on a grid.
  const float ox = getGridRect().origin.x;
  forEachVertex(activeGridSize(), [&](const Vec2& p) {
    const Vec3 v = getOriginalVertex(p);
    const float px = v.x - ox;
    const float R = std::sqrt(px * px + (v.y - ay) * (v.y - ay));
    const float r = R * sinTheta;
    const float beta = std::asin(px / R) / sinTheta;
    const float cosBeta = std::cos(beta);
    const float qx = double(beta) <= 3.141592653589793 ? r * std::sin(beta) : 0.0f;
    const float qy = R + ay - r * (1 - cosBeta) * sinTheta;
    const float qz = r * (1 - cosBeta) * cosTheta;
    const float rx = qz * sinRho + qx * cosRho;
    float rz = (qz * cosRho - rx * sinRho) / 7;
    // Depth is clamped to at least 0.5.
    if (rz < 0.5f) rz = 0.5f;
    setVertex(p, Vec3(rx + ox, qy, rz));
  });
}

}  // namespace kite
