/*
 * Converts between Lua stack values and engine value types, containers and Ref objects. Readers
 * make the index absolute and fetch each key or 1-based entry with lua_gettable, so __index
 * metamethods apply. They convert each value and pop it, leaving the stack as they found it.
 * Writers build a presized table with raw sets. Records in both directions are driven by key lists
 * (FieldIn, FieldOut) through readRecord and pushRecord. Object pushes map a C++ type name to its
 * Lua type in g_luaType through findLuaType, and luaRegisterFreshType extends that map by aliasing
 * a new type to an already registered class.
 */
#include "scripting/lua-bindings/manual/LuaConversions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>

#include "foundation/AffineTransform.h"
#include "foundation/Geometry.h"
#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/Types.h"
#include "foundation/Utils.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"
#include "renderer/GLProgram.h"
#include "renderer/MeshVertexSource.h"

namespace {
// The Lua type registered for a run-time type name; the key's buffer is
// reused, so a look-up builds no string.
const std::string* findLuaType(const char* name) {
  // One buffer per thread, so look-ups on different threads do not share it; the returned pointer
  // is into g_luaType, not this buffer, and unordered_map element pointers stay valid across
  // rehashing.
  thread_local std::string key;
  key.assign(name);
  auto it = g_luaType.find(key);
  return it == g_luaType.end() ? nullptr : &it->second;
}
}  // namespace

// Falls back to the caller's type when the dynamic type has no registered Lua name, so an
// unregistered subclass passed with "kt.Node" is pushed as "kt.Node".
const char* luaTypeNameOf(const std::type_info& dynamicType, const char* type) {
  const std::string* found = findLuaType(dynamicType.name());
  return found ? found->c_str() : type;
}

