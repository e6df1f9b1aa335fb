// The gl table: one row per Lua function (Lua name, GL entry point, argument
// kinds, result kind, runner). One dispatcher checks the kinds and raises the
// row's error; plain rows run through one template over the GL signature,
// the others through a few shared runners. Nothing reaches GL before the
// arguments are checked, and GL never reads or writes past an array built
// here: a count or size that the given data cannot back raises the error.
// Objects are deleted, refilled and re-attached only when the table made
// them, and the engine gets back the state a call changes: its cache forgets
// what the call rebinds, and the draw state is kept to be restored.
#include "scripting/lua-bindings/manual/LuaOpenGL.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLStateCache.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"

extern "C" {
#include "lauxlib.h"
}

namespace kite {
namespace {

// Largest array a call may have built for it.
constexpr long long kMaxArrayBytes = 64LL * 1024 * 1024;

enum class Result { None, Number, Boolean, Own };

struct GLRow;
// Returns the count of pushed results, or kRefused - lo to raise the row's
// error for argument lo once every local of the runner is gone.
using Runner = int (*)(lua_State* L, const GLRow& row);
constexpr int kRefused = -1000;
constexpr int refuse(int lo) { return kRefused - lo; }

// Engine state a row may change (a mask).
constexpr uint8_t kCache = 1;  // the state cache forgets its bindings after the call
constexpr uint8_t kDraw = 2;   // draw state the engine leaves set, kept to be restored

// The kinds of GL object whose names the table hands out.
enum class Kind : uint8_t { None, Buffer, Texture, Program, Shader, Framebuffer, Renderbuffer, Count };

// What a row does with names of its kind: the table deletes, refills and
// re-attaches only objects it made itself, never the engine's.
struct Names {
  enum Use : uint8_t { None, Made, Deleted, Bound } use = None;  // Bound: the target's bound object
  Kind kind = Kind::None;
};
constexpr Names made(Kind k) { return {Names::Made, k}; }
constexpr Names deleted(Kind k) { return {Names::Deleted, k}; }
constexpr Names bound(Kind k) { return {Names::Bound, k}; }

struct GLRow {
  const char* luaName;
  const char* entryPoint;  // named in the error
  const char* args;  // kinds, see luaCheckArgKinds
  Result result;
  Runner run;
  uint8_t changes = 0;  // kCache, kDraw
  // The texture whose texels the call may change (no longer taken as opaque).
  enum class Texels { None, Bound, First, Fourth } texels = Texels::None;
  Names names{};
};

long long integerAt(lua_State* L, int lo) {
  long long v = 0;
  luaval_to_long_long(L, lo, &v);
  return v;
}

double numberAt(lua_State* L, int lo) {
  double v = 0;
  luaval_to_number(L, lo, &v);
  return v;
}

// A GL boolean given as a number (its integer value) or as a Lua boolean.
GLboolean flagAt(lua_State* L, int lo) {
  if (lua_isboolean(L, lo) || lua_isnil(L, lo)) return lua_toboolean(L, lo) ? GL_TRUE : GL_FALSE;
  return static_cast<GLboolean>(integerAt(L, lo));
}

template <class T>
T argAs(lua_State* L, int lo) {
  if constexpr (std::is_pointer_v<T>) {
    return lua_tostring(L, lo);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(numberAt(L, lo));
  } else if constexpr (std::is_same_v<T, GLboolean>) {
    return flagAt(L, lo);
  } else {
    return static_cast<T>(integerAt(L, lo));
  }
}

int pushResult(lua_State* L, Result kind, double value) {
  if (kind == Result::Number) lua_pushnumber(L, value);
  else if (kind == Result::Boolean) lua_pushboolean(L, value != 0);
  else return 0;
  return 1;
}

// A plain row: each Lua argument converted to its GL parameter's type.
template <class R, class... A, std::size_t... I>
int callWith(lua_State* L, const GLRow& row, R (*fn)(A...), std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    fn(argAs<A>(L, static_cast<int>(I) + 1)...);
    return 0;
  } else {
    const R r = fn(argAs<A>(L, static_cast<int>(I) + 1)...);
    return pushResult(L, row.result, static_cast<double>(r));
  }
}

template <class R, class... A>
int callPlain(lua_State* L, const GLRow& row, R (*fn)(A...)) {
  return callWith(L, row, fn, std::index_sequence_for<A...>{});
}

template <auto Fn>
int plain(lua_State* L, const GLRow& row) {
  return callPlain(L, row, Fn);
}

// --- Packing tables ---------------------------------------------------------

template <class T>
T element(double v) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v);
  } else {
    if (!(v == v)) return 0;  // NaN
    if (v >= 9.2e18) return static_cast<T>(INT64_MAX);
    if (v <= -9.2e18) return static_cast<T>(INT64_MIN);
    return static_cast<T>(static_cast<long long>(v));
  }
}

// A count argument: refused when negative or when n elements of T exceed the
// allocation limit.
template <class T>
bool countAt(lua_State* L, int lo, long long* n) {
  *n = integerAt(L, lo);
  return *n >= 0 && *n <= kMaxArrayBytes / static_cast<long long>(sizeof(T));
}

// Registry key of the base library's unpack, kept when the table opens (a
// script may replace the global one).
char kUnpackKey;

// Pushes entries from .. from + k - 1 of the table at lo, raw: through the
// kept unpack (one call for the batch), else one lua_rawgeti each.
void pushEntries(lua_State* L, int lo, long long from, int k) {
  lua_pushlightuserdata(L, &kUnpackKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_iscfunction(L, -1)) {
    lua_pushvalue(L, lo);
    lua_pushnumber(L, static_cast<lua_Number>(from));
    lua_pushnumber(L, static_cast<lua_Number>(from + k - 1));
    lua_call(L, 3, k);
    return;
  }
  lua_pop(L, 1);
  for (int j = 0; j < k; ++j) lua_rawgeti(L, lo, static_cast<int>(from + j));
}

