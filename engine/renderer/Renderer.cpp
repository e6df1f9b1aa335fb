#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "app/Director.h"
#include "foundation/FloatLanes.h"
#include "foundation/Log.h"
#include "foundation/Ref.h"
#include "foundation/Vec4.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/RenderCamera.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"
#include "renderer/TrianglesCommand.h"

namespace kite {

namespace {

template <typename T>
T* scratchArray(size_t count) {
  return static_cast<T*>(::operator new[](sizeof(T) * count));
}

using StateBlock = RenderState::StateBlock;

void recordDepthAndBlend(bool depthTest, bool depthWrite, bool blend) {
  if (StateBlock* mirror = StateBlock::_defaultState) {
    mirror->_depthTestEnabled = depthTest;
    mirror->_depthWriteEnabled = depthWrite;
    mirror->_blendEnabled = blend;
  }
}

void setCap(GLenum cap, bool on) {
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

bool compareRenderCommand(RenderCommand* a, RenderCommand* b) {
  return a->getGlobalOrder() < b->getGlobalOrder();
}

bool compare3DCommand(RenderCommand* a, RenderCommand* b) {
  return a->getDepth() > b->getDepth();
}

static_assert(sizeof(V3F_C4B_T2F) == 24 && offsetof(V3F_C4B_T2F, colors) == 12 &&
                  offsetof(V3F_C4B_T2F, texCoords) == 16,
              "a vertex is its position, then its colour and texture coordinate together");

// Writes one vertex, its position through the model-view (the sums
// Mat4::transformVector makes for a point, a lane for each coordinate).
// Returns its colour's bytes.
inline uint32_t transformVertex(V3F_C4B_T2F* dst, const V3F_C4B_T2F* src, const Mat4Columns& c) {
  const Lanes4 p = ((c.x * src->vertices.x + c.y * src->vertices.y) + c.z * src->vertices.z) + c.t;
  // The fourth lane lands on the colour, written just after.
  std::memcpy(static_cast<void*>(dst), &p, sizeof p);
  std::memcpy(static_cast<void*>(&dst->colors), &src->colors,
              sizeof(V3F_C4B_T2F) - offsetof(V3F_C4B_T2F, colors));
  uint32_t color;
  std::memcpy(&color, &src->colors, sizeof color);
  return color;
}

// Writes count vertices straight into the batch buffer. Returns the bitwise
// AND of their colours (r, g, b, a bytes in order).
uint32_t transformInto(V3F_C4B_T2F* dst, const V3F_C4B_T2F* src, ssize_t count, const Mat4& mv) {
  const Mat4Columns c(mv);
  uint32_t tint = 0xFFFFFFFFu;
  for (ssize_t i = 0; i < count; ++i) tint &= transformVertex(dst + i, src + i, c);
  return tint;
}

// The same for a sprite's four vertices, unrolled.
uint32_t transformQuadInto(V3F_C4B_T2F* dst, const V3F_C4B_T2F* src, const Mat4& mv) {
  const Mat4Columns c(mv);
  return transformVertex(dst, src, c) & transformVertex(dst + 1, src + 1, c) &
         transformVertex(dst + 2, src + 2, c) & transformVertex(dst + 3, src + 3, c);
}

}  // namespace

void pointV3F_C4B_T2FAttributes(size_t firstByte) {
  auto at = [firstByte](size_t member) { return reinterpret_cast<const void*>(firstByte + member); };
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE,
                        sizeof(V3F_C4B_T2F), at(offsetof(V3F_C4B_T2F, vertices)));
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                        sizeof(V3F_C4B_T2F), at(offsetof(V3F_C4B_T2F, colors)));
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE,
                        sizeof(V3F_C4B_T2F), at(offsetof(V3F_C4B_T2F, texCoords)));
}

// Queue placement and order.

void RenderQueue::push_back(RenderCommand* command) {
  const float z = command->getGlobalOrder();
  if (z < 0) {
    _commands[GLOBALZ_NEG].push_back(command);
  } else if (z > 0) {
    _commands[GLOBALZ_POS].push_back(command);
  } else if (command->is3D()) {
    _commands[command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D].push_back(command);
  } else {
    _commands[GLOBALZ_ZERO].push_back(command);
  }
}

ssize_t RenderQueue::size() const {
  ssize_t total = 0;
  for (const auto& group : _commands) total += static_cast<ssize_t>(group.size());
  return total;
}

void RenderQueue::sort() {
  std::sort(_commands[TRANSPARENT_3D].begin(), _commands[TRANSPARENT_3D].end(),
            compare3DCommand);
  std::sort(_commands[GLOBALZ_NEG].begin(), _commands[GLOBALZ_NEG].end(), compareRenderCommand);
  std::sort(_commands[GLOBALZ_POS].begin(), _commands[GLOBALZ_POS].end(), compareRenderCommand);
}

