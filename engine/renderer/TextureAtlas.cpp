/*
 * Keeps quads in a malloc'd array of _capacity slots, of which the first _totalQuads are live,
 * plus a matching array of 16-bit indices built once per capacity. The editing methods shift or
 * overwrite quads in memory and mark the atlas dirty. drawRuns then uploads the live quads to the
 * vertex buffer before drawing, either through a vertex array object or by binding the buffers and
 * attributes on each call. A capacity change goes through resizeCapacity, which regrows both
 * arrays, rebuilds the indices and re-specifies both GL buffers. The atlas holds one reference on
 * its texture.
 */
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace kite {

namespace {

// Bytes per quad slot; every offset and size below multiplies a quad index by it.
constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
// Six indices per quad (two triangles of three), so each quad takes 12 bytes of index data.
constexpr size_t kQuadIndexBytes = 6 * sizeof(uint16_t);

// Logs a rejected call with its two arguments and the bound they broke; each caller returns or
// skips right after.
bool refuse(const char* operation, ssize_t a, ssize_t b, ssize_t limit) {
  log("TextureAtlas: %s(%lld, %lld) is outside the %lld quads it may touch", operation,
      static_cast<long long>(a), static_cast<long long>(b), static_cast<long long>(limit));
  return true;
}

}  // namespace

// Returns an autoreleased atlas, or null when initWithTexture refuses the capacity or runs out of
// memory.
TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, ssize_t capacity) {
  auto* atlas = new TextureAtlas();
  if (atlas->initWithTexture(texture, capacity)) {
    atlas->autorelease();
    return atlas;
  }
  delete atlas;
  return nullptr;
}

TextureAtlas::TextureAtlas() = default;

// free accepts the null arrays of a zero-capacity atlas. The GL names are deleted only when they
// were generated, and binding zero afterwards leaves no deleted vertex array name bound.
TextureAtlas::~TextureAtlas() {
  free(_quads);
  free(_indices);
  if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
  if (_useVAO && _VAOname) {
    glDeleteVertexArraysOES(1, &_VAOname);
    GL::bindVAO(0);
  }
  if (_texture) _texture->release();
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity) {
  if (capacity < 0 || capacity > MAX_CAPACITY) {
    log("TextureAtlas: a capacity of %lld quads is refused (0 to %lld)", static_cast<long long>(capacity),
        static_cast<long long>(MAX_CAPACITY));
    return false;
  }
  _totalQuads = 0;
  _capacity = capacity;
  // Retaining before releasing keeps the texture alive when it is the one already held.
  if (texture) texture->retain();
  if (_texture) _texture->release();
  _texture = texture;
  // malloc of zero bytes may return null, so a null array counts as a failure only for a positive
  // capacity, as the next check does.
  _quads = static_cast<V3F_C4B_T2F_Quad*>(malloc(static_cast<size_t>(capacity) * kQuadBytes));
  _indices = static_cast<uint16_t*>(malloc(static_cast<size_t>(capacity) * kQuadIndexBytes));
  // On failure the atlas gives back both arrays and its texture, leaving it empty and holding
  // nothing.
  if ((!_quads || !_indices) && capacity > 0) {
    free(_quads);
    free(_indices);
    _quads = nullptr;
    _indices = nullptr;
    if (_texture) _texture->release();
    _texture = nullptr;
    return false;
  }
  // Slots are zeroed so that quads counted by increaseTotalQuadsWith before they are written hold
  // all-zero bytes.
  if (_quads) memset(static_cast<void*>(_quads), 0, static_cast<size_t>(capacity) * kQuadBytes);
  if (_indices) memset(_indices, 0, static_cast<size_t>(capacity) * kQuadIndexBytes);
  setupIndices();
  // The choice is made once per init; drawRuns branches on the same flag.
  _useVAO = Configuration::getInstance()->supportsShareableVAO();
  if (_useVAO) {
    setupVBOandVAO();
  } else {
    setupVBO();
  }
  _dirty = true;
  return true;
}

