// Conversions between Lua values and engine values, containers and objects.
// Every binding, generated or hand-written, converts through these. Readers
// (luaval_to_*) return false and report nothing; the calling binding raises
// the error. Writers (*_to_luaval) push exactly one value; a null state
// makes them do nothing.
#pragma once

#include <map>
#include <string>
#include <typeinfo>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "foundation/Map.h"
#include "foundation/Ref.h"
#include "foundation/Value.h"
#include "foundation/Vector.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "tolua++.h"

// Short class name ("Node") -> Lua type name ("kt.Node"); filled by the class
// registrations, read by the script-side cast of the deprecated bindings.
extern std::unordered_map<std::string, std::string> g_typeCast;

namespace kitestudio {
namespace timeline {
struct AnimationInfo;
}  // namespace timeline
}  // namespace kitestudio

namespace kite {

class Vec2;
class Vec3;
class Vec4;
class Quaternion;
class Mat4;
class Size;
class Rect;
struct Color3B;
struct Color4B;
struct Color4F;
struct BlendFunc;
struct AffineTransform;
struct _ttfConfig;
struct FontDefinition;
struct Uniform;
struct VertexAttrib;
struct PhysicsMaterial;
struct PhysicsRayCastInfo;
struct PhysicsContactData;
struct MeshVertexAttrib;

// Deepest nesting of tables a container reader follows; deeper tables (and
// every table that contains itself) are refused.
constexpr int KT_LUA_VALUE_MAX_DEPTH = 64;

// The absolute form of a stack index (pseudo-indexes unchanged).
int luaval_abs_index(lua_State* L, int lo);
// The text of the string or number at lo, read from a copy so that the slot
// keeps its type (a number key driving a traversal stays a number).
std::string luaval_text(lua_State* L, int lo);

// Scalars. A number or a numeric string; integer forms truncate toward zero
// and saturate, NaN gives 0.
bool luaval_to_number(lua_State* L, int lo, double* outValue, const char* funcName = "");
bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char* funcName = "");
bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char* funcName = "");
bool luaval_to_uint16(lua_State* L, int lo, unsigned short* outValue, const char* funcName = "");
bool luaval_to_ushort(lua_State* L, int lo, unsigned short* outValue, const char* funcName = "");
bool luaval_to_long(lua_State* L, int lo, long* outValue, const char* funcName = "");
bool luaval_to_ssize(lua_State* L, int lo, ssize_t* outValue, const char* funcName = "");
bool luaval_to_long_long(lua_State* L, int lo, long long* outValue, const char* funcName = "");
bool luaval_to_ulong(lua_State* L, int lo, unsigned long* outValue, const char* funcName = "");
// A number read as tolua_tonumber reads it (def when the argument is absent,
// 0 for a value that is no number) for an integer: truncated toward zero and
// saturated, NaN as 0. Hand-written bindings that take a number without a
// type check read their integers through these.
int32_t luaval_number_to_int32(lua_State* L, int lo, int32_t def = 0);
uint32_t luaval_number_to_uint32(lua_State* L, int lo, uint32_t def = 0);
int64_t luaval_number_to_int64(lua_State* L, int lo, int64_t def = 0);
// A boolean, or nil read as false.
bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char* funcName = "");
// A string, a number as its Lua text, or nil read as the empty string.
bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char* funcName = "");

