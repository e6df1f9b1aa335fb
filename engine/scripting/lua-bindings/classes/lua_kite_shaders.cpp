/*
 * Builds the Lua class tables for GL programs, the program cache and program state, and exports a
 * registration function for each. The GLProgram and GLProgramState getters sit in the kite
 * namespace proper, outside the unnamed one, so they have external linkage and other files can
 * link to them. The GLProgramCache getter stays file-local. The LuaNoConversion specializations at
 * the top mark pointer-to-array parameters as having no Lua form, which bears on GLProgramState's
 * vector-array uniform setters. Overloads taking either a uniform location or a uniform name are
 * told apart by explicit signatures.
 */
#include "scripting/lua-bindings/classes/lua_kite_shaders.h"

#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "nodes/Node.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// Value arrays have no Lua form here: a script cannot hand the engine a
// pointer it keeps, so these overloads never convert.
template <>
struct LuaNoConversion<const float*> : std::true_type {};
// Explicit specializations must appear in kite, the namespace of the primary template, and before
// any use that would instantiate it. That is why all four come ahead of the tables.
template <>
struct LuaNoConversion<const Vec2*> : std::true_type {};
template <>
struct LuaNoConversion<const Vec3*> : std::true_type {};
template <>
struct LuaNoConversion<const Vec4*> : std::true_type {};

// The byte-array and filename initialisers and factories each come in three-string and two-string
// forms. The byte-array forms take const char* for the first two parameters, and the filename
// forms take std::string. setUniformsForBuiltins has a Mat4 form and an empty form.
const LuaClass& luaClassGLProgram() {
  using B = LuaClassBuilder<GLProgram>;
  using P = GLProgram;
  using Str = const std::string&;
  using CStr = const char*;
  static const LuaClass table =
      B("GLProgram", &luaClassRef())
          .constructor<>()
          .member("getFragmentShaderLog", &P::getFragmentShaderLog)
          .memberOverloads("initWithByteArrays", B::of<bool(CStr, CStr, Str)>(&P::initWithByteArrays),
                           B::of<bool(CStr, CStr)>(&P::initWithByteArrays))
          .memberOverloads("initWithFilenames", B::of<bool(Str, Str, Str)>(&P::initWithFilenames),
                           B::of<bool(Str, Str)>(&P::initWithFilenames))
          .member("use", &P::use)
          .member("getVertexShaderLog", &P::getVertexShaderLog)
          .memberOverloads("setUniformsForBuiltins", B::of<void(const Mat4&)>(&P::setUniformsForBuiltins),
                           B::of<void()>(&P::setUniformsForBuiltins))
          .member("updateUniforms", &P::updateUniforms)
          .memberAs("setUniformLocationI32", "setUniformLocationWith1i", &P::setUniformLocationWith1i)
          .member("reset", &P::reset)
          .member("bindAttribLocation", &P::bindAttribLocation)
          .member("getAttribLocation", &P::getAttribLocation)
          .member("link", &P::link)
          .staticOverloads("createWithByteArrays", B::of<P*(CStr, CStr, Str)>(&P::createWithByteArrays),
                           B::of<P*(CStr, CStr)>(&P::createWithByteArrays))
          .staticOverloads("createWithFilenames", B::of<P*(Str, Str, Str)>(&P::createWithFilenames),
                           B::of<P*(Str, Str)>(&P::createWithFilenames))
          .build();
  return table;
}

namespace {

// The cache table has a public no-argument constructor as well as the getInstance and
// destroyInstance statics.
const LuaClass& luaClassGLProgramCache() {
  using C = GLProgramCache;
  static const LuaClass table =
      LuaClassBuilder<C>("GLProgramCache", &luaClassRef())
          .constructor<>()
          .member("reloadDefaultGLProgramsRelativeToLights", &C::reloadDefaultGLProgramsRelativeToLights)
          .member("addGLProgram", &C::addGLProgram)
          .member("reloadDefaultGLPrograms", &C::reloadDefaultGLPrograms)
          .member("loadDefaultGLPrograms", &C::loadDefaultGLPrograms)
          .member("getGLProgram", &C::getGLProgram)
          .statics("destroyInstance", &C::destroyInstance)
          .statics("getInstance", &C::getInstance)
          .build();
  return table;
}

}  // namespace