namespace kite {

// Matches the exact type_info name only; registered base classes are not consulted, so an
// unregistered subclass gives null.
const char* luaRegisteredType(const std::type_info& type) {
  const std::string* found = findLuaType(type.name());
  return found ? found->c_str() : nullptr;
}

void luaRegisterFreshType(const std::type_info& fresh, const std::type_info& cls) {
  // Does nothing when cls has no entry; otherwise fresh gets cls's Lua type, replacing any earlier
  // entry for fresh.
  if (const char* type = luaRegisteredType(cls)) g_luaType[fresh.name()] = type;
}

bool luaval_type_registered(lua_State* L, const char* luaType) {
  if (!L || !luaType || !*luaType) return false;
  // luaL_getmetatable pushes the registry entry for luaType, nil when no class was registered
  // under it; the pop keeps the stack balanced either way.
  luaL_getmetatable(L, luaType);
  const bool known = lua_istable(L, -1);
  lua_pop(L, 1);
  return known;
}

bool luaval_push_registered(lua_State* L, Ref* obj) {
  if (!obj) return false;
  // typeid on the dereferenced Ref yields the most-derived class because Ref is polymorphic;
  // unlike object_to_luaval there is no fallback type here.
  const char* type = luaRegisteredType(typeid(*obj));
  if (!type) return false;
  toluafix_pushusertype_ktobject(L, static_cast<int>(obj->_ID), &obj->_luaID, obj, type);
  return true;
}


namespace {

// Integer helpers go through utils::truncateTo so every reader converts doubles the same way.
int toInt32(double d) { return utils::truncateTo<int32_t>(d); }

uint8_t toByte(double d) { return utils::truncateTo<uint8_t>(d); }

// Selects how store writes a field; it must match the real type behind FieldIn::dst.
enum class Field { FLOAT, BYTE, UINT32 };

// One record key: where its value goes, as which kind, and the value written when the key is nil,
// such as 255 for Color4B alpha.
struct FieldIn {
  const char* key;
  Field kind;
  void* dst;
  double absent;
};

void store(const FieldIn& f, double d) {
  switch (f.kind) {
    case Field::FLOAT: *static_cast<float*>(f.dst) = static_cast<float>(d); break;
    case Field::BYTE: *static_cast<uint8_t*>(f.dst) = toByte(d); break;
    case Field::UINT32: *static_cast<uint32_t*>(f.dst) = utils::truncateTo<uint32_t>(d); break;
  }
}

// Reads a record table at lo; every field is written, absent ones with their default.
bool readRecord(lua_State* L, int lo, void* out, std::initializer_list<FieldIn> fields) {
  if (!L || !out) return false;
  // Made absolute before any push: with lo = -1, pushing the key would otherwise make -1 name the
  // key itself.
  lo = luaval_abs_index(L, lo);
  if (!lua_istable(L, lo)) return false;
  for (const FieldIn& f : fields) {
    lua_pushstring(L, f.key);
    lua_gettable(L, lo);
    // lua_gettable runs __index, so inherited fields count; a present value that is not a number
    // reads as 0 through lua_tonumber, not as the default.
    store(f, lua_isnil(L, -1) ? f.absent : lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  return true;
}

struct FieldOut {
  const char* key;
  double value;
};

// Sized up front: a table grown field by field reallocates its part on the
// way.
void pushRecord(lua_State* L, std::initializer_list<FieldOut> fields) {
  // Hash part sized to the key count, 4 for a Rect; keys go in with lua_rawset, bypassing
  // metamethods on the new table.
  lua_createtable(L, 0, static_cast<int>(fields.size()));
  for (const FieldOut& f : fields) {
    lua_pushstring(L, f.key);
    lua_pushnumber(L, f.value);
    lua_rawset(L, -3);
  }
}

// Pushes t[i] with the ordinary lookup.
void getIndexed(lua_State* L, int lo, int i) {
  // lua_gettable rather than a raw get, so a proxy table with __index still yields entries; lo
  // must be absolute because the pushed integer shifts negative indexes.
  lua_pushinteger(L, i);
  lua_gettable(L, lo);
}

bool readNumber(lua_State* L, int lo, double* out) {
  if (!L || !out) return false;
  // One look-up: a number, or a string that reads as one.
  int isNumber = 0;
  const double d = lua_tonumberx(L, lo, &isNumber);
  // Booleans, nil and non-numeric strings such as "abc" fail here, leaving *out untouched.
  if (!isNumber) return false;
  *out = d;
  return true;
}

template <class I>
bool readInteger(lua_State* L, int lo, I* out) {
  double d;
  if (!out || !readNumber(L, lo, &d)) return false;
  *out = utils::truncateTo<I>(d);
  return true;
}

bool isText(lua_State* L, int lo) {
  // Numbers count as text because lua_tolstring can render them, 7 becoming "7".
  int t = lua_type(L, lo);
  return t == LUA_TSTRING || t == LUA_TNUMBER;
}

bool sequenceTable(lua_State* L, int& lo) {
  if (!L) return false;
  lo = luaval_abs_index(L, lo);
  // An index above the top names an absent argument and is refused; pseudo-indexes stay negative
  // and pass this test.
  if (lo > lua_gettop(L)) return false;
  return lua_istable(L, lo);
}

// Appends convert(entry) for the string or number entries 1 to the length.
template <class Vec, class Convert>
bool readTextEntries(lua_State* L, int lo, Vec* ret, Convert convert) {
  if (!ret || !sequenceTable(L, lo)) return false;
  // lua_objlen gives the sequence border: for {"a", {}, 7} it is 3, and only entries 1 and 3 are
  // appended, the table at 2 being skipped.
  size_t len = lua_objlen(L, lo);
  for (size_t i = 1; i <= len; ++i) {
    getIndexed(L, lo, static_cast<int>(i));
    // The entry is passed by absolute index so the converter's own pushes cannot shift it.
    if (isText(L, -1)) ret->push_back(convert(lua_gettop(L)));
    lua_pop(L, 1);
  }
  return true;
}

}  // namespace

int luaval_abs_index(lua_State* L, int lo) {
  // Only ordinary negative indexes are rebased: with 5 values on the stack, -2 becomes 5 - 2 + 1 =
  // 4; positive indexes and pseudo-indexes pass through.
  if (lo < 0 && lo > LUA_REGISTRYINDEX) return lua_gettop(L) + lo + 1;
  return lo;
}

std::string luaval_text(lua_State* L, int lo) {
  lua_pushvalue(L, lo);
  size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  // A value that is neither string nor number gives null from lua_tolstring and yields an empty
  // string; the explicit length keeps embedded zero bytes.
  std::string text(s ? s : "", s ? len : 0);
  lua_pop(L, 1);
  return text;
}

bool luaval_to_number(lua_State* L, int lo, double* outValue, const char*) {
  return readNumber(L, lo, outValue);
}

bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char*) {
  double d;
  if (!outValue || !readNumber(L, lo, &d)) return false;
  *outValue = toInt32(d);
  return true;
}

bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char*) {
  return readInteger(L, lo, outValue);
}

bool luaval_to_uint16(lua_State* L, int lo, unsigned short* outValue, const char*) {
  return readInteger(L, lo, outValue);
}

bool luaval_to_ushort(lua_State* L, int lo, unsigned short* outValue, const char* funcName) {
  return luaval_to_uint16(L, lo, outValue, funcName);
}

bool luaval_to_long(lua_State* L, int lo, long* outValue, const char*) {
  return readInteger(L, lo, outValue);
}

bool luaval_to_ssize(lua_State* L, int lo, ssize_t* outValue, const char* funcName) {
  static_assert(sizeof(ssize_t) == sizeof(long), "ssize_t is a long");
  // The assertion makes the reinterpret_cast target the same size, so the long reader writes
  // exactly the ssize_t's bytes.
  return luaval_to_long(L, lo, reinterpret_cast<long*>(outValue), funcName);
}

bool luaval_to_long_long(lua_State* L, int lo, long long* outValue, const char*) {
  return readInteger(L, lo, outValue);
}

bool luaval_to_ulong(lua_State* L, int lo, unsigned long* outValue, const char*) {
  return readInteger(L, lo, outValue);
}

int32_t luaval_number_to_int32(lua_State* L, int lo, int32_t def) {
  return utils::truncateTo<int32_t>(tolua_tonumber(L, lo, def));
}

uint32_t luaval_number_to_uint32(lua_State* L, int lo, uint32_t def) {
  return utils::truncateTo<uint32_t>(tolua_tonumber(L, lo, def));
}

int64_t luaval_number_to_int64(lua_State* L, int lo, int64_t def) {
  // The default travels as a double, so a def beyond 2^53 in magnitude is rounded before
  // truncation.
  return utils::truncateTo<int64_t>(tolua_tonumber(L, lo, static_cast<double>(def)));
}

bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char*) {
  if (!L || !outValue) return false;
  // nil is accepted as false so optional flags can be omitted; a number such as 0 is not a boolean
  // and is refused.
  if (lua_isnil(L, lo)) {
    *outValue = false;
    return true;
  }
  if (!lua_isboolean(L, lo)) return false;
  *outValue = lua_toboolean(L, lo) != 0;
  return true;
}

bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char*) {
  if (!L || !outValue) return false;
  if (lua_isnil(L, lo)) {
    outValue->clear();
    return true;
  }
  // Tables, booleans and userdata are refused, leaving *outValue as it was.
  if (!isText(L, lo)) return false;
  *outValue = luaval_text(L, lo);
  return true;
}

bool luaval_to_vec2(lua_State* L, int lo, Vec2* o, const char*) {
  if (!o) return false;
  // Absent keys become 0, so {x = 3} reads as (3, 0).
  return readRecord(L, lo, o, {{"x", Field::FLOAT, &o->x, 0}, {"y", Field::FLOAT, &o->y, 0}});
}

bool luaval_to_vec3(lua_State* L, int lo, Vec3* o, const char*) {
  if (!o) return false;
  return readRecord(L, lo, o,
                    {{"x", Field::FLOAT, &o->x, 0}, {"y", Field::FLOAT, &o->y, 0}, {"z", Field::FLOAT, &o->z, 0}});
}

bool luaval_to_vec4(lua_State* L, int lo, Vec4* o, const char*) {
  if (!o) return false;
  return readRecord(L, lo, o,
                    {{"x", Field::FLOAT, &o->x, 0}, {"y", Field::FLOAT, &o->y, 0},
                     {"z", Field::FLOAT, &o->z, 0}, {"w", Field::FLOAT, &o->w, 0}});
}

