/*
 * Defines the ten global math functions for scripts. Each reads matrix, vector and quaternion
 * tables from its arguments, runs one Mat4 or Vec3 operation on the converted values and pushes
 * the result as a new table. Where a function has two forms, the argument count picks the form.
 * register_all_kite_math_manual installs them as plain globals, each wrapped in luaGuarded.
 */
#include "scripting/lua-bindings/manual/lua_kite_math_manual.h"

#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"

// Every function here returns no value for a wrong count or a table that
// does not convert; numbers are read unchecked (a non-number reads 0).
namespace kite {

namespace {

// Narrows the Lua number to float, so doubles lose precision here.
float numberAt(lua_State* L, int lo) { return static_cast<float>(lua_tonumber(L, lo)); }

// Needs at least one argument; anything past the matrix is ignored.
int mat4GetInversed(lua_State* L) {
  Mat4 m;
  if (lua_gettop(L) < 1 || !luaval_to_mat4(L, 1, &m)) return 0;
  mat4_to_luaval(L, m.getInversed());
  return 1;
}

// Six arguments mean matrix, x, y, z, w and a destination Vec3 table; three mean matrix, Vec4 and
// destination Vec4. The destination must convert, and it is pushed once filled.
int mat4TransformVector(lua_State* L) {
  Mat4 m;
  const int argc = lua_gettop(L);
  if (argc == 6) {
    Vec3 dst;
    if (!luaval_to_mat4(L, 1, &m) || !luaval_to_vec3(L, 6, &dst)) return 0;
    m.transformVector(numberAt(L, 2), numberAt(L, 3), numberAt(L, 4), numberAt(L, 5), &dst);
    vec3_to_luaval(L, dst);
    return 1;
  }
  if (argc == 3) {
    Vec4 v, dst;
    if (!luaval_to_mat4(L, 1, &m) || !luaval_to_vec4(L, 2, &v) || !luaval_to_vec4(L, 3, &dst)) return 0;
    m.transformVector(v, &dst);
    vec4_to_luaval(L, dst);
    return 1;
  }
  return 0;
}

// A part is wanted when its argument is not nil (an absent one must convert).
int mat4Decompose(lua_State* L) {
  Mat4 m;
  if (!luaval_to_mat4(L, 1, &m)) return 0;
  const bool wantScale = !lua_isnil(L, 2), wantRotation = !lua_isnil(L, 3), wantTranslation = !lua_isnil(L, 4);
  // With indices 2 to 4 all nil there is nothing to decompose, so no value is returned.
  if (!wantScale && !wantRotation && !wantTranslation) return 0;
  Vec3 scale, translation;
  Quaternion rotation;
  if ((wantScale && !luaval_to_vec3(L, 2, &scale)) || (wantRotation && !luaval_to_quaternion(L, 3, &rotation)) ||
      (wantTranslation && !luaval_to_vec3(L, 4, &translation)))
    return 0;
  m.decompose(wantScale ? &scale : nullptr, wantRotation ? &rotation : nullptr,
              wantTranslation ? &translation : nullptr);
  // Only the wanted parts become keys: mat4_decompose(m, v, nil, nil) with a vec3 table v yields a
  // table holding just scale.
  lua_newtable(L);
  if (wantScale) {
    lua_pushstring(L, "scale");
    vec3_to_luaval(L, scale);
    lua_rawset(L, -3);
  }
  if (wantRotation) {
    lua_pushstring(L, "rotation");
    quaternion_to_luaval(L, rotation);
    lua_rawset(L, -3);
  }
  if (wantTranslation) {
    lua_pushstring(L, "translation");
    vec3_to_luaval(L, translation);
    lua_rawset(L, -3);
  }
  return 1;
}

// The count is not checked; indices 1 and 2 must both be matrices, and the product is a * b in
// that order.
int mat4Multiply(lua_State* L) {
  Mat4 a, b;
  if (!luaval_to_mat4(L, 1, &a) || !luaval_to_mat4(L, 2, &b)) return 0;
  mat4_to_luaval(L, a * b);
  return 1;
}

int mat4Translate(lua_State* L) {
  Mat4 m;
  Vec3 t;
  if (lua_gettop(L) != 2 || !luaval_to_mat4(L, 1, &m) || !luaval_to_vec3(L, 2, &t)) return 0;
  m.translate(t);
  mat4_to_luaval(L, m);
  return 1;
}

// The matrix at index 1 only has to convert; the pushed matrix is what createRotationZ writes for
// the angle at index 2.
int mat4CreateRotationZ(lua_State* L) {
  Mat4 m;
  if (lua_gettop(L) != 2 || !luaval_to_mat4(L, 1, &m)) return 0;
  Mat4::createRotationZ(numberAt(L, 2), &m);
  mat4_to_luaval(L, m);
  return 1;
}

// The argument is converted only as a check; the identity matrix is pushed whatever it holds.
int mat4SetIdentity(lua_State* L) {
  Mat4 m;
  if (lua_gettop(L) != 1 || !luaval_to_mat4(L, 1, &m)) return 0;
  mat4_to_luaval(L, Mat4::IDENTITY);
  return 1;
}

// Unlike most functions here, the matrix comes last: (vec3, mat4) or (x, y, z, mat4).
int mat4CreateTranslation(lua_State* L) {
  Mat4 m;
  const int argc = lua_gettop(L);
  if (argc == 2) {
    Vec3 t;
    if (!luaval_to_vec3(L, 1, &t) || !luaval_to_mat4(L, 2, &m)) return 0;
    Mat4::createTranslation(t, &m);
  } else if (argc == 4) {
    if (!luaval_to_mat4(L, 4, &m)) return 0;
    Mat4::createTranslation(numberAt(L, 1), numberAt(L, 2), numberAt(L, 3), &m);
  } else {
    return 0;
  }
  mat4_to_luaval(L, m);
  return 1;
}

// Three arguments are axis, angle and matrix; two are quaternion and matrix.
int mat4CreateRotation(lua_State* L) {
  Mat4 m;
  const int argc = lua_gettop(L);
  if (argc == 3) {
    Vec3 axis;
    if (!luaval_to_vec3(L, 1, &axis) || !luaval_to_mat4(L, 3, &m)) return 0;
    Mat4::createRotation(axis, numberAt(L, 2), &m);
  } else if (argc == 2) {
    Quaternion q;
    if (!luaval_to_quaternion(L, 1, &q) || !luaval_to_mat4(L, 2, &m)) return 0;
    Mat4::createRotation(q, &m);
  } else {
    return 0;
  }
  mat4_to_luaval(L, m);
  return 1;
}

int vec3Cross(lua_State* L) {
  Vec3 a, b;
  const int argc = lua_gettop(L);
  if ((argc != 2 && argc != 3) || !luaval_to_vec3(L, 1, &a) || !luaval_to_vec3(L, 2, &b)) return 0;
  // With a third vector, the static cross writes into it; otherwise a is crossed with b in place
  // and pushed.
  if (argc == 3) {
    Vec3 dst;
    if (!luaval_to_vec3(L, 3, &dst)) return 0;
    Vec3::cross(a, b, &dst);
    vec3_to_luaval(L, dst);
  } else {
    a.cross(b);
    vec3_to_luaval(L, a);
  }
  return 1;
}

}  // namespace

}  // namespace kite

int register_all_kite_math_manual(lua_State* L) {
  if (!L) return 0;
  using namespace kite;
  const luaL_Reg functions[] = {
      {"mat4_getInversed", luaGuarded<mat4GetInversed>},
      {"mat4_transformVector", luaGuarded<mat4TransformVector>},
      {"mat4_decompose", luaGuarded<mat4Decompose>},
      {"mat4_multiply", luaGuarded<mat4Multiply>},
      {"mat4_translate", luaGuarded<mat4Translate>},
      {"mat4_createRotationZ", luaGuarded<mat4CreateRotationZ>},
      {"mat4_setIdentity", luaGuarded<mat4SetIdentity>},
      {"mat4_createTranslation", luaGuarded<mat4CreateTranslation>},
      {"mat4_createRotation", luaGuarded<mat4CreateRotation>},
      {"vec3_cross", luaGuarded<vec3Cross>},
  };
  // Each function becomes a global under its own name and replaces any earlier global of that
  // name.
  for (const luaL_Reg& f : functions) {
    lua_pushcfunction(L, f.func);
    lua_setglobal(L, f.name);
  }
  return 0;
}
