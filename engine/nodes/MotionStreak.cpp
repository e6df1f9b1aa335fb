/*
 * Draws a fading ribbon along the path of a moving point. setPosition only records the emitter
 * position in _positionR. Each scheduled update ages the stored points, drops expired ones and
 * appends the current position when it has moved far enough. It then turns the points into a
 * triangle strip of vertices, texture coordinates and per-vertex colours. draw queues a custom
 * command that feeds these client-side arrays to GL. The arrays are malloc'd in initWithFade,
 * sized by the fade time, and freed in the destructor; nothing is recorded until a position has
 * been set.
 */
#include "nodes/MotionStreak.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/VertexLine.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {
// Longest fade accepted: keeps the history's size within reason.
constexpr float kMaxFade = 3600.0f;
}  // namespace

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& path) {
  auto* streak = new (std::nothrow) MotionStreak();
  if (streak && streak->initWithFade(fade, minSeg, stroke, color, path)) {
    streak->autorelease();
    return streak;
  }
  delete streak;
  return nullptr;
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   Texture2D* texture) {
  auto* streak = new (std::nothrow) MotionStreak();
  if (streak && streak->initWithFade(fade, minSeg, stroke, color, texture)) {
    streak->autorelease();
    return streak;
  }
  delete streak;
  return nullptr;
}

MotionStreak::MotionStreak() = default;

MotionStreak::~MotionStreak() {
  if (_texture) _texture->release();
  std::free(_pointState);
  std::free(_pointVertexes);
  std::free(_vertices);
  std::free(_colorPointer);
  std::free(_texCoords);
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& path) {
  // An empty path gives no texture, and the init fails with a log line.
  Texture2D* texture = path.empty() ? nullptr : _director->getTextureCache()->addImage(path);
  if (!texture) {
    log("MotionStreak: no texture from \"%s\"", path.c_str());
    return false;
  }
  return initWithFade(fade, minSeg, stroke, color, texture);
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                Texture2D* texture) {
  // Written as negated comparisons so that NaN is refused too.
  if (!(fade > 0.0f) || !(fade <= kMaxFade)) {
    log("MotionStreak: fade %g refused: it must be above 0 and at most %g s", static_cast<double>(fade),
        static_cast<double>(kMaxFade));
    return false;
  }
  if (!texture) {
    log("MotionStreak: a streak needs a texture");
    return false;
  }
  // The node stays at the origin and ignores its anchor, so its own position adds no offset to the
  // recorded points; the position overrides below move only _positionR.
  Node::setPosition(Vec2::ZERO);
  setAnchorPoint(Vec2::ZERO);
  ignoreAnchorPointForPosition(true);
  _startingPositionInitialized = false;
  _positionR = Vec2::ZERO;
  _fastMode = true;
  // -1 picks a fifth of the stroke, and the value is squared to compare with squared distances:
  // stroke 10 gives 2, stored as 4.
  _minSeg = (minSeg == -1.0f) ? stroke / 5.0f : minSeg;
  _minSeg *= _minSeg;
  _stroke = stroke;
  _fadeDelta = 1.0f / fade;
  // About 60 points per second of fade, plus two: fade 0.5 gives 32 points, 64 vertices and
  // texture coordinates, and 256 colour bytes.
  _maxPoints = static_cast<unsigned int>(static_cast<int>(fade * 60.0f) + 2);
  _nuPoints = 0;
  _previousNuPoints = 0;

  // A second init replaces the arrays of the first.
  std::free(_pointState);
  std::free(_pointVertexes);
  std::free(_vertices);
  std::free(_texCoords);
  std::free(_colorPointer);
  _pointState = static_cast<float*>(std::malloc(sizeof(float) * _maxPoints));
  _pointVertexes = static_cast<Vec2*>(std::malloc(sizeof(Vec2) * _maxPoints));
  _vertices = static_cast<Vec2*>(std::malloc(sizeof(Vec2) * _maxPoints * 2));
  _texCoords = static_cast<Tex2F*>(std::malloc(sizeof(Tex2F) * _maxPoints * 2));
  _colorPointer = static_cast<uint8_t*>(std::malloc(sizeof(uint8_t) * _maxPoints * 2 * 4));
  // Arrays that were allocated stay owned, and the destructor frees them when a failed create
  // deletes the streak.
  if (!_pointState || !_pointVertexes || !_vertices || !_texCoords || !_colorPointer) {
    log("MotionStreak: out of memory for %u points", _maxPoints);
    return false;
  }

  _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
  setTexture(texture);
  setColor(color);
  scheduleUpdate();
  return true;
}

void MotionStreak::setPosition(const Vec2& position) {
  // Marks the streak as started; update records nothing before this.
  _startingPositionInitialized = true;
  _positionR = position;
}

void MotionStreak::setPosition(float x, float y) { setPosition(Vec2(x, y)); }

void MotionStreak::getPosition(float* x, float* y) const {
  if (x) *x = _positionR.x;
  if (y) *y = _positionR.y;
}

void MotionStreak::setPositionX(float x) { setPosition(Vec2(x, _positionR.y)); }

void MotionStreak::setPositionY(float y) { setPosition(Vec2(_positionR.x, y)); }

Vec3 MotionStreak::getPosition3D() const { return Vec3(_positionR.x, _positionR.y, getPositionZ()); }

void MotionStreak::tintWithColor(const Color3B& colors) {
  setColor(colors);
  // Only the RGB of the two vertices of each point changes; the fade alpha at offset 3 of each
  // vertex is kept.
  for (unsigned int i = 0; i < _nuPoints * 2; ++i) {
    _colorPointer[i * 4] = colors.r;
    _colorPointer[i * 4 + 1] = colors.g;
    _colorPointer[i * 4 + 2] = colors.b;
  }
}