// Records: a table with fixed string keys; an absent key reads as its default.
bool luaval_to_vec2(lua_State* L, int lo, Vec2* outValue, const char* funcName = "");
bool luaval_to_vec3(lua_State* L, int lo, Vec3* outValue, const char* funcName = "");
bool luaval_to_vec4(lua_State* L, int lo, Vec4* outValue, const char* funcName = "");
bool luaval_to_quaternion(lua_State* L, int lo, Quaternion* outValue, const char* funcName = "");
bool luaval_to_size(lua_State* L, int lo, Size* outValue, const char* funcName = "");
bool luaval_to_rect(lua_State* L, int lo, Rect* outValue, const char* funcName = "");
bool luaval_to_color3b(lua_State* L, int lo, Color3B* outValue, const char* funcName = "");
bool luaval_to_color4b(lua_State* L, int lo, Color4B* outValue, const char* funcName = "");
bool luaval_to_color4f(lua_State* L, int lo, Color4F* outValue, const char* funcName = "");
// {density=, restitution=, friction=}, missing keys reading as 0.
bool luaval_to_physics_material(lua_State* L, int lo, PhysicsMaterial* outValue, const char* funcName = "");
bool luaval_to_blendfunc(lua_State* L, int lo, BlendFunc* outValue, const char* funcName = "");
// {minFilter=, magFilter=, wrapS=, wrapT=} (GL enumerants), missing keys reading as 0.
bool luaval_to_texparams(lua_State* L, int lo, Texture2D::TexParams* outValue, const char* funcName = "");
// Every key must be present; fields before the first absent one are written.
bool luaval_to_affinetransform(lua_State* L, int lo, AffineTransform* outValue,
                               const char* funcName = "");
// A label's TrueType configuration. The custom glyphs point at a copy that
// lives as long as the process (labels keep the record and apply it again).
bool luaval_to_ttfconfig(lua_State* L, int lo, _ttfConfig* outValue, const char* funcName = "");
// A system-font description; missing fields (or a value that is no table)
// give font "Arial", size 32 and the record's defaults. Always true.
bool luaval_to_fontdefinition(lua_State* L, int lo, FontDefinition* outValue, const char* funcName = "");

// Sequences: 1-based arrays.
// Exactly 16 entries in storage order; non-numeric entries read as 0.
bool luaval_to_mat4(lua_State* L, int lo, Mat4* outValue, const char* funcName = "");
// A new Vec2 array (delete[] by the caller) and its count; an empty table
// leaves both outputs untouched.
bool luaval_to_array_of_vec2(lua_State* L, int lo, Vec2** points, int* numPoints,
                             const char* funcName = "");
// Append the string or number entries; others are skipped.
bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* ret,
                                 const char* funcName = "");
bool luaval_to_std_vector_int(lua_State* L, int lo, std::vector<int>* ret, const char* funcName = "");
bool luaval_to_std_vector_float(lua_State* L, int lo, std::vector<float>* ret,
                                const char* funcName = "");
bool luaval_to_std_map_string_string(lua_State* L, int lo, std::map<std::string, std::string>* ret,
                                     const char* funcName = "");

void vec2_to_luaval(lua_State* L, const Vec2& vec2);
void vec3_to_luaval(lua_State* L, const Vec3& vec3);
void vec4_to_luaval(lua_State* L, const Vec4& vec4);
void quaternion_to_luaval(lua_State* L, const Quaternion& inValue);
void size_to_luaval(lua_State* L, const Size& sz);
void physics_material_to_luaval(lua_State* L, const PhysicsMaterial& material);
// {shape=, start=, ended=, contact=, normal=, fraction=}; the shape under its
// registered type (else "kt.PhysicsShape"), nil for none.
void physics_raycastinfo_to_luaval(lua_State* L, const PhysicsRayCastInfo& info);
// {points=, normal=, POINT_MAX=4}; nothing is pushed for null.
void physics_contactdata_to_luaval(lua_State* L, const PhysicsContactData* data);
// A timeline clip {name=, startIndex=, endIndex=}: a table only; a name that
// is neither string nor number reads as "", an index that is no number as 0.
bool luaval_to_animationInfo(lua_State* L, int lo, kitestudio::timeline::AnimationInfo* outValue,
                             const char* funcName = "");
