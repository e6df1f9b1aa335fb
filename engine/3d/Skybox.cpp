/*
 * Builds a sky node from a cube texture and a sky-box shader, then draws it through a queued
 * custom command. At draw time, the visiting camera's rotation (its translation removed) and the
 * node colour are set as uniforms. Depth, culling and blending are forced, and a 36-index cube is
 * drawn from the buffers made at init. Call order matters: init must run before setTexture, and
 * reload rebuilds the buffers after a lost context.
 */
#include "3d/Skybox.h"

#include <new>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "foundation/Vec4.h"
#include "nodes/Camera.h"
#include "nodes/CameraBackgroundBrush.h"
#include "platform/GLDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCube.h"

namespace kite {

namespace {

template <typename Init>
Skybox* skyboxMake(Init init) {
  auto* box = new (std::nothrow) Skybox();
  if (!box) return nullptr;
  // A failed init deletes the object outright, since it is not yet in the autorelease pool.
  if (!init(box)) {
    delete box;
    return nullptr;
  }
  box->autorelease();
  return box;
}

}  // namespace

Skybox::Skybox() = default;

Skybox::~Skybox() {
  deleteBuffers();
  if (_cubeTexture) _cubeTexture->release();
}

Skybox* Skybox::create() {
  return skyboxMake([](Skybox* b) { return b->init(); });
}

Skybox* Skybox::create(const std::string& positiveX, const std::string& negativeX,
                       const std::string& positiveY, const std::string& negativeY,
                       const std::string& positiveZ, const std::string& negativeZ) {
  return skyboxMake([&](Skybox* b) {
    return b->init(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
  });
}

bool Skybox::init(const std::string& positiveX, const std::string& negativeX,
                  const std::string& positiveY, const std::string& negativeY,
                  const std::string& positiveZ, const std::string& negativeZ) {
  TextureCube* texture =
      TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
  if (!texture) return false;
  // The program state must exist before setTexture, which refuses to run otherwise.
  init();
  setTexture(texture);
  return true;
}

bool Skybox::init() {
  GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_SKYBOX);
  GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
  if (!state) {
    log("Skybox: the sky-box program is not available");
    return false;
  }
  // Three floats per vertex, tightly packed, read from the start of the bound buffer.
  state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE,
                                sizeof(float) * 3, nullptr);
  setGLProgramState(state);
  initBuffers();
  return true;
}

void Skybox::deleteBuffers() { deleteSkyboxBuffers(_vertexArray, _vertexBufferId, _indexBufferId); }

void Skybox::initBuffers() {
  createSkyboxBuffers(_glProgramState, _vertexArray, _vertexBufferId, _indexBufferId);
}

void Skybox::reload() {
  // The old names died with the context.
  _vertexArray = _vertexBufferId = _indexBufferId = 0;
  if (_glProgramState) initBuffers();
}

void Skybox::setTexture(TextureCube* texture) {
  if (!_glProgramState) {
    log("Skybox: setTexture before init() is refused");
    return;
  }
  // Retaining the new texture before releasing the old one keeps a texture that is passed in again
  // alive.
  if (texture) texture->retain();
  if (_cubeTexture) _cubeTexture->release();
  _cubeTexture = texture;
  if (texture) _glProgramState->setUniformTexture("u_Env", texture);
}

void Skybox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!renderer || !_cubeTexture || !Camera::getVisitingCamera()) return;
  _drawCommand.init(_globalZOrder);
  // The transform is copied into the closure, because the command runs after this call returns.
  _drawCommand.func = [this, transform, flags] { onDraw(transform, flags); };
  _drawCommand.setTransparent(false);
  _drawCommand.set3D(true);
  renderer->addCommand(&_drawCommand);
}

void Skybox::onDraw(const Mat4& transform, uint32_t /*flags*/) {
  Camera* camera = Camera::getVisitingCamera();
  if (!camera || !_cubeTexture) return;
  Mat4 rotation = camera->getNodeToWorldTransform();
  // Indices 12 to 14 hold the translation; clearing them leaves only the rotation and scale of the
  // camera's world transform.
  rotation.m[12] = rotation.m[13] = rotation.m[14] = 0;
  const Color3B& c = getDisplayedColor();
  _glProgramState->setUniformVec4("u_color", Vec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1));
  _glProgramState->setUniformMat4("u_cameraRot", rotation);
  _glProgramState->apply(transform);

  glEnable(GL_DEPTH_TEST);
  // LEQUAL lets sky fragments pass where their depth equals the stored value, not only where it is
  // smaller.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // The default state block is set to match the GL calls above, keeping its record of depth, cull
  // and blend state in step with them.
  if (RenderState::StateBlock* block = RenderState::StateBlock::_defaultState) {
    block->setDepthTest(true);
    block->setDepthFunction(RenderState::DEPTH_LEQUAL);
    block->setCullFace(true);
    block->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK);
    block->setBlend(false);
  }
  // With a vertex array object, the attribute and buffer bindings come with it; without one, they
  // are bound by hand here and unbound after the draw.
  if (_vertexArray) {
    GL::bindVAO(_vertexArray);
  } else {
    GL::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBufferId);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(float) * 3,
                          nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBufferId);
  }
  // 36 byte indices are 6 faces × 2 triangles × 3 corners over the cube's 8 vertices, the counts
  // reported below.
  GL::drawElements(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, nullptr);
  if (_vertexArray) {
    GL::bindVAO(0);
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  if (Renderer* renderer = Director::getInstance()->getRenderer()) {
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(8);
  }
}

}  // namespace kite
