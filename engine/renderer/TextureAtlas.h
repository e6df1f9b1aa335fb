// A growable array of quads over one texture, with the static index array
// and the GL buffers that mirror them. 16-bit indices address QUADS_PER_DRAW
// quads, so a run of quads draws in one call per QUADS_PER_DRAW-quad chunk,
// each with the vertex attributes pointed at the chunk's first quad and the
// one index buffer of the first chunk.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "foundation/Ref.h"
#include "foundation/Types.h"

namespace kite {

class Texture2D;

class TextureAtlas : public Ref {
 public:
  static TextureAtlas* createWithTexture(Texture2D* texture, ssize_t capacity);

  // The quads 16-bit indices address (four vertices each): one draw call's worth.
  static constexpr ssize_t QUADS_PER_DRAW = 65536 / 4;
  // The most quads an atlas holds (96 MiB of quads, every cell of a
  // 1024 x 1024 tile layer); a larger capacity is refused.
  static constexpr ssize_t MAX_CAPACITY = ssize_t(1) << 20;

  TextureAtlas();
  ~TextureAtlas() override;

  // False (logged) for a capacity below 0 or above MAX_CAPACITY.
  bool initWithTexture(Texture2D* texture, ssize_t capacity);

  // Index arguments outside the quads they may touch are refused with a log line.
  void updateQuad(V3F_C4B_T2F_Quad* quad, ssize_t index);
  void insertQuad(V3F_C4B_T2F_Quad* quad, ssize_t index);
  void removeQuadAtIndex(ssize_t index);
  void removeQuadsAtIndex(ssize_t index, ssize_t amount);
  void removeAllQuads();
  // False when refused (below 0, above MAX_CAPACITY) or out of memory; the
  // atlas is then as it was.
  bool resizeCapacity(ssize_t capacity);
  void increaseTotalQuadsWith(ssize_t amount);
  void moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex);
  void moveQuadsFromIndex(ssize_t index, ssize_t newIndex);
  void fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount);

  // A run of quads to draw: the first one's index and how many.
  struct QuadRun {
    ssize_t start = 0;
    ssize_t count = 0;
  };

  void drawQuads();
  void drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start);
  // The runs in their order, the buffers bound once; a run outside the
  // capacity is refused (logged) and the others drawn.
  void drawRuns(const QuadRun* runs, size_t runCount);

  // The vertex colours of the runs' quads ANDed (their bytes as one value);
  // all ones for no quads. Runs outside the capacity are skipped, as drawRuns skips them.
  uint32_t colorsAnd(const QuadRun* runs, size_t runCount) const;

  ssize_t getTotalQuads() const { return _totalQuads; }
  ssize_t getCapacity() const { return _capacity; }
  Texture2D* getTexture() const { return _texture; }
  void setTexture(Texture2D* texture);
  // The caller may write into the quads, so they count as changed.
  V3F_C4B_T2F_Quad* getQuads();
  bool isDirty() const { return _dirty; }
  void setDirty(bool dirty) { _dirty = dirty; }

  virtual std::string getDescription() const;

 protected:
  void setupIndices();
  void mapBuffers();
  void setupVBOandVAO();
  void setupVBO();
  // The bound index buffer takes the first chunk's indices.
  void uploadIndices();

  uint16_t* _indices = nullptr;
  uint32_t _VAOname = 0;
  uint32_t _buffersVBO[2] = {0, 0};
  bool _dirty = false;
  ssize_t _totalQuads = 0;
  ssize_t _capacity = 0;
  Texture2D* _texture = nullptr;
  V3F_C4B_T2F_Quad* _quads = nullptr;
  bool _useVAO = false;
};

}  // namespace kite
