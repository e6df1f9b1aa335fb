// The director's frame renderer: render queues filled while the scene is
// visited, sorted and drawn at the end of the frame, with consecutive quad
// and triangle commands of one material merged into one draw call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <stack>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/Mat4.h"
#include "foundation/Types.h"
#include "renderer/QuadCoverage.h"

namespace kite {

class GroupCommandManager;
class MeshCommand;
class Ref;
class Director;
class QuadCommand;
class RenderCamera;
class RenderCommand;
class TrianglesCommand;

class RenderQueue {
 public:
  enum QUEUE_GROUP {
    GLOBALZ_NEG = 0,
    OPAQUE_3D = 1,
    TRANSPARENT_3D = 2,
    GLOBALZ_ZERO = 3,
    GLOBALZ_POS = 4,
    QUEUE_COUNT = 5,
  };

  void push_back(RenderCommand* command);
  ssize_t size() const;
  void sort();
  void clear();
  void realloc(size_t reserveSize);
  std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) { return _commands[group]; }
  ssize_t getSubQueueSize(QUEUE_GROUP group) const {
    return static_cast<ssize_t>(_commands[group].size());
  }

  void saveRenderState();
  void restoreRenderState();

  // Set while the renderer draws this queue (a group reaching it again is skipped).
  bool _visiting = false;

 protected:
  std::vector<RenderCommand*> _commands[QUEUE_COUNT];
  bool _isCullEnabled = false;
  bool _isDepthEnabled = false;
  bool _isDepthWrite = false;
};

// A run of batched commands of one material, drawn in one call.
struct BatchRun {
  size_t first = 0, end = 0;  // commands
  int start = 0, count = 0;   // indices
  uint8_t plain = 0;          // how it is drawn
};

class Renderer {
 public:
  static constexpr int VBO_SIZE = 65536;
  static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
  static constexpr int BATCH_QUADCOMMAND_RESERVED_SIZE = 64;
  static constexpr int MATERIAL_ID_DO_NOT_BATCH = 0;
  static constexpr int DEFAULT_RENDER_QUEUE = 0;

  Renderer();
  ~Renderer();

  // Fills the shared GL buffers and marks the view as set; once.
  void initGLView();

  void addCommand(RenderCommand* command);
  void addCommand(RenderCommand* command, int renderQueue);
  void pushGroup(int renderQueueID);
  void popGroup();
  int createRenderQueue();

  void render();
  void clean();
  void clear();

  void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
  const Color4F& getClearColor() const { return _clearColor; }

  void setDepthTest(bool enable);
  bool getDepthTest() const { return _isDepthTestFor2D; }

  // Draw calls and vertices of the current frame.
  void clearDrawStats() {
    _drawnBatches = 0;
    _drawnVertices = 0;
    _hiddenVertices = 0;
  }
  void addDrawnBatches(int64_t number) { _drawnBatches += number; }
  void addDrawnVertices(int64_t number) { _drawnVertices += number; }
  int64_t getDrawnBatches() const { return _drawnBatches; }
  int64_t getDrawnVertices() const { return _drawnVertices; }
  // Vertices (indices) of quads left undrawn because later opaque quads hide them.
  int64_t getHiddenVertices() const { return _hiddenVertices; }

  bool isRendering() const { return _isRendering; }
  // While commands wait to be drawn or are being drawn, holds ref until the
  // frame is drawn (what a queued command points into stays alive); does
  // nothing otherwise. Nodes leaving their parent come through here.
  void keepUntilDrawn(Ref* ref);
  // A visit starts filling the queues: what leaves the tree from here on is
  // kept until they are drawn, though nothing is queued yet.
  void beginQueueing() { _commandsQueued = true; }
  // Grows each time the queues are emptied (each render() empties them): what
  // a command queued while it read N points at is no longer read once it
  // reads more.
  uint64_t getQueueGeneration() const { return _queueGeneration; }
  GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

  // Whether a node of the size under the transform can be seen.
  bool checkVisibility(const Mat4& transform, const Size& size);