const LuaClass& luaClassGLProgramState() {
  using B = LuaClassBuilder<GLProgramState>;
  using S = GLProgramState;
  using Str = const std::string&;
  // There is no constructor<>() here, so scripts get states from create and the three getOrCreate
  // factories. setUniformVec2v, Vec3v and Vec4v take an ssize_t count and a const VecN pointer,
  // the pointer types marked above. setUniformTexture has four forms: a name or int32_t location,
  // each paired with a uint32_t or a Texture2D*. applyAttributes' trailing bool defaults to true.
  static const LuaClass table =
      B("GLProgramState", &luaClassRef())
          .member("getVertexAttribsFlags", &S::getVertexAttribsFlags)
          .memberOverloads("setUniformVec4", B::of<void(int32_t, const Vec4&)>(&S::setUniformVec4),
                           B::of<void(Str, const Vec4&)>(&S::setUniformVec4))
          .member("applyAutoBinding", &S::applyAutoBinding)
          .memberOverloads("setUniformVec2", B::of<void(int32_t, const Vec2&)>(&S::setUniformVec2),
                           B::of<void(Str, const Vec2&)>(&S::setUniformVec2))
          .memberOverloads("setUniformVec3", B::of<void(int32_t, const Vec3&)>(&S::setUniformVec3),
                           B::of<void(Str, const Vec3&)>(&S::setUniformVec3))
          .member("apply", &S::apply)
          .member("getNodeBinding", &S::getNodeBinding)
          .memberOverloads("setUniformVec4v", B::of<void(int32_t, ssize_t, const Vec4*)>(&S::setUniformVec4v),
                           B::of<void(Str, ssize_t, const Vec4*)>(&S::setUniformVec4v))
          .member("applyGLProgram", &S::applyGLProgram)
          .member("setNodeBinding", &S::setNodeBinding)
          .memberOverloads("setUniformInt", B::of<void(int32_t, int)>(&S::setUniformInt),
                           B::of<void(Str, int)>(&S::setUniformInt))
          .member("setParameterAutoBinding", &S::setParameterAutoBinding)
          .memberOverloads("setUniformVec2v", B::of<void(int32_t, ssize_t, const Vec2*)>(&S::setUniformVec2v),
                           B::of<void(Str, ssize_t, const Vec2*)>(&S::setUniformVec2v))
          .member("getUniformCount", &S::getUniformCount)
          .member("applyAttributes", luaDefaults(&S::applyAttributes, true))
          .member("clone", &S::clone)
          .member("setGLProgram", &S::setGLProgram)
          .memberOverloads("setUniformFloatv", &S::setUniformFloatv)
          .reports(3)
          .member("getGLProgram", &S::getGLProgram)
          .memberOverloads("setUniformTexture", B::of<void(Str, uint32_t)>(&S::setUniformTexture),
                           B::of<void(Str, Texture2D*)>(&S::setUniformTexture),
                           B::of<void(int32_t, Texture2D*)>(&S::setUniformTexture),
                           B::of<void(int32_t, uint32_t)>(&S::setUniformTexture))
          .member("applyUniforms", &S::applyUniforms)
          .memberOverloads("setUniformFloat", B::of<void(int32_t, float)>(&S::setUniformFloat),
                           B::of<void(Str, float)>(&S::setUniformFloat))
          .memberOverloads("setUniformMat4", B::of<void(int32_t, const Mat4&)>(&S::setUniformMat4),
                           B::of<void(Str, const Mat4&)>(&S::setUniformMat4))
          .memberOverloads("setUniformVec3v", B::of<void(int32_t, ssize_t, const Vec3*)>(&S::setUniformVec3v),
                           B::of<void(Str, ssize_t, const Vec3*)>(&S::setUniformVec3v))
          .member("getVertexAttribCount", &S::getVertexAttribCount)
          .statics("create", &S::create)
          .statics("getOrCreateWithGLProgramName", &S::getOrCreateWithGLProgramName)
          .statics("getOrCreateWithGLProgram", &S::getOrCreateWithGLProgram)
          .statics("getOrCreateWithShaders", &S::getOrCreateWithShaders)
          .build();
  // The getter returns the same static table on every call, including calls from other files
  // through its external linkage.
  return table;
}

}  // namespace kite

int lua_register_kite_GLProgram(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassGLProgram()); }
// Unlike the other two getters, the cache getter is in the unnamed namespace, so this function is
// its only route out of the file.
int lua_register_kite_GLProgramCache(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassGLProgramCache());
}
int lua_register_kite_GLProgramState(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassGLProgramState());
}