// Entries 1 … n of the table at lo (a missing or non-numeric entry is 0),
// read a batch at a time.
template <class T>
std::vector<T> pack(lua_State* L, int lo, long long n) {
  constexpr int kBatch = 256;
  std::vector<T> out(static_cast<size_t>(n));
  if (n == 0 || !lua_checkstack(L, kBatch + 4)) return out;
  T* to = out.data();
  for (long long i = 0; i < n;) {
    const int k = n - i < kBatch ? static_cast<int>(n - i) : kBatch;
    pushEntries(L, lo, i + 1, k);
    for (int j = -k; j < 0; ++j) *to++ = element<T>(lua_tonumber(L, j));
    lua_pop(L, k);
    i += k;
  }
  return out;
}

void pushBytes(lua_State* L, const std::vector<GLubyte>& bytes) {
  lua_createtable(L, static_cast<int>(bytes.size()), 0);
  for (size_t i = 0; i < bytes.size(); ++i) {
    lua_pushnumber(L, bytes[i]);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
}

GLint integerState(GLenum pname) {
  GLint v = 0;
  glGetIntegerv(pname, &v);
  return v;
}

// Bytes GL moves for a w x h image of format and type with rows aligned to
// alignment (the last row unpadded); -1 for a form it cannot be sure of.
long long imageBytes(long long w, long long h, GLenum format, GLenum type, GLint alignment) {
  if (w < 0 || h < 0) return -1;
  long long pixel = 0;
  if (type == GL_UNSIGNED_BYTE) {
    switch (format) {
      case GL_ALPHA:
      case GL_LUMINANCE: pixel = 1; break;
      case GL_LUMINANCE_ALPHA: pixel = 2; break;
      case GL_RGB: pixel = 3; break;
      case GL_RGBA:
      case GL_BGRA_EXT: pixel = 4; break;
      default: return -1;
    }
  } else if (type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_4_4_4_4 ||
             type == GL_UNSIGNED_SHORT_5_5_5_1) {
    pixel = 2;
  } else {
    return -1;
  }
  if (w == 0 || h == 0) return 0;
  const long long align = alignment > 0 ? alignment : 4;
  const long long row = w * pixel;
  const long long stride = (row + align - 1) / align * align;
  return stride * (h - 1) + row;
}

// True when an enabled attribute array reads from client memory.
bool clientArrayEnabled() {
  const GLint count = integerState(GL_MAX_VERTEX_ATTRIBS);
  for (GLint i = 0; i < count; ++i) {
    GLint enabled = 0;
    glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    if (!enabled) continue;
    GLint buffer = 0;
    glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    if (buffer == 0) return true;
  }
  return false;
}

// --- Runners ----------------------------------------------------------------

template <auto Gen>
int genOne(lua_State* L, const GLRow&) {
  GLuint id = 0;
  Gen(1, &id);
  lua_pushnumber(L, id);
  return 1;
}

template <auto Delete>
int deleteOne(lua_State* L, const GLRow&) {
  const GLuint id = argAs<GLuint>(L, 1);
  Delete(1, &id);
  return 0;
}

// (object or target, pname) -> the one value the query writes.
template <class T, auto Query>
int queryOne(lua_State* L, const GLRow&) {
  T v = 0;
  Query(argAs<GLuint>(L, 1), argAs<GLenum>(L, 2), &v);
  lua_pushnumber(L, static_cast<double>(v));
  return 1;
}

// Info logs and shader source: the reported length, then the text; "" for
// a length of 0 or a failed query.
template <auto LengthQuery, GLenum LengthName, auto Text>
int textQuery(lua_State* L, const GLRow&) {
  const GLuint id = argAs<GLuint>(L, 1);
  GLint length = 0;
  LengthQuery(id, LengthName, &length);
  if (length <= 0 || length > kMaxArrayBytes) {
    lua_pushstring(L, "");
    return 1;
  }
  std::vector<GLchar> text(static_cast<size_t>(length), 0);
  GLsizei written = 0;
  Text(id, length, &written, text.data());
  if (written < 0 || written >= length) written = 0;
  lua_pushlstring(L, text.data(), static_cast<size_t>(written));
  return 1;
}

// Size, type and name of the active attribute or uniform; -1, -1 and "" when
// the query fails.
template <GLenum MaxLength, auto Active>
int activeVariable(lua_State* L, const GLRow&) {
  const GLuint program = argAs<GLuint>(L, 1);
  const GLuint index = argAs<GLuint>(L, 2);
  GLint longest = 0;
  glGetProgramiv(program, MaxLength, &longest);
  if (longest < 1 || longest > kMaxArrayBytes) longest = 1;
  std::vector<GLchar> name(static_cast<size_t>(longest), 0);
  GLsizei written = 0;
  GLint size = -1;
  GLenum type = static_cast<GLenum>(-1);
  Active(program, index, longest, &written, &size, &type, name.data());
  if (written < 0 || written >= longest) written = 0;
  lua_pushnumber(L, size);
  lua_pushnumber(L, static_cast<GLint>(type));
  lua_pushlstring(L, name.data(), static_cast<size_t>(written));
  return 3;
}

int attachedShaders(lua_State* L, const GLRow&) {
  const GLuint program = argAs<GLuint>(L, 1);
  GLint count = 0;
  glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
  if (count < 0 || count > 1024) count = 0;
  std::vector<GLuint> shaders(static_cast<size_t>(count), 0);
  GLsizei written = 0;
  if (count > 0) glGetAttachedShaders(program, count, &written, shaders.data());
  lua_createtable(L, count, 0);
  for (GLint i = 0; i < count; ++i) {
    lua_pushnumber(L, shaders[static_cast<size_t>(i)]);
    lua_rawseti(L, -2, i + 1);
  }
  return 1;
}

int supportedExtensions(lua_State* L, const GLRow&) {
  const GLubyte* all = glGetString(GL_EXTENSIONS);
  const std::string text = all ? reinterpret_cast<const char*>(all) : "";
  lua_newtable(L);
  if (text.empty()) return 1;
  // A separator ends a name; the scan then skips the character after it.
  int key = 1;
  size_t start = 0;
  for (size_t i = 0; i <= text.size();) {
    if (i == text.size() || text[i] == ' ' || text[i] == ',') {
      lua_pushlstring(L, text.data() + start, i - start);
      lua_rawseti(L, -2, key++);
      start = i + 1;
      i += 2;
    } else {
      ++i;
    }
  }
  return 1;
}

// The active uniform of program that owns location: its type and the array
// elements from location to its end (1 for a plain uniform); type 0 and
// elements -1 when none does. Array elements have consecutive locations,
// each confirmed by its own name.
struct UniformAt {
  GLenum type = 0;
  long long elements = -1;
};
UniformAt uniformAt(GLuint program, GLint location) {
  GLint count = 0;
  GLint longest = 0;
  if (program == 0 || location < 0) return {};
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
  if (count <= 0 || longest <= 0 || longest > 4096) return {};
  std::vector<GLchar> name(static_cast<size_t>(longest), 0);
  for (GLint i = 0; i < count; ++i) {
    GLsizei written = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), longest, &written, &size, &type, name.data());
    if (written <= 0 || written >= longest) continue;
    const GLint first = glGetUniformLocation(program, name.data());
    if (location == first) return {type, size};
    if (size <= 1 || first < 0 || location < first || location >= first + size) continue;
    std::string element(name.data(), static_cast<size_t>(written));
    if (element.size() > 3 && element.compare(element.size() - 3, 3, "[0]") == 0) element.resize(element.size() - 3);
    element += "[" + std::to_string(location - first) + "]";
    if (glGetUniformLocation(program, element.c_str()) == location) return {type, size - (location - first)};
  }
  return {};
}

