// The vertex-array-object extension is not exported by the host's GL
// library; its entry points are resolved through EGL on first use.
#include <EGL/egl.h>

#include "foundation/Log.h"
#include "platform/GL.h"

namespace {

template <typename Fn>
Fn resolve(const char* name) {
  Fn fn = reinterpret_cast<Fn>(eglGetProcAddress(name));
  if (!fn) kite::log("GL: %s is not available", name);
  return fn;
}

}  // namespace

extern "C" {

void GL_APIENTRY glBindVertexArrayOES(GLuint array) {
  static auto fn = resolve<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES");
  if (fn) fn(array);
}

void GL_APIENTRY glDeleteVertexArraysOES(GLsizei n, const GLuint* arrays) {
  static auto fn = resolve<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES");
  if (fn) fn(n, arrays);
}

void GL_APIENTRY glGenVertexArraysOES(GLsizei n, GLuint* arrays) {
  static auto fn = resolve<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES");
  if (fn) {
    fn(n, arrays);
  } else {
    for (GLsizei i = 0; i < n; ++i) arrays[i] = 0;
  }
}

GLboolean GL_APIENTRY glIsVertexArrayOES(GLuint array) {
  static auto fn = resolve<PFNGLISVERTEXARRAYOESPROC>("glIsVertexArrayOES");
  return fn ? fn(array) : GL_FALSE;
}

}  // extern "C"