bool luaval_to_quaternion(lua_State* L, int lo, Quaternion* o, const char*) {
  if (!o) return false;
  return readRecord(L, lo, o,
                    {{"x", Field::FLOAT, &o->x, 0}, {"y", Field::FLOAT, &o->y, 0},
                     {"z", Field::FLOAT, &o->z, 0}, {"w", Field::FLOAT, &o->w, 0}});
}

bool luaval_to_size(lua_State* L, int lo, Size* o, const char*) {
  if (!o) return false;
  return readRecord(L, lo, o,
                    {{"width", Field::FLOAT, &o->width, 0}, {"height", Field::FLOAT, &o->height, 0}});
}

bool luaval_to_rect(lua_State* L, int lo, Rect* o, const char*) {
  if (!o) return false;
  return readRecord(L, lo, o,
                    {{"x", Field::FLOAT, &o->origin.x, 0}, {"y", Field::FLOAT, &o->origin.y, 0},
                     {"width", Field::FLOAT, &o->size.width, 0},
                     {"height", Field::FLOAT, &o->size.height, 0}});
}

bool luaval_to_physics_material(lua_State* L, int lo, PhysicsMaterial* o, const char*) {
  if (!o) return false;
  return readRecord(L, lo, o,
                    {{"density", Field::FLOAT, &o->density, 0},
                     {"restitution", Field::FLOAT, &o->restitution, 0},
                     {"friction", Field::FLOAT, &o->friction, 0}});
}

bool luaval_to_color3b(lua_State* L, int lo, Color3B* o, const char*) {
  if (!o) return false;
  return readRecord(L, lo, o,
                    {{"r", Field::BYTE, &o->r, 0}, {"g", Field::BYTE, &o->g, 0}, {"b", Field::BYTE, &o->b, 0}});
}

bool luaval_to_color4b(lua_State* L, int lo, Color4B* o, const char*) {
  if (!o) return false;
  // Only alpha defaults to 255, so {r = 255} reads as opaque red; each channel passes through
  // toByte.
  return readRecord(L, lo, o,
                    {{"r", Field::BYTE, &o->r, 0}, {"g", Field::BYTE, &o->g, 0},
                     {"b", Field::BYTE, &o->b, 0}, {"a", Field::BYTE, &o->a, 255}});
}

bool luaval_to_color4f(lua_State* L, int lo, Color4F* o, const char*) {
  if (!o) return false;
  return readRecord(L, lo, o,
                    {{"r", Field::FLOAT, &o->r, 0}, {"g", Field::FLOAT, &o->g, 0},
                     {"b", Field::FLOAT, &o->b, 0}, {"a", Field::FLOAT, &o->a, 0}});
}

bool luaval_to_blendfunc(lua_State* L, int lo, BlendFunc* o, const char*) {
  if (!o) return false;
  return readRecord(L, lo, o, {{"src", Field::UINT32, &o->src, 0}, {"dst", Field::UINT32, &o->dst, 0}});
}