int uniformValue(lua_State* L, const GLRow&) {
  const GLuint program = argAs<GLuint>(L, 1);
  const GLint location = argAs<GLint>(L, 2);
  const GLenum type = uniformAt(program, location).type;
  int count = 0;
  bool integers = false;
  switch (type) {
    case GL_INT: count = 1, integers = true; break;
    case GL_INT_VEC2: count = 2, integers = true; break;
    case GL_INT_VEC3: count = 3, integers = true; break;
    case GL_INT_VEC4: count = 4, integers = true; break;
    case GL_FLOAT: count = 1; break;
    case GL_FLOAT_VEC2: count = 2; break;
    case GL_FLOAT_VEC3: count = 3; break;
    case GL_FLOAT_VEC4: count = 4; break;
    case GL_FLOAT_MAT2: count = 4; break;
    case GL_FLOAT_MAT3: count = 9; break;
    case GL_FLOAT_MAT4: count = 16; break;
    default: return refuse(2);
  }
  // room for the largest value GL writes (a 4 x 4 matrix)
  GLfloat floats[16] = {};
  GLint ints[16] = {};
  if (integers) glGetUniformiv(program, location, ints);
  else glGetUniformfv(program, location, floats);
  lua_createtable(L, count, 0);
  for (int i = 0; i < count; ++i) {
    lua_pushnumber(L, integers ? ints[i] : floats[i]);
    lua_rawseti(L, -2, i + 1);
  }
  return 1;
}

int readPixels(lua_State* L, const GLRow&) {
  const GLint x = argAs<GLint>(L, 1);
  const GLint y = argAs<GLint>(L, 2);
  const long long w = integerAt(L, 3);
  const long long h = integerAt(L, 4);
  const GLenum format = argAs<GLenum>(L, 5);
  const GLenum type = argAs<GLenum>(L, 6);
  long long length = 0;
  if (!countAt<GLubyte>(L, 7, &length)) return refuse(7);
  const long long needed = imageBytes(w, h, format, type, integerState(GL_PACK_ALIGNMENT));
  if (needed < 0) return refuse(5);
  if (length < needed) return refuse(7);
  std::vector<GLubyte> bytes(static_cast<size_t>(length), 0);
  glReadPixels(x, y, static_cast<GLsizei>(w), static_cast<GLsizei>(h), format, type, bytes.data());
  pushBytes(L, bytes);
  return 1;
}

// (target, n, values, usage): n floats.
int bufferData(lua_State* L, const GLRow&) {
  long long n = 0;
  if (!countAt<GLfloat>(L, 2, &n)) return refuse(2);
  const std::vector<GLfloat> values = pack<GLfloat>(L, 3, n);
  glBufferData(argAs<GLenum>(L, 1), static_cast<GLsizeiptr>(n * 4), values.data(), argAs<GLenum>(L, 4));
  return 0;
}

// (target, offset, n, values): n floats at byte offset offset x 4.
int bufferSubData(lua_State* L, const GLRow&) {
  long long n = 0;
  if (!countAt<GLfloat>(L, 3, &n)) return refuse(3);
  const long long offset = integerAt(L, 2);
  if (offset < 0 || offset > kMaxArrayBytes) return refuse(2);
  const std::vector<GLfloat> values = pack<GLfloat>(L, 4, n);
  glBufferSubData(argAs<GLenum>(L, 1), static_cast<GLintptr>(offset * 4), static_cast<GLsizeiptr>(n * 4),
                  values.data());
  return 0;
}

