/*
 * Registers the old script classes KTPoint, KTRect, KTSize, KTArray and KTString, two label
 * classes and four matrix-stack functions into the global tolua module, and wraps tolua.cast.
 * Point, rect and size constructors build plain tables of numeric fields. KTArray and KTString
 * methods all run through one dispatcher: each LegacyRow is bound as a closure upvalue together
 * with its type name, and the dispatcher checks arguments against the row's kinds string before
 * running its lambda. register_all_kite_manual_deprecated must run after tolua.cast exists,
 * because the previous cast becomes the wrapper's upvalue.
 */
#include "scripting/lua-bindings/manual/lua_kite_deprecated.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/LegacyArray.h"
#include "foundation/LegacyString.h"
#include "foundation/Mat4.h"
#include "foundation/Ref.h"
#include "foundation/Vec2.h"
#include "renderer/LegacyAliases.h"
#include "scripting/lua-bindings/classes/lua_kite_legacy_labels.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "scripting/lua-bindings/manual/LuaOpenGL.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace kite {
namespace {

// Argument 1 is the class table, then `count` numbers and nothing more.
bool isValueForm(lua_State* L, const char* type, int count, tolua_Error* err) {
  if (!tolua_isusertable(L, 1, type, 0, err)) return false;
  for (int lo = 2; lo < 2 + count; ++lo)
    if (!tolua_isnumber(L, lo, 0, err)) return false;
  // Extra arguments fail the form, so KTPoint(1, 2, 3) matches neither the two-number form nor the
  // empty form.
  return tolua_isnoobj(L, 2 + count, err) != 0;
}

// A value constructor: all fields 0 without arguments, else one number per
// field after the class table.
template <std::size_t N>
int newValue(lua_State* L, const char* type, const char* const (&fields)[N]) {
  tolua_Error err{};
  // The full form is tried first and the empty form second, so err holds the empty form's failure
  // when both fail; KTPoint(5) fails both.
  const bool full = isValueForm(L, type, static_cast<int>(N), &err);
  if (!full && !isValueForm(L, type, 0, &err)) {
    luaFunctionError(L, "new", &err);
    return 0;
  }
  // Fields are read from absolute stack indices, so pushing the new table does not shift them:
  // KTRect(1, 2, 3, 4) gives x=1, y=2, width=3, height=4.
  lua_newtable(L);
  for (std::size_t i = 0; i < N; ++i) {
    lua_pushstring(L, fields[i]);
    lua_pushnumber(L, full ? lua_tonumber(L, static_cast<int>(i) + 2) : 0);
    lua_rawset(L, -3);
  }
  return 1;
}

// The order of each array is the order of the constructor's arguments.
const char* const kPointFields[] = {"x", "y"};
const char* const kSizeFields[] = {"width", "height"};
const char* const kRectFields[] = {"x", "y", "width", "height"};

int newPoint(lua_State* L) { return newValue(L, "KTPoint", kPointFields); }
int newSize(lua_State* L) { return newValue(L, "KTSize", kSizeFields); }
int newRect(lua_State* L) { return newValue(L, "KTRect", kRectFields); }

// Garbage collector for KTPoint userdata; only KTPoint is registered with one, while KTRect and
// KTSize get none.
int collectPoint(lua_State* L) {
  delete static_cast<Vec2*>(tolua_tousertype(L, 1, nullptr));
  return 0;
}

template <lua_CFunction Make>
void registerValueClass(lua_State* L, const char* type, lua_CFunction collect) {
  tolua_usertype(L, type);
  tolua_cclass(L, type, type, "", collect);
  tolua_beginmodule(L, type);
  // All three names run the same constructor, which expects the class table as argument 1, so
  // KTPoint:new(1, 2) and KTPoint(1, 2) both work.
  for (const char* name : {"new", "new_local", ".call"}) tolua_function(L, name, luaGuarded<Make>);
  tolua_endmodule(L);
  // Calling the class table looks for ".call" in the table itself.
  lua_pushstring(L, type);
  // After tolua_endmodule the enclosing module is on top, so this fetches the class table by name;
  // the rawset puts .call straight into it, and the pop restores the stack.
  lua_rawget(L, -2);
  lua_pushstring(L, ".call");
  lua_pushcfunction(L, luaGuarded<Make>);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// Returns 1 after reporting an argument mismatch; each caller then stops and returns no values.
int raiseIfBadArgs(lua_State* L, const char* kinds, const char* function) {
  tolua_Error err{};
  if (luaCheckArgKinds(L, kinds, &err)) return 0;
  luaFunctionError(L, function, &err);
  return 1;
}

int pushMatrix(lua_State* L) {
  if (raiseIfBadArgs(L, "", "kmGLPushMatrix")) return 0;
  kmGLPushMatrix();
  return 0;
}

int popMatrix(lua_State* L) {
  if (raiseIfBadArgs(L, "", "kmGLPopMatrix")) return 0;
  kmGLPopMatrix();
  return 0;
}

int translate(lua_State* L) {
  if (raiseIfBadArgs(L, "nnn", "kmGLTranslatef")) return 0;
  // Arguments 1 to 3 become the x, y and z floats.
  kmGLTranslatef(static_cast<float>(lua_tonumber(L, 1)), static_cast<float>(lua_tonumber(L, 2)),
                 static_cast<float>(lua_tonumber(L, 3)));
  return 0;
}

// Up to 16 numbers in storage order over the identity; read in full before
// the stack is touched.
int loadMatrix(lua_State* L) {
  if (raiseIfBadArgs(L, "t", "kmGLLoadMatrix")) return 0;
  // lua_objlen gives the table's sequence length, so keys after a hole are not read.
  const int n = static_cast<int>(lua_objlen(L, 1));
  tolua_Error err{1, 0, "table of at most 16 numbers"};
  if (n > 16) {
    luaFunctionError(L, "kmGLLoadMatrix", &err);
    return 0;
  }
  Mat4 mat;
  // Entry i fills mat.m[i - 1]; a table of 12 numbers sets m[0..11] and leaves m[12..15] as
  // constructed.
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    if (!lua_isnumber(L, -1)) {
      // The non-number entry is popped so the stack is as it was on entry before the error is
      // reported.
      lua_pop(L, 1);
      luaFunctionError(L, "kmGLLoadMatrix", &err);
      return 0;
    }
    mat.m[i - 1] = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  kmGLLoadMatrix(&mat);
  return 0;
}

// The Lua type a cast's type name stands for: old "KT" names and class
// names through g_typeCast; null when an old name has no such class.
const char* castTarget(const char* name) {
  // Names containing one of these are looked up whole rather than stripped of "KT".
  static const char* const kKept[] = {"KTBAnimationManager", "KTString", "KTPoint", "KTRect", "KTSize", "KTArray"};
  bool old = std::strncmp(name, "KT", 2) == 0;
  for (const char* kept : kKept)
    if (std::strstr(name, kept)) old = false;
  // Example: "KTSprite" is looked up as "Sprite" and gives null if absent; "KTPoint" is looked up
  // whole and falls back to itself; "kt.Node" is not old and also falls back to itself.
  const auto found = g_typeCast.find(old ? name + 2 : name);
  if (found != g_typeCast.end()) return found->second.c_str();
  return old ? nullptr : name;
}

// cast(value, typeName): an engine object only to its run-time class or a
// base of it, other userdata only to a base of their type; nil otherwise.
// Upvalue 1 is tolua++'s own cast.
int deprecatedCast(lua_State* L) {
  // A non-string type name leaves no target, and the result is nil.
  const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
  const char* target = name ? castTarget(name) : nullptr;
  tolua_Error err{};
  bool allowed = false;
  if (target && lua_type(L, 1) == LUA_TUSERDATA) {
    // Engine objects are checked against their run-time class rather than the type their userdata
    // currently carries.
    if (tolua_isusertype(L, 1, "kt.Ref", 0, &err)) {
      auto* ref = static_cast<Ref*>(tolua_tousertype(L, 1, nullptr));
      if (ref) {
        object_to_luaval<Ref>(L, "kt.Ref", ref);  // retyped to its run-time class
        // The retyped copy is on top of the stack; it is popped once checked, leaving the
        // arguments as they were.
        allowed = tolua_isusertype(L, lua_gettop(L), target, 0, &err) != 0;
        lua_pop(L, 1);
      }
    } else {
      // Other userdata only pass if their current type already is the target or derives from it.
      allowed = tolua_isusertype(L, 1, target, 0, &err) != 0;
    }
  }
  // Nil results from a non-userdata value, an unresolved name, a null engine object or a
  // disallowed type.
  if (!allowed) {
    lua_pushnil(L);
    return 1;
  }
  // The original cast receives the resolved target, not the name given, and its single result is
  // returned.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushstring(L, target);
  lua_call(L, 2, 1);
  return 1;
}

// KTString and KTArray: each row checks its arguments after the self value
// (or class table), one letter each: n number, s string (not nil), o engine
// object or nil, O engine object, a KTArray, b boolean that may be left out
// (true then).
struct LegacyRow {
  // Used both as the method's Lua name and in error messages.
  const char* luaName;
  const char* kinds;
  // When true, argument 1 must be the class table and run receives a null self.
  bool onClass;
  // Returns the number of values it left on the stack.
  int (*run)(lua_State* L, void* self);
};

bool checkLegacyArgs(lua_State* L, const char* type, const LegacyRow& row, tolua_Error* err) {
  if (row.onClass ? !tolua_isusertable(L, 1, type, 0, err) : !tolua_isusertype(L, 1, type, 0, err)) return false;
  // lo is the stack index of the argument checked by the current letter, starting just after self.
  int lo = 2;
  for (const char* k = row.kinds; *k; ++k, ++lo) {
    bool ok = false;
    switch (*k) {
      case 'n': ok = tolua_isnumber(L, lo, 0, err); break;
      // The default flag of 1 lets a missing trailing boolean pass; with lo then past the top,
      // tolua_isnoobj below also passes.
      case 'b': ok = tolua_isboolean(L, lo, 1, err); break;
      case 's':
        // lua_isstring also accepts numbers, and it fills no error, hence the error set by hand.
        ok = lua_isstring(L, lo) != 0;
        if (!ok) *err = tolua_Error{lo, 0, "string"};
        break;
      case 'o': ok = tolua_isusertype(L, lo, "kt.Ref", 0, err); break;
      case 'O':
      case 'a': {
        const char* want = *k == 'a' ? "KTArray" : "kt.Ref";
        // Unlike 'o', these letters reject nil before the type test.
        ok = !lua_isnil(L, lo) && tolua_isusertype(L, lo, want, 0, err);
        if (!ok) *err = tolua_Error{lo, 0, want};
        break;
      }
      // An unknown letter leaves ok false and fails the check.
      default: break;
    }
    if (!ok) return false;
  }
  return tolua_isnoobj(L, lo, err) != 0;
}

int legacyDispatch(lua_State* L) {
  // Both upvalues are set by registerLegacyClass; the row points into a namespace-scope array, so
  // it outlives the closure.
  const auto& row = *static_cast<const LegacyRow*>(lua_touserdata(L, lua_upvalueindex(1)));
  const char* type = lua_tostring(L, lua_upvalueindex(2));
  tolua_Error err{};
  if (!checkLegacyArgs(L, type, row, &err)) {
    luaFunctionError(L, row.luaName, &err);
    return 0;
  }
  void* self = row.onClass ? nullptr : tolua_tousertype(L, 1, nullptr);
  // Instance methods refuse a null self before their lambda would dereference it.
  if (!row.onClass && !self) return luaInvalidSelf(L, row.luaName);
  return row.run(L, self);
}

template <std::size_t N>
void registerLegacyClass(lua_State* L, const char* type, const LegacyRow (&rows)[N]) {
  tolua_usertype(L, type);
  tolua_cclass(L, type, type, "kt.Ref", nullptr);
  tolua_beginmodule(L, type);
  for (const LegacyRow& row : rows) {
    lua_pushstring(L, row.luaName);
    // Light userdata takes a non-const pointer; legacyDispatch only reads the row back as const.
    lua_pushlightuserdata(L, const_cast<LegacyRow*>(&row));
    lua_pushstring(L, type);
    lua_pushcclosure(L, legacyDispatch, 2);
    // The stack holds class table, name and closure, so -3 is the class table.
    lua_rawset(L, -3);
  }
  tolua_endmodule(L);
}

Ref* objectAt(lua_State* L, int lo) { return static_cast<Ref*>(tolua_tousertype(L, lo, nullptr)); }
__Array* arrayAt(lua_State* L, int lo) { return static_cast<__Array*>(tolua_tousertype(L, lo, nullptr)); }
// A number truncated to an unsigned 32-bit index (-1 wraps to the largest).
ssize_t indexAt(lua_State* L, int lo) {
  const double v = lua_tonumber(L, lo);
  // Out-of-range values and NaN become -1 before the cast, avoiding an out-of-range conversion;
  // 3.7 gives 3 and -1 gives 4294967295.
  const long long whole = v > -9e18 && v < 9e18 ? static_cast<long long>(v) : -1;
  return static_cast<ssize_t>(static_cast<unsigned int>(whole));
}
// A missing argument counts as true, while an explicit false or nil counts as false:
// removeLastObject() passes true.
bool deprecatedFlagAt(lua_State* L, int lo) { return lo > lua_gettop(L) || lua_toboolean(L, lo); }

// Each push helper reports one result, so row lambdas can return it directly.
int pushString(lua_State* L, __String* s) {
  object_to_luaval<__String>(L, "KTString", s);
  return 1;
}
int pushArray(lua_State* L, __Array* a) {
  object_to_luaval<__Array>(L, "KTArray", a);
  return 1;
}
int pushElement(lua_State* L, Ref* r) {
  object_to_luaval<Ref>(L, "kt.Ref", r);
  return 1;
}
int pushNumber(lua_State* L, double v) {
  lua_pushnumber(L, v);
  return 1;
}
int pushBool(lua_State* L, bool v) {
  lua_pushboolean(L, v);
  return 1;
}

// self came from tolua_tousertype for the row's own class, so the cast matches the registered
// type.
__String& str(void* self) { return *static_cast<__String*>(self); }
__Array& arr(void* self) { return *static_cast<__Array*>(self); }

const LegacyRow kStringRows[] = {
    {"intValue", "", false, [](lua_State* L, void* s) { return pushNumber(L, str(s).intValue()); }},
    {"uintValue", "", false, [](lua_State* L, void* s) { return pushNumber(L, str(s).uintValue()); }},
    {"floatValue", "", false, [](lua_State* L, void* s) { return pushNumber(L, str(s).floatValue()); }},
    {"doubleValue", "", false, [](lua_State* L, void* s) { return pushNumber(L, str(s).doubleValue()); }},
    {"boolValue", "", false, [](lua_State* L, void* s) { return pushBool(L, str(s).boolValue()); }},
    {"getCString", "", false,
     [](lua_State* L, void* s) {
       lua_pushstring(L, str(s).getCString());
       return 1;
     }},
    {"length", "", false, [](lua_State* L, void* s) { return pushNumber(L, static_cast<double>(str(s).length())); }},
    {"compare", "s", false, [](lua_State* L, void* s) { return pushNumber(L, str(s).compare(lua_tostring(L, 2))); }},
    {"isEqual", "o", false,
     [](lua_State* L, void* s) {
       // A nil argument gives false without calling isEqual.
       Ref* other = objectAt(L, 2);
       return pushBool(L, other && str(s).isEqual(other));
     }},
    {"create", "s", true, [](lua_State* L, void*) { return pushString(L, __String::create(lua_tostring(L, 2))); }},
    // At most the string's own bytes; a negative length counts as 0.
    {"createWithData", "sn", true,
     [](lua_State* L, void*) {
       size_t have = 0;
       const char* bytes = lua_tolstring(L, 2, &have);
       // Example: ("abcdef", 3) gives "abc", ("ab", 10) gives the 2 bytes of "ab", and ("ab", -5)
       // gives no bytes.
       const double want = std::max(0.0, lua_tonumber(L, 3));
       const size_t n = want < static_cast<double>(have) ? static_cast<size_t>(want) : have;
       return pushString(L, __String::createWithData(reinterpret_cast<const unsigned char*>(bytes), n));
     }},
    {"createWithContentsOfFile", "s", true,
     [](lua_State* L, void*) { return pushString(L, __String::createWithContentsOfFile(lua_tostring(L, 2))); }},
};

const LegacyRow kArrayRows[] = {
    {"create", "", true, [](lua_State* L, void*) { return pushArray(L, __Array::create()); }},
    {"createWithObject", "O", true,
     [](lua_State* L, void*) { return pushArray(L, __Array::createWithObject(objectAt(L, 2))); }},
    {"createWithArray", "a", true,
     [](lua_State* L, void*) { return pushArray(L, __Array::createWithArray(arrayAt(L, 2))); }},
    {"createWithCapacity", "n", true,
     [](lua_State* L, void*) { return pushArray(L, __Array::createWithCapacity(indexAt(L, 2))); }},
    {"createWithContentsOfFile", "s", true,
     [](lua_State* L, void*) { return pushArray(L, __Array::createWithContentsOfFile(lua_tostring(L, 2))); }},
    {"count", "", false, [](lua_State* L, void* a) { return pushNumber(L, static_cast<double>(arr(a).count())); }},
    {"capacity", "", false,
     [](lua_State* L, void* a) { return pushNumber(L, static_cast<double>(arr(a).capacity())); }},
    {"indexOfObject", "o", false,
     [](lua_State* L, void* a) {
       Ref* o = objectAt(L, 2);
       // A nil argument gives -1, which is pushed as 4294967295 through the unsigned cast.
       const ssize_t i = o ? arr(a).getIndexOfObject(o) : -1;
       return pushNumber(L, static_cast<unsigned int>(i));
     }},
    {"objectAtIndex", "n", false,
     [](lua_State* L, void* a) {
       const ssize_t i = indexAt(L, 2);
       // indexAt is never negative, so -1 wraps past any count and yields nil rather than an
       // element.
       return pushElement(L, i < arr(a).count() ? arr(a).getObjectAtIndex(i) : nullptr);
     }},
    {"lastObject", "", false, [](lua_State* L, void* a) { return pushElement(L, arr(a).getLastObject()); }},
    {"randomObject", "", false, [](lua_State* L, void* a) { return pushElement(L, arr(a).getRandomObject()); }},
    {"isEqualToArray", "a", false,
     [](lua_State* L, void* a) { return pushBool(L, arr(a).isEqualToArray(arrayAt(L, 2))); }},
    {"containsObject", "o", false,
     [](lua_State* L, void* a) {
       Ref* o = objectAt(L, 2);
       // A nil argument gives false.
       return pushBool(L, o && arr(a).containsObject(o));
     }},
    {"addObject", "O", false,
     [](lua_State* L, void* a) {
       arr(a).addObject(objectAt(L, 2));
       return 0;
     }},
    {"addObjectsFromArray", "a", false,
     [](lua_State* L, void* a) {
       arr(a).addObjectsFromArray(arrayAt(L, 2));
       return 0;
     }},
    {"insertObject", "On", false,
     [](lua_State* L, void* a) {
       // The position goes through indexAt, so a negative index wraps to a large unsigned value.
       arr(a).insertObject(objectAt(L, 2), indexAt(L, 3));
       return 0;
     }},
    {"removeLastObject", "b", false,
     [](lua_State* L, void* a) {
       // The flag defaults to true when left out.
       arr(a).removeLastObject(deprecatedFlagAt(L, 2));
       return 0;
     }},
    {"removeObject", "ob", false,
     [](lua_State* L, void* a) {
       // A nil object is ignored, and the flag defaults to true.
       if (Ref* o = objectAt(L, 2)) arr(a).removeObject(o, deprecatedFlagAt(L, 3));
       return 0;
     }},
    {"removeObjectAtIndex", "nb", false,
     [](lua_State* L, void* a) {
       arr(a).removeObjectAtIndex(indexAt(L, 2), deprecatedFlagAt(L, 3));
       return 0;
     }},
    {"removeObjectsInArray", "a", false,
     [](lua_State* L, void* a) {
       arr(a).removeObjectsInArray(arrayAt(L, 2));
       return 0;
     }},
    {"removeAllObjects", "", false,
     [](lua_State*, void* a) {
       arr(a).removeAllObjects();
       return 0;
     }},
    {"fastRemoveObject", "o", false,
     [](lua_State* L, void* a) {
       // A nil object is ignored.
       if (Ref* o = objectAt(L, 2)) arr(a).fastRemoveObject(o);
       return 0;
     }},
    {"fastRemoveObjectAtIndex", "n", false,
     [](lua_State* L, void* a) {
       arr(a).fastRemoveObjectAtIndex(indexAt(L, 2));
       return 0;
     }},
    {"exchangeObject", "oo", false,
     [](lua_State* L, void* a) {
       Ref* o1 = objectAt(L, 2);
       Ref* o2 = objectAt(L, 3);
       // The swap only happens when both objects are non-nil.
       if (o1 && o2) arr(a).exchangeObject(o1, o2);
       return 0;
     }},
    {"exchangeObjectAtIndex", "nn", false,
     [](lua_State* L, void* a) {
       arr(a).exchangeObjectAtIndex(indexAt(L, 2), indexAt(L, 3));
       return 0;
     }},
    {"reverseObjects", "", false,
     [](lua_State*, void* a) {
       arr(a).reverseObjects();
       return 0;
     }},
    {"reduceMemoryFootprint", "", false,
     [](lua_State*, void* a) {
       arr(a).reduceMemoryFootprint();
       return 0;
     }},
    {"replaceObjectAtIndex", "nOb", false,
     [](lua_State* L, void* a) {
       // The flag, argument 4, defaults to true when left out.
       arr(a).replaceObjectAtIndex(indexAt(L, 2), objectAt(L, 3), deprecatedFlagAt(L, 4));
       return 0;
     }},
};

}  // namespace
}  // namespace kite