bool luaval_to_texparams(lua_State* L, int lo, Texture2D::TexParams* o, const char*) {
  if (!o) return false;
  return readRecord(L, lo, o,
                    {{"minFilter", Field::UINT32, &o->minFilter, 0}, {"magFilter", Field::UINT32, &o->magFilter, 0},
                     {"wrapS", Field::UINT32, &o->wrapS, 0}, {"wrapT", Field::UINT32, &o->wrapT, 0}});
}

bool luaval_to_affinetransform(lua_State* L, int lo, AffineTransform* o, const char*) {
  if (!L || !o) return false;
  lo = luaval_abs_index(L, lo);
  if (!lua_istable(L, lo)) return false;
  // No defaults here, unlike the readRecord readers: the loop returns on the first nil key.
  const std::pair<const char*, float*> fields[] = {{"a", &o->a}, {"b", &o->b},   {"c", &o->c},
                                                   {"d", &o->d}, {"tx", &o->tx}, {"ty", &o->ty}};
  for (const auto& f : fields) {
    lua_pushstring(L, f.first);
    lua_gettable(L, lo);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      return false;
    }
    *f.second = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  return true;
}

bool luaval_to_mat4(lua_State* L, int lo, Mat4* outValue, const char*) {
  if (!L || !outValue) return false;
  lo = luaval_abs_index(L, lo);
  // The length must be exactly 16, so a 15-entry table or one with a 17th entry is refused before
  // anything is written.
  if (!lua_istable(L, lo) || lua_objlen(L, lo) != 16) return false;
  for (int i = 0; i < 16; ++i) {
    getIndexed(L, lo, i + 1);
    // m[0] comes from t[1] and so on; a non-number entry becomes 0 rather than failing the read.
    outValue->m[i] = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
    lua_pop(L, 1);
  }
  return true;
}

bool luaval_to_array_of_vec2(lua_State* L, int lo, Vec2** points, int* numPoints, const char*) {
  if (!L || !points || !numPoints) return false;
  lo = luaval_abs_index(L, lo);
  if (!lua_istable(L, lo)) return false;
  size_t len = lua_objlen(L, lo);
  if (len == 0) return true;
  // Guards the narrowing to int that numPoints and the loop counter need.
  if (len > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  int n = static_cast<int>(len);
  // Held until handed over: a metamethod of the list may raise mid-way.
  std::unique_ptr<Vec2[]> array(new Vec2[n]);
  for (int i = 1; i <= n; ++i) {
    getIndexed(L, lo, i);
    // One non-table entry refuses the whole list; returning frees the buffer through unique_ptr
    // and leaves both outputs untouched.
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      return false;
    }
    // Its result can be ignored: the entry was just checked to be a table, and with a non-null
    // output that is the only thing luaval_to_vec2 checks.
    luaval_to_vec2(L, lua_gettop(L), &array[i - 1]);
    lua_pop(L, 1);
  }
  *numPoints = n;
  *points = array.release();
  return true;
}

bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* ret, const char*) {
  return readTextEntries(L, lo, ret, [&](int entry) { return luaval_text(L, entry); });
}

bool luaval_to_std_vector_int(lua_State* L, int lo, std::vector<int>* ret, const char*) {
  return readTextEntries(L, lo, ret, [&](int entry) { return utils::truncateTo<int32_t>(lua_tonumber(L, entry)); });
}

bool luaval_to_std_vector_float(lua_State* L, int lo, std::vector<float>* ret, const char*) {
  return readTextEntries(L, lo, ret, [&](int entry) { return static_cast<float>(lua_tonumber(L, entry)); });
}