// The compressed forms: image size at argument imageLo, n at imageLo + 1 and
// the values (packed as floats) after it; GL gets the leading arguments.
int compressedImage(lua_State* L, const GLRow& row) {
  const bool sub = row.args[9] != '\0';
  const int imageLo = sub ? 8 : 7;
  long long n = 0;
  if (!countAt<GLfloat>(L, imageLo + 1, &n)) return refuse(imageLo + 1);
  const long long imageSize = integerAt(L, imageLo);
  if (imageSize < 0 || imageSize > n * 4) return refuse(imageLo);
  const std::vector<GLfloat> values = pack<GLfloat>(L, imageLo + 2, n);
  const auto a = [L](int lo) { return argAs<GLint>(L, lo); };
  if (sub)
    glCompressedTexSubImage2D(a(1), a(2), a(3), a(4), a(5), a(6), a(7), static_cast<GLsizei>(imageSize),
                              values.data());
  else
    glCompressedTexImage2D(a(1), a(2), a(3), a(4), a(5), a(6), static_cast<GLsizei>(imageSize), values.data());
  return 0;
}

// (target, level, internalformat, width, height, border, format, type, n,
// values): n bytes, or storage only for n 0.
int texImage2D(lua_State* L, const GLRow&) {
  long long n = 0;
  if (!countAt<GLubyte>(L, 9, &n)) return refuse(9);
  if (n > 0) {
    const long long needed = imageBytes(integerAt(L, 4), integerAt(L, 5), argAs<GLenum>(L, 7),
                                        argAs<GLenum>(L, 8), integerState(GL_UNPACK_ALIGNMENT));
    if (needed < 0) return refuse(7);
    if (n < needed) return refuse(9);
  }
  const std::vector<GLubyte> bytes = pack<GLubyte>(L, 10, n);
  const auto a = [L](int lo) { return argAs<GLint>(L, lo); };
  glTexImage2D(a(1), a(2), a(3), a(4), a(5), a(6), a(7), a(8), n > 0 ? bytes.data() : nullptr);
  return 0;
}

// (target, level, x, y, width, height, format, type, byteCount): uploads a
// zero-filled buffer of byteCount bytes and returns it.
int texSubImage2D(lua_State* L, const GLRow&) {
  long long count = 0;
  if (!countAt<GLubyte>(L, 9, &count)) return refuse(9);
  const long long needed = imageBytes(integerAt(L, 5), integerAt(L, 6), argAs<GLenum>(L, 7),
                                      argAs<GLenum>(L, 8), integerState(GL_UNPACK_ALIGNMENT));
  if (needed < 0) return refuse(7);
  if (count < needed) return refuse(9);
  const std::vector<GLubyte> bytes(static_cast<size_t>(count), 0);
  const auto a = [L](int lo) { return argAs<GLint>(L, lo); };
  glTexSubImage2D(a(1), a(2), a(3), a(4), a(5), a(6), a(7), a(8), bytes.data());
  pushBytes(L, bytes);
  return 1;
}

// (location, count, n, values): GL reads count x Components elements, fewer
// where the uniform's array ends first; only those are read from the table.
template <class T, int Components, auto Upload>
int uniformArray(lua_State* L, const GLRow&) {
  const GLint location = argAs<GLint>(L, 1);
  const long long count = integerAt(L, 2);
  long long n = 0;
  if (!countAt<T>(L, 3, &n)) return refuse(3);
  if (count < 0) return refuse(2);
  if (count > n / Components) return refuse(3);  // n < count x Components, without overflow
  long long used = count;
  if (count > 1) {
    const long long elements =
        uniformAt(static_cast<GLuint>(integerState(GL_CURRENT_PROGRAM)), location).elements;
    if (elements > 0 && elements < used) used = elements;
  }
  const std::vector<T> values = pack<T>(L, 4, used * Components);
  Upload(argAs<GLint>(L, 1), static_cast<GLsizei>(count), values.data());
  return 0;
}

// (location, transpose, n, values): one Size x Size matrix.
template <int Size, auto Upload>
int uniformMatrix(lua_State* L, const GLRow&) {
  long long n = 0;
  if (!countAt<GLfloat>(L, 3, &n)) return refuse(3);
  if (n < Size * Size) return refuse(3);
  const std::vector<GLfloat> values = pack<GLfloat>(L, 4, Size * Size);
  Upload(argAs<GLint>(L, 1), 1, flagAt(L, 2), values.data());
  return 0;
}

// (index, n, values): GL reads Components floats.
template <int Components, auto Upload>
int attribVector(lua_State* L, const GLRow&) {
  long long n = 0;
  if (!countAt<GLfloat>(L, 2, &n)) return refuse(2);
  if (n < Components) return refuse(2);
  const std::vector<GLfloat> values = pack<GLfloat>(L, 3, Components);
  Upload(argAs<GLuint>(L, 1), values.data());
  return 0;
}

// Only the two alignments of OpenGL ES 2.0: the context may honour more
// (row lengths and skips) that no array built here is sized for, and the
// setting would outlive the call into the engine's own transfers.
int pixelStore(lua_State* L, const GLRow&) {
  const GLenum pname = argAs<GLenum>(L, 1);
  if (pname != GL_PACK_ALIGNMENT && pname != GL_UNPACK_ALIGNMENT) return refuse(1);
  glPixelStorei(pname, argAs<GLint>(L, 2));
  return 0;
}

// The two buffer targets of OpenGL ES 2.0: a pixel buffer bound through
// another would take over the engine's uploads and read-backs.
int bindBuffer(lua_State* L, const GLRow&) {
  const GLenum target = argAs<GLenum>(L, 1);
  if (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER) return refuse(1);
  glBindBuffer(target, argAs<GLuint>(L, 2));
  return 0;
}

int shaderSource(lua_State* L, const GLRow&) {
  const GLchar* source = lua_tostring(L, 2);
  glShaderSource(argAs<GLuint>(L, 1), 1, &source, nullptr);
  return 0;
}