void RenderQueue::clear() {
  for (auto& group : _commands) group.clear();
}

void RenderQueue::realloc(size_t reserveSize) {
  for (auto& group : _commands) {
    group.clear();
    group.reserve(reserveSize);
  }
}

void RenderQueue::saveRenderState() {
  _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
  _isCullEnabled = glIsEnabled(GL_CULL_FACE) != GL_FALSE;
  GLboolean writeMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writeMask);
  _isDepthWrite = writeMask != GL_FALSE;
}

void RenderQueue::restoreRenderState() {
  StateBlock* mirror = StateBlock::_defaultState;
  setCap(GL_CULL_FACE, _isCullEnabled);
  setCap(GL_DEPTH_TEST, _isDepthEnabled);
  glDepthMask(_isDepthWrite ? GL_TRUE : GL_FALSE);
  if (mirror) {
    mirror->_cullFaceEnabled = _isCullEnabled;
    mirror->_depthTestEnabled = _isDepthEnabled;
    mirror->_depthWriteEnabled = _isDepthWrite;
  }
}

// Renderer.

Renderer::Renderer() {
  _groupCommandManager = new (std::nothrow) GroupCommandManager(this);
  _commandGroupStack.push(DEFAULT_RENDER_QUEUE);
  _renderGroups.emplace_back();
  _batchedCommands.reserve(BATCH_QUADCOMMAND_RESERVED_SIZE);
  _batchQuadCommands.reserve(BATCH_QUADCOMMAND_RESERVED_SIZE);
  _batchedTints.reserve(BATCH_QUADCOMMAND_RESERVED_SIZE);
  _quadTints.reserve(BATCH_QUADCOMMAND_RESERVED_SIZE);
  _runs.reserve(BATCH_QUADCOMMAND_RESERVED_SIZE);
  _kept.reserve(BATCH_QUADCOMMAND_RESERVED_SIZE);
  // Scratch arrays, written before each upload: left unconstructed, so only
  // the pages a frame fills are ever touched.
  _verts = scratchArray<V3F_C4B_T2F>(VBO_SIZE);
  _indices = scratchArray<uint16_t>(INDEX_VBO_SIZE);
  _quadVerts = scratchArray<V3F_C4B_T2F>(VBO_SIZE);
  _quadIndices = scratchArray<uint16_t>(INDEX_VBO_SIZE);
}

Renderer::~Renderer() {
  releaseKept();
  _renderGroups.clear();
  if (_groupCommandManager) _groupCommandManager->release();
  if (_glViewAssigned) {
    glDeleteBuffers(2, _buffersVBO);
    glDeleteBuffers(2, _quadbuffersVBO);
    if (_useVAO) {
      glDeleteVertexArraysOES(1, &_buffersVAO);
      glDeleteVertexArraysOES(1, &_quadVAO);
      GL::bindVAO(0);
    }
  }
  for (void* scratch : {static_cast<void*>(_verts), static_cast<void*>(_indices),
                        static_cast<void*>(_quadVerts), static_cast<void*>(_quadIndices)})
    ::operator delete[](scratch);
}

void Renderer::initGLView() {
  if (_glViewAssigned) return;
  for (int i = 0; i < VBO_SIZE / 4; ++i) {
    _quadIndices[i * 6 + 0] = static_cast<uint16_t>(i * 4 + 0);
    _quadIndices[i * 6 + 1] = static_cast<uint16_t>(i * 4 + 1);
    _quadIndices[i * 6 + 2] = static_cast<uint16_t>(i * 4 + 2);
    _quadIndices[i * 6 + 3] = static_cast<uint16_t>(i * 4 + 3);
    _quadIndices[i * 6 + 4] = static_cast<uint16_t>(i * 4 + 2);
    _quadIndices[i * 6 + 5] = static_cast<uint16_t>(i * 4 + 1);
  }
  setupBuffer();
  _glViewAssigned = true;
}

void Renderer::setupBuffer() {
  _useVAO = Configuration::getInstance()->supportsShareableVAO();
  if (_useVAO) {
    setupVBOAndVAO();
  } else {
    setupVBO();
  }
}

