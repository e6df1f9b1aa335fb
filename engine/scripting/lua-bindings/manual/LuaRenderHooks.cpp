// Hand-written entries of the shader, texture, program-state, material and
// camera tables: array uniform setters, uniform and attribute queries, the
// program's creation from two files, texture parameters from four numbers,
// the asynchronous image load that calls Lua, a vertex attribute given as a
// buffer offset, checked technique and pass lookups, and unprojection.
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "actions/ActionCamera.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Vec3.h"
#include "nodes/Camera.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {

namespace {

// ---- kt.GLProgram ----

// lua-form kt.GLProgram:create (string vertexFile, string fragmentFile) → kt.GLProgram or nil
int programCreate(lua_State* L) {
  if (!L) return 0;
  const int argc = luaMethodArgCount(L);
  if (argc != 2) return luaWrongCount(L, "%s wrong number of arguments: %d, was expecting %d\n", "kt.GLProgram:create", argc, 2);
  std::string vertexFile, fragmentFile;
  luaval_to_std_string(L, 2, &vertexFile);
  luaval_to_std_string(L, 3, &fragmentFile);
  auto* program = new (std::nothrow) GLProgram();
  if (!program) return 0;
  program->autorelease();
  // A program whose shader files are missing or do not compile is of no use: nil.
  FileUtils* files = FileUtils::getInstance();
  const bool found = files->isFileExist(files->fullPathForFilename(vertexFile)) &&
                     files->isFileExist(files->fullPathForFilename(fragmentFile));
  if (!found || !program->initWithFilenames(vertexFile, fragmentFile)) {
    log("GLProgram:create: no program from %s and %s", vertexFile.c_str(), fragmentFile.c_str());
    lua_pushnil(L);
    return 1;
  }
  object_to_luaval(L, "kt.GLProgram", program);
  return 1;
}

// lua-form kt.GLProgram:getProgram () → integer, the GL program name
int programGetProgram(lua_State* L) {
  if (!L) return 0;
  auto* program = luaHookSelf<GLProgram>(L, "kt.GLProgram", "tolua_kite_GLProgram_getProgram");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.GLProgram:getProgram", argc, 0);
  lua_pushnumber(L, program->getProgram());
  return 1;
}

// lua-form kt.GLProgram:setUniformLocationF32 (int location, number, [number], [number], [number])
int programSetUniformF32(lua_State* L) {
  if (!L) return 0;
  auto* program = luaHookSelf<GLProgram>(L, "kt.GLProgram", "tolua_kite_GLProgram_setUniformLocationF32");
  const int argc = luaMethodArgCount(L);
  if (argc < 2 || argc > 5)
    return luaWrongCount(L, KT_LUA_COUNT_NL, " kt.GLProgram:setUniformLocationF32", argc, 2);
  const auto location = luaval_number_to_int32(L, 2);
  float v[4];
  for (int i = 0; i < argc - 1; ++i) v[i] = static_cast<float>(tolua_tonumber(L, 3 + i, 0));
  switch (argc - 1) {
    case 1: program->setUniformLocationWith1f(location, v[0]); break;
    case 2: program->setUniformLocationWith2f(location, v[0], v[1]); break;
    case 3: program->setUniformLocationWith3f(location, v[0], v[1], v[2]); break;
    default: program->setUniformLocationWith4f(location, v[0], v[1], v[2], v[3]); break;
  }
  return 0;
}

template <class T, T* (GLProgram::*Find)(const std::string&), void (*Push)(lua_State*, const T&)>
int programQuery(lua_State* L, const char* name, const char* function) {
  auto* program = luaHookSelf<GLProgram>(L, "kt.GLProgram", function);
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_SP, name, argc, 1);
  std::string key;
  if (!luaval_to_std_string(L, 2, &key)) return 0;
  if (T* found = (program->*Find)(key)) Push(L, *found);
  else lua_pushnil(L);
  return 1;
}

// lua-form kt.GLProgram:getUniform (string name) → {location, size, type, name} or nil
int programGetUniform(lua_State* L) {
  return programQuery<Uniform, &GLProgram::getUniform, uniform_to_luaval>(
      L, "kt.GLProgram:getUniform:getUniform", "lua_kite_GLProgram_getUniform");
}
// lua-form kt.GLProgram:getVertexAttrib (string name) → {index, size, type, name} or nil
int programGetVertexAttrib(lua_State* L) {
  return programQuery<VertexAttrib, &GLProgram::getVertexAttrib, vertexattrib_to_luaval>(
      L, "kt.GLProgram:getVertexAttrib", "lua_kite_GLProgram_getVertexAttrib");
}