// The offset only ever points into the bound array buffer.
int vertexAttribPointer(lua_State* L, const GLRow&) {
  const long long offset = integerAt(L, 6);
  if (offset < 0) return refuse(6);
  if (integerState(GL_ARRAY_BUFFER_BINDING) == 0) return refuse(6);
  glVertexAttribPointer(argAs<GLuint>(L, 1), argAs<GLint>(L, 2), argAs<GLenum>(L, 3), flagAt(L, 4),
                        argAs<GLsizei>(L, 5),
                        reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
  return 0;
}

int drawArrays(lua_State* L, const GLRow&) {
  if (clientArrayEnabled()) return refuse(1);
  GL::drawArrays(argAs<GLenum>(L, 1), argAs<GLint>(L, 2), argAs<GLsizei>(L, 3));
  return 0;
}

template <class T>
void drawIndexed(lua_State* L, GLenum mode, long long count, GLenum type, long long n) {
  const std::vector<T> indices = pack<T>(L, 5, n);
  GL::drawElements(mode, static_cast<GLsizei>(count), type, indices.data());
}

// (mode, count, type, n, [indices]): n 0 draws from the bound element
// buffer; a table only when none is bound.
int drawElements(lua_State* L, const GLRow&) {
  const GLenum mode = argAs<GLenum>(L, 1);
  const long long count = integerAt(L, 2);
  const GLenum type = argAs<GLenum>(L, 3);
  if (type != GL_UNSIGNED_INT && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_BYTE) return 0;
  long long n = 0;
  if (!countAt<GLuint>(L, 4, &n)) return refuse(4);
  if (count < 0) return refuse(2);
  const bool hasTable = lua_gettop(L) >= 5;
  const bool bound = integerState(GL_ELEMENT_ARRAY_BUFFER_BINDING) != 0;
  if (n == 0 ? (!bound || hasTable) : (bound || !hasTable || n < count)) return refuse(n == 0 ? 4 : 5);
  if (clientArrayEnabled()) return refuse(1);
  if (n == 0) GL::drawElements(mode, static_cast<GLsizei>(count), type, nullptr);
  else if (type == GL_UNSIGNED_INT) drawIndexed<GLuint>(L, mode, count, type, n);
  else if (type == GL_UNSIGNED_SHORT) drawIndexed<GLushort>(L, mode, count, type, n);
  else drawIndexed<GLubyte>(L, mode, count, type, n);
  return 0;
}

int enableVertexAttribs(lua_State* L, const GLRow&) {
  GL::enableVertexAttribs(argAs<uint32_t>(L, 1));
  return 0;
}

constexpr Result N = Result::None;
constexpr Result R = Result::Number;
constexpr Result B = Result::Boolean;
constexpr Result O = Result::Own;
constexpr GLRow::Texels kNoTexels = GLRow::Texels::None;
constexpr uint8_t kCacheDraw = kCache | kDraw;
constexpr GLRow::Texels kTexelsBound = GLRow::Texels::Bound;
constexpr GLRow::Texels kTexelsFirst = GLRow::Texels::First;
constexpr GLRow::Texels kTexelsFourth = GLRow::Texels::Fourth;

// clang-format off
const GLRow kRows[] = {
  {"getSupportedExtensions", "glGetSupportedExtensions", "", O, supportedExtensions},
  {"activeTexture", "glActiveTexture", "n", N, plain<glActiveTexture>, kCache},
  {"_attachShader", "glAttachShader", "nn", N, plain<glAttachShader>},
  {"_bindAttribLocation", "glBindAttribLocation", "nns", N, plain<glBindAttribLocation>},
  {"_bindBuffer", "glBindBuffer", "nn", N, bindBuffer},
  {"_bindFramebuffer", "glBindFramebuffer", "nn", N, plain<glBindFramebuffer>, kDraw},
  {"_bindRenderbuffer", "glBindRenderbuffer", "nn", N, plain<glBindRenderbuffer>, kDraw},
  {"_bindTexture", "glBindTexture", "nn", N, plain<glBindTexture>, kCache},
  {"blendColor", "glBlendColor", "nnnn", N, plain<glBlendColor>, kDraw},
  {"blendEquation", "glBlendEquation", "n", N, plain<glBlendEquation>, kDraw},
  {"blendEquationSeparate", "glBlendEquationSeparate", "nn", N, plain<glBlendEquationSeparate>, kDraw},
  {"blendFunc", "glBlendFunc", "nn", N, plain<glBlendFunc>, kCacheDraw},
  {"blendFuncSeparate", "glBlendFuncSeparate", "nnnn", N, plain<glBlendFuncSeparate>, kCacheDraw},
  {"bufferData", "glBufferData", "nntn", N, bufferData, 0, kNoTexels, bound(Kind::Buffer)},
  {"bufferSubData", "glBufferSubData", "nnnt", N, bufferSubData, 0, kNoTexels, bound(Kind::Buffer)},
  {"checkFramebufferStatus", "glCheckFramebufferStatus", "n", R, plain<glCheckFramebufferStatus>},
  {"clear", "glClear", "n", N, plain<GL::clear>},
  {"clearColor", "glClearColor", "nnnn", N, plain<glClearColor>, kDraw},
  {"clearDepthf", "glClearDepthf", "n", N, plain<glClearDepthf>, kDraw},
  {"clearStencil", "glClearStencil", "n", N, plain<glClearStencil>, kDraw},
  {"colorMask", "glColorMask", "nnnn", N, plain<glColorMask>, kDraw},
  {"_compileShader", "glCompileShader", "n", N, plain<glCompileShader>},
  {"compressedTexImage2D", "glCompressedTexImage2D", "nnnnnnnnt", N, compressedImage, 0, kTexelsBound},
  {"compressedTexSubImage2D", "glCompressedTexSubImage2D", "nnnnnnnnnt", N, compressedImage, 0, kTexelsBound},
  {"copyTexImage2D", "glCopyTexImage2D", "nnnnnnnn", N, plain<glCopyTexImage2D>, 0, kTexelsBound},
  {"copyTexSubImage2D", "glCopyTexSubImage2D", "nnnnnnnn", N, plain<glCopyTexSubImage2D>, 0, kTexelsBound},
  {"_createProgram", "glCreateProgram", "", R, plain<glCreateProgram>, 0, kNoTexels, made(Kind::Program)},
  {"_createShader", "glCreateShader", "n", R, plain<glCreateShader>, 0, kNoTexels, made(Kind::Shader)},
  {"cullFace", "glCullFace", "n", N, plain<glCullFace>, kDraw},
  {"_deleteBuffer", "glDeleteBuffers", "n", N, deleteOne<glDeleteBuffers>, 0, kNoTexels, deleted(Kind::Buffer)},
  {"_deleteFramebuffer", "glDeleteFramebuffers", "n", N, deleteOne<glDeleteFramebuffers>, 0, kNoTexels, deleted(Kind::Framebuffer)},
  {"_deleteProgram", "glDeleteProgram", "n", N, plain<glDeleteProgram>, kCache, kNoTexels, deleted(Kind::Program)},
  {"_deleteRenderbuffer", "glDeleteRenderbuffers", "n", N, deleteOne<GL::deleteRenderbuffers>, 0, kNoTexels, deleted(Kind::Renderbuffer)},
  {"_deleteShader", "glDeleteShader", "n", N, plain<glDeleteShader>, 0, kNoTexels, deleted(Kind::Shader)},
  {"_deleteTexture", "glDeleteTextures", "n", N, deleteOne<glDeleteTextures>, kCache, kTexelsFirst, deleted(Kind::Texture)},
  {"depthFunc", "glDepthFunc", "n", N, plain<glDepthFunc>, kDraw},
  {"depthMask", "glDepthMask", "n", N, plain<glDepthMask>, kDraw},
  {"depthRangef", "glDepthRangef", "nn", N, plain<glDepthRangef>, kDraw},
  {"detachShader", "glDetachShader", "nn", N, plain<glDetachShader>},
  {"disable", "glDisable", "n", N, plain<glDisable>, kCacheDraw},
  {"disableVertexAttribArray", "glDisableVertexAttribArray", "n", N, plain<glDisableVertexAttribArray>, kCache},
  {"drawArrays", "glDrawArrays", "nnn", N, drawArrays},
  {"drawElements", "glDrawElements", "nnnno", N, drawElements},
  {"enable", "glEnable", "n", N, plain<glEnable>, kCacheDraw},
  {"enableVertexAttribArray", "glEnableVertexAttribArray", "n", N, plain<glEnableVertexAttribArray>, kCache},
  {"finish", "glFinish", "", N, plain<glFinish>},
  {"flush", "glFlush", "", N, plain<glFlush>},
  {"framebufferRenderbuffer", "glFramebufferRenderbuffer", "nnnn", N, plain<glFramebufferRenderbuffer>, 0, kNoTexels, bound(Kind::Framebuffer)},
  {"framebufferTexture2D", "glFramebufferTexture2D", "nnnnn", N, plain<glFramebufferTexture2D>, 0, kTexelsFourth, bound(Kind::Framebuffer)},
  {"frontFace", "glFrontFace", "n", N, plain<glFrontFace>, kDraw},
  {"_createBuffer", "glGenBuffers", "", O, genOne<glGenBuffers>, 0, kNoTexels, made(Kind::Buffer)},
  {"_createFramebuffer", "glGenFramebuffers", "n", O, genOne<glGenFramebuffers>, 0, kNoTexels, made(Kind::Framebuffer)},
  {"_createRenderbuffer", "glGenRenderbuffers", "n", O, genOne<glGenRenderbuffers>, 0, kNoTexels, made(Kind::Renderbuffer)},
  {"_createTexture", "glGenTextures", "", O, genOne<glGenTextures>, 0, kNoTexels, made(Kind::Texture)},
  {"generateMipmap", "glGenerateMipmap", "n", N, plain<glGenerateMipmap>},
  {"_getActiveAttrib", "glGetActiveAttrib", "nn", O, activeVariable<GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, glGetActiveAttrib>},
  {"_getActiveUniform", "glGetActiveUniform", "nn", O, activeVariable<GL_ACTIVE_UNIFORM_MAX_LENGTH, glGetActiveUniform>},
  {"_getAttachedShaders", "glGetAttachedShaders", "n", O, attachedShaders},
  {"_getAttribLocation", "glGetAttribLocation", "ns", R, plain<glGetAttribLocation>},
  {"getError", "glGetError", "", R, plain<glGetError>},
  {"_getProgramInfoLog", "glGetProgramInfoLog", "n", O, textQuery<glGetProgramiv, GL_INFO_LOG_LENGTH, glGetProgramInfoLog>},
  {"_getProgramParameter", "glGetProgramiv", "nn", O, queryOne<GLint, glGetProgramiv>},
  {"_getShaderInfoLog", "glGetShaderInfoLog", "n", O, textQuery<glGetShaderiv, GL_INFO_LOG_LENGTH, glGetShaderInfoLog>},
  {"_getShaderSource", "glGetShaderSource", "n", O, textQuery<glGetShaderiv, GL_SHADER_SOURCE_LENGTH, glGetShaderSource>},
  {"_getShaderParameter", "glGetShaderiv", "nn", O, queryOne<GLint, glGetShaderiv>},
  {"getTexParameter", "glGetTexParameterfv", "nn", O, queryOne<GLfloat, glGetTexParameterfv>},
  {"_getUniformLocation", "glGetUniformLocation", "ns", R, plain<glGetUniformLocation>},
  {"_getUniform", "glGetUniformfv", "nn", O, uniformValue},
  {"hint", "glHint", "nn", N, plain<glHint>},
  {"isBuffer", "glIsBuffer", "n", B, plain<glIsBuffer>},
  {"isEnabled", "glIsEnabled", "n", B, plain<glIsEnabled>},
  {"isFramebuffer", "glIsFramebuffer", "n", B, plain<glIsFramebuffer>},
  {"isProgram", "glIsProgram", "n", B, plain<glIsProgram>},
  {"isRenderbuffer", "glIsRenderbuffer", "n", B, plain<glIsRenderbuffer>},
  {"isShader", "glIsShader", "n", B, plain<glIsShader>},
  {"isTexture", "glIsTexture", "n", B, plain<glIsTexture>},
  {"lineWidth", "glLineWidth", "n", N, plain<glLineWidth>, kDraw},
  {"_linkProgram", "glLinkProgram", "n", N, plain<glLinkProgram>},
  {"pixelStorei", "glPixelStorei", "nn", N, pixelStore, kDraw},
  {"polygonOffset", "glPolygonOffset", "nn", N, plain<glPolygonOffset>, kDraw},
  {"readPixels", "glReadPixels", "nnnnnnn", O, readPixels},
  {"releaseShaderCompiler", "glReleaseShaderCompiler", "", N, plain<glReleaseShaderCompiler>},
  {"renderbufferStorage", "glRenderbufferStorage", "nnnn", N, plain<GL::renderbufferStorage>, 0, kNoTexels, bound(Kind::Renderbuffer)},
  {"sampleCoverage", "glSampleCoverage", "nn", N, plain<glSampleCoverage>, kDraw},
  {"scissor", "glScissor", "nnnn", N, plain<glScissor>, kDraw},
  {"_shaderSource", "glShaderSource", "ns", N, shaderSource},
  {"stencilFunc", "glStencilFunc", "nnn", N, plain<glStencilFunc>, kDraw},
  {"stencilFuncSeparate", "glStencilFuncSeparate", "nnnn", N, plain<glStencilFuncSeparate>, kDraw},
  {"stencilMask", "glStencilMask", "n", N, plain<glStencilMask>, kDraw},
  {"stencilMaskSeparate", "glStencilMaskSeparate", "nn", N, plain<glStencilMaskSeparate>, kDraw},
  {"stencilOp", "glStencilOp", "nnn", N, plain<glStencilOp>, kDraw},
  {"stencilOpSeparate", "glStencilOpSeparate", "nnnn", N, plain<glStencilOpSeparate>, kDraw},
  {"_texImage2D", "glTexImage2D", "nnnnnnnnnt", N, texImage2D, 0, kTexelsBound},
  {"texParameterf", "glTexParameterf", "nnn", N, plain<glTexParameterf>},
  {"texParameteri", "glTexParameteri", "nnn", N, plain<glTexParameteri>},
  {"_texSubImage2D", "glTexSubImage2D", "nnnnnnnnn", O, texSubImage2D, 0, kTexelsBound},
  {"uniform1f", "glUniform1f", "nn", N, plain<glUniform1f>},
  {"uniform1fv", "glUniform1fv", "nnnt", N, uniformArray<GLfloat, 1, glUniform1fv>},
  {"uniform1i", "glUniform1i", "nn", N, plain<glUniform1i>},
  {"uniform1iv", "glUniform1iv", "nnnt", N, uniformArray<GLint, 1, glUniform1iv>},
  {"uniform2f", "glUniform2f", "nnn", N, plain<glUniform2f>},
  {"uniform2fv", "glUniform2fv", "nnnt", N, uniformArray<GLfloat, 2, glUniform2fv>},
  {"uniform2i", "glUniform2i", "nnn", N, plain<glUniform2i>},
  {"uniform2iv", "glUniform2iv", "nnnt", N, uniformArray<GLint, 2, glUniform2iv>},
  {"uniform3f", "glUniform3f", "nnnn", N, plain<glUniform3f>},
  {"uniform3fv", "glUniform3fv", "nnnt", N, uniformArray<GLfloat, 3, glUniform3fv>},
  {"uniform3i", "glUniform3i", "nnnn", N, plain<glUniform3i>},
  {"uniform3iv", "glUniform3iv", "nnnt", N, uniformArray<GLint, 3, glUniform3iv>},
  {"uniform4f", "glUniform4f", "nnnnn", N, plain<glUniform4f>},
  {"uniform4fv", "glUniform4fv", "nnnt", N, uniformArray<GLfloat, 4, glUniform4fv>},
  {"uniform4i", "glUniform4i", "nnnnn", N, plain<glUniform4i>},
  {"uniform4iv", "glUniform4iv", "nnnt", N, uniformArray<GLint, 4, glUniform4iv>},
  {"uniformMatrix2fv", "glUniformMatrix2fv", "nnnt", N, uniformMatrix<2, glUniformMatrix2fv>},
  {"uniformMatrix3fv", "glUniformMatrix3fv", "nnnt", N, uniformMatrix<3, glUniformMatrix3fv>},
  {"uniformMatrix4fv", "glUniformMatrix4fv", "nbnt", N, uniformMatrix<4, glUniformMatrix4fv>},
  {"_useProgram", "glUseProgram", "n", N, plain<glUseProgram>, kCache},
  {"_validateProgram", "glValidateProgram", "n", N, plain<glValidateProgram>},
  {"vertexAttrib1f", "glVertexAttrib1f", "nn", N, plain<glVertexAttrib1f>},
  {"vertexAttrib1fv", "glVertexAttrib1fv", "nnt", N, attribVector<1, glVertexAttrib1fv>},
  {"vertexAttrib2f", "glVertexAttrib2f", "nnn", N, plain<glVertexAttrib2f>},
  {"vertexAttrib2fv", "glVertexAttrib2fv", "nnt", N, attribVector<2, glVertexAttrib2fv>},
  {"vertexAttrib3f", "glVertexAttrib3f", "nnnn", N, plain<glVertexAttrib3f>},
  {"vertexAttrib3fv", "glVertexAttrib3fv", "nnt", N, attribVector<3, glVertexAttrib3fv>},
  {"vertexAttrib4f", "glVertexAttrib4f", "nnnnn", N, plain<glVertexAttrib4f>},
  {"vertexAttrib4fv", "glVertexAttrib4fv", "nnt", N, attribVector<4, glVertexAttrib4fv>},
  {"vertexAttribPointer", "glVertexAttribPointer", "nnnbnn", N, vertexAttribPointer},
  {"viewport", "glViewport", "nnnn", N, plain<glViewport>, kDraw},
  {"glEnableVertexAttribs", "glEnableVertexAttribs", "n", N, enableVertexAttribs},
};
// clang-format on
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 128, "the gl table has 128 functions");