  // Render queues the renderer owns (queue 0 and those of group commands).
  size_t getRenderQueueCount() const { return _renderGroups.size(); }
  // Commands waiting in the main queue for the next render().
  size_t getQueuedCommandCount() const {
    return _renderGroups.empty() ? 0 : static_cast<size_t>(_renderGroups[0].size());
  }

 protected:
  void setupBuffer();
  void setupVBOAndVAO();
  void setupVBO();
  void mapBuffers();

  void visitRenderQueue(RenderQueue& queue);
  void processRenderCommand(RenderCommand* command);
  void fillQuads(const QuadCommand* command);
  void fillVerticesAndIndices(const TrianglesCommand* command);
  void drawBatchedQuads();
  void drawBatchedTriangles();
  void flush();
  void flush2D();
  void flush3D();
  void uploadVertices(uint32_t vao, uint32_t vbo, const void* data, size_t bytes,
                      bool* drawnThisPass);
  void writeBuffer(uint32_t target, size_t capacity, const void* data, size_t bytes,
                   bool* drawnThisPass);
  void hideCoveredQuads();

  void releaseKept();

  Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
  std::stack<int, std::vector<int>> _commandGroupStack;
  // A deque: a queue made while the renderer walks another (a group command
  // made by a draw handler) moves none.
  std::deque<RenderQueue> _renderGroups;

  uint32_t _lastMaterialID = 0;
  // How the last material was applied (a cheaper program or blend for
  // untinted or opaque runs of the sprite program).
  uint8_t _lastPlainDraw = 0;
  std::vector<BatchRun> _runs;
  // Quads of a triangles batch that later opaque quads of it overwrite.
  QuadCoverage _coverage;
  // What culling reads from the visiting camera, taken when it started visiting.
  struct Culling {
    const RenderCamera* camera = nullptr;
    uint64_t visit = 0;
    Mat4 viewProjection;
    Size window;
    Rect visible;
  } _culling;
  // Where each batched command's vertices start in the batch.
  std::vector<int> _commandVertex;
  std::vector<uint8_t> _hidden;
  MeshCommand* _lastBatchedMeshCommand = nullptr;
  std::vector<TrianglesCommand*> _batchedCommands;
  std::vector<QuadCommand*> _batchQuadCommands;
  // The vertex colours of each batched command ANDed, beside it.
  std::vector<uint32_t> _batchedTints;
  std::vector<uint32_t> _quadTints;

  V3F_C4B_T2F* _verts = nullptr;
  uint16_t* _indices = nullptr;
  uint32_t _buffersVAO = 0;
  uint32_t _buffersVBO[2] = {0, 0};
  int _filledVertex = 0;
  int _filledIndex = 0;

  V3F_C4B_T2F* _quadVerts = nullptr;
  uint16_t* _quadIndices = nullptr;
  uint32_t _quadVAO = 0;
  uint32_t _quadbuffersVBO[2] = {0, 0};
  int _numberQuads = 0;

  bool _glViewAssigned = false;
  int64_t _drawnBatches = 0;
  int64_t _drawnVertices = 0;
  int64_t _hiddenVertices = 0;
  bool _isRendering = false;
  // Whether a command was added since the last render.
  bool _commandsQueued = false;
  uint64_t _queueGeneration = 0;
  std::vector<Ref*> _kept;
  bool _isDepthTestFor2D = false;
  bool _useVAO = false;
  // Whether this render pass has already drawn from the batch buffers.
  bool _vertsWritten = false;
  bool _indicesWritten = false;
  bool _quadVertsWritten = false;

  GroupCommandManager* _groupCommandManager = nullptr;
};

// Points the position, colour and texture-coordinate attributes at
// V3F_C4B_T2F vertices in the bound array buffer, the first at `firstByte`.
void pointV3F_C4B_T2FAttributes(size_t firstByte = 0);

// The director's renderer keeps ref until the frame is drawn (see
// Renderer::keepUntilDrawn); without a director or a renderer, nothing.
void keepUntilDrawn(Director* director, Ref* ref);

}  // namespace kite
