// Defines the GL entry points it counts, the plain draws and clears among them.
#define KT_GL_PLAIN_DRAWS 1
#include "support/GLCallRecorder.h"

#include <dlfcn.h>

#include <map>

#include "platform/GL.h"

namespace kite::test {

namespace {

// Number of live recorders. record() counts only while this is above zero, so calls made between
// recorders leave the map untouched. Several recorders alive at once share the one map, and each
// sees every call, not just those made since it was built.
int s_recorders = 0;
// The counts, keyed by entry point name and shared by every recorder. It is reached only through
// this function, so it is constructed on first use. An entry appears on the first call of a name
// and then holds at least one, so a missing name means zero calls.
std::map<std::string, int>& calls() {
  static std::map<std::string, int> map;
  return map;
}

// Called first in every wrapper, before the real function runs. operator[] inserts a zero for a
// new name and then increments it, so the first glClear seen gives {"glClear": 1}. With no
// recorder alive nothing is touched at all, not even calls(), so a wrapped call outside recording
// costs one integer test.
void record(const char* name) {
  if (s_recorders > 0) ++calls()[name];
}

// Finds the implementation that a wrapper forwards to. RTLD_NEXT asks the dynamic linker for the
// next definition of `name` after this object in lookup order, which skips the wrapper itself; a
// plain lookup of the name would find the wrapper again and recurse. The result is cast to the
// wrapper's own function-pointer type, so the two signatures must agree.
template <typename Fn>
Fn real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Turns recording on and starts from zero. Because the map is shared, clear() also wipes the
// counts that any other live recorder had gathered, so an outer recorder then reads only the calls
// made after the inner one was built.
GLCallRecorder::GLCallRecorder() {
  ++s_recorders;
  clear();
}

// Only lowers the live count. The map keeps its contents until the next recorder is constructed
// and clears it, and once the last recorder is gone record() stops counting.
GLCallRecorder::~GLCallRecorder() { --s_recorders; }

// Uses find() rather than operator[] so that asking about a name never inserts it. An entry point
// that was never called, or is not wrapped here at all, reads as 0.
int GLCallRecorder::count(const std::string& name) const {
  auto found = calls().find(name);
  return found == calls().end() ? 0 : found->second;
}

// Sums the calls of every wrapped entry point made while recording; calls that are not wrapped,
// such as glGetError, add nothing. For example, two glUniform4f calls and one glDrawArrays give 3.
int GLCallRecorder::total() const {
  int sum = 0;
  for (const auto& entry : calls()) sum += entry.second;
  return sum;
}

// compare(0, prefix.size(), prefix) checks only the first prefix.size() characters of each name,
// and a name shorter than the prefix never matches. "glUniform" therefore sums glUniform4f,
// glUniform1i and glUniformMatrix4fv alike: two glUniform4f plus one glUniformMatrix4fv give 3. An
// empty prefix matches every name and returns the same as total().
int GLCallRecorder::countPrefix(const std::string& prefix) const {
  int sum = 0;
  for (const auto& entry : calls()) {
    if (entry.first.compare(0, prefix.size(), prefix) == 0) sum += entry.second;
  }
  return sum;
}

// Resets every count for every live recorder. The live count is untouched, so recording goes on
// from zero.
void GLCallRecorder::clear() { calls().clear(); }

}  // namespace kite::test

// Defines a C-linkage function with the GL entry point's own name, so the engine's call binds to
// this definition in the test executable rather than to the GL library's. `params` is the
// parenthesised parameter list, used both in the signature and in the function-pointer type;
// `args` is the matching argument list, forwarded unchanged. The call is recorded first, and the
// function-local static resolves the real entry point once, on the wrapper's first call.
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

// The rest of the entry points the script table gl reaches (glGetError,
// glGetIntegerv and glIsEnabled stay uncounted: the engine and the tests
// check and read state around the calls they count).
#define KT_INTERPOSE_R(type, name, params, args)                             \
  extern "C" type GL_APIENTRY name params {                                  \
    kite::test::record(#name);                                               \
    static auto fn = kite::test::real<type(GL_APIENTRY*) params>(#name);     \
    return fn args;                                                          \
  }

KT_INTERPOSE_R(const GLubyte*, glGetString, (GLenum n), (n))
KT_INTERPOSE(glAttachShader, (GLuint p, GLuint s), (p, s))
KT_INTERPOSE(glDetachShader, (GLuint p, GLuint s), (p, s))
KT_INTERPOSE(glBindAttribLocation, (GLuint p, GLuint i, const GLchar* n), (p, i, n))
KT_INTERPOSE(glBindBuffer, (GLenum t, GLuint b), (t, b))
KT_INTERPOSE(glBindFramebuffer, (GLenum t, GLuint b), (t, b))
KT_INTERPOSE(glBindRenderbuffer, (GLenum t, GLuint b), (t, b))
KT_INTERPOSE(glBlendColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
KT_INTERPOSE(glBlendEquation, (GLenum m), (m))
KT_INTERPOSE(glBlendEquationSeparate, (GLenum a, GLenum b), (a, b))
KT_INTERPOSE(glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d))
KT_INTERPOSE(glBufferData, (GLenum t, GLsizeiptr n, const void* d, GLenum u), (t, n, d, u))
KT_INTERPOSE(glBufferSubData, (GLenum t, GLintptr o, GLsizeiptr n, const void* d), (t, o, n, d))
KT_INTERPOSE_R(GLenum, glCheckFramebufferStatus, (GLenum t), (t))
KT_INTERPOSE(glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
KT_INTERPOSE(glClearDepthf, (GLfloat d), (d))
KT_INTERPOSE(glClearStencil, (GLint s), (s))
KT_INTERPOSE(glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
KT_INTERPOSE(glCompileShader, (GLuint s), (s))
KT_INTERPOSE(glCompressedTexImage2D,
             (GLenum t, GLint l, GLenum f, GLsizei w, GLsizei h, GLint b, GLsizei n, const void* d),
             (t, l, f, w, h, b, n, d))
KT_INTERPOSE(glCompressedTexSubImage2D,
             (GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLsizei n, const void* d),
             (t, l, x, y, w, h, f, n, d))
KT_INTERPOSE(glCopyTexImage2D, (GLenum t, GLint l, GLenum f, GLint x, GLint y, GLsizei w, GLsizei h, GLint b),
             (t, l, f, x, y, w, h, b))
KT_INTERPOSE(glCopyTexSubImage2D,
             (GLenum t, GLint l, GLint a, GLint b, GLint x, GLint y, GLsizei w, GLsizei h),
             (t, l, a, b, x, y, w, h))
KT_INTERPOSE_R(GLuint, glCreateProgram, (), ())
KT_INTERPOSE_R(GLuint, glCreateShader, (GLenum t), (t))
KT_INTERPOSE(glDeleteBuffers, (GLsizei n, const GLuint* b), (n, b))
KT_INTERPOSE(glDeleteFramebuffers, (GLsizei n, const GLuint* b), (n, b))
KT_INTERPOSE(glDeleteRenderbuffers, (GLsizei n, const GLuint* b), (n, b))
KT_INTERPOSE(glDeleteShader, (GLuint s), (s))
KT_INTERPOSE(glDepthRangef, (GLfloat a, GLfloat b), (a, b))
KT_INTERPOSE(glFinish, (), ())
KT_INTERPOSE(glFlush, (), ())
KT_INTERPOSE(glFramebufferRenderbuffer, (GLenum t, GLenum a, GLenum r, GLuint b), (t, a, r, b))
KT_INTERPOSE(glFramebufferTexture2D, (GLenum t, GLenum a, GLenum x, GLuint b, GLint l), (t, a, x, b, l))
KT_INTERPOSE(glFrontFace, (GLenum m), (m))
KT_INTERPOSE(glGenBuffers, (GLsizei n, GLuint* b), (n, b))
KT_INTERPOSE(glGenFramebuffers, (GLsizei n, GLuint* b), (n, b))
KT_INTERPOSE(glGenRenderbuffers, (GLsizei n, GLuint* b), (n, b))
KT_INTERPOSE(glGenTextures, (GLsizei n, GLuint* b), (n, b))
KT_INTERPOSE(glGenerateMipmap, (GLenum t), (t))
KT_INTERPOSE(glGetActiveAttrib,
             (GLuint p, GLuint i, GLsizei n, GLsizei* l, GLint* s, GLenum* t, GLchar* c), (p, i, n, l, s, t, c))
KT_INTERPOSE(glGetActiveUniform,
             (GLuint p, GLuint i, GLsizei n, GLsizei* l, GLint* s, GLenum* t, GLchar* c), (p, i, n, l, s, t, c))
KT_INTERPOSE(glGetAttachedShaders, (GLuint p, GLsizei n, GLsizei* c, GLuint* s), (p, n, c, s))
KT_INTERPOSE_R(GLint, glGetAttribLocation, (GLuint p, const GLchar* n), (p, n))
KT_INTERPOSE_R(GLint, glGetUniformLocation, (GLuint p, const GLchar* n), (p, n))
KT_INTERPOSE(glGetProgramiv, (GLuint p, GLenum n, GLint* v), (p, n, v))
KT_INTERPOSE(glGetShaderiv, (GLuint p, GLenum n, GLint* v), (p, n, v))
KT_INTERPOSE(glGetProgramInfoLog, (GLuint p, GLsizei n, GLsizei* l, GLchar* c), (p, n, l, c))
KT_INTERPOSE(glGetShaderInfoLog, (GLuint p, GLsizei n, GLsizei* l, GLchar* c), (p, n, l, c))
KT_INTERPOSE(glGetShaderSource, (GLuint p, GLsizei n, GLsizei* l, GLchar* c), (p, n, l, c))
KT_INTERPOSE(glGetTexParameterfv, (GLenum t, GLenum n, GLfloat* v), (t, n, v))
KT_INTERPOSE(glGetUniformfv, (GLuint p, GLint l, GLfloat* v), (p, l, v))
KT_INTERPOSE(glGetUniformiv, (GLuint p, GLint l, GLint* v), (p, l, v))
KT_INTERPOSE(glGetVertexAttribiv, (GLuint i, GLenum n, GLint* v), (i, n, v))
KT_INTERPOSE(glHint, (GLenum t, GLenum m), (t, m))
KT_INTERPOSE_R(GLboolean, glIsBuffer, (GLuint x), (x))
KT_INTERPOSE_R(GLboolean, glIsFramebuffer, (GLuint x), (x))
KT_INTERPOSE_R(GLboolean, glIsProgram, (GLuint x), (x))
KT_INTERPOSE_R(GLboolean, glIsRenderbuffer, (GLuint x), (x))
KT_INTERPOSE_R(GLboolean, glIsShader, (GLuint x), (x))
KT_INTERPOSE_R(GLboolean, glIsTexture, (GLuint x), (x))
KT_INTERPOSE(glLineWidth, (GLfloat w), (w))
KT_INTERPOSE(glLinkProgram, (GLuint p), (p))
KT_INTERPOSE(glPolygonOffset, (GLfloat a, GLfloat b), (a, b))
KT_INTERPOSE(glReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* d),
             (x, y, w, h, f, t, d))
KT_INTERPOSE(glReleaseShaderCompiler, (), ())
KT_INTERPOSE(glRenderbufferStorage, (GLenum t, GLenum f, GLsizei w, GLsizei h), (t, f, w, h))
KT_INTERPOSE(glSampleCoverage, (GLfloat v, GLboolean i), (v, i))
KT_INTERPOSE(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
KT_INTERPOSE(glShaderSource, (GLuint s, GLsizei n, const GLchar* const* c, const GLint* l), (s, n, c, l))
KT_INTERPOSE(glStencilFunc, (GLenum f, GLint r, GLuint m), (f, r, m))
KT_INTERPOSE(glStencilFuncSeparate, (GLenum s, GLenum f, GLint r, GLuint m), (s, f, r, m))
KT_INTERPOSE(glStencilMask, (GLuint m), (m))
KT_INTERPOSE(glStencilMaskSeparate, (GLenum f, GLuint m), (f, m))
KT_INTERPOSE(glStencilOp, (GLenum a, GLenum b, GLenum c), (a, b, c))
KT_INTERPOSE(glStencilOpSeparate, (GLenum f, GLenum a, GLenum b, GLenum c), (f, a, b, c))
KT_INTERPOSE(glTexParameterf, (GLenum t, GLenum p, GLfloat v), (t, p, v))
KT_INTERPOSE(glTexSubImage2D,
             (GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum y2, const void* p),
             (t, l, x, y, w, h, f, y2, p))
KT_INTERPOSE(glUniform2i, (GLint l, GLint a, GLint b), (l, a, b))
KT_INTERPOSE(glUniform3i, (GLint l, GLint a, GLint b, GLint c), (l, a, b, c))
KT_INTERPOSE(glUniform4i, (GLint l, GLint a, GLint b, GLint c, GLint d), (l, a, b, c, d))
KT_INTERPOSE(glUniform1iv, (GLint l, GLsizei n, const GLint* v), (l, n, v))
KT_INTERPOSE(glUniform2iv, (GLint l, GLsizei n, const GLint* v), (l, n, v))
KT_INTERPOSE(glUniform3iv, (GLint l, GLsizei n, const GLint* v), (l, n, v))
KT_INTERPOSE(glUniform4iv, (GLint l, GLsizei n, const GLint* v), (l, n, v))
KT_INTERPOSE(glUniformMatrix2fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v))
KT_INTERPOSE(glValidateProgram, (GLuint p), (p))
KT_INTERPOSE(glVertexAttrib1f, (GLuint i, GLfloat a), (i, a))
KT_INTERPOSE(glVertexAttrib2f, (GLuint i, GLfloat a, GLfloat b), (i, a, b))
KT_INTERPOSE(glVertexAttrib3f, (GLuint i, GLfloat a, GLfloat b, GLfloat c), (i, a, b, c))
KT_INTERPOSE(glVertexAttrib4f, (GLuint i, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (i, a, b, c, d))
KT_INTERPOSE(glVertexAttrib1fv, (GLuint i, const GLfloat* v), (i, v))
KT_INTERPOSE(glVertexAttrib2fv, (GLuint i, const GLfloat* v), (i, v))
KT_INTERPOSE(glVertexAttrib3fv, (GLuint i, const GLfloat* v), (i, v))
KT_INTERPOSE(glVertexAttrib4fv, (GLuint i, const GLfloat* v), (i, v))
KT_INTERPOSE(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