void raise(lua_State* L, const GLRow& row, tolua_Error* err) { luaFunctionError(L, row.entryPoint, err); }

std::unordered_set<GLuint> s_made[static_cast<int>(Kind::Count)];

std::unordered_set<GLuint>& madeOf(Kind kind) { return s_made[static_cast<int>(kind)]; }

// The object a Bound row changes: the one bound to its target (argument 1).
GLuint boundObject(lua_State* L, Kind kind) {
  GLenum binding = 0;
  if (kind == Kind::Framebuffer) binding = GL_FRAMEBUFFER_BINDING;
  else if (kind == Kind::Renderbuffer) binding = GL_RENDERBUFFER_BINDING;
  else if (argAs<GLenum>(L, 1) == GL_ARRAY_BUFFER) binding = GL_ARRAY_BUFFER_BINDING;
  else if (argAs<GLenum>(L, 1) == GL_ELEMENT_ARRAY_BUFFER) binding = GL_ELEMENT_ARRAY_BUFFER_BINDING;
  return binding ? static_cast<GLuint>(integerState(binding)) : 0;
}

// False when the row would delete or change an object the table did not
// make (name 0 deletes nothing and passes).
bool mayUseNames(lua_State* L, const GLRow& row) {
  const Names& n = row.names;
  if (n.use == Names::Deleted) {
    const GLuint id = argAs<GLuint>(L, 1);
    return id == 0 || madeOf(n.kind).count(id) != 0;
  }
  if (n.use == Names::Bound) return madeOf(n.kind).count(boundObject(L, n.kind)) != 0;
  return true;
}