void Renderer::setupVBOAndVAO() {
  struct Set {
    uint32_t* vao;
    uint32_t* buffers;
    const V3F_C4B_T2F* verts;
    const uint16_t* indices;
  } sets[2] = {{&_buffersVAO, _buffersVBO, nullptr, nullptr},
               {&_quadVAO, _quadbuffersVBO, nullptr, _quadIndices}};
  for (const Set& set : sets) {
    glGenVertexArraysOES(1, set.vao);
    GL::bindVAO(*set.vao);
    glGenBuffers(2, set.buffers);
    glBindBuffer(GL_ARRAY_BUFFER, set.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, set.verts, GL_DYNAMIC_DRAW);
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    pointV3F_C4B_T2FAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, set.buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(uint16_t) * INDEX_VBO_SIZE, set.indices,
                 set.indices ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
  }
  GL::bindVAO(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::setupVBO() {
  glGenBuffers(2, _buffersVBO);
  glGenBuffers(2, _quadbuffersVBO);
  mapBuffers();
}

void Renderer::mapBuffers() {
  GL::bindVAO(0);
  glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
  glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, _quadbuffersVBO[0]);
  glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(uint16_t) * INDEX_VBO_SIZE, nullptr,
               GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(uint16_t) * INDEX_VBO_SIZE, _quadIndices,
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::addCommand(RenderCommand* command) {
  addCommand(command, _commandGroupStack.top());
}

void Renderer::addCommand(RenderCommand* command, int renderQueue) {
  if (!command) {
    log("Renderer: a null command cannot be added");
    return;
  }
  if (_isRendering) {
    log("Renderer: commands cannot be added while rendering");
    return;
  }
  // The main queue always exists: only another is looked for.
  if (renderQueue != DEFAULT_RENDER_QUEUE &&
      (renderQueue < 0 || static_cast<size_t>(renderQueue) >= _renderGroups.size())) {
    log("Renderer: no render queue %d", renderQueue);
    return;
  }
  // The main queue, most commands' queue, without the deque's indexing.
  RenderQueue& queue = renderQueue == DEFAULT_RENDER_QUEUE ? _renderGroups.front() : _renderGroups[renderQueue];
  queue.push_back(command);
  _commandsQueued = true;
}

void Renderer::pushGroup(int renderQueueID) {
  if (_isRendering) {
    log("Renderer: groups cannot be pushed while rendering");
    return;
  }
  _commandGroupStack.push(renderQueueID);
}

void Renderer::popGroup() {
  if (_isRendering) {
    log("Renderer: groups cannot be popped while rendering");
    return;
  }
  // The default queue stays at the bottom.
  if (_commandGroupStack.size() > 1) _commandGroupStack.pop();
}

int Renderer::createRenderQueue() {
  _renderGroups.emplace_back();
  return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::render() {
  // A command (a script's draw handler) that renders again would draw the
  // queues it runs from.
  if (_isRendering) {
    log("Renderer: render() while rendering is refused");
    return;
  }
  _isRendering = true;
  GL::restoreDrawState();
  if (_glViewAssigned) {
    for (auto& queue : _renderGroups) queue.sort();
    visitRenderQueue(_renderGroups[0]);
  }
  clean();
  _isRendering = false;
  _commandsQueued = false;
  releaseKept();
}

void Renderer::keepUntilDrawn(Ref* ref) {
  if (!ref || !(_isRendering || _commandsQueued)) return;
  ref->retain();
  _kept.push_back(ref);
}

void keepUntilDrawn(Director* director, Ref* ref) {
  if (Renderer* renderer = director ? director->getRenderer() : nullptr) renderer->keepUntilDrawn(ref);
}

void Renderer::releaseKept() {
  // A release may run a destructor that keeps nothing more: nothing is
  // queued now.
  for (size_t i = 0; i < _kept.size(); ++i) _kept[i]->release();
  _kept.clear();
}

void Renderer::clean() {
  for (auto& queue : _renderGroups) queue.clear();
  _batchedCommands.clear();
  _batchQuadCommands.clear();
  _batchedTints.clear();
  _commandVertex.clear();
  _quadTints.clear();
  _filledVertex = 0;
  _filledIndex = 0;
  _numberQuads = 0;
  _lastMaterialID = 0;
  _lastBatchedMeshCommand = nullptr;
  _vertsWritten = _indicesWritten = _quadVertsWritten = false;
  ++_queueGeneration;
}

void Renderer::clear() {
  // Without a view there is no context to clear.
  if (!_glViewAssigned) return;
  GL::restoreDrawState();
  glDepthMask(GL_TRUE);
  glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
  GL::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDepthMask(GL_FALSE);
  if (StateBlock::_defaultState) StateBlock::_defaultState->_depthWriteEnabled = false;
}

void Renderer::setDepthTest(bool enable) {
  StateBlock* mirror = StateBlock::_defaultState;
  if (enable) {
    glClearDepthf(1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (mirror) {
      mirror->_depthTestEnabled = true;
      mirror->_depthFunction = RenderState::DEPTH_LEQUAL;
    }
  } else {
    glDisable(GL_DEPTH_TEST);
    if (mirror) mirror->_depthTestEnabled = false;
  }
  _isDepthTestFor2D = enable;
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) {
  // Culling is done only through the running scene's default camera.
  RenderCamera* camera = RenderCamera::getVisiting();
  if (!camera) return true;
  // The camera's view, the window and the visible rectangle are read once
  // each time a culling camera starts visiting, not once per node.
  if (camera != _culling.camera || RenderCamera::getVisitCount() != _culling.visit) {
    if (!camera->isCullingCamera()) return true;
    Director* director = Director::getInstance();
    _culling.camera = camera;
    _culling.visit = RenderCamera::getVisitCount();
    _culling.viewProjection = camera->getViewProjectionMatrix();
    _culling.window = director->getWinSize();
    _culling.visible = Rect(director->getVisibleOrigin(), director->getVisibleSize());
  }
  Rect visible = _culling.visible;
  const float hw = size.width / 2;
  const float hh = size.height / 2;
  // Inline: this runs for every moved node of every frame.
  // The centre, (hw, hh, 0, 1) through the transform, then what projectGL
  // gives for it: the sums of MathUtil::transformVec4, a lane for each row.
  const Mat4Columns model(transform), view(_culling.viewProjection);
  const Lanes4 centre = ((model.x * hw + model.y * hh) + model.z * 0.0f) + model.t;
  const Lanes4 clip = ((view.x * centre[0] + view.y * centre[1]) + view.z * centre[2]) + view.t;
  Vec2 screen;
  if (clip[3] != 0.0f) {
    screen.x = (clip[0] / clip[3] + 1.0f) * 0.5f * _culling.window.width;
    screen.y = (clip[1] / clip[3] + 1.0f) * 0.5f * _culling.window.height;
  } else {
    screen.x = 0.5f * _culling.window.width;
    screen.y = 0.5f * _culling.window.height;
  }
  const float* m = transform.m;
  const float ex = std::max(std::fabs(hw * m[0] + hh * m[4]), std::fabs(hw * m[0] - hh * m[4]));
  const float ey = std::max(std::fabs(hw * m[1] + hh * m[5]), std::fabs(hw * m[1] - hh * m[5]));
  visible.origin.x -= ex;
  visible.origin.y -= ey;
  visible.size.width += ex * 2;
  visible.size.height += ey * 2;
  // Rect::containsPoint, inline.
  return screen.x >= visible.getMinX() && screen.x <= visible.getMaxX() && screen.y >= visible.getMinY() &&
         screen.y <= visible.getMaxY();
}

void Renderer::visitRenderQueue(RenderQueue& queue) {
  queue._visiting = true;
  queue.saveRenderState();
  for (int g = 0; g < RenderQueue::QUEUE_COUNT; ++g) {
    auto group = static_cast<RenderQueue::QUEUE_GROUP>(g);
    auto& commands = queue.getSubQueue(group);
    if (commands.empty()) continue;
    if (group == RenderQueue::OPAQUE_3D) {
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
      recordDepthAndBlend(true, true, false);
    } else if (group == RenderQueue::TRANSPARENT_3D) {
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      glEnable(GL_BLEND);
      recordDepthAndBlend(true, false, true);
    } else {
      setCap(GL_DEPTH_TEST, _isDepthTestFor2D);
      glDepthMask(_isDepthTestFor2D ? GL_TRUE : GL_FALSE);
      glEnable(GL_BLEND);
      recordDepthAndBlend(_isDepthTestFor2D, _isDepthTestFor2D, true);
    }
    // GL_BLEND was switched behind the cache: the next blend function is set in full.
    GL::forgetBlending();
    // Indexing: a command may add nothing, but the list must not be walked
    // by iterator while nested queues are drawn.
    for (size_t i = 0; i < commands.size(); ++i) processRenderCommand(commands[i]);
    flush();
  }
  queue.restoreRenderState();
  queue._visiting = false;
}

void Renderer::processRenderCommand(RenderCommand* command) {
  switch (command->getType()) {
    case RenderCommand::Type::TRIANGLES_COMMAND: {
      flush3D();
      if (_numberQuads > 0) {
        drawBatchedQuads();
        _lastMaterialID = 0;
      }
      auto* cmd = static_cast<TrianglesCommand*>(command);
      if (cmd->getVertexCount() > VBO_SIZE || cmd->getIndexCount() > INDEX_VBO_SIZE ||
          cmd->getVertexCount() < 0 || cmd->getIndexCount() < 0) {
        log("Renderer: a triangles command of %lld vertices and %lld indices is larger than "
            "the batch buffers (%d, %d); not drawn",
            static_cast<long long>(cmd->getVertexCount()),
            static_cast<long long>(cmd->getIndexCount()), VBO_SIZE, INDEX_VBO_SIZE);
        return;
      }
      if (cmd->isSkipBatching() || _filledVertex + cmd->getVertexCount() > VBO_SIZE ||
          _filledIndex + cmd->getIndexCount() > INDEX_VBO_SIZE) {
        drawBatchedTriangles();
      }
      _batchedCommands.push_back(cmd);
      fillVerticesAndIndices(cmd);
      if (cmd->isSkipBatching()) drawBatchedTriangles();
      break;
    }
    case RenderCommand::Type::QUAD_COMMAND: {
      flush3D();
      if (_filledIndex > 0) {
        drawBatchedTriangles();
        _lastMaterialID = 0;
      }
      auto* cmd = static_cast<QuadCommand*>(command);
      if (cmd->getQuadCount() > VBO_SIZE / 4 || cmd->getQuadCount() < 0) {
        log("Renderer: a quad command of %lld quads is larger than the batch buffer (%d); "
            "not drawn",
            static_cast<long long>(cmd->getQuadCount()), VBO_SIZE / 4);
        return;
      }
      if (cmd->isSkipBatching() || (_numberQuads + cmd->getQuadCount()) * 4 > VBO_SIZE) {
        drawBatchedQuads();
      }
      _batchQuadCommands.push_back(cmd);
      fillQuads(cmd);
      if (cmd->isSkipBatching()) drawBatchedQuads();
      break;
    }
    case RenderCommand::Type::GROUP_COMMAND: {
      flush();
      const int id = static_cast<GroupCommand*>(command)->getRenderQueueID();
      if (id <= 0 || static_cast<size_t>(id) >= _renderGroups.size()) {
        log("Renderer: a group command names no render queue of its own (%d)", id);
        return;
      }
      if (_renderGroups[id]._visiting) {
        log("Renderer: render queue %d is reached from within itself; skipped", id);
        return;
      }
      visitRenderQueue(_renderGroups[id]);
      break;
    }
    case RenderCommand::Type::CUSTOM_COMMAND:
      flush();
      static_cast<CustomCommand*>(command)->execute();
      // A script's draw handler may have left state of its own.
      GL::restoreDrawState();
      break;
    case RenderCommand::Type::BATCH_COMMAND:
      flush();
      static_cast<BatchCommand*>(command)->execute();
      break;
    case RenderCommand::Type::PRIMITIVE_COMMAND:
      flush();
      static_cast<PrimitiveCommand*>(command)->execute();
      break;
    case RenderCommand::Type::MESH_COMMAND: {
      flush2D();
      auto* cmd = static_cast<MeshCommand*>(command);
      if (!cmd->isSkipBatching() && _lastBatchedMeshCommand &&
          _lastBatchedMeshCommand->sameMaterial(*cmd)) {
        cmd->batchDraw();
        break;
      }
      flush3D();
      if (cmd->isSkipBatching()) {
        cmd->execute();
      } else {
        cmd->preBatchDraw();
        cmd->batchDraw();
        _lastBatchedMeshCommand = cmd;
      }
      break;
    }
    default:
      break;
  }
}

void Renderer::fillQuads(const QuadCommand* command) {
  const ssize_t count = command->getQuadCount() * 4;
  _quadTints.push_back(transformInto(_quadVerts + _numberQuads * 4,
                                     reinterpret_cast<const V3F_C4B_T2F*>(command->getQuads()),
                                     count, command->getModelView()));
  _numberQuads += static_cast<int>(command->getQuadCount());
}

void Renderer::fillVerticesAndIndices(const TrianglesCommand* command) {
  _commandVertex.push_back(_filledVertex);
  const ssize_t vertexCount = command->getVertexCount();
  const unsigned short* indices = command->getIndices();
  const ssize_t indexCount = command->getIndexCount();
  uint16_t* out = _indices + _filledIndex;
  if (vertexCount == 4 && indexCount == 6) {
    // A sprite's quad, most of a frame's commands: the loops unrolled.
    _batchedTints.push_back(transformQuadInto(_verts + _filledVertex, command->getVertices(), command->getModelView()));
    for (int i = 0; i < 6; ++i) out[i] = static_cast<uint16_t>(_filledVertex + indices[i]);
  } else {
    _batchedTints.push_back(
        transformInto(_verts + _filledVertex, command->getVertices(), vertexCount, command->getModelView()));
    for (ssize_t i = 0; i < indexCount; ++i) out[i] = static_cast<uint16_t>(_filledVertex + indices[i]);
  }
  _filledVertex += static_cast<int>(vertexCount);
  _filledIndex += static_cast<int>(indexCount);
}

void Renderer::writeBuffer(uint32_t target, size_t capacity, const void* data, size_t bytes,
                           bool* drawnThisPass) {
  // The storage made at setup is kept and written in place: allocating it
  // anew for every batch costs the driver fresh pages each frame. Only a
  // second batch in one pass orphans it, so no draw of this pass is waited on.
  if (*drawnThisPass) glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  *drawnThisPass = true;
}

void Renderer::uploadVertices(uint32_t vao, uint32_t vbo, const void* data, size_t bytes,
                              bool* drawnThisPass) {
  if (_useVAO) GL::bindVAO(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  writeBuffer(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, data, bytes, drawnThisPass);
  if (_useVAO) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  } else {
    GL::enableVertexAttribs(7);
    pointV3F_C4B_T2FAttributes();
  }
}

namespace {

// A run of the built-in sprite program, whatever else (beside the plain-draw flags).
constexpr uint8_t kSpriteProgram = 4;

// tint: the AND of the run's vertex colours.
template <typename Command>
uint8_t plainDrawOf(const Command* cmd, uint32_t tint) {
  const GLProgramState* state = cmd->getGLProgramState();
  const GLProgram* program = state ? state->getGLProgram() : nullptr;
  if (!program ||
      program->getBuiltinKey() != GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP) {
    return 0;
  }
  return kSpriteProgram | plainDrawOf(cmd->getTextureID(), cmd->getBlendType(), tint);
}

template <typename Command>
void useMaterialOf(const Command* cmd, uint8_t plain) {
  cmd->useMaterial();
  if (plain & kPlainBlendOff) GL::blendFunc(GL_ONE, GL_ZERO);
  if (plain & kPlainUntinted) {
    if (GLProgram* program = untintedProgram()) {
      program->use();
      // The batch holds world positions: the model-view is the identity.
      program->setUniformsForBuiltins(Mat4::IDENTITY);
    }
  }
}

// Splits batched commands into runs of one material; tints holds each
// command's vertex colours ANDed.
template <typename Command, typename IndexCount>
void groupRuns(const std::vector<Command*>& commands, const std::vector<uint32_t>& tints,
               IndexCount indexCount, std::vector<BatchRun>* runs) {
  runs->clear();
  const size_t n = std::min(commands.size(), tints.size());
  int start = 0;
  for (size_t i = 0; i < n;) {
    BatchRun run;
    run.first = i;
    run.start = start;
    const Command* cmd = commands[i];
    const uint32_t id = cmd->getMaterialID();
    uint32_t tint = tints[i];
    run.count = indexCount(cmd);
    size_t end = i + 1;
    if (id != 0) {
      for (; end < n && commands[end]->getMaterialID() == id; ++end) {
        tint &= tints[end];
        run.count += indexCount(commands[end]);
      }
    }
    run.end = end;
    run.plain = plainDrawOf(cmd, tint);
    start += run.count;
    runs->push_back(run);
    i = end;
  }
}

// One draw call per run.
template <typename Command>
void drawRuns(const std::vector<BatchRun>& runs, const std::vector<Command*>& commands,
              uint32_t* lastMaterialID, uint8_t* lastPlain, Renderer* renderer) {
  for (const BatchRun& run : runs) {
    const Command* cmd = commands[run.first];
    const uint32_t id = cmd->getMaterialID();
    if (id != *lastMaterialID || id == 0 || run.plain != *lastPlain) {
      *lastMaterialID = id;
      *lastPlain = run.plain;
      useMaterialOf(cmd, run.plain);
    }
    if (run.count <= 0) continue;
    GL::drawElements(GL_TRIANGLES, run.count, GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<intptr_t>(run.start) * 2));
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(run.count);
  }
}

// One parallelogram as two triangles on a shared diagonal: the pixels it
// draws are those of the quad.
bool isPlainQuad(const TrianglesCommand* cmd) {
  static const unsigned short kQuad[6] = {0, 1, 2, 3, 2, 1};
  if (cmd->getVertexCount() != 4 || cmd->getIndexCount() != 6 ||
      std::memcmp(cmd->getIndices(), kQuad, sizeof kQuad) != 0) {
    return false;
  }
  const V3F_C4B_T2F* v = cmd->getVertices();
  return v[0].vertices.x + v[3].vertices.x == v[1].vertices.x + v[2].vertices.x &&
         v[0].vertices.y + v[3].vertices.y == v[1].vertices.y + v[2].vertices.y &&
         v[0].vertices.z + v[3].vertices.z == v[1].vertices.z + v[2].vertices.z;
}

// Quads whose diagonal spans fewer pixels are not worth the coverage test.
constexpr float kSmallQuad = 4.0f;

// A vertex in viewport pixels; false when it is not in front of the eye.
// inDepth: whether it lies within the depth range, so no clipping cuts it.
// The projection's sums are MathUtil::transformVec4's, a lane for each row.
inline bool toViewport(const Vec3& a, const Mat4Columns& projection, float width, float height, Vec2* out,
                       bool* inDepth) {
  const Lanes4 clip = ((projection.x * a.x + projection.y * a.y) + projection.z * a.z) + projection.t;
  const float w = clip[3];
  if (!(w > 1e-6f)) return false;
  *inDepth = *inDepth && std::fabs(clip[2]) < w * 0.999f;
  out->x = (clip[0] / w + 1) * 0.5f * width;
  out->y = (clip[1] / w + 1) * 0.5f * height;
  return true;
}

// The quad's corners in viewport pixels, in perimeter order; false when a
// corner is behind the eye or the quad is too small to be worth testing.
inline bool quadInViewport(const V3F_C4B_T2F* v, const Mat4Columns& p, float width, float height, Vec2 out[4],
                           bool* inDepth) {
  *inDepth = true;
  // Perimeter order 0, 1, 3, 2: the diagonal 0-3 first.
  if (!toViewport(v[0].vertices, p, width, height, &out[0], inDepth) ||
      !toViewport(v[3].vertices, p, width, height, &out[2], inDepth)) {
    return false;
  }
  if (std::max(std::fabs(out[2].x - out[0].x), std::fabs(out[2].y - out[0].y)) < kSmallQuad) {
    return false;
  }
  return toViewport(v[1].vertices, p, width, height, &out[1], inDepth) &&
         toViewport(v[2].vertices, p, width, height, &out[3], inDepth);
}

// Whether every quad of a batch is certainly too small for the coverage
// test (diagonal 0-3 under kSmallQuad pixels, with half a pixel to spare
// for rounding): the test would then leave every quad drawn. Needs a projection
// whose w reads z alone and each quad's diagonal at one depth; false
// otherwise. Leaving the test out never changes a pixel, only what it saves.
bool quadsCertainlySmall(const V3F_C4B_T2F* verts, const std::vector<int>& firstVertex, int filledVertex,
                         size_t n, const Mat4Columns& p, float width, float height) {
  if (p.x[3] != 0.0f || p.y[3] != 0.0f) return false;
  // Pixels per unit of the diagonal's largest coordinate change, at w = 1.
  const float perUnit =
      0.5f * std::max(width * (std::fabs(p.x[0]) + std::fabs(p.y[0]) + std::fabs(p.z[0])),
                      height * (std::fabs(p.x[1]) + std::fabs(p.y[1]) + std::fabs(p.z[1])));
  const float limit = kSmallQuad - 0.5f;
  for (size_t i = 0; i < n; ++i) {
    const int first = firstVertex[i];
    if ((i + 1 < n ? firstVertex[i + 1] : filledVertex) - first != 4) continue;
    const Vec3& a = verts[first].vertices;
    const Vec3& b = verts[first + 3].vertices;
    const float w = p.z[3] * a.z + p.t[3];
    // Behind the eye: the test takes it for no quad.
    if (!(w > 1e-6f)) continue;
    const float d = std::max(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)), std::fabs(b.z - a.z));
    if (!(a.z == b.z && perUnit * d < limit * w)) return false;
  }
  return true;
}

}  // namespace

void Renderer::drawBatchedQuads() {
  if (_numberQuads <= 0 || _batchQuadCommands.empty()) return;
  uploadVertices(_quadVAO, _quadbuffersVBO[0], _quadVerts,
                 sizeof(V3F_C4B_T2F) * 4 * static_cast<size_t>(_numberQuads), &_quadVertsWritten);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]);
  groupRuns(_batchQuadCommands, _quadTints,
            [](const QuadCommand* cmd) { return static_cast<int>(cmd->getQuadCount()) * 6; },
            &_runs);
  drawRuns(_runs, _batchQuadCommands, &_lastMaterialID, &_lastPlainDraw, this);
  if (_useVAO) {
    GL::bindVAO(0);
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  _batchQuadCommands.clear();
  _quadTints.clear();
  _numberQuads = 0;
}

