/*
 * Turns particles into textured quads, one per particle, kept either in an array this class
 * allocates or in a range of a ParticleBatchNode's texture atlas. updateQuadWithParticle writes a
 * particle's colour and corners, to the owned array at _quadCursor or to the atlas at _atlasIndex
 * + atlasSlot, and draw submits the owned quads to the renderer. initTexCoordsWithRect writes
 * texture coordinates for the whole range when the texture, rect, capacity or range changes.
 * setTotalParticles and setBatchNode keep the particle pool, the owned quads and the batch range
 * in step, copying quads into the atlas on joining a batch and reallocating them on leaving.
 */
#include "particles-tilemaps/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/Director.h"
#include "foundation/Log.h"
#include "nodes/SpriteFrame.h"
#include "particles-tilemaps/ParticleBatchNode.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace kite {

namespace {

constexpr float kTurnDegToRad = 0.017453292f;

// Truncated toward zero; outside 0..255 (and NaN) clamped.
uint8_t toByte(float v) { return v > 0.0f ? (v < 255.0f ? static_cast<uint8_t>(v) : 255) : 0; }

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create() {
  return made<ParticleSystemQuad>([](ParticleSystemQuad* s) { return s->init(); });
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& filename) {
  return made<ParticleSystemQuad>([&filename](ParticleSystemQuad* s) { return s->initWithFile(filename); });
}

ParticleSystemQuad* ParticleSystemQuad::create(ValueMap& dictionary) {
  return made<ParticleSystemQuad>([&dictionary](ParticleSystemQuad* s) { return s->initWithDictionary(dictionary); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
  return made<ParticleSystemQuad>(
      [numberOfParticles](ParticleSystemQuad* s) { return s->initWithTotalParticles(numberOfParticles); });
}

ParticleSystemQuad::ParticleSystemQuad() = default;

// Only _quads, which comes from calloc or realloc, is freed here; the particle pool is not
// touched.
ParticleSystemQuad::~ParticleSystemQuad() { std::free(_quads); }

bool ParticleSystemQuad::allocateQuads(int count) {
  // Allocates one quad beyond count, zeroed by calloc. The old array is freed only once the new
  // one exists, so on failure the current quads remain.
  auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(V3F_C4B_T2F_Quad)));
  if (!quads) {
    log("ParticleSystemQuad: no memory for %d quads", count);
    return false;
  }
  std::free(_quads);
  _quads = quads;
  return true;
}

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
  // A batched system's range follows its capacity.
  if (_batchNode && numberOfParticles >= 0 && numberOfParticles <= getMaxTotalParticles() &&
      numberOfParticles != _totalParticles && !_batchNode->resizeChildRange(this, numberOfParticles)) {
    return false;
  }
  if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
  // A batched system writes straight into the atlas, so only an unbatched one owns quads.
  if (!_batchNode && !allocateQuads(numberOfParticles)) return false;
  setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
  // New quads are zeroed, so their texture coordinates must be written again.
  if (_texture) updateTexCoords();
  return true;
}

std::string ParticleSystemQuad::getDescription() const {
  char buffer[96];
  std::snprintf(buffer, sizeof(buffer), "<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
                _totalParticles);
  return buffer;
}

// Start of this system's range: the owned array when unbatched, else the atlas quads from
// _atlasIndex. Returns null when _totalParticles quads would run past the atlas, e.g. index 90
// with 20 particles in a 100-quad atlas.
V3F_C4B_T2F_Quad* ParticleSystemQuad::rangeQuads() {
  if (!_batchNode) return _quads;
  TextureAtlas* atlas = _batchNode->getTextureAtlas();
  if (!atlas || _atlasIndex < 0 || ssize_t(_atlasIndex) + _totalParticles > atlas->getTotalQuads()) return nullptr;
  return atlas->getQuads() + _atlasIndex;
}

