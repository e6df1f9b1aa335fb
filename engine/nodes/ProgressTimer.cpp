/*
 * Builds and draws a polygon that reveals part of a sprite. setPercentage, or setSprite when a
 * polygon exists, calls updateProgress, which runs updateRadial or updateBar to fill _vertexData.
 * Each record's position and texture coordinate are interpolated from the sprite's quad by a
 * unit-square point. setType and setReverseProgress only drop the polygon, so a new one appears at
 * the next update. draw queues a custom command whose onDraw sends the records to GL as a fan or
 * strips, using the sprite's texture and blend.
 */
#include "nodes/ProgressTimer.h"

#include <algorithm>
#include <cfloat>
#include <new>

#include "app/Director.h"
#include "foundation/Utils.h"
#include "nodes/Sprite.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace kite {

namespace {
constexpr int kProgressTextureCoordsCount = 4;
// Corners of the unit square as bits: clockwise from top-right.
constexpr char kProgressTextureCoords = 0x4b;

// Moves the span lo..hi back into 0..1 where it sticks out of one end.
void shiftInside(float& lo, float& hi) {
  // Example: lo = -0.2, hi = 0.6 becomes 0..0.8, keeping the width. A span already inside is left
  // alone.
  if (lo < 0.f) {
    hi += -lo;
    lo = 0.f;
  }
  if (hi > 1.f) {
    lo -= hi - 1.f;
    hi = 1.f;
  }
}
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sp) {
  // nothrow allocation: a failed new or a failed init gives null, and delete on null does nothing.
  auto* timer = new (std::nothrow) ProgressTimer();
  if (timer && timer->initWithSprite(sp)) {
    timer->autorelease();
    return timer;
  }
  delete timer;
  return nullptr;
}

ProgressTimer::ProgressTimer() = default;

ProgressTimer::~ProgressTimer() {
  releaseVertexData();
  if (_sprite) _sprite->release();
}

bool ProgressTimer::initWithSprite(Sprite* sp) {
  setPercentage(0.0f);
  releaseVertexData();
  setAnchorPoint(Vec2(0.5f, 0.5f));
  _type = Type::RADIAL;
  _reverseDirection = false;
  setMidpoint(Vec2(0.5f, 0.5f));
  setBarChangeRate(Vec2(1, 1));
  setSprite(sp);
  setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
  return true;
}

void ProgressTimer::releaseVertexData() {
  delete[] _vertexData;
  _vertexData = nullptr;
  _vertexDataCount = 0;
}

void ProgressTimer::setPercentage(float percentage) {
  // An unchanged value skips the rebuild. A value of 150 is stored as 100 and then rebuilt.
  if (_percentage != percentage) {
    _percentage = utils::clampNumber(percentage, 0.0f, 100.0f, _percentage);  // NaN keeps it
    updateProgress();
  }
}

void ProgressTimer::setSprite(Sprite* sprite) {
  if (_sprite != sprite) {
    if (sprite) sprite->retain();
    if (_sprite) _sprite->release();
    _sprite = sprite;
    // A null sprite keeps the content size: nothing is drawn without one.
    if (_sprite) setContentSize(_sprite->getContentSize());
    // Only an existing polygon is rebuilt for the new sprite; otherwise none is made here.
    if (_vertexData) {
      releaseVertexData();
      updateProgress();
    }
  }
}

void ProgressTimer::setType(Type type) {
  if (type != _type) {
    // The polygon is only dropped. draw skips the node until a later updateProgress, from a
    // changed percentage, builds one for the new type.
    releaseVertexData();
    _type = type;
  }
}

void ProgressTimer::setReverseProgress(bool reverse) {
  if (_reverseDirection != reverse) {
    _reverseDirection = reverse;
    releaseVertexData();
  }
}

// NaN keeps a coordinate.
void ProgressTimer::setMidpoint(const Vec2& point) {
  _midpoint = Vec2(utils::clampNumber(point.x, 0.0f, 1.0f, _midpoint.x),
                   utils::clampNumber(point.y, 0.0f, 1.0f, _midpoint.y));
}

void ProgressTimer::setAnchorPoint(const Vec2& anchorPoint) { Node::setAnchorPoint(anchorPoint); }

void ProgressTimer::setColor(const Color3B& color) {
  if (!_sprite) return;
  _sprite->setColor(color);
  updateColor();
}

const Color3B& ProgressTimer::getColor() const { return _sprite ? _sprite->getColor() : Node::getColor(); }

void ProgressTimer::setOpacity(uint8_t opacity) {
  if (!_sprite) return;
  _sprite->setOpacity(opacity);
  updateColor();
}

uint8_t ProgressTimer::getOpacity() const { return _sprite ? _sprite->getOpacity() : Node::getOpacity(); }

void ProgressTimer::updateColor() {
  if (!_sprite || !_vertexData) return;
  // Every record takes the color of the sprite quad's top-left corner, so the sprite's color and
  // opacity carry over.
  const Color4B sc = _sprite->getQuad().tl.colors;
  for (int i = 0; i < _vertexDataCount; ++i) _vertexData[i].colors = sc;
}