// Past the first chunk the 16-bit values wrap to the first chunk's pattern,
// which is what each chunk's draw needs.
void TextureAtlas::setupIndices() {
  if (_capacity < 1) return;
  // Quad i uses vertices 4i to 4i+3 as the triangles (v0, v1, v2) and (v3, v2, v1), which share
  // the v1–v2 edge. For quad 16385 the values 65540 to 65543 wrap to 4 to 7, the same as quad 1.
  for (ssize_t i = 0; i < _capacity; ++i) {
    _indices[i * 6 + 0] = static_cast<uint16_t>(i * 4 + 0);
    _indices[i * 6 + 1] = static_cast<uint16_t>(i * 4 + 1);
    _indices[i * 6 + 2] = static_cast<uint16_t>(i * 4 + 2);
    _indices[i * 6 + 3] = static_cast<uint16_t>(i * 4 + 3);
    _indices[i * 6 + 4] = static_cast<uint16_t>(i * 4 + 2);
    _indices[i * 6 + 5] = static_cast<uint16_t>(i * 4 + 1);
  }
}

void TextureAtlas::setupVBOandVAO() {
  // The VAO stays bound while the attributes are enabled and pointed and the index buffer is
  // bound, so that state is recorded in it and drawRuns only has to bind the VAO.
  glGenVertexArraysOES(1, &_VAOname);
  GL::bindVAO(_VAOname);
  glGenBuffers(2, _buffersVBO);
  glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), _quads,
               GL_DYNAMIC_DRAW);
  for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
  pointV3F_C4B_T2FAttributes();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
  uploadIndices();
  // The VAO is unbound before the element buffer, so unbinding GL_ELEMENT_ARRAY_BUFFER does not
  // clear the binding recorded in the VAO.
  GL::bindVAO(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TextureAtlas::setupVBO() {
  glGenBuffers(2, _buffersVBO);
  mapBuffers();
}

// Re-specifies the vertex buffer at full capacity from _quads and the index buffer from _indices.
// It runs on the first setup without a VAO and after every resize on either path.
void TextureAtlas::mapBuffers() {
  // With no VAO bound, the element buffer bindings below stay out of any VAO's recorded state.
  GL::bindVAO(0);
  glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), _quads,
               GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
  uploadIndices();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::uploadIndices() {
  // Only the first chunk's indices are uploaded, at most 16384 quads or 196608 bytes. Every chunk
  // draws with them because setupIndices makes later chunks repeat that pattern.
  const ssize_t quads = std::min(_capacity, QUADS_PER_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadIndexBytes * quads), _indices,
               GL_STATIC_DRAW);
}

void TextureAtlas::setTexture(Texture2D* texture) {
  // Same retain-before-release order as initWithTexture.
  if (texture) texture->retain();
  if (_texture) _texture->release();
  _texture = texture;
}

V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
  _dirty = true;
  return _quads;
}

void TextureAtlas::updateQuad(V3F_C4B_T2F_Quad* quad, ssize_t index) {
  // A write past _totalQuads is allowed up to the capacity and extends the count: with 3 quads,
  // updateQuad at index 7 makes the count 8, and slots 3 to 6 keep whatever bytes they held.
  if (!quad || index < 0 || index >= _capacity) {
    refuse("updateQuad", index, 1, _capacity);
    return;
  }
  if (index + 1 > _totalQuads) _totalQuads = index + 1;
  _quads[index] = *quad;
  _dirty = true;
}

