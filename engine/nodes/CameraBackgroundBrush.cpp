/*
 * Paints what a camera shows behind its scene, in one of four ways. The none brush draws nothing.
 * The depth brush writes a fixed depth over the viewport, either by drawing a quad from client
 * memory with the camera-clear program or, when that gives the same result, by a depth clear
 * limited to a scissor box. The colour brush is the depth brush with colour writes on and its
 * colour stored in the quad's vertices. The sky-box brush draws a cube around the camera's
 * rotation with a cube-map program. Each factory runs init, deletes the brush if init fails, and
 * returns it autoreleased.
 */
#include "nodes/CameraBackgroundBrush.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/Mat4.h"
#include "foundation/Vec4.h"
#include "nodes/Camera.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCube.h"

namespace kite {

namespace {

// Passes null through unchanged, so a factory can return its result directly.
template <typename T>
T* autoreleased(T* brush) {
  if (brush) brush->autorelease();
  return brush;
}

// Asked on every call: the buffer helpers and the sky-box draw each check it.
bool supportsVAO() { return Configuration::getInstance()->supportsShareableVAO(); }

}  // namespace

// ------------------------------------------------------------------- none

CameraBackgroundBrush::CameraBackgroundBrush() = default;

// Each brush that sets _glProgramState retains it, so the base releases it once here.
CameraBackgroundBrush::~CameraBackgroundBrush() { KT_SAFE_RELEASE(_glProgramState); }

CameraBackgroundBrush* CameraBackgroundBrush::createNoneBrush() {
  auto* brush = new (std::nothrow) CameraBackgroundBrush();
  if (!brush) return nullptr;
  brush->init();
  return autoreleased(brush);
}

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth) {
  return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundColorBrush* CameraBackgroundBrush::createColorBrush(const Color4F& color,
                                                                    float depth) {
  return CameraBackgroundColorBrush::create(color, depth);
}

CameraBackgroundSkyBoxBrush* CameraBackgroundBrush::createSkyboxBrush(
    const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
    const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ) {
  return CameraBackgroundSkyBoxBrush::create(positiveX, negativeX, positiveY, negativeY,
                                             positiveZ, negativeZ);
}

// The none brush leaves colour, depth and stencil exactly as they are.
void CameraBackgroundBrush::drawBackground(Camera* /*camera*/) {}

bool CameraBackgroundBrush::init() { return true; }

// ------------------------------------------------------------------ depth

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth) {
  // The depth is stored after init, so init never sees it.
  auto* brush = new (std::nothrow) CameraBackgroundDepthBrush();
  if (!brush) return nullptr;
  if (!brush->init()) {
    delete brush;
    return nullptr;
  }
  brush->_depth = depth;
  return autoreleased(brush);
}

// This is const but may build the state on first call. It can still return null: the base never
// builds one, and the depth brush gives up when the program is missing.
GLProgramState* CameraBackgroundBrush::getGLProgramState() const {
  if (!_glProgramState) const_cast<CameraBackgroundBrush*>(this)->makeGLProgramState();
  return _glProgramState;
}

// A failure leaves _glProgramState null, so the next call tries again; the log line appears only
// once per brush.
void CameraBackgroundDepthBrush::makeGLProgramState() {
  if (_glProgramState) return;
  GLProgram* program =
      GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR);
  GLProgramState* state = program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr;
  if (!state) {
    if (!_saidNoProgram) log("CameraBackgroundDepthBrush: the camera-clear program is not available");
    _saidNoProgram = true;
    return;
  }
  // Retained because the base destructor releases it.
  state->retain();
  _glProgramState = state;
}

bool CameraBackgroundDepthBrush::init() {
  // The corners are at ±1 in x and y. drawBackground applies the program with the identity matrix.
  _quad.tl.vertices = Vec3(-1, 1, 0);
  _quad.bl.vertices = Vec3(-1, -1, 0);
  _quad.tr.vertices = Vec3(1, 1, 0);
  _quad.br.vertices = Vec3(1, -1, 0);
  _quad.tl.texCoords = Tex2F{0, 1};
  _quad.bl.texCoords = Tex2F{0, 0};
  _quad.tr.texCoords = Tex2F{1, 1};
  _quad.br.texCoords = Tex2F{1, 0};
  // A depth brush keeps colour writes off, so these colours matter only after a colour brush's
  // setColor replaces them.
  const Color4B black(0, 0, 0, 1);
  _quad.tl.colors = _quad.bl.colors = _quad.tr.colors = _quad.br.colors = black;
  return true;
}