void MotionStreak::setTexture(Texture2D* texture) {
  if (_texture != texture) {
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
  }
}

void MotionStreak::reset() { _nuPoints = 0; }

void MotionStreak::update(float delta) {
  if (!_startingPositionInitialized) return;
  // Scales frame time to fade units: with fade 0.5, each 1/60 s frame removes 1/30 of a point's
  // life of 1, so a point lasts 30 frames.
  delta *= _fadeDelta;

  unsigned int newIdx, newIdx2, i, i2;
  unsigned int mov = 0;
  // Compacts in place: mov counts the expired points so far, and each live point moves down by
  // that many.
  for (i = 0; i < _nuPoints; ++i) {
    _pointState[i] -= delta;
    if (_pointState[i] <= 0) {
      ++mov;
    } else {
      newIdx = i - mov;
      if (mov > 0) {
        _pointState[newIdx] = _pointState[i];
        _pointVertexes[newIdx] = _pointVertexes[i];
        i2 = i * 2;
        newIdx2 = newIdx * 2;
        _vertices[newIdx2] = _vertices[i2];
        _vertices[newIdx2 + 1] = _vertices[i2 + 1];
        i2 *= 4;
        newIdx2 *= 4;
        // Copies the RGB of both vertices (8 bytes per point); the alphas at 3 and 7 are rewritten
        // just below from the remaining life.
        for (int k : {0, 1, 2, 4, 5, 6}) _colorPointer[newIdx2 + k] = _colorPointer[i2 + k];
      } else {
        newIdx2 = newIdx * 8;
      }
      // A point at half its life, state 0.5, gets alpha 127.
      const auto alpha = static_cast<uint8_t>(_pointState[newIdx] * 255.0f);
      _colorPointer[newIdx2 + 3] = alpha;
      _colorPointer[newIdx2 + 7] = alpha;
    }
  }
  _nuPoints -= mov;

  bool appendNewPoint = true;
  // A point is skipped when the arrays are full, when the position is within the minimum segment
  // of the last point, or when it is within twice that squared value of the point before.
  if (_nuPoints >= _maxPoints) {
    appendNewPoint = false;
  } else if (_nuPoints > 0) {
    const bool a1 = _pointVertexes[_nuPoints - 1].distanceSquared(_positionR) < _minSeg;
    const bool a2 = (_nuPoints == 1) ? false : (_pointVertexes[_nuPoints - 2].distanceSquared(_positionR) < (_minSeg * 2.0f));
    if (a1 || a2) appendNewPoint = false;
  }

  if (appendNewPoint) {
    _pointVertexes[_nuPoints] = _positionR;
    _pointState[_nuPoints] = 1.0f;
    const unsigned int offset = _nuPoints * 8;
    const Color3B& c = _displayedColor;
    const uint8_t rgba[8] = {c.r, c.g, c.b, 255, c.r, c.g, c.b, 255};
    for (int k = 0; k < 8; ++k) _colorPointer[offset + k] = rgba[k];

    // In fast mode the polygon is extended only when a point is added; the first pair of points is
    // converted together once the second arrives.
    if (_nuPoints > 0 && _fastMode) {
      if (_nuPoints > 1)
        ktVertexLineToPolygon(_pointVertexes, _stroke, _vertices, _nuPoints, 1);
      else
        ktVertexLineToPolygon(_pointVertexes, _stroke, _vertices, 0, 2);
    }
    ++_nuPoints;
  }

  // Otherwise the whole line is converted from its first point on every frame.
  if (!_fastMode) ktVertexLineToPolygon(_pointVertexes, _stroke, _vertices, 0, _nuPoints);

  // Texture coordinates depend only on the count, so they are rebuilt only when it changes: 4
  // points give v of 0, 0.25, 0.5 and 0.75 down the strip, with u 0 and 1 across.
  if (_nuPoints && _previousNuPoints != _nuPoints) {
    const float texDelta = 1.0f / static_cast<float>(_nuPoints);
    for (i = 0; i < _nuPoints; ++i) {
      _texCoords[i * 2] = Tex2F{0, texDelta * static_cast<float>(i)};
      _texCoords[i * 2 + 1] = Tex2F{1, texDelta * static_cast<float>(i)};
    }
    _previousNuPoints = _nuPoints;
  }
}

void MotionStreak::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  // A strip needs at least two points, which is four vertices.
  if (_nuPoints <= 1 || !_texture) return;
  _customCommand.init(_globalZOrder, transform, flags);
  // The command is a member and the lambda keeps this, so the streak must outlive the frame's
  // rendering.
  _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
  renderer->addCommand(&_customCommand);
}

void MotionStreak::onDraw(const Mat4& transform, uint32_t /*flags*/) {
  GLProgramState* state = getGLProgramState();
  if (!state || !_texture) return;
  state->apply(transform);
  GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                          (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
  GL::blendFunc(_blendFunc.src, _blendFunc.dst);
  GL::bindTexture2D(_texture->getName());
  // Unbinding the array buffer makes GL read the attribute pointers below from the streak's own
  // arrays.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, _vertices);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoords);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colorPointer);
  // Two vertices per point: 10 points draw 20 vertices, counted as one batch.
  const auto count = static_cast<GLsizei>(_nuPoints * 2);
  GL::drawArrays(GL_TRIANGLE_STRIP, 0, count);
  auto* renderer = Director::getInstance()->getRenderer();
  renderer->addDrawnBatches(1);
  renderer->addDrawnVertices(count);
}

}  // namespace kite