void animationInfo_to_luaval(lua_State* L, const kitestudio::timeline::AnimationInfo& info);
void rect_to_luaval(lua_State* L, const Rect& rt);
void color3b_to_luaval(lua_State* L, const Color3B& cc);
void color4b_to_luaval(lua_State* L, const Color4B& cc);
void color4f_to_luaval(lua_State* L, const Color4F& cc);
void blendfunc_to_luaval(lua_State* L, const BlendFunc& func);
void affinetransform_to_luaval(lua_State* L, const AffineTransform& inValue);
void ttfconfig_to_luaval(lua_State* L, const _ttfConfig& config);
void fontdefinition_to_luaval(lua_State* L, const FontDefinition& def);
void mat4_to_luaval(lua_State* L, const Mat4& mat);
// A count of 0 or less gives an empty table.
void vec2_array_to_luaval(lua_State* L, const Vec2* points, int count);
void ktvector_std_string_to_luaval(lua_State* L, const std::vector<std::string>& inValue);
void ktvector_float_to_luaval(lua_State* L, const std::vector<float>& inValue);
void std_vector_vec3_to_luaval(lua_State* L, const std::vector<Vec3>& inValue);
// {size=, type=, vertexAttrib=, attribSizeBytes=}.
void mesh_vertex_attrib_to_luaval(lua_State* L, const MeshVertexAttrib& attrib);
// Shader program queries: {location, size, type, name} and {index, size, type, name}.
void uniform_to_luaval(lua_State* L, const Uniform& uniform);
void vertexattrib_to_luaval(lua_State* L, const VertexAttrib& verAttrib);

// Value and its containers. A table with an entry 1 reads as a vector, any
// other table as a map; nil, functions and userdata have no Value form and
// are skipped.
bool luaval_to_ktvalue(lua_State* L, int lo, Value* ret, const char* funcName = "");
bool luaval_to_ktvaluevector(lua_State* L, int lo, ValueVector* ret, const char* funcName = "");
bool luaval_to_ktvaluemap(lua_State* L, int lo, ValueMap* ret, const char* funcName = "");
bool luaval_to_ktvaluemapintkey(lua_State* L, int lo, ValueMapIntKey* ret, const char* funcName = "");
// The form of a table a save writes: read strictly, so that it comes back as
// the script wrote it. False when anything would be lost or changed (a
// function or engine object, a string key beside array entries, an array
// entry after a gap, a number key in a map, text a file cannot hold, a table
// nested too deeply); *where then names the key path as a script writes it
// ("inventory.slots[3]") and what is wrong. Otherwise the rules above.
bool luaval_to_saved_ktvaluemap(lua_State* L, int lo, ValueMap* ret, std::string* where);
bool luaval_to_saved_ktvaluevector(lua_State* L, int lo, ValueVector* ret, std::string* where);
// The call's arguments from stack index 2 on (index 1 holds the receiver).
bool luavals_variadic_to_ktvaluevector(lua_State* L, int argc, ValueVector* ret);

void ktvalue_to_luaval(lua_State* L, const Value& inValue);
void ktvaluevector_to_luaval(lua_State* L, const ValueVector& inValue);
void ktvaluemap_to_luaval(lua_State* L, const ValueMap& inValue);
void ktvaluemapintkey_to_luaval(lua_State* L, const ValueMapIntKey& inValue);

// Engine objects. Objects of classes derived from Ref travel as their one
// userdata (see tolua_fix.h), others as plain tolua++ userdata. A table whose
// ".c_instance" is a userdata stands for that userdata.

// True for nil, for an absent argument when def is non-zero, and for a
// userdata (or a table standing for one, which it replaces on the stack) of
// type or a type derived from it.
bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def);

// The Lua type registered for the class itself, or null.
const char* luaRegisteredType(const std::type_info& type);
template <class T>
const char* luaval_registered_type() {
  return luaRegisteredType(typeid(T));
}

// Whether this state has a class metatable for luaType (false for null).
bool luaval_type_registered(lua_State* L, const char* luaType);

// Pushes obj under its most-derived registered Lua type, type failing that;
// nil for a null object. When neither type is registered nothing is pushed
// and the result is false.
template <class T>
bool object_to_luaval(lua_State* L, const char* type, T* obj) {
  if (!L) return false;
  if (!obj) {
    lua_pushnil(L);
    return true;
  }
  const char* luaType = getLuaTypeName(obj, type);
  if (!luaval_type_registered(L, luaType)) return false;
  if constexpr (std::is_base_of<Ref, T>::value) {
    Ref* ref = const_cast<Ref*>(static_cast<const Ref*>(obj));
    toluafix_pushusertype_ktobject(L, static_cast<int>(ref->_ID), &ref->_luaID, ref, luaType);
  } else {
    tolua_pushusertype(L, const_cast<void*>(static_cast<const void*>(obj)), luaType);
  }
  return true;
}