// At depth 1 the quad writes the far end of the depth range over the viewport
// (within the scissor box); a depth clear of that box writes the same, and a
// driver that draws in tiles folds it into the frame's own clear instead of
// running the program over every pixel. Not with a stencil test (the quad is
// drawn only where it passes) or a polygon offset (which moves its depth).
bool CameraBackgroundDepthBrush::clearsLikeTheQuad() const {
  // A colour brush never takes the shortcut, because a depth clear writes no colour. The range
  // must be the default: with a range of 0 to 0.5 the quad would write 0.5 while the clear writes
  // 1.
  if (_depth != 1.0f || _clearColor || glIsEnabled(GL_STENCIL_TEST) ||
      glIsEnabled(GL_POLYGON_OFFSET_FILL))
    return false;
  GLfloat range[2] = {};
  glGetFloatv(GL_DEPTH_RANGE, range);
  return range[0] == 0.0f && range[1] == 1.0f;
}

void CameraBackgroundDepthBrush::clearDepthInViewport() {
  // The quad is clipped by both the viewport and an enabled scissor, so the clear box is their
  // overlap. A viewport of (0,0,800,600) and a scissor of (700,500,300,300) give
  // (700,500,100,100). Boxes that do not meet give a width or height of 0.
  GLint box[4] = {}, scissorBox[4] = {};
  glGetIntegerv(GL_VIEWPORT, box);
  glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  if (scissor) {
    const GLint left = std::max(box[0], scissorBox[0]), bottom = std::max(box[1], scissorBox[1]);
    const GLint right = std::min(box[0] + box[2], scissorBox[0] + scissorBox[2]);
    const GLint top = std::min(box[1] + box[3], scissorBox[1] + scissorBox[3]);
    box[0] = left;
    box[1] = bottom;
    box[2] = std::max(0, right - left);
    box[3] = std::max(0, top - bottom);
  }
  // The frame's own clear depth is saved and put back, so only this clear uses 1.
  GLfloat clearDepth = 1.0f;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
  // The scissor test is turned on just for this clear, so the clear stays inside the box. The
  // previous box and enable state are restored afterwards.
  if (!scissor) glEnable(GL_SCISSOR_TEST);
  glScissor(box[0], box[1], box[2], box[3]);
  glClearDepthf(1.0f);
  GL::clear(GL_DEPTH_BUFFER_BIT);
  glClearDepthf(clearDepth);
  glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
  if (!scissor) glDisable(GL_SCISSOR_TEST);
}

// Depth is forced on and written with GL_ALWAYS, so every covered pixel takes the brush's depth
// whatever was there before. The caller's depth test, function and write mask are saved first and
// restored at the end.
void CameraBackgroundDepthBrush::drawBackground(Camera* /*camera*/) {
  const GLboolean writeColor = _clearColor ? GL_TRUE : GL_FALSE;
  glColorMask(writeColor, writeColor, writeColor, writeColor);
  // A stencil mask of 0 keeps both the quad and the clear from touching the stencil buffer.
  glStencilMask(0);

  const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
  GLint depthFunc = GL_LESS;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  GLboolean depthWrite = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);

  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);

  // A clear of the viewport does the quad's work without its program.
  const bool clears = clearsLikeTheQuad();
  // When the clear is used, the program is never fetched or compiled. If there is no program and
  // no clear, nothing is drawn, but the state is still restored.
  GLProgramState* state = clears ? nullptr : getGLProgramState();
  if (state) {
    state->setUniformFloat("depth", _depth);
    state->apply(Mat4::IDENTITY);
  }

  // Two triangles over the quad's four vertices; the indices come from client memory.
  static const GLushort indices[6] = {0, 1, 2, 3, 2, 1};
  // With no vertex array and no array buffer bound, the attribute pointers below are addresses
  // inside _quad.
  GL::bindVAO(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                          (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                          (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
  const auto stride = static_cast<GLsizei>(sizeof(V3F_C4B_T2F));
  const auto* base = reinterpret_cast<const char*>(&_quad);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(V3F_C4B_T2F, vertices));
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        base + offsetof(V3F_C4B_T2F, colors));
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(V3F_C4B_T2F, texCoords));
  // The element buffer is unbound so the draw reads indices from the array above.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // The quad's vertex state is set either way: what draws next finds the
  // same arrays.
  if (clears) {
    clearDepthInViewport();
  } else if (state) {
    GL::drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
  }

  if (!depthTest) glDisable(GL_DEPTH_TEST);
  glDepthFunc(static_cast<GLenum>(depthFunc));
  if (!depthWrite) glDepthMask(GL_FALSE);
  // 20 bits, as the stencil users expect after a clear.
  glStencilMask(0xFFFFF);
  // Colour writes are turned back on fully, not to a saved mask.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// ----------------------------------------------------------------- colour