void ParticleSystemQuad::updateQuadWithParticle(sParticle* p, const Vec2& d) {
  V3F_C4B_T2F_Quad* quad = nullptr;
  if (_batchNode) {
    // Only quads of the atlas's used range are written.
    TextureAtlas* atlas = _batchNode->getTextureAtlas();
    const ssize_t index = ssize_t(_atlasIndex) + p->atlasSlot;
    if (!atlas || _atlasIndex < 0 || index >= atlas->getTotalQuads()) return;
    quad = atlas->getQuads() + index;
  } else {
    if (!_quads) return;
    // Here the cursor, not atlasSlot, picks the quad, so consecutive particles fill consecutive
    // quads only if _quadCursor moves between calls.
    quad = _quads + _quadCursor;
  }

  const Color4F& c = p->color;
  // Example: colour (1, 0.5, 0, 0.5) with opacityModifyRGB gives bytes (127, 63, 0, 127), since
  // 127.5 and 63.75 truncate.
  const float m = _opacityModifyRGB ? c.a : 1.0f;
  const Color4B color(toByte(c.r * m * 255.0f), toByte(c.g * m * 255.0f), toByte(c.b * m * 255.0f),
                      toByte(c.a * 255.0f));
  quad->bl.colors = color;
  quad->br.colors = color;
  quad->tl.colors = color;
  quad->tr.colors = color;

  const float h = p->size * 0.5f;
  auto place = [](V3F_C4B_T2F& v, float x, float y) {
    v.vertices.x = x;
    v.vertices.y = y;
  };
  // Unrotated particles skip sin and cos and get axis-aligned corners.
  if (p->rotation == 0.0f) {
    place(quad->bl, d.x - h, d.y - h);
    place(quad->br, d.x + h, d.y - h);
    place(quad->tl, d.x - h, d.y + h);
    place(quad->tr, d.x + h, d.y + h);
  } else {
    const float r = -p->rotation * kTurnDegToRad;
    const float cr = std::cos(r);
    const float sr = std::sin(r);
    // Rotates each corner offset about d; e.g. with cr = 0 and sr = 1 the offset (h, -h) lands at
    // (d.x + h, d.y + h).
    auto turn = [&](V3F_C4B_T2F& v, float ox, float oy) { place(v, d.x + ox * cr - oy * sr, d.y + ox * sr + oy * cr); };
    turn(quad->bl, -h, -h);
    turn(quad->br, h, -h);
    turn(quad->tr, h, h);
    turn(quad->tl, -h, h);
  }
}

void ParticleSystemQuad::postStep() {}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  // A batched system has no owned quads, so it draws nothing here; otherwise the first _quadCursor
  // quads are submitted.
  if (!renderer || _quadCursor < 1 || !_quads || !_texture) return;
  _quadCommands.add(renderer, _globalZOrder, _texture->getName(), _glProgramState, _blendFunc, _quads, _quadCursor,
                    transform, flags);
}

void ParticleSystemQuad::initTexCoordsWithRect(const Rect& rect) {
  // The rect is in points and is scaled into pixels before dividing by the texture's pixel size;
  // e.g. scale 2 and rect (0, 0, 32, 32) on a 128-pixel-wide texture give right = 64 / 128 = 0.5.
  const float scale = Director::getInstance()->getContentScaleFactor();
  const float x = rect.origin.x * scale;
  const float y = rect.origin.y * scale;
  const float width = rect.size.width * scale;
  const float height = rect.size.height * scale;
  float wide = rect.size.width;
  float high = rect.size.height;
  // Without a texture, the unscaled rect size is the divisor.
  if (_texture) {
    wide = static_cast<float>(_texture->getPixelsWide());
    high = static_cast<float>(_texture->getPixelsHigh());
  }
  const float left = x / wide;
  const float right = left + width / wide;
  const float top = y / high;
  const float bottom = top + height / high;

  V3F_C4B_T2F_Quad* quads = rangeQuads();
  if (!quads) return;
  // Every quad of the range gets the same coordinates; a null range from a bad atlas index leaves
  // them unwritten.
  for (int i = 0; i < _totalParticles; ++i) {
    quads[i].bl.texCoords = Tex2F{left, bottom};
    quads[i].br.texCoords = Tex2F{right, bottom};
    quads[i].tl.texCoords = Tex2F{left, top};
    quads[i].tr.texCoords = Tex2F{right, top};
  }
}

