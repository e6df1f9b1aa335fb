/*
 * Owns one frame buffer object, named in the constructor and deleted in the destructor, and moves
 * drawing into the texture grab attached to it. grab binds it only briefly to attach and check,
 * then restores the earlier binding; beforeRender saves the current binding and clear colour
 * before binding it, and afterRender puts both back, so the two must come in pairs and not nested,
 * since only one saved value is kept.
 */
#include "nodes/Grabber.h"

#include "foundation/Log.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace kite {

// glGenFramebuffers needs a current GL context, so the object must be built while one is current.
Grabber::Grabber() { glGenFramebuffers(1, &_FBO); }

Grabber::~Grabber() {
  if (_FBO) glDeleteFramebuffers(1, &_FBO);
}

bool Grabber::grab(Texture2D* texture) {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
  glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
  // A null texture attaches name 0, which detaches the colour attachment.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture ? texture->getName() : 0, 0);
  if (texture) GL::setTextureOpaque(texture->getName(), false);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // The earlier binding comes back before the status is judged, so a failed grab leaves GL bound
  // as it was.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log("Grabber: the frame buffer is not complete (status 0x%04X)", status);
    return false;
  }
  return true;
}

void Grabber::beforeRender(Texture2D* /*texture*/) {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
  glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
  // The clear colour is saved before being replaced with transparent black, for afterRender to
  // restore.
  glGetFloatv(GL_COLOR_CLEAR_VALUE, _oldClearColor);
  glClearColor(0, 0, 0, 0);
  GL::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Grabber::afterRender(Texture2D* /*texture*/) {
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
  glClearColor(_oldClearColor[0], _oldClearColor[1], _oldClearColor[2], _oldClearColor[3]);
}

}  // namespace kite