void noteNames(lua_State* L, const GLRow& row) {
  const Names& n = row.names;
  if (n.use == Names::Made) {
    const auto id = static_cast<GLuint>(lua_tonumber(L, -1));
    if (id != 0) madeOf(n.kind).insert(id);
  } else if (n.use == Names::Deleted) {
    madeOf(n.kind).erase(argAs<GLuint>(L, 1));
  }
}

int dispatch(lua_State* L) {
  const auto& row = *static_cast<const GLRow*>(lua_touserdata(L, lua_upvalueindex(1)));
  tolua_Error err{};
  if (!luaCheckArgKinds(L, row.args, &err)) {
    raise(L, row, &err);
    return 0;
  }
  if (!mayUseNames(L, row)) {
    err = tolua_Error{1, 0, "name the gl table made"};
    raise(L, row, &err);
    return 0;
  }
  if (row.changes & kDraw) GL::keepDrawState();
  GLuint texels = 0;
  switch (row.texels) {
    case GLRow::Texels::Bound: texels = static_cast<GLuint>(integerState(GL_TEXTURE_BINDING_2D)); break;
    case GLRow::Texels::First: texels = argAs<GLuint>(L, 1); break;
    case GLRow::Texels::Fourth: texels = argAs<GLuint>(L, 4); break;
    case GLRow::Texels::None: break;
  }
  const int results = row.run(L, row);
  if (texels) GL::setTextureOpaque(texels, false);
  if (results <= kRefused) {
    err = tolua_Error{kRefused - results, 0, "value the given data covers"};
    raise(L, row, &err);
    return 0;
  }
  if (row.changes & kCache) GL::forgetBindings();
  // New images or attachments may change what a frame buffer's clear covers.
  if (row.texels != GLRow::Texels::None || row.names.kind == Kind::Framebuffer ||
      row.names.kind == Kind::Renderbuffer)
    GL::forgetDepthStencil();
  noteNames(L, row);
  return results;
}

}  // namespace