Tex2F ProgressTimer::textureCoordFromAlphaPoint(Vec2 alpha) const {
  if (!_sprite) return Tex2F{0, 0};
  const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
  const Vec2 min(quad.bl.texCoords.u, quad.bl.texCoords.v);
  const Vec2 max(quad.tr.texCoords.u, quad.tr.texCoords.v);
  if (_sprite->isTextureRectRotated()) std::swap(alpha.x, alpha.y);
  // Interpolates from the bottom-left to the top-right texture coords, with the alpha axes swapped
  // first for a rotated rect. Example: alpha.x 0.5 with u running from 0.2 to 0.6 gives 0.4.
  return Tex2F{min.x * (1.f - alpha.x) + max.x * alpha.x, min.y * (1.f - alpha.y) + max.y * alpha.y};
}

Vec2 ProgressTimer::vertexFromAlphaPoint(const Vec2& alpha) const {
  if (!_sprite) return Vec2::ZERO;
  const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
  const Vec2 min(quad.bl.vertices.x, quad.bl.vertices.y);
  const Vec2 max(quad.tr.vertices.x, quad.tr.vertices.y);
  return Vec2(min.x * (1.f - alpha.x) + max.x * alpha.x, min.y * (1.f - alpha.y) + max.y * alpha.y);
}

Vec2 ProgressTimer::boundaryTexCoord(char index) const {
  // Each index 0..3 reads two bits of the packed corner table: x from bit 2i+1 and y from bit 2i.
  // When reversed, it reads the pair counted down from bit 7 instead. Higher indices give zero.
  if (index < kProgressTextureCoordsCount) {
    if (_reverseDirection)
      return Vec2(static_cast<float>((kProgressTextureCoords >> (7 - (index << 1))) & 1),
                  static_cast<float>((kProgressTextureCoords >> (7 - ((index << 1) + 1))) & 1));
    return Vec2(static_cast<float>((kProgressTextureCoords >> ((index << 1) + 1)) & 1),
                static_cast<float>((kProgressTextureCoords >> (index << 1)) & 1));
  }
  return Vec2::ZERO;
}

void ProgressTimer::setRecord(int index, const Vec2& alpha) {
  _vertexData[index].texCoords = textureCoordFromAlphaPoint(alpha);
  _vertexData[index].vertices = vertexFromAlphaPoint(alpha);
}

void ProgressTimer::updateProgress() {
  switch (_type) {
    case Type::RADIAL:
      updateRadial();
      break;
    case Type::BAR:
      updateBar();
      break;
    default:
      break;
  }
}

void ProgressTimer::updateRadial() {
  if (!_sprite) return;
  const float alpha = _percentage / 100.f;
  // The ray from the midpoint starts at topMid and is turned by an angle proportional to 1 -
  // alpha, or to alpha when reversed.
  const float angle = 6.2831855f * (_reverseDirection ? alpha : 1.0f - alpha);

  const Vec2 topMid(_midpoint.x, 1.f);
  const Vec2 percentagePt = topMid.rotateByAngle(_midpoint, angle);

  int index = 0;
  Vec2 hit;
  // At 0 and 100 percent the hit is topMid. Index 0 gives a three-record fan that covers nothing,
  // and index 4 includes all four corners.
  if (alpha == 0.f) {
    hit = topMid;
    index = 0;
  } else if (alpha == 1.f) {
    hit = topMid;
    index = 4;
  } else {
    float min_t = FLT_MAX;
    // Edges run from corner i to corner i-1 (mod 4). The smallest non-negative ray parameter t
    // among them marks the first edge the ray crosses, and its i is the number of corners the fan
    // includes.
    for (int i = 0; i <= kProgressTextureCoordsCount; ++i) {
      const int pIndex = (i + (kProgressTextureCoordsCount - 1)) % kProgressTextureCoordsCount;
      Vec2 edgePtA = boundaryTexCoord(static_cast<char>(i % kProgressTextureCoordsCount));
      Vec2 edgePtB = boundaryTexCoord(static_cast<char>(pIndex));
      // Edges 0 and 4 are both the edge between corners 0 and 3, cut at the fraction 1 -
      // midpoint.x from corner 0. Edge 0 keeps the part at corner 0 and edge 4 the part at corner
      // 3.
      if (i == 0)
        edgePtB = edgePtA + (edgePtB - edgePtA) * (1.f - _midpoint.x);
      else if (i == 4)
        edgePtA = edgePtA + (edgePtB - edgePtA) * (1.f - _midpoint.x);

      float s = 0, t = 0;
      if (Vec2::isLineIntersect(edgePtA, edgePtB, _midpoint, percentagePt, &s, &t)) {
        // The intersection test works on infinite lines, so on the two cut edges a hit outside the
        // segment (s outside 0..1) is dropped. A negative t lies behind the midpoint and is never
        // taken.
        if ((i == 0 || i == 4) && !(0.f <= s && s <= 1.f)) continue;
        if (t >= 0.f && t < min_t) {
          min_t = t;
          index = i;
        }
      }
    }
    hit = _midpoint + (percentagePt - _midpoint) * min_t;
  }

  bool sameIndexCount = true;
  // The record count is index + 3: midpoint, topMid, index corners and the hit. An unchanged count
  // keeps the earlier records and rewrites only the last one.
  if (_vertexDataCount != index + 3) {
    sameIndexCount = false;
    releaseVertexData();
  }
  if (!_vertexData) {
    // The array is value-initialised with nothrow. On failure no polygon exists and draw skips the
    // node.
    _vertexData = new (std::nothrow) V2F_C4B_T2F[index + 3]();
    if (!_vertexData) return;
    _vertexDataCount = index + 3;
  }
  updateColor();

  if (!sameIndexCount) {
    setRecord(0, _midpoint);
    setRecord(1, topMid);
    for (int i = 0; i < index; ++i) setRecord(i + 2, boundaryTexCoord(static_cast<char>(i)));
  }
  setRecord(_vertexDataCount - 1, hit);
}