void TextureAtlas::insertQuad(V3F_C4B_T2F_Quad* quad, ssize_t index) {
  // An insert may go at any index up to _totalQuads (that is an append) and needs a free slot.
  // With 3 quads and index 1 the count becomes 4, moved is 2, and quads 1 and 2 shift to 2 and 3
  // before the new quad fills slot 1.
  if (!quad || index < 0 || index > _totalQuads || _totalQuads >= _capacity) {
    refuse("insertQuad", index, 1, _capacity);
    return;
  }
  ++_totalQuads;
  const ssize_t moved = _totalQuads - 1 - index;
  if (moved > 0) {
    memmove(static_cast<void*>(&_quads[index + 1]), &_quads[index], kQuadBytes * moved);
  }
  _quads[index] = *quad;
  _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(ssize_t index) {
  // With 5 quads, removing index 1 moves quads 2 to 4 down to 1 to 3. Removing the last quad moves
  // nothing.
  if (index < 0 || index >= _totalQuads) {
    refuse("removeQuadAtIndex", index, 1, _totalQuads);
    return;
  }
  const ssize_t moved = _totalQuads - 1 - index;
  if (moved > 0) {
    memmove(static_cast<void*>(&_quads[index]), &_quads[index + 1], kQuadBytes * moved);
  }
  --_totalQuads;
  _dirty = true;
}

void TextureAtlas::removeQuadsAtIndex(ssize_t index, ssize_t amount) {
  // With 10 quads, index 2 and amount 3: moved is 5, quads 5 to 9 shift to 2 to 6, and the count
  // becomes 7. An amount of 0 passes the check and changes only the dirty flag.
  if (index < 0 || amount < 0 || index + amount > _totalQuads) {
    refuse("removeQuadsAtIndex", index, amount, _totalQuads);
    return;
  }
  const ssize_t moved = _totalQuads - (index + amount);
  _totalQuads -= amount;
  if (moved > 0) {
    memmove(static_cast<void*>(&_quads[index]), &_quads[index + amount], kQuadBytes * moved);
  }
  _dirty = true;
}

// Only the count is reset; the slot contents stay in place.
void TextureAtlas::removeAllQuads() { _totalQuads = 0; }

bool TextureAtlas::resizeCapacity(ssize_t newCapacity) {
  if (newCapacity < 0 || newCapacity > MAX_CAPACITY) {
    refuse("resizeCapacity", newCapacity, 0, MAX_CAPACITY);
    return false;
  }
  if (newCapacity == _capacity) return true;
  const ssize_t oldCapacity = _capacity;
  // A size of zero is passed to realloc as one byte, so a shrink to capacity 0 still yields a
  // block rather than freeing the array.
  const size_t quadBytes = kQuadBytes * static_cast<size_t>(newCapacity);
  const size_t indexBytes = kQuadIndexBytes * static_cast<size_t>(newCapacity);
  // Each array takes its new size, or (shrinking) keeps its larger block when
  // that fails; a growth either array cannot take leaves the capacity as it was.
  auto* quads = static_cast<V3F_C4B_T2F_Quad*>(realloc(_quads, quadBytes ? quadBytes : 1));
  if (quads) {
    _quads = quads;
    // Only the new tail is zeroed; the existing quads keep their places because realloc preserves
    // the old contents.
    if (newCapacity > oldCapacity) {
      memset(static_cast<void*>(quads + oldCapacity), 0, kQuadBytes * static_cast<size_t>(newCapacity - oldCapacity));
    }
  }
  auto* indices = static_cast<uint16_t*>(realloc(_indices, indexBytes ? indexBytes : 1));
  if (indices) _indices = indices;
  // On a failed growth, a successful realloc of the other array has already taken effect. The
  // capacity and count stay at their old values, which the larger block still holds.
  if (newCapacity > oldCapacity && (!quads || !indices)) {
    log("TextureAtlas: no memory for %lld quads; the capacity stays %lld", static_cast<long long>(newCapacity),
        static_cast<long long>(oldCapacity));
    return false;
  }
  // Shrinking below the count drops the quads past the new capacity: 50 quads resized to 30 leave
  // 30.
  _totalQuads = std::min(_totalQuads, newCapacity);
  _capacity = newCapacity;
  // The indices are rebuilt for the new capacity and both GL buffers re-specified at the new size,
  // so the dirty upload in drawRuns fits.
  setupIndices();
  mapBuffers();
  _dirty = true;
  return true;
}

void TextureAtlas::increaseTotalQuadsWith(ssize_t amount) {
  // Only the count grows. The added slots show whatever they hold: zeros from init or resize, or
  // old quads left behind by removals.
  if (amount < 0 || _totalQuads + amount > _capacity) {
    refuse("increaseTotalQuadsWith", _totalQuads, amount, _capacity);
    return;
  }
  _totalQuads += amount;
}

void TextureAtlas::moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex) {
  // Both the source range and the destination range must lie within the live quads.
  if (oldIndex < 0 || newIndex < 0 || amount < 0 || oldIndex + amount > _totalQuads ||
      newIndex + amount > _totalQuads) {
    refuse("moveQuadsFromIndex", oldIndex, newIndex, _totalQuads);
    return;
  }
  if (oldIndex == newIndex || amount == 0) return;
  // The moved block goes through a temporary copy because its destination overlaps the quads that
  // shift the other way.
  auto* block = static_cast<V3F_C4B_T2F_Quad*>(malloc(kQuadBytes * amount));
  if (!block) {
    log("TextureAtlas: no memory to move %lld quads", static_cast<long long>(amount));
    return;
  }
  memcpy(static_cast<void*>(block), &_quads[oldIndex], kQuadBytes * amount);
  // With oldIndex 5, amount 2 and newIndex 1, quads 1 to 4 shift to 3 to 6, and the saved quads 5
  // and 6 land in 1 and 2. A forward move shifts the quads in between back by amount instead.
  if (newIndex < oldIndex) {
    memmove(static_cast<void*>(&_quads[newIndex + amount]), &_quads[newIndex],
            kQuadBytes * (oldIndex - newIndex));
  } else {
    memmove(static_cast<void*>(&_quads[oldIndex]), &_quads[oldIndex + amount],
            kQuadBytes * (newIndex - oldIndex));
  }
  memcpy(static_cast<void*>(&_quads[newIndex]), block, kQuadBytes * amount);
  free(block);
  _dirty = true;
}