CameraBackgroundColorBrush* CameraBackgroundColorBrush::create(const Color4F& color,
                                                               float depth) {
  // init runs first, so the colour and depth are set on a quad that already exists.
  auto* brush = new (std::nothrow) CameraBackgroundColorBrush();
  if (!brush) return nullptr;
  if (!brush->init()) {
    delete brush;
    return nullptr;
  }
  brush->setColor(color);
  brush->setDepth(depth);
  return autoreleased(brush);
}

bool CameraBackgroundColorBrush::init() {
  if (!CameraBackgroundDepthBrush::init()) return false;
  // A nonzero value turns on colour writes in drawBackground and rules out the depth-clear
  // shortcut.
  _clearColor = 1;
  return true;
}

void CameraBackgroundColorBrush::setColor(const Color4F& color) {
  const Color4B bytes(color);
  _quad.tl.colors = _quad.bl.colors = _quad.tr.colors = _quad.br.colors = bytes;
}

// ---------------------------------------------------------------- sky box

const float kSkyboxVertices[8 * 3] = {
    1, -1, 1,  1, 1, 1,  -1, 1, 1,  -1, -1, 1,
    1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, -1,
};

// 36 indices: six faces, two triangles each, three corners per triangle. They are stored as bytes
// to match GL_UNSIGNED_BYTE in the draw.
const unsigned char kSkyboxIndices[36] = {
    2, 1, 0, 3, 2, 0,  // front
    1, 5, 4, 1, 4, 0,  // right
    4, 5, 6, 4, 6, 7,  // back
    7, 6, 2, 7, 2, 3,  // left
    2, 6, 5, 2, 5, 1,  // up
    3, 0, 4, 3, 4, 7,  // down
};

CameraBackgroundSkyBoxBrush::CameraBackgroundSkyBoxBrush() = default;

// When vertex arrays are supported, the element buffer binding and the state's position attribute
// are recorded in the new array, which is then unbound. Otherwise both buffers are left bound, and
// drawBackground sets the pointers on each draw.
void createSkyboxBuffers(GLProgramState* state, unsigned int& vertexArray, unsigned int& vertexBuffer,
                         unsigned int& indexBuffer) {
  const bool vao = supportsVAO();
  if (vao) {
    glGenVertexArraysOES(1, &vertexArray);
    GL::bindVAO(vertexArray);
  }
  glGenBuffers(1, &vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(kSkyboxVertices), kSkyboxVertices, GL_STATIC_DRAW);
  glGenBuffers(1, &indexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kSkyboxIndices), kSkyboxIndices, GL_STATIC_DRAW);
  if (vao) {
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    state->applyAttributes(false);
    GL::bindVAO(0);
  }
}

// Names equal to 0 are skipped, so calling this on buffers never built, or twice, does nothing
// more. Binding 0 afterwards leaves no deleted array bound.
void deleteSkyboxBuffers(unsigned int& vertexArray, unsigned int& vertexBuffer, unsigned int& indexBuffer) {
  if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
  if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
  vertexBuffer = indexBuffer = 0;
  if (vertexArray) {
    glDeleteVertexArraysOES(1, &vertexArray);
    GL::bindVAO(0);
  }
  vertexArray = 0;
}

