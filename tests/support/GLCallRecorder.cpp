#include "support/GLCallRecorder.h"

#include <dlfcn.h>

#include <map>

#include "platform/GL.h"

namespace kite::test {

namespace {

int s_recorders = 0;
std::map<std::string, int>& calls() {
  static std::map<std::string, int> map;
  return map;
}

void record(const char* name) {
  if (s_recorders > 0) ++calls()[name];
}

template <typename Fn>
Fn real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

GLCallRecorder::GLCallRecorder() {
  ++s_recorders;
  clear();
}

GLCallRecorder::~GLCallRecorder() { --s_recorders; }

int GLCallRecorder::count(const std::string& name) const {
  auto found = calls().find(name);
  return found == calls().end() ? 0 : found->second;
}

int GLCallRecorder::total() const {
  int sum = 0;
  for (const auto& entry : calls()) sum += entry.second;
  return sum;
}

int GLCallRecorder::countPrefix(const std::string& prefix) const {
  int sum = 0;
  for (const auto& entry : calls()) {
    if (entry.first.compare(0, prefix.size(), prefix) == 0) sum += entry.second;
  }
  return sum;
}

void GLCallRecorder::clear() { calls().clear(); }

}  // namespace kite::test

#define KT_INTERPOSE(name, params, args)                                     \
  extern "C" void GL_APIENTRY name params {                                  \
    kite::test::record(#name);                                               \
    static auto fn = kite::test::real<void(GL_APIENTRY*) params>(#name);     \
    fn args;                                                                 \
  }

KT_INTERPOSE(glUseProgram, (GLuint program), (program))
KT_INTERPOSE(glDeleteProgram, (GLuint program), (program))
KT_INTERPOSE(glBlendFunc, (GLenum s, GLenum d), (s, d))
KT_INTERPOSE(glEnable, (GLenum cap), (cap))
KT_INTERPOSE(glDisable, (GLenum cap), (cap))
KT_INTERPOSE(glActiveTexture, (GLenum unit), (unit))
KT_INTERPOSE(glBindTexture, (GLenum target, GLuint texture), (target, texture))
KT_INTERPOSE(glEnableVertexAttribArray, (GLuint index), (index))
KT_INTERPOSE(glDisableVertexAttribArray, (GLuint index), (index))
KT_INTERPOSE(glUniform1i, (GLint l, GLint v), (l, v))
KT_INTERPOSE(glUniform1f, (GLint l, GLfloat v), (l, v))
KT_INTERPOSE(glUniform2f, (GLint l, GLfloat a, GLfloat b), (l, a, b))
KT_INTERPOSE(glUniform3f, (GLint l, GLfloat a, GLfloat b, GLfloat c), (l, a, b, c))
KT_INTERPOSE(glUniform4f, (GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (l, a, b, c, d))
KT_INTERPOSE(glUniform1fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v))
KT_INTERPOSE(glUniform2fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v))
KT_INTERPOSE(glUniform3fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v))
KT_INTERPOSE(glUniform4fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v))
KT_INTERPOSE(glUniformMatrix3fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v))
KT_INTERPOSE(glUniformMatrix4fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v))
KT_INTERPOSE(glDrawElements, (GLenum m, GLsizei n, GLenum t, const void* p), (m, n, t, p))
KT_INTERPOSE(glDrawArrays, (GLenum m, GLint f, GLsizei n), (m, f, n))
KT_INTERPOSE(glCullFace, (GLenum mode), (mode))
KT_INTERPOSE(glDepthMask, (GLboolean flag), (flag))
KT_INTERPOSE(glDepthFunc, (GLenum func), (func))
KT_INTERPOSE(glPixelStorei, (GLenum p, GLint v), (p, v))
KT_INTERPOSE(glTexParameteri, (GLenum t, GLenum p, GLint v), (t, p, v))
KT_INTERPOSE(glDeleteTextures, (GLsizei n, const GLuint* t), (n, t))
KT_INTERPOSE(glTexImage2D,
             (GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum y,
              const void* p),
             (t, l, i, w, h, b, f, y, p))
KT_INTERPOSE(glClear, (GLbitfield mask), (mask))
KT_INTERPOSE(glVertexAttribPointer,
             (GLuint i, GLint s, GLenum t, GLboolean n, GLsizei st, const void* p),
             (i, s, t, n, st, p))
