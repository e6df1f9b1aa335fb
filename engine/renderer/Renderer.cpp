#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "foundation/Log.h"
#include "renderer/CustomCommand.h"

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

void Renderer::addCommand(RenderCommand* command) {
  if (!command) {
    log("Renderer::addCommand: refused a null command");
    return;
  }
  _queue.push_back(command);
}

void Renderer::render() {
  if (_isRendering) return;  // a command that renders again finds an empty queue
  _isRendering = true;
  // A command may queue more (a capture renders at once); take the queue first.
  _drawing.swap(_queue);
  _queue.clear();
  std::stable_sort(_drawing.begin(), _drawing.end(), [](const RenderCommand* a, const RenderCommand* b) {
    return a->getGlobalOrder() < b->getGlobalOrder();
  });
  for (auto* command : _drawing) {
    if (command->getType() == RenderCommand::Type::CUSTOM_COMMAND) static_cast<CustomCommand*>(command)->execute();
  }
  _drawing.clear();
  _isRendering = false;
}

}  // namespace kite
