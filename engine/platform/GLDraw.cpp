// The one place the plain draw and clear calls are made.
#define KT_GL_PLAIN_DRAWS 1
#include "platform/GLDraw.h"

#include "platform/GL.h"

namespace kite {
namespace GL {

namespace {

// What the depth and stencil attachments held by the last clears: which
// render buffers they are, and the value each one holds everywhere, if known.
struct DepthStencilRecord {
  GLint depthBuffer = -1;
  GLint stencilBuffer = -1;
  bool depthKnown = false;
  bool stencilKnown = false;
  GLfloat depth = 0;
  GLint stencil = 0;
};
DepthStencilRecord s_depthStencil;
int s_clearsSkipped = 0;

// The render buffer attached at `attachment` of the bound frame buffer: 0
// for none, -1 for a texture or anything else the record does not follow.
GLint attachedRenderbuffer(GLenum attachment) {
  GLint type = GL_NONE;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  if (type == GL_NONE) return 0;
  if (type != GL_RENDERBUFFER) return -1;
  GLint name = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  return name;
}

// The clear's bits without the depth or stencil one when that buffer holds
// the clear's value already; the record takes what the clear writes.
GLbitfield depthStencilToClear(GLbitfield mask) {
  DepthStencilRecord& r = s_depthStencil;
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  // The window system's buffers are not render buffers: not followed.
  if (framebuffer == 0) return mask;
  const GLint depthBuffer = attachedRenderbuffer(GL_DEPTH_ATTACHMENT);
  const GLint stencilBuffer = attachedRenderbuffer(GL_STENCIL_ATTACHMENT);
  if (depthBuffer < 0 || stencilBuffer < 0 ||
      glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    forgetDepthStencil();
    return mask;
  }
  if (depthBuffer != r.depthBuffer || stencilBuffer != r.stencilBuffer) {
    forgetDepthStencil();
    r.depthBuffer = depthBuffer;
    r.stencilBuffer = stencilBuffer;
  }
  const bool whole = !glIsEnabled(GL_SCISSOR_TEST);
  if ((mask & GL_DEPTH_BUFFER_BIT) && depthBuffer) {
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    if (writes) {
      GLfloat value = 0;
      glGetFloatv(GL_DEPTH_CLEAR_VALUE, &value);
      if (r.depthKnown && value == r.depth) {
        mask &= ~GL_DEPTH_BUFFER_BIT;
        ++s_clearsSkipped;
      } else {
        r.depthKnown = whole;
        r.depth = value;
      }
    }
  }
  if ((mask & GL_STENCIL_BUFFER_BIT) && stencilBuffer) {
    GLint bits = 0, writeMask = 0, value = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &value);
    const GLuint all = bits >= 32 ? ~0u : (1u << bits) - 1u;
    const GLuint written = static_cast<GLuint>(writeMask) & all;
    const GLuint cleared = static_cast<GLuint>(value) & all;
    if (written == 0) {
      // Writes nothing.
    } else if (r.stencilKnown && (static_cast<GLuint>(r.stencil) & written) == (cleared & written)) {
      mask &= ~GL_STENCIL_BUFFER_BIT;
      ++s_clearsSkipped;
    } else {
      r.stencilKnown = whole && written == all;
      r.stencil = static_cast<GLint>(cleared);
    }
  }
  return mask;
}

// A draw with either test on may write either buffer.
void noteDraw() {
  if ((s_depthStencil.depthKnown || s_depthStencil.stencilKnown) &&
      (glIsEnabled(GL_DEPTH_TEST) || glIsEnabled(GL_STENCIL_TEST)))
    forgetDepthStencil();
}

}  // namespace

void forgetDepthStencil() { s_depthStencil = DepthStencilRecord(); }

int depthStencilClearsSkipped() { return s_clearsSkipped; }

void drawArrays(uint32_t mode, int first, int count) {
  noteDraw();
  glDrawArrays(mode, first, count);
}

void drawElements(uint32_t mode, int count, uint32_t type, const void* indices) {
  noteDraw();
  glDrawElements(mode, count, type, indices);
}

void clear(uint32_t mask) {
  constexpr GLbitfield kDepthStencil = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  // Any other bit makes GL refuse the whole clear: nothing to record.
  if ((mask & kDepthStencil) && !(mask & ~(kDepthStencil | GL_COLOR_BUFFER_BIT))) {
    const GLbitfield rest = depthStencilToClear(mask);
    if (rest == 0) return;
    mask = rest;
  }
  glClear(mask);
}

void renderbufferStorage(uint32_t target, uint32_t format, int width, int height) {
  forgetDepthStencil();
  glRenderbufferStorage(target, format, width, height);
}

void deleteRenderbuffers(int count, const uint32_t* renderbuffers) {
  forgetDepthStencil();
  glDeleteRenderbuffers(count, renderbuffers);
}

}  // namespace GL
}  // namespace kite