void Renderer::drawBatchedTriangles() {
  if (_filledVertex <= 0 || _filledIndex <= 0 || _batchedCommands.empty()) {
    // Commands with vertices but no indices draw nothing and must not linger.
    _batchedCommands.clear();
    _batchedTints.clear();
    _commandVertex.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    return;
  }
  groupRuns(_batchedCommands, _batchedTints,
            [](const TrianglesCommand* cmd) { return static_cast<int>(cmd->getIndexCount()); },
            &_runs);
  hideCoveredQuads();
  uploadVertices(_buffersVAO, _buffersVBO[0], _verts,
                 sizeof(V3F_C4B_T2F) * static_cast<size_t>(_filledVertex), &_vertsWritten);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
  writeBuffer(GL_ELEMENT_ARRAY_BUFFER, sizeof(uint16_t) * INDEX_VBO_SIZE, _indices,
              sizeof(uint16_t) * static_cast<size_t>(_filledIndex), &_indicesWritten);
  drawRuns(_runs, _batchedCommands, &_lastMaterialID, &_lastPlainDraw, this);
  if (_useVAO) {
    GL::bindVAO(0);
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  _batchedCommands.clear();
  _batchedTints.clear();
  _commandVertex.clear();
  _filledVertex = 0;
  _filledIndex = 0;
}

// Leaves out the plain quads of the sprite program that later opaque quads
// of the batch overwrite wholly; each run keeps at least one command, so
// the draw calls stay the same. Needs every pixel to be written as drawn:
// no depth, stencil or face culling, and one sample a pixel.
void Renderer::hideCoveredQuads() {
  bool occluders = false;
  for (const BatchRun& run : _runs) occluders |= (run.plain & kPlainBlendOff) != 0;
  if (!occluders || _batchedCommands.size() < 2) return;
  if (glIsEnabled(GL_DEPTH_TEST) || glIsEnabled(GL_STENCIL_TEST) || glIsEnabled(GL_CULL_FACE)) {
    return;
  }
  GLint samples = 0;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Beyond 8192 a side the coverage would outweigh what it saves.
  if (samples != 0 || viewport[2] <= 0 || viewport[3] <= 0 || viewport[2] > 8192 ||
      viewport[3] > 8192) {
    return;
  }
  const Mat4Columns p(Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION));
  const float width = static_cast<float>(viewport[2]), height = static_cast<float>(viewport[3]);

  const size_t n = std::min(_batchedCommands.size(), _commandVertex.size());
  if (quadsCertainlySmall(_verts, _commandVertex, _filledVertex, n, p, width, height)) return;
  _hidden.assign(n, 0);
  _coverage.reset(viewport[2], viewport[3]);
  bool hid = false;
  for (size_t r = _runs.size(); r-- > 0;) {
    const BatchRun& run = _runs[r];
    if (!(run.plain & kSpriteProgram)) continue;
    const bool opaque = (run.plain & kPlainBlendOff) != 0;
    bool kept = false;
    for (size_t i = run.end; i-- > run.first;) {
      Vec2 q[4];
      bool unclipped = false;
      // The size tests first: they read the batch, not the command.
      const int vertices = (i + 1 < n ? _commandVertex[i + 1] : _filledVertex) - _commandVertex[i];
      const TrianglesCommand* cmd = _batchedCommands[i];
      const bool quad = vertices == 4 &&
                        quadInViewport(_verts + _commandVertex[i], p, width, height, q, &unclipped) &&
                        isPlainQuad(cmd);
      if (quad && (kept || i != run.first) && _coverage.covers(q)) {
        _hidden[i] = 1;
        hid = true;
        continue;
      }
      kept = true;
      if (quad && opaque && unclipped) _coverage.add(q);
    }
  }
  if (!hid) return;
  // Close the gaps the hidden commands leave in the indices.
  int out = 0;
  for (BatchRun& run : _runs) {
    int in = run.start;
    run.start = out;
    for (size_t i = run.first; i < run.end; ++i) {
      const int count = static_cast<int>(_batchedCommands[i]->getIndexCount());
      if (!_hidden[i]) {
        if (out != in) std::memmove(_indices + out, _indices + in, sizeof(uint16_t) * count);
        out += count;
      }
      in += count;
    }
    run.count = out - run.start;
  }
  _hiddenVertices += _filledIndex - out;
  _filledIndex = out;
}

void Renderer::flush2D() {
  if (_numberQuads > 0) {
    drawBatchedQuads();
    _lastMaterialID = 0;
  }
  if (_filledIndex > 0) {
    drawBatchedTriangles();
    _lastMaterialID = 0;
  }
}

void Renderer::flush3D() {
  if (_lastBatchedMeshCommand) {
    _lastBatchedMeshCommand->postBatchDraw();
    _lastBatchedMeshCommand = nullptr;
  }
}

void Renderer::flush() {
  flush2D();
  flush3D();
}

}  // namespace kite
