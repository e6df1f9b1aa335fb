// The director's frame renderer: clears the frame, keeps the frame's draw
// statistics and draws the queued commands.
#pragma once

#include <cstdint>

#include "foundation/Types.h"

namespace kite {

class Renderer {
 public:
  Renderer();
  ~Renderer();

  // Fills the shared GL buffers and marks the view as set.
  void initGLView();

  void clear();
  void render();

  void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
  const Color4F& getClearColor() const { return _clearColor; }

  void setDepthTest(bool enable);
  bool getDepthTest() const { return _isDepthTestFor2D; }

  // Draw calls and vertices of the current frame.
  void clearDrawStats() {
    _drawnBatches = 0;
    _drawnVertices = 0;
  }
  void addDrawnBatches(int64_t number) { _drawnBatches += number; }
  void addDrawnVertices(int64_t number) { _drawnVertices += number; }
  int64_t getDrawnBatches() const { return _drawnBatches; }
  int64_t getDrawnVertices() const { return _drawnVertices; }

  bool isRendering() const { return _isRendering; }

 private:
  Color4F _clearColor{0.0f, 0.0f, 0.0f, 0.0f};
  int64_t _drawnBatches = 0;
  int64_t _drawnVertices = 0;
  bool _isRendering = false;
  bool _isDepthTestFor2D = false;
  bool _glViewAssigned = false;
};

}  // namespace kite