// An array uniform setter: (location, values table, count); count × N
// values, element k+1 of the table for value k, 0 where it is missing.
template <class V, int N, void (GLProgram::*Set)(int32_t, const V*, unsigned int)>
int programSetArray(lua_State* L, const char* setter) {
  const std::string function = std::string("lua_kite_GLProgram_") + setter;
  auto* program = luaHookSelf<GLProgram>(L, "kt.GLProgram", function.c_str());
  const int argc = luaMethodArgCount(L);
  if (argc != 3) return luaWrongCount(L, KT_LUA_COUNT_SP, (std::string("kt.GLProgram:") + setter).c_str(), argc, 3);
  int location = 0;
  unsigned int count = 0;
  if (!luaval_to_int32(L, 2, &location) || !luaval_to_uint32(L, 4, &count))
    return luaL_error(L, "Parse params error in the %s", function.c_str());
  const size_t total = static_cast<size_t>(count) * N;
  std::unique_ptr<V[]> values(new (std::nothrow) V[total ? total : 1]);
  if (!values) {
    const char* what = std::is_same<V, float>::value ? "matrixArry" : "intArray";
    return luaL_error(L, "Allocate %s in the %s failed!", what, function.c_str());
  }
  const bool table = lua_istable(L, 3);
  for (size_t k = 0; k < total; ++k) {
    double v = 0;
    if (table) {
      lua_rawgeti(L, 3, static_cast<int>(k + 1));
      if (lua_isnumber(L, -1)) v = lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
    values[k] = static_cast<V>(v);
  }
  (program->*Set)(location, values.get(), count);
  lua_settop(L, 1);
  return 1;
}

// lua-form kt.GLProgram:setUniformLocationWithMatrix2fv (int location, array of numbers, int count)
int setMatrix2fv(lua_State* L) {
  return programSetArray<float, 4, &GLProgram::setUniformLocationWithMatrix2fv>(L, "setUniformLocationWithMatrix2fv");
}
// lua-form kt.GLProgram:setUniformLocationWithMatrix3fv (int location, array of numbers, int count)
int setMatrix3fv(lua_State* L) {
  return programSetArray<float, 9, &GLProgram::setUniformLocationWithMatrix3fv>(L, "setUniformLocationWithMatrix3fv");
}
// lua-form kt.GLProgram:setUniformLocationWithMatrix4fv (int location, array of numbers, int count)
int setMatrix4fv(lua_State* L) {
  return programSetArray<float, 16, &GLProgram::setUniformLocationWithMatrix4fv>(L, "setUniformLocationWithMatrix4fv");
}
// lua-form kt.GLProgram:setUniformLocationWith2iv (int location, array of integers, int count)
int set2iv(lua_State* L) {
  return programSetArray<int32_t, 2, &GLProgram::setUniformLocationWith2iv>(L, "setUniformLocationWith2iv");
}
// lua-form kt.GLProgram:setUniformLocationWith3iv (int location, array of integers, int count)
int set3iv(lua_State* L) {
  return programSetArray<int32_t, 3, &GLProgram::setUniformLocationWith3iv>(L, "setUniformLocationWith3iv");
}
// lua-form kt.GLProgram:setUniformLocationWith4iv (int location, array of integers, int count)
int set4iv(lua_State* L) {
  return programSetArray<int32_t, 4, &GLProgram::setUniformLocationWith4iv>(L, "setUniformLocationWith4iv");
}

// ---- kt.Texture2D ----

// lua-form kt.Texture2D:setTexParameters (int minFilter, int magFilter, int wrapS, int wrapT): GL constants
int textureSetTexParameters(lua_State* L) {
  if (!L) return 0;
  auto* texture = luaHookSelf<Texture2D>(L, "kt.Texture2D", "tolua_kite_Texture2D_setTexParameters");
  const int argc = luaMethodArgCount(L);
  if (argc != 4)
    return luaL_error(L, "'setTexParameters' function of Texture2D wrong number of arguments: %d, was expecting %d\n",
                      argc, 4);
  Texture2D::TexParams params;
  params.minFilter = luaval_number_to_uint32(L, 2);
  params.magFilter = luaval_number_to_uint32(L, 3);
  params.wrapS = luaval_number_to_uint32(L, 4);
  params.wrapT = luaval_number_to_uint32(L, 5);
  texture->setTexParameters(params);
  return 0;
}

// ---- kt.TextureCache ----

// lua-form kt.TextureCache:addImageAsync (string file, function (texture)): called once, on the main thread, with the kt.Texture2D or nil
int textureCacheAddImageAsync(lua_State* L) {
  if (!L) return 0;
  auto* cache = luaHookSelf<TextureCache>(L, "kt.TextureCache", "lua_kite_TextureCache_addImageAsync");
  const int argc = luaMethodArgCount(L);
  if (argc != 2)
    return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.TextureCache:addImageAsync function of TextureCache", argc, 2);
  const char* path = tolua_tostring(L, 2, "");
  const std::string file = path ? path : "";
  auto handler = std::make_shared<LuaOneShotHandler>(L, toluafix_ref_function(L, 3, 0));
  cache->addImageAsync(file, [handler](Texture2D* texture) {
    handler->run([texture](lua_State* S) {
      if (texture) toluafix_pushusertype_ktobject(S, static_cast<int>(texture->_ID), &texture->_luaID, texture, "kt.Texture2D");
      else lua_pushnil(S);
      return 1;
    });
  });
  return 0;
}

// ---- kt.GLProgramState ----

// The offset is a byte offset into the bound vertex buffer; with no buffer
// bound GL would read it as a client address, so the call is refused.
// lua-form kt.GLProgramState:setVertexAttribPointer (string name, int size, int type, boolean normalized, int stride, int offset): a byte offset into the bound vertex buffer
int programStateSetVertexAttribPointer(lua_State* L) {
  auto* state = luaHookSelf<GLProgramState>(L, "kt.GLProgramState", "lua_kite_GLProgramState_setVertexAttribPointer");
  const int argc = luaMethodArgCount(L);
  if (argc != 6) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.GLProgramState:setVertexAttribPointer", argc, 6);
  std::string name;
  int size = 0, stride = 0;
  unsigned int type = 0;
  bool normalized = false;
  long offset = 0;
  if (!luaval_to_std_string(L, 2, &name) || !luaval_to_int32(L, 3, &size) || !luaval_to_uint32(L, 4, &type) ||
      !luaval_to_boolean(L, 5, &normalized) || !luaval_to_int32(L, 6, &stride) || !luaval_to_long(L, 7, &offset))
    return 0;
  GLint buffer = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  if (buffer == 0 || offset < 0) {
    log("GLProgramState:setVertexAttribPointer: %s needs a bound vertex buffer and an offset of 0 or more",
        name.c_str());
    return 0;
  }
  state->setVertexAttribPointer(name, size, type, normalized, stride,
                                reinterpret_cast<void*>(static_cast<intptr_t>(offset)));
  lua_settop(L, 1);
  return 1;
}

// ---- kt.Material and kt.Technique: lookups by index ----

// The element at index, nil (with a log line) outside the list.
template <class C, class E, const Vector<E*>& (C::*List)() const>
int elementAt(lua_State* L, const char* luaType, const char* name, const char* function, const char* elementType) {
  auto* owner = luaHookSelf<C>(L, luaType, function);
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_SP, name, argc, 1);
  ssize_t index = 0;
  if (!luaval_to_ssize(L, 2, &index)) return luaInvalidArguments(L, function);
  const Vector<E*>& list = (owner->*List)();
  if (index < 0 || index >= static_cast<ssize_t>(list.size())) {
    log("%s: no entry %ld of %ld", name, static_cast<long>(index), static_cast<long>(list.size()));
    lua_pushnil(L);
    return 1;
  }
  object_to_luaval(L, elementType, list.at(index));
  return 1;
}