void ProgressTimer::updateBar() {
  if (!_sprite) return;
  const float alpha = _percentage / 100.0f;
  // This is the half-size per axis: rate 1 tracks alpha, while rate 0 stays at full size. Example:
  // rate (1, 0) at 50 percent gives (0.25, 0.5), so a midpoint of 0.5 yields x 0.25..0.75 and y
  // 0..1.
  const Vec2 alphaOffset =
      Vec2(1.0f * (1.0f - _barChangeRate.x) + alpha * _barChangeRate.x,
           1.0f * (1.0f - _barChangeRate.y) + alpha * _barChangeRate.y) *
      0.5f;
  Vec2 min = _midpoint - alphaOffset;
  Vec2 max = _midpoint + alphaOffset;

  shiftInside(min.x, max.x);
  shiftInside(min.y, max.y);

  // Forward, a four-record strip covers the bar itself.
  if (!_reverseDirection) {
    if (!_vertexData) {
      _vertexData = new (std::nothrow) V2F_C4B_T2F[4]();
      if (!_vertexData) return;
      _vertexDataCount = 4;
    }
    setRecord(0, Vec2(min.x, max.y));
    setRecord(1, Vec2(min.x, min.y));
    setRecord(2, Vec2(max.x, max.y));
    setRecord(3, Vec2(max.x, min.y));
  } else {
    if (!_vertexData) {
      _vertexData = new (std::nothrow) V2F_C4B_T2F[8]();
      if (!_vertexData) return;
      _vertexDataCount = 8;
      // Reversed, records 0, 1 and 6, 7 are the image's left and right edges, written once at
      // allocation. Records 2..5 are the bar's corners, so the two strips, 0..3 and 4..7, cover
      // the image outside the bar.
      setRecord(0, Vec2(0, 1));
      setRecord(1, Vec2(0, 0));
      setRecord(6, Vec2(1, 1));
      setRecord(7, Vec2(1, 0));
    }
    setRecord(2, Vec2(min.x, max.y));
    setRecord(3, Vec2(min.x, min.y));
    setRecord(4, Vec2(max.x, max.y));
    setRecord(5, Vec2(max.x, min.y));
  }
  updateColor();
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!_vertexData || !_sprite) return;
  _customCommand.init(_globalZOrder, transform, flags);
  // The lambda copies transform and flags rather than referring to draw's arguments.
  _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
  renderer->addCommand(&_customCommand);
}

void ProgressTimer::onDraw(const Mat4& transform, uint32_t /*flags*/) {
  GLProgramState* state = getGLProgramState();
  if (!state || !_sprite || !_vertexData) return;
  state->apply(transform);
  const BlendFunc& blend = _sprite->getBlendFunc();
  GL::blendFunc(blend.src, blend.dst);
  GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                          (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
  GL::bindTexture2D(_sprite->getTexture() ? _sprite->getTexture()->getName() : 0);
  // With no array buffer bound, the attribute pointers are addresses into _vertexData itself.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  const GLsizei stride = sizeof(V2F_C4B_T2F);
  const auto* base = reinterpret_cast<const char*>(_vertexData);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride, base);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(V2F_C4B_T2F, texCoords));
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        base + offsetof(V2F_C4B_T2F, colors));

  int draws = 0;
  if (_type == Type::RADIAL) {
    GL::drawArrays(GL_TRIANGLE_FAN, 0, _vertexDataCount);
    draws = 1;
  } else if (_type == Type::BAR) {
    if (!_reverseDirection) {
      GL::drawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount);
      draws = 1;
    } else {
      GL::drawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount / 2);
      GL::drawArrays(GL_TRIANGLE_STRIP, 4, _vertexDataCount / 2);
      draws = 2;
    }
  }
  if (draws) {
    auto* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(draws);
    renderer->addDrawnVertices(_vertexDataCount);
  }
}

}  // namespace kite