void TextureAtlas::moveQuadsFromIndex(ssize_t index, ssize_t newIndex) {
  // Moves the tail, from index to the end of the live quads, to start at newIndex anywhere it fits
  // in the capacity. The count is unchanged, and source slots that are not overwritten keep their
  // copies. With 8 quads, index 5 and newIndex 7, quads 5 to 7 go to 7 to 9.
  const ssize_t amount = _totalQuads - index;
  if (index < 0 || index > _totalQuads || newIndex < 0 || newIndex + amount > _capacity) {
    refuse("moveQuadsFromIndex", index, newIndex, _capacity);
    return;
  }
  if (amount > 0) {
    memmove(static_cast<void*>(&_quads[newIndex]), &_quads[index], kQuadBytes * amount);
  }
}

void TextureAtlas::fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount) {
  // The bound is the capacity, not the count, so this can clear slots beyond the live quads.
  if (index < 0 || amount < 0 || index + amount > _capacity) {
    refuse("fillWithEmptyQuadsFromIndex", index, amount, _capacity);
    return;
  }
  if (amount > 0) memset(static_cast<void*>(&_quads[index]), 0, kQuadBytes * amount);
}

void TextureAtlas::drawQuads() { drawNumberOfQuads(_totalQuads, 0); }

// Draws a single run through the same path as drawRuns.
void TextureAtlas::drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start) {
  const QuadRun run{start, numberOfQuads};
  drawRuns(&run, 1);
}

