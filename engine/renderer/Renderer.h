// The director's frame renderer: clears the frame, keeps the frame's draw
// statistics and draws the queued commands.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Types.h"

namespace kite {

class RenderCommand;

class Renderer {
 public:
  Renderer();
  ~Renderer();

  // Fills the shared GL buffers and marks the view as set.
  void initGLView();

  void clear();
  // Draws the queued commands by global z (queue order between equals) and
  // empties the queue. The commands are not owned.
  void render();
  void addCommand(RenderCommand* command);
  size_t getQueuedCommandCount() const { return _queue.size(); }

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
  std::vector<RenderCommand*> _queue;
  std::vector<RenderCommand*> _drawing;  // reused between frames
};

}  // namespace kite