// The base destructor releases the program state after this one runs.
CameraBackgroundSkyBoxBrush::~CameraBackgroundSkyBoxBrush() {
  KT_SAFE_RELEASE(_texture);
  deleteSkyboxBuffers(_vao, _vertexBuffer, _indexBuffer);
}

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create(
    const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
    const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ) {
  // The cube map is made first, so a failure here returns before any brush or GL buffer exists.
  TextureCube* cube =
      TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
  if (!cube) return nullptr;
  Texture2D::TexParams params;
  params.minFilter = GL_LINEAR;
  params.magFilter = GL_LINEAR;
  params.wrapS = GL_CLAMP_TO_EDGE;
  params.wrapT = GL_CLAMP_TO_EDGE;
  cube->setTexParameters(params);

  auto* brush = new (std::nothrow) CameraBackgroundSkyBoxBrush();
  if (!brush) return nullptr;
  if (!brush->init()) {
    delete brush;
    return nullptr;
  }
  // init has already run without a texture, so setTexture is what puts the cube into u_Env.
  brush->setTexture(cube);
  return autoreleased(brush);
}

// Until setTexture is called, u_Env is not set by this brush.
CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create() {
  auto* brush = new (std::nothrow) CameraBackgroundSkyBoxBrush();
  if (!brush) return nullptr;
  if (!brush->init()) {
    delete brush;
    return nullptr;
  }
  return autoreleased(brush);
}

// Uses a new program state rather than a shared one, so the attribute and uniforms set here belong
// to this brush alone. Any earlier state is released, so calling init again replaces it.
bool CameraBackgroundSkyBoxBrush::init() {
  GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_SKYBOX);
  GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
  if (!state) {
    log("CameraBackgroundSkyBoxBrush: the sky-box program is not available");
    return false;
  }
  state->retain();
  KT_SAFE_RELEASE(_glProgramState);
  _glProgramState = state;
  // Three floats per corner, with a stride of 12 bytes, starting at offset 0 in the bound vertex
  // buffer.
  _glProgramState->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT,
                                          GL_FALSE, sizeof(float) * 3, nullptr);
  if (_texture) _glProgramState->setUniformTexture("u_Env", _texture);
  // Must come after the state is set, because createSkyboxBuffers records the state's attributes
  // into the vertex array.
  initBuffer();
  return true;
}

void CameraBackgroundSkyBoxBrush::initBuffer() {
  deleteSkyboxBuffers(_vao, _vertexBuffer, _indexBuffer);
  createSkyboxBuffers(_glProgramState, _vao, _vertexBuffer, _indexBuffer);
}

void CameraBackgroundSkyBoxBrush::setTexture(TextureCube* texture) {
  // The new texture is retained before the old one is released, so passing the current texture
  // does not free it.
  if (texture) texture->retain();
  KT_SAFE_RELEASE(_texture);
  _texture = texture;
  // A brush not initialised yet (a script's new) takes it at its init.
  if (_glProgramState) _glProgramState->setUniformTexture("u_Env", _texture);
}

void CameraBackgroundSkyBoxBrush::drawBackground(Camera* camera) {
  if (!_glProgramState) return;  // never initialised: nothing to draw with
  // Clearing the translation column keeps only the camera's rotation, so the cube turns with the
  // camera but never moves nearer. A null camera uses the identity.
  Mat4 cameraModelMat = camera ? camera->getNodeToWorldTransform() : Mat4::IDENTITY;
  cameraModelMat.m[12] = cameraModelMat.m[13] = cameraModelMat.m[14] = 0;

  _glProgramState->setUniformVec4("u_color", Vec4(1, 1, 1, 1));
  _glProgramState->setUniformMat4("u_cameraRot", cameraModelMat);
  _glProgramState->apply(Mat4::IDENTITY);

  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_ALWAYS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // Writing the same depth, cull and blend settings into the default state block keeps it in line
  // with the GL state set just above.
  if (RenderState::StateBlock* block = RenderState::StateBlock::_defaultState) {
    block->setDepthTest(true);
    block->setDepthWrite(true);
    block->setDepthFunction(RenderState::DEPTH_ALWAYS);
    block->setCullFace(true);
    block->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK);
    block->setBlend(false);
  }

  // The vertex array already holds the buffers and the attribute. Without one, they are bound and
  // described here.
  if (supportsVAO() && _vao) {
    GL::bindVAO(_vao);
  } else {
    GL::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE,
                          sizeof(float) * 3, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  }

  GL::drawElements(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, nullptr);

  if (supportsVAO() && _vao) {
    GL::bindVAO(0);
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }

  // Counts one batch and the cube's 8 corners in the renderer's statistics, but only when a
  // director exists.
  if (Director::hasInstance()) {
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
      renderer->addDrawnBatches(1);
      renderer->addDrawnVertices(8);
    }
  }
}

}  // namespace kite