void ParticleSystemQuad::updateTexCoords() {
  if (!_texture) return;
  const Size size = _texture->getContentSize();
  initTexCoordsWithRect(Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
  if (!texture) {
    log("ParticleSystemQuad: a null texture is refused; the current one stays");
    return;
  }
  // A texture with the same name is not set again, but the rect is always applied.
  if (!_texture || texture->getName() != _texture->getName()) ParticleSystem::setTexture(texture);
  initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
  if (!texture) {
    log("ParticleSystemQuad: a null texture is refused; the current one stays");
    return;
  }
  const Size size = texture->getContentSize();
  setTextureWithRect(texture, Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::setDisplayFrame(SpriteFrame* frame) {
  Texture2D* texture = frame ? frame->getTexture() : nullptr;
  if (!texture) {
    log("ParticleSystemQuad::setDisplayFrame: a frame without a texture is refused");
    return;
  }
  // The frame's rect is ignored: a texture with a new name is applied whole, and one with the same
  // name changes nothing.
  if (!_texture || texture->getName() != _texture->getName()) setTexture(texture);
}

void ParticleSystemQuad::listenRendererRecreated(EventCustom*) {}

void ParticleSystemQuad::setTotalParticles(int count) {
  if (count < 0 || count > getMaxTotalParticles()) {
    log("ParticleSystemQuad::setTotalParticles: %d is outside 0..%d; refused", count, getMaxTotalParticles());
    return;
  }
  const bool grow = count > _allocatedCount;
  if (grow) {
    // Whatever grows is kept; the counts change only when everything did.
    const size_t records = static_cast<size_t>(count) + 1;
    // realloc leaves the old block allocated on failure, so the earlier pointers still hold the
    // old capacity.
    auto* particles = static_cast<sParticle*>(std::realloc(_particles, records * sizeof(sParticle)));
    if (!particles) {
      log("ParticleSystemQuad: no memory for %d particles", count);
      return;
    }
    _particles = particles;
    if (!_batchNode) {
      auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(_quads, records * sizeof(V3F_C4B_T2F_Quad)));
      if (!quads) {
        log("ParticleSystemQuad: no memory for %d quads", count);
        return;
      }
      _quads = quads;
    }
  }
  const bool rangeChanged = _batchNode && count != _totalParticles;
  // A refused range resize also returns before any count changes, even after the arrays grew.
  if (rangeChanged && !_batchNode->resizeChildRange(this, count)) return;

  if (grow) {
    // Growing zero-fills the whole pool and quad array, clearing live particles and their quads
    // before resetSystem runs.
    std::memset(static_cast<void*>(_particles), 0, (static_cast<size_t>(count) + 1) * sizeof(sParticle));
    if (_quads) std::memset(static_cast<void*>(_quads), 0, (static_cast<size_t>(count) + 1) * sizeof(V3F_C4B_T2F_Quad));
    _allocatedCount = count;
  }
  _totalParticles = count;
  if (_batchNode) {
    for (int i = 0; i < count; ++i) _particles[i].atlasSlot = static_cast<uint32_t>(i);
  }
  // A zeroed array or a resized range needs its texture coordinates written again.
  if (grow || rangeChanged) updateTexCoords();
  // E.g. 200 particles with life 4 gives an emission rate of 50.
  _emissionRate = static_cast<float>(_totalParticles) / _life;
  resetSystem();
}

void ParticleSystemQuad::setBatchNode(ParticleBatchNode* batchNode) {
  if (batchNode == _batchNode) return;
  ParticleBatchNode* old = _batchNode;
  ParticleSystem::setBatchNode(batchNode);
  // On joining a batch, the owned quads (texture coordinates included) are copied into the atlas
  // range. They are then freed even when the copy could not happen.
  if (batchNode && !old) {
    V3F_C4B_T2F_Quad* range = rangeQuads();
    if (range && _quads) {
      std::memcpy(static_cast<void*>(range), _quads, static_cast<size_t>(_totalParticles) * sizeof(V3F_C4B_T2F_Quad));
    } else {
      log("ParticleSystemQuad::setBatchNode: atlas index %d is outside the batch node's atlas", _atlasIndex);
    }
    std::free(_quads);
    _quads = nullptr;
  } else if (!batchNode && old) {
    // Quads for the whole pool, so a later setTotalParticles within it fits.
    if (!allocateQuads(_allocatedCount)) return;
    // Setting the old batch's texture writes texture coordinates into the freshly zeroed quads,
    // even when its name matches the current one.
    if (Texture2D* texture = old->getTexture()) setTexture(texture);
  }
}

}  // namespace kite