// The userdata's pointer as a T pointer. Engine objects are stored by their
// Ref address and cast from it, so a T whose Ref base is not first is still
// found; an object that is not a T gives false.
template <class T>
bool luaval_userdata_as(void* p, T** out) {
  if constexpr (std::is_base_of<Ref, T>::value) {
    if (!p) {
      *out = nullptr;
      return true;
    }
    T* obj = dynamic_cast<T*>(static_cast<Ref*>(p));
    if (!obj) return false;
    *out = obj;
  } else {
    *out = static_cast<T*>(p);
  }
  return true;
}

// Reads the object of Lua type type (or derived) at lo; nil and a destroyed
// object read as null. False, with the output untouched, for anything else.
template <class T>
bool luaval_to_object(lua_State* L, int lo, const char* type, T** ret, const char* funcName = "") {
  (void)funcName;
  if (!L || !ret) return false;
  lo = luaval_abs_index(L, lo);
  if (lo > lua_gettop(L)) return false;
  if (!luaval_is_usertype(L, lo, type, 0)) return false;
  void* p = lua_isnil(L, lo) ? nullptr : *static_cast<void**>(lua_touserdata(L, lo));
  return luaval_userdata_as(p, ret);
}

// Pushes the engine object obj under the registered type of its class, as
// an entry of the table on the top; false when its class is not registered.
bool luaval_push_registered(lua_State* L, Ref* obj);

// A dense array of the elements whose class is registered, in order.
template <class T>
void ktvector_to_luaval(lua_State* L, const Vector<T*>& inValue) {
  if (!L) return;
  lua_newtable(L);
  int index = 1;
  for (T* obj : inValue) {
    if (!luaval_push_registered(L, obj)) continue;
    lua_rawseti(L, -2, index++);
  }
}

template <class T>
void ktmap_string_key_to_luaval(lua_State* L, const Map<std::string, T*>& inValue) {
  if (!L) return;
  lua_newtable(L);
  for (const auto& e : inValue) {
    lua_pushlstring(L, e.first.data(), e.first.size());
    if (luaval_push_registered(L, e.second)) lua_rawset(L, -3);
    else lua_pop(L, 1);
  }
}

// Appends the live objects of the array's userdata entries (other entries
// are skipped). A userdata that is not of T's registered Lua type, or of a
// type derived from it, refuses the whole table: false, nothing appended.
template <class T>
bool luaval_to_ktvector(lua_State* L, int lo, Vector<T*>* ret, const char* funcName = "") {
  (void)funcName;
  if (!L || !ret) return false;
  lo = luaval_abs_index(L, lo);
  if (!lua_istable(L, lo)) return false;
  const char* elementType = luaval_registered_type<T>();
  std::vector<T*> found;
  size_t len = lua_objlen(L, lo);
  for (size_t i = 1; i <= len; ++i) {
    lua_pushinteger(L, static_cast<lua_Integer>(i));
    lua_gettable(L, lo);
    int entry = lua_gettop(L);  // tolua++ needs an absolute index
    if (lua_isuserdata(L, entry) && !lua_islightuserdata(L, entry)) {
      tolua_Error err;
      T* obj = nullptr;
      if (!elementType || !tolua_isusertype(L, entry, elementType, 0, &err) ||
          !luaval_userdata_as(*static_cast<void**>(lua_touserdata(L, entry)), &obj)) {
        lua_pop(L, 1);
        return false;
      }
      if (obj) found.push_back(obj);
    }
    lua_pop(L, 1);
  }
  for (T* obj : found) ret->pushBack(obj);
  return true;
}

}  // namespace kite