bool luaval_to_std_map_string_string(lua_State* L, int lo, std::map<std::string, std::string>* ret,
                                     const char*) {
  // sequenceTable makes lo absolute, which lua_next needs once the nil key is pushed above the
  // table.
  if (!ret || !sequenceTable(L, lo)) return false;
  lua_pushnil(L);
  while (lua_next(L, lo) != 0) {
    // Both sides are read through luaval_text copies, because converting a number key in place
    // would break lua_next; a number key 1 and a string key "1" collapse to one entry, the one
    // lua_next visits last winning.
    if (isText(L, -2) && isText(L, -1)) (*ret)[luaval_text(L, -2)] = luaval_text(L, -1);
    // Pops only the value; the key stays for lua_next to continue from.
    lua_pop(L, 1);
  }
  return true;
}

void vec2_to_luaval(lua_State* L, const Vec2& v) {
  if (L) pushRecord(L, {{"x", v.x}, {"y", v.y}});
}

void vec3_to_luaval(lua_State* L, const Vec3& v) {
  if (L) pushRecord(L, {{"x", v.x}, {"y", v.y}, {"z", v.z}});
}

void vec4_to_luaval(lua_State* L, const Vec4& v) {
  if (L) pushRecord(L, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
}

void quaternion_to_luaval(lua_State* L, const Quaternion& q) {
  if (L) pushRecord(L, {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}});
}

void size_to_luaval(lua_State* L, const Size& s) {
  if (L) pushRecord(L, {{"width", s.width}, {"height", s.height}});
}

void physics_material_to_luaval(lua_State* L, const PhysicsMaterial& m) {
  if (L) pushRecord(L, {{"density", m.density}, {"restitution", m.restitution}, {"friction", m.friction}});
}

void physics_raycastinfo_to_luaval(lua_State* L, const PhysicsRayCastInfo& info) {
  if (!L) return;
  // Six hash slots, one each for shape, start, ended, contact, normal and fraction.
  lua_createtable(L, 0, 6);
  lua_pushstring(L, "shape");
  // object_to_luaval pushes nothing when the type is unregistered, so nil fills the value slot
  // that lua_rawset expects.
  if (!object_to_luaval(L, "kt.PhysicsShape", info.shape)) lua_pushnil(L);
  lua_rawset(L, -3);
  const std::pair<const char*, const Vec2*> points[] = {
      {"start", &info.start}, {"ended", &info.end}, {"contact", &info.contact}, {"normal", &info.normal}};
  for (const auto& p : points) {
    lua_pushstring(L, p.first);
    vec2_to_luaval(L, *p.second);
    lua_rawset(L, -3);
  }
  lua_pushstring(L, "fraction");
  lua_pushnumber(L, info.fraction);
  lua_rawset(L, -3);
}

void physics_contactdata_to_luaval(lua_State* L, const PhysicsContactData* data) {
  if (!L || !data) return;
  lua_createtable(L, 0, 3);
  lua_pushstring(L, "points");
  // Only the first count points are exported; POINT_MAX tells a script the capacity.
  vec2_array_to_luaval(L, data->points, data->count);
  lua_rawset(L, -3);
  lua_pushstring(L, "normal");
  vec2_to_luaval(L, data->normal);
  lua_rawset(L, -3);
  lua_pushstring(L, "POINT_MAX");
  lua_pushnumber(L, PhysicsContactData::POINT_MAX);
  lua_rawset(L, -3);
}

void rect_to_luaval(lua_State* L, const Rect& r) {
  if (L)
    pushRecord(L, {{"x", r.origin.x}, {"y", r.origin.y}, {"width", r.size.width}, {"height", r.size.height}});
}

void color3b_to_luaval(lua_State* L, const Color3B& c) {
  if (L) pushRecord(L, {{"r", double(c.r)}, {"g", double(c.g)}, {"b", double(c.b)}});
}

void color4b_to_luaval(lua_State* L, const Color4B& c) {
  if (L) pushRecord(L, {{"r", double(c.r)}, {"g", double(c.g)}, {"b", double(c.b)}, {"a", double(c.a)}});
}

void color4f_to_luaval(lua_State* L, const Color4F& c) {
  if (L) pushRecord(L, {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}});
}