int materialTechniqueByIndex(lua_State* L) {
  return elementAt<Material, Technique, &Material::getTechniques>(
      L, "kt.Material", "kt.Material:getTechniqueByIndex", "lua_kite_Material_getTechniqueByIndex", "kt.Technique");
}
int techniquePassByIndex(lua_State* L) {
  return elementAt<Technique, Pass, &Technique::getPasses>(L, "kt.Technique", "kt.Technique:getPassByIndex",
                                                           "lua_kite_Technique_getPassByIndex", "kt.Pass");
}

// ---- kt.Camera ----

// lua-form kt.Camera:unproject (Vec3 screenPoint) → Vec3 · (Size viewport, Vec3 source, Vec3 destination) → Vec3
int cameraUnproject(lua_State* L) {
  auto* camera = luaHookSelf<Camera>(L, "kt.Camera", "lua_kite_Camera_unproject");
  const int argc = luaMethodArgCount(L);
  if (argc == 3) {
    Size viewport;
    Vec3 source, destination;
    if (!luaval_to_size(L, 2, &viewport) || !luaval_to_vec3(L, 3, &source) || !luaval_to_vec3(L, 4, &destination))
      return 0;
    camera->unproject(viewport, &source, &destination);
    vec3_to_luaval(L, destination);
    return 1;
  }
  if (argc == 1) {
    Vec3 source;
    if (!luaval_to_vec3(L, 2, &source)) return luaInvalidArguments(L, "lua_kite_Camera_unproject");
    vec3_to_luaval(L, camera->unproject(source));
    return 1;
  }
  return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.Camera:unproject", argc, 3);
}