// Registers everything in the global tolua module in this order; the matrix functions become
// globals rather than class members.
int register_all_kite_deprecated(lua_State* L) {
  tolua_open(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  kite::registerValueClass<kite::newPoint>(L, "KTPoint", kite::collectPoint);
  kite::registerValueClass<kite::newRect>(L, "KTRect", nullptr);
  kite::registerValueClass<kite::newSize>(L, "KTSize", nullptr);
  kite::registerLegacyClass(L, "KTArray", kite::kArrayRows);
  kite::registerLegacyClass(L, "KTString", kite::kStringRows);
  lua_register_kite_LabelBMFont(L);
  lua_register_kite_LabelTTF(L);
  tolua_function(L, "kmGLPushMatrix", kite::luaGuarded<kite::pushMatrix>);
  tolua_function(L, "kmGLTranslatef", kite::luaGuarded<kite::translate>);
  tolua_function(L, "kmGLPopMatrix", kite::luaGuarded<kite::popMatrix>);
  tolua_function(L, "kmGLLoadMatrix", kite::luaGuarded<kite::loadMatrix>);
  tolua_endmodule(L);
  return 0;
}

// Leaves everything unchanged unless _G, _G.tolua and tolua.cast all exist with the right types.
int register_all_kite_manual_deprecated(lua_State* L) {
  if (!L) return 0;
  lua_getglobal(L, "_G");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "tolua");
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "cast");
      if (lua_isfunction(L, -1)) {
        // The previous cast is consumed as upvalue 1, and -2 is then the tolua table.
        lua_pushcclosure(L, kite::deprecatedCast, 1);
        lua_setfield(L, -2, "cast");
      } else {
        // The pops below remove the non-function value, then tolua, then _G, so the stack ends
        // balanced on every path.
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return 0;
}