void TextureAtlas::drawRuns(const QuadRun* runs, size_t runCount) {
  ssize_t quads = 0;
  for (size_t i = 0; i < runCount; ++i) {
    const QuadRun& run = runs[i];
    // start > _capacity - count is the overflow-free form of start + count > _capacity. Runs are
    // checked against the capacity, not the live count.
    if (run.count < 0 || run.start < 0 || run.start > _capacity - run.count) {
      refuse("drawNumberOfQuads", run.count, run.start, _capacity);
      continue;
    }
    quads += run.count;
  }
  // Nothing is bound when no run has any quads.
  if (quads == 0) return;
  GL::bindTexture2D(_texture ? _texture->getName() : 0);
  if (_useVAO) {
    // With a VAO, the store is re-specified at full capacity with no data before the live quads
    // are written in, and the array buffer is then unbound again.
    if (_dirty) {
      glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), nullptr,
                   GL_DYNAMIC_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kQuadBytes * _totalQuads),
                      _quads);
      glBindBuffer(GL_ARRAY_BUFFER, 0);
      _dirty = false;
    }
    GL::bindVAO(_VAOname);
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Without a VAO, the buffer stays bound for the attribute setup below.
    if (_dirty) {
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kQuadBytes * _totalQuads),
                      _quads);
      _dirty = false;
    }
    GL::enableVertexAttribs(7);
    pointV3F_C4B_T2FAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
  }
  // Chunks past the first point the attributes at their first quad (inside
  // the vertex array object too, which is pointed back at quad 0 after).
  ssize_t draws = 0;
  ssize_t pointedAt = 0;
  for (size_t i = 0; i < runCount; ++i) {
    const QuadRun& run = runs[i];
    if (run.count <= 0 || run.start < 0 || run.start > _capacity - run.count) continue;
    const ssize_t end = run.start + run.count;
    for (ssize_t first = run.start; first < end; ++draws) {
      // base is the first quad of the chunk that holds first, and last is where this draw ends
      // within that chunk and run. Take a run of 1000 quads starting at 16000. The first draw
      // covers 16000 to 16383 at index byte offset 16000 × 12 = 192000. Then base becomes 16384,
      // the attributes move there, and 616 quads draw from offset 0, so draws ends at 2.
      const ssize_t base = first - first % QUADS_PER_DRAW;
      const ssize_t last = std::min(end, base + QUADS_PER_DRAW);
      if (base != pointedAt) {
        // Inside the VAO, the attribute pointers take the buffer bound to GL_ARRAY_BUFFER, which
        // was unbound after the upload. It is bound again before the first repointing.
        if (_useVAO && pointedAt == 0) glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        pointV3F_C4B_T2FAttributes(kQuadBytes * static_cast<size_t>(base));
        pointedAt = base;
      }
      GL::drawElements(GL_TRIANGLES, static_cast<GLsizei>((last - first) * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<intptr_t>(first - base) * 12));
      first = last;
    }
  }
  if (_useVAO) {
    // Points the VAO's attributes back at quad 0, which the next call assumes when it starts
    // pointedAt at 0.
    if (pointedAt != 0) {
      pointV3F_C4B_T2FAttributes();
      glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    GL::bindVAO(0);
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  // Counts one batch per draw call and six indexed vertices per quad of the valid runs.
  Renderer* renderer = Director::getInstance()->getRenderer();
  renderer->addDrawnBatches(draws);
  renderer->addDrawnVertices(quads * 6);
}

uint32_t TextureAtlas::colorsAnd(const QuadRun* runs, size_t runCount) const {
  // Starting at all ones means an empty selection ANDs nothing away.
  uint32_t tint = 0xFFFFFFFFu;
  for (size_t i = 0; i < runCount; ++i) {
    const QuadRun& run = runs[i];
    if (run.count <= 0 || run.start < 0 || run.start > _capacity - run.count) continue;
    for (const V3F_C4B_T2F_Quad* q = _quads + run.start; q != _quads + run.start + run.count; ++q) {
      // Each vertex colour's four bytes are read as one value through memcpy. A bit survives only
      // when every vertex of every counted quad has it, so a byte that is 0xFF in every colour
      // stays 0xFF in the same position.
      for (const Color4B* c : {&q->tl.colors, &q->bl.colors, &q->tr.colors, &q->br.colors}) {
        uint32_t color;
        memcpy(&color, c, sizeof color);
        tint &= color;
      }
    }
  }
  return tint;
}

std::string TextureAtlas::getDescription() const {
  return StringUtils::format("<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
}

}  // namespace kite
