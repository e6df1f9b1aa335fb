#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

namespace kite {

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

void Renderer::initGLView() { _glViewAssigned = true; }

void Renderer::clear() {
  // Without a view there is no context to clear.
  if (!_glViewAssigned) return;
  glDepthMask(GL_TRUE);
  glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDepthMask(GL_FALSE);
}

void Renderer::setDepthTest(bool enable) {
  if (enable) {
    glClearDepthf(1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  _isDepthTestFor2D = enable;
}

void Renderer::render() {
  _isRendering = true;
  // The render queues arrive with the render commands.
  _isRendering = false;
}

}  // namespace kite