void blendfunc_to_luaval(lua_State* L, const BlendFunc& f) {
  if (L) pushRecord(L, {{"src", double(f.src)}, {"dst", double(f.dst)}});
}

void affinetransform_to_luaval(lua_State* L, const AffineTransform& t) {
  if (L) pushRecord(L, {{"a", t.a}, {"b", t.b}, {"c", t.c}, {"d", t.d}, {"tx", t.tx}, {"ty", t.ty}});
}

void mat4_to_luaval(lua_State* L, const Mat4& mat) {
  if (!L) return;
  // Array part presized to 16 and filled in storage order at keys 1 to 16.
  lua_createtable(L, 16, 0);
  for (int i = 0; i < 16; ++i) {
    lua_pushnumber(L, mat.m[i]);
    lua_rawseti(L, -2, i + 1);
  }
}

void vec2_array_to_luaval(lua_State* L, const Vec2* points, int count) {
  if (!L) return;
  // The size hint is 0 when there is nothing to store; with null points an empty table is still
  // pushed, so the caller always gets one value.
  lua_createtable(L, points && count > 0 ? count : 0, 0);
  if (!points) return;
  // A negative count runs no iterations, so -3 gives {}.
  for (int i = 0; i < count; ++i) {
    vec2_to_luaval(L, points[i]);
    lua_rawseti(L, -2, i + 1);
  }
}

void ktvector_std_string_to_luaval(lua_State* L, const std::vector<std::string>& inValue) {
  if (!L) return;
  lua_createtable(L, static_cast<int>(inValue.size()), 0);
  int i = 1;
  for (const std::string& s : inValue) {
    // The explicit size keeps strings that contain zero bytes whole.
    lua_pushlstring(L, s.data(), s.size());
    lua_rawseti(L, -2, i++);
  }
}

void ktvector_float_to_luaval(lua_State* L, const std::vector<float>& inValue) {
  if (!L) return;
  lua_createtable(L, static_cast<int>(inValue.size()), 0);
  int i = 1;
  for (float f : inValue) {
    lua_pushnumber(L, f);
    lua_rawseti(L, -2, i++);
  }
}

void std_vector_vec3_to_luaval(lua_State* L, const std::vector<Vec3>& inValue) {
  if (!L) return;
  lua_createtable(L, static_cast<int>(inValue.size()), 0);
  int i = 1;
  for (const Vec3& v : inValue) {
    // Each Vec3 becomes its own {x, y, z} table at the next array slot.
    vec3_to_luaval(L, v);
    lua_rawseti(L, -2, i++);
  }
}

void mesh_vertex_attrib_to_luaval(lua_State* L, const MeshVertexAttrib& a) {
  if (L)
    pushRecord(L, {{"size", double(a.size)}, {"type", double(a.type)}, {"vertexAttrib", double(a.vertexAttrib)},
                   {"attribSizeBytes", double(a.attribSizeBytes)}});
}

namespace {

// Pushes the numeric record, then adds a string key name to it with a raw set.
void pushNamedRecord(lua_State* L, std::initializer_list<FieldOut> fields, const std::string& name) {
  pushRecord(L, fields);
  lua_pushstring(L, "name");
  lua_pushlstring(L, name.data(), name.size());
  lua_rawset(L, -3);
}

}  // namespace

void uniform_to_luaval(lua_State* L, const Uniform& u) {
  // location, size and type go out as numbers and the name as a string field.
  if (L) pushNamedRecord(L, {{"location", static_cast<double>(u.location)}, {"size", static_cast<double>(u.size)},
                             {"type", static_cast<double>(u.type)}}, u.name);
}

void vertexattrib_to_luaval(lua_State* L, const VertexAttrib& a) {
  if (L) pushNamedRecord(L, {{"index", static_cast<double>(a.index)}, {"size", static_cast<double>(a.size)},
                             {"type", static_cast<double>(a.type)}}, a.name);
}

}  // namespace kite