// ---- kt.OrbitCamera ----

// Three results: radius, zenith and azimuth of the action's camera (the
// three arguments only count).
// lua-form kt.OrbitCamera:sphericalRadius (any, any, any) → number radius, number zenith, number azimuth (three results)
int orbitCameraSphericalRadius(lua_State* L) {
  auto* orbit = luaHookSelf<OrbitCamera>(L, "kt.OrbitCamera", "lua_kite_OrbitCamera_sphericalRadius");
  const int argc = luaMethodArgCount(L);
  if (argc != 3) return luaWrongCount(L, KT_LUA_COUNT_SP, "kt.OrbitCamera:sphericalRadius", argc, 3);
  float radius = 0, zenith = 0, azimuth = 0;
  orbit->sphericalRadius(&radius, &zenith, &azimuth);
  lua_pushnumber(L, radius);
  lua_pushnumber(L, zenith);
  lua_pushnumber(L, azimuth);
  return 3;
}

}  // namespace

void luaAddRenderHooks(lua_State* L) {
  luaAddEntries(L, "kt.GLProgram",
                {{"create", luaGuarded<programCreate>},
                 {"getProgram", luaGuarded<programGetProgram>},
                 {"setUniformLocationF32", luaGuarded<programSetUniformF32>},
                 {"getUniform", luaGuarded<programGetUniform>},
                 {"setUniformLocationWithMatrix2fv", luaGuarded<setMatrix2fv>},
                 {"setUniformLocationWithMatrix3fv", luaGuarded<setMatrix3fv>},
                 {"setUniformLocationWithMatrix4fv", luaGuarded<setMatrix4fv>},
                 {"setUniformLocationWith2iv", luaGuarded<set2iv>},
                 {"setUniformLocationWith3iv", luaGuarded<set3iv>},
                 {"setUniformLocationWith4iv", luaGuarded<set4iv>},
                 {"getVertexAttrib", luaGuarded<programGetVertexAttrib>}});
  luaAddEntries(L, "kt.Texture2D", {{"setTexParameters", luaGuarded<textureSetTexParameters>}});
  luaAddEntries(L, "kt.GLProgramState", {{"setVertexAttribPointer", luaGuarded<programStateSetVertexAttribPointer>}});
  luaAddEntries(L, "kt.TextureCache", {{"addImageAsync", luaGuarded<textureCacheAddImageAsync>}});
  luaAddEntries(L, "kt.Camera", {{"unproject", luaGuarded<cameraUnproject>}});
  luaAddEntries(L, "kt.OrbitCamera", {{"sphericalRadius", orbitCameraSphericalRadius}});
  luaAddEntries(L, "kt.Material", {{"getTechniqueByIndex", luaGuarded<materialTechniqueByIndex>}});
  luaAddEntries(L, "kt.Technique", {{"getPassByIndex", luaGuarded<techniquePassByIndex>}});
}

}  // namespace kite