bool luaCheckArgKinds(lua_State* L, const char* kinds, tolua_Error* err) {
  int lo = 1;
  for (const char* k = kinds; *k; ++k, ++lo) {
    bool ok = false;
    switch (*k) {
      case 'n': ok = tolua_isnumber(L, lo, 0, err); break;
      case 'x': ok = tolua_isnumber(L, lo, 1, err); break;
      case 'b': ok = tolua_isboolean(L, lo, 0, err); break;
      case 't': ok = tolua_istable(L, lo, 0, err); break;
      case 'o': ok = tolua_istable(L, lo, 1, err); break;
      case 's':
        ok = lua_isstring(L, lo) != 0;
        if (!ok) *err = tolua_Error{lo, 0, "string"};
        break;
      default: break;
    }
    if (!ok) return false;
  }
  return tolua_isnoobj(L, lo, err);
}

}  // namespace kite

int tolua_opengl_open(lua_State* L) {
  lua_pushlightuserdata(L, &kite::kUnpackKey);
  lua_getfield(L, LUA_GLOBALSINDEX, "unpack");
  lua_rawset(L, LUA_REGISTRYINDEX);
  kite::luaBeginModuleKt(L);
  kite::registerGLNodeClasses(L);
  tolua_endmodule(L);  // kt; the root stays open for gl
  kite::luaRegisterRows(L, "gl", kite::kRows, kite::dispatch);
  tolua_endmodule(L);
  return 1;
}
