// The binding toolkit: a class table (class name, base, entries in order)
// becomes the class's Lua type with one native function per entry. Argument
// conversions come from the engine function's type, message and function
// names from the class and method names; the counting, overload and error
// rules live here and in LuaBindingToolkit.cpp only.
//
//   const LuaClass& luaClassNode() {
//     static const LuaClass table = LuaClassBuilder<Node>("Node", &luaClassRef())
//         .constructor<>()
//         .memberOverloads("addChild", addChild1, addChild2, addChild3)
//         .member("removeChild", luaDefaults(&Node::removeChild, true))
//         .statics("create", &Node::create)
//         .build();
//     return table;
//   }
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/AffineTransform.h"
#include "foundation/Geometry.h"
#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/Ref.h"
#include "foundation/Types.h"
#include "foundation/Value.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "foundation/Vector.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"

// Test builds check every binding's stack effect.
#if !defined(NDEBUG) && !defined(KT_LUA_STACK_GUARD)
#define KT_LUA_STACK_GUARD 1
#endif

namespace kite {

// What index 1 holds and which wrong-count text applies.
enum class LuaEntryKind { Member, Static, Constructor };

// Checks what a binding left: at most results values above what it was
// given, results 0 or 1. Raises a Lua error naming the binding otherwise;
// returns results.
int luaStackGuardCheck(lua_State* L, int before, int results, const char* name);

// The stack guard around a hand-written binding (active in test builds).
template <lua_CFunction F>
int luaGuarded(lua_State* L) {
#if KT_LUA_STACK_GUARD
  const int before = lua_gettop(L);
  return luaStackGuardCheck(L, before, F(L), "hand-written binding");
#else
  return F(L);
#endif
}

// A type the bindings cannot convert: as a parameter it always fails, as a
// result nothing is pushed.
template <class T>
struct LuaNoConversion : std::false_type {};

// The Lua type registered for T, or null.
template <class T>
const char* luaTypeOf() {
  return luaval_registered_type<T>();
}

// ---- parameter conversions --------------------------------------------

template <class T, class Enable = void>
struct LuaArg;

template <class T>
struct LuaArg<T, std::enable_if_t<LuaNoConversion<T>::value>> {
  using Storage = char;
  static bool read(lua_State*, int, Storage&, const char*) { return false; }
  static T get(Storage&) { return T(); }
};

// Reads through R and passes the value cast to T.
template <class T, class R, bool (*Read)(lua_State*, int, R*, const char*)>
struct LuaArgVia {
  using Storage = R;
  static bool read(lua_State* L, int lo, Storage& s, const char* fn) { return Read(L, lo, &s, fn); }
  static T get(Storage& s) { return static_cast<T>(s); }
};

template <>
struct LuaArg<bool> : LuaArgVia<bool, bool, luaval_to_boolean> {};
template <>
struct LuaArg<float> : LuaArgVia<float, double, luaval_to_number> {};
template <>
struct LuaArg<double> : LuaArgVia<double, double, luaval_to_number> {};
template <>
struct LuaArg<int> : LuaArgVia<int, int, luaval_to_int32> {};
// A character: a 32-bit read cut to its low 8 bits.
template <>
struct LuaArg<char> : LuaArgVia<char, int, luaval_to_int32> {};
template <>
struct LuaArg<unsigned int> : LuaArgVia<unsigned int, unsigned int, luaval_to_uint32> {};
template <>
struct LuaArg<long> : LuaArgVia<long, long, luaval_to_long> {};
template <>
struct LuaArg<unsigned long> : LuaArgVia<unsigned long, unsigned long, luaval_to_ulong> {};
template <>
struct LuaArg<long long> : LuaArgVia<long long, long long, luaval_to_long_long> {};
template <>
struct LuaArg<unsigned short> : LuaArgVia<unsigned short, unsigned short, luaval_to_uint16> {};
// byte: a 16-bit read whose low 8 bits are passed.
template <>
struct LuaArg<unsigned char> : LuaArgVia<unsigned char, unsigned short, luaval_to_uint16> {};
// short: a 32-bit read whose low 16 bits are passed.
template <>
struct LuaArg<short> : LuaArgVia<short, int, luaval_to_int32> {};
// Enumerations travel as their integer value.
template <class T>
struct LuaArg<T, std::enable_if_t<std::is_enum<T>::value && !LuaNoConversion<T>::value>>
    : LuaArgVia<T, int, luaval_to_int32> {};

template <>
struct LuaArg<std::string> {
  using Storage = std::string;
  static bool read(lua_State* L, int lo, Storage& s, const char* fn) { return luaval_to_std_string(L, lo, &s, fn); }
  static const std::string& get(Storage& s) { return s; }
};
// A C string: a converted argument's characters, or a default's pointer
// as it is (a null default stays null).
struct LuaCString {
  std::string text;
  const char* ptr = nullptr;
  LuaCString() = default;
  LuaCString(const char* p) : text(p ? p : ""), ptr(p ? text.c_str() : nullptr) {}
  LuaCString(const LuaCString&) = delete;
  LuaCString& operator=(const LuaCString& o) {
    text = o.text;
    ptr = o.ptr ? text.c_str() : nullptr;
    return *this;
  }
};
template <>
struct LuaArg<const char*> {
  using Storage = LuaCString;
  static bool read(lua_State* L, int lo, Storage& s, const char* fn) {
    if (!luaval_to_std_string(L, lo, &s.text, fn)) return false;
    s.ptr = s.text.c_str();
    return true;
  }
  static const char* get(Storage& s) { return s.ptr; }
};

// Records and sequences passed by value or reference (a method writing
// through a reference writes the binding's copy).
template <class T, bool (*Read)(lua_State*, int, T*, const char*)>
struct LuaArgRecord {
  using Storage = T;
  static bool read(lua_State* L, int lo, Storage& s, const char* fn) { return Read(L, lo, &s, fn); }
  static T& get(Storage& s) { return s; }
};
template <>
struct LuaArg<Vec2> : LuaArgRecord<Vec2, luaval_to_vec2> {};
template <>
struct LuaArg<Vec3> : LuaArgRecord<Vec3, luaval_to_vec3> {};
template <>
struct LuaArg<Vec4> : LuaArgRecord<Vec4, luaval_to_vec4> {};
template <>
struct LuaArg<Size> : LuaArgRecord<Size, luaval_to_size> {};
template <>
struct LuaArg<Rect> : LuaArgRecord<Rect, luaval_to_rect> {};
template <>
struct LuaArg<Color3B> : LuaArgRecord<Color3B, luaval_to_color3b> {};
template <>
struct LuaArg<Color4B> : LuaArgRecord<Color4B, luaval_to_color4b> {};
template <>
struct LuaArg<Color4F> : LuaArgRecord<Color4F, luaval_to_color4f> {};
template <>
struct LuaArg<BlendFunc> : LuaArgRecord<BlendFunc, luaval_to_blendfunc> {};
template <>
struct LuaArg<Mat4> : LuaArgRecord<Mat4, luaval_to_mat4> {};
template <>
struct LuaArg<Quaternion> : LuaArgRecord<Quaternion, luaval_to_quaternion> {};
template <>
struct LuaArg<AffineTransform> : LuaArgRecord<AffineTransform, luaval_to_affinetransform> {};
template <>
struct LuaArg<Value> : LuaArgRecord<Value, luaval_to_ktvalue> {};
template <>
struct LuaArg<ValueVector> : LuaArgRecord<ValueVector, luaval_to_ktvaluevector> {};
template <>
struct LuaArg<ValueMap> : LuaArgRecord<ValueMap, luaval_to_ktvaluemap> {};
template <>
struct LuaArg<ValueMapIntKey> : LuaArgRecord<ValueMapIntKey, luaval_to_ktvaluemapintkey> {};
template <>
struct LuaArg<std::vector<std::string>> : LuaArgRecord<std::vector<std::string>, luaval_to_std_vector_string> {};

template <class T>
struct LuaArg<Vector<T*>> {
  using Storage = Vector<T*>;
  static bool read(lua_State* L, int lo, Storage& s, const char* fn) { return luaval_to_ktvector(L, lo, &s, fn); }
  static const Storage& get(Storage& s) { return s; }
};

// An object of T's Lua type or a derived one; nil is a null pointer. A type
// with no registration takes nil only.
template <class T>
struct LuaArg<T*, std::enable_if_t<std::is_class<T>::value && !LuaNoConversion<T*>::value>> {
  using Storage = T*;
  static bool read(lua_State* L, int lo, Storage& s, const char* fn) {
    s = nullptr;
    const char* type = luaTypeOf<std::remove_cv_t<T>>();
    if (!type) return lo <= lua_gettop(L) && lua_isnil(L, lo);
    std::remove_cv_t<T>* p = nullptr;
    if (!luaval_to_object(L, lo, type, &p, fn)) return false;
    s = p;
    return true;
  }
  static T* get(Storage& s) { return s; }
};

// A callback parameter is counted, never read; the engine gets an empty one.
template <class Sig>
struct LuaArg<std::function<Sig>> {
  using Storage = char;
  static bool read(lua_State*, int, Storage&, const char*) { return true; }
  static std::function<Sig> get(Storage&) { return {}; }
};

template <class T>
using LuaArgOf = LuaArg<std::remove_cv_t<std::remove_reference_t<T>>>;

// ---- results -----------------------------------------------------------

template <class T, class Enable = void>
struct LuaResult;

template <class T>
struct LuaResult<T, std::enable_if_t<LuaNoConversion<T>::value>> {
  static constexpr bool pushes = false;
  static void push(lua_State*, const T&) {}
};
template <>
struct LuaResult<bool> {
  static constexpr bool pushes = true;
  static void push(lua_State* L, bool v) { tolua_pushboolean(L, v); }
};
template <class T>
struct LuaResult<T, std::enable_if_t<(std::is_arithmetic<T>::value || std::is_enum<T>::value) &&
                                     !std::is_same<T, bool>::value && !LuaNoConversion<T>::value>> {
  static constexpr bool pushes = true;
  static void push(lua_State* L, T v) { tolua_pushnumber(L, static_cast<lua_Number>(v)); }
};
template <>
struct LuaResult<std::string> {
  static constexpr bool pushes = true;
  static void push(lua_State* L, const std::string& v) { tolua_pushstring(L, v.c_str()); }
};
template <>
struct LuaResult<const char*> {
  static constexpr bool pushes = true;
  static void push(lua_State* L, const char* v) { tolua_pushstring(L, v); }
};

template <class T, void (*Write)(lua_State*, const T&)>
struct LuaResultVia {
  static constexpr bool pushes = true;
  static void push(lua_State* L, const T& v) { Write(L, v); }
};
template <>
struct LuaResult<Vec2> : LuaResultVia<Vec2, vec2_to_luaval> {};
template <>
struct LuaResult<Vec3> : LuaResultVia<Vec3, vec3_to_luaval> {};
template <>
struct LuaResult<Vec4> : LuaResultVia<Vec4, vec4_to_luaval> {};
template <>
struct LuaResult<Size> : LuaResultVia<Size, size_to_luaval> {};
template <>
struct LuaResult<Rect> : LuaResultVia<Rect, rect_to_luaval> {};
template <>
struct LuaResult<Color3B> : LuaResultVia<Color3B, color3b_to_luaval> {};
template <>
struct LuaResult<Color4B> : LuaResultVia<Color4B, color4b_to_luaval> {};
template <>
struct LuaResult<Color4F> : LuaResultVia<Color4F, color4f_to_luaval> {};
template <>
struct LuaResult<BlendFunc> : LuaResultVia<BlendFunc, blendfunc_to_luaval> {};
template <>
struct LuaResult<Mat4> : LuaResultVia<Mat4, mat4_to_luaval> {};
template <>
struct LuaResult<Quaternion> : LuaResultVia<Quaternion, quaternion_to_luaval> {};
template <>
struct LuaResult<AffineTransform> : LuaResultVia<AffineTransform, affinetransform_to_luaval> {};
template <>
struct LuaResult<Value> : LuaResultVia<Value, ktvalue_to_luaval> {};
template <>
struct LuaResult<ValueVector> : LuaResultVia<ValueVector, ktvaluevector_to_luaval> {};
template <>
struct LuaResult<ValueMap> : LuaResultVia<ValueMap, ktvaluemap_to_luaval> {};
template <>
struct LuaResult<ValueMapIntKey> : LuaResultVia<ValueMapIntKey, ktvaluemapintkey_to_luaval> {};
template <>
struct LuaResult<std::vector<std::string>> : LuaResultVia<std::vector<std::string>, ktvector_std_string_to_luaval> {};

template <class T>
struct LuaResult<Vector<T*>> {
  static constexpr bool pushes = true;
  static void push(lua_State* L, const Vector<T*>& v) { ktvector_to_luaval(L, v); }
};
// An object under its most-derived registered type, else its declared one.
template <class T>
struct LuaResult<T*, std::enable_if_t<std::is_class<T>::value && !LuaNoConversion<T*>::value>> {
  static constexpr bool pushes = true;
  static void push(lua_State* L, T* v) {
    const char* type = luaTypeOf<std::remove_cv_t<T>>();
    object_to_luaval(L, type ? type : "", const_cast<std::remove_cv_t<T>*>(v));
  }
};

template <class T>
using LuaResultOf = LuaResult<std::remove_cv_t<std::remove_reference_t<T>>>;

// ---- forms: one engine signature with its accepted counts ----------------

class LuaForm {
 public:
  virtual ~LuaForm() = default;
  // Converts the argc arguments from index 2 on (every one when all, else
  // up to the first failure), then calls the engine and pushes its result.
  // False, with no engine call, when a conversion failed.
  virtual bool invoke(lua_State* L, int argc, void* self, const char* message, bool all) const = 0;

  int minArgs = 0;
  int maxArgs = 0;
  // Bit i: object parameter i refuses nil.
  unsigned notNull = 0;
};

// An engine function with values for its trailing parameters.
template <class Fn, class... D>
struct LuaWithDefaults {
  Fn fn;
  std::tuple<D...> defaults;
};
template <class Fn, class... D>
LuaWithDefaults<Fn, std::decay_t<D>...> luaDefaults(Fn fn, D&&... d) {
  return {fn, std::tuple<std::decay_t<D>...>(std::forward<D>(d)...)};
}

// A constructor with the given parameter types.
template <class... A>
struct LuaCtor {};

namespace luabind {

template <class Fn>
struct Signature;
template <class R, class B, class... A>
struct Signature<R (B::*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
};
template <class R, class B, class... A>
struct Signature<R (B::*)(A...) const> : Signature<R (B::*)(A...)> {};
template <class R, class B, class... A>
struct Signature<R (B::*)(A...) noexcept> : Signature<R (B::*)(A...)> {};
template <class R, class B, class... A>
struct Signature<R (B::*)(A...) const noexcept> : Signature<R (B::*)(A...)> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class... A>
struct Signature<LuaCtor<A...>> {
  using Result = void;
  using Args = std::tuple<A...>;
};

template <class T>
bool isNilAt(lua_State* L, int lo) {
  return std::is_pointer<std::remove_cv_t<std::remove_reference_t<T>>>::value && lua_isnil(L, lo);
}

// The userdata's pointer as a C (engine objects are stored by their Ref address).
template <class C>
C* selfAs(void* p) {
  if constexpr (std::is_base_of<Ref, C>::value) return static_cast<C*>(static_cast<Ref*>(p));
  else return static_cast<C*>(p);
}

template <class C, class Fn, class Defaults, class Args = typename Signature<Fn>::Args>
class FormImpl;

template <class C, class Fn, class... D, class... A>
class FormImpl<C, Fn, std::tuple<D...>, std::tuple<A...>> final : public LuaForm {
  static constexpr size_t N = sizeof...(A);
  static constexpr size_t ND = sizeof...(D);
  static_assert(ND <= N, "more defaults than parameters");
  using Result = typename Signature<Fn>::Result;
  using Storage = std::tuple<typename LuaArgOf<A>::Storage...>;

 public:
  FormImpl(Fn fn, std::tuple<D...> defaults) : _fn(fn), _defaults(std::move(defaults)) {
    minArgs = static_cast<int>(N - ND);
    maxArgs = static_cast<int>(N);
  }

  bool invoke(lua_State* L, int argc, void* self, const char* message, bool all) const override {
    return run(L, argc, self, message, all, std::index_sequence_for<A...>{});
  }

 private:
  template <size_t I>
  bool convert(lua_State* L, int argc, Storage& st, const char* message) const {
    using Arg = std::tuple_element_t<I, std::tuple<A...>>;
    if (static_cast<int>(I) < argc) {
      const int lo = static_cast<int>(I) + 2;
      if ((notNull & (1u << I)) && isNilAt<Arg>(L, lo)) return false;
      return LuaArgOf<Arg>::read(L, lo, std::get<I>(st), message);
    }
    if constexpr (I >= N - ND) {
      std::get<I>(st) = static_cast<typename LuaArgOf<Arg>::Storage>(std::get<I - (N - ND)>(_defaults));
    }
    return true;
  }

  template <size_t... I>
  bool run(lua_State* L, int argc, void* self, const char* message, bool all,
           std::index_sequence<I...>) const {
    Storage st;
    bool ok = true;
    (void)argc;
    (void)message;
    ((ok = (!all && !ok) ? false : (convert<I>(L, argc, st, message) && ok)), ...);
    if (!ok) return false;
    if constexpr (std::is_same<Fn, LuaCtor<A...>>::value) {
      (void)self;
      C* obj = new C(LuaArgOf<A>::get(std::get<I>(st))...);
      if constexpr (std::is_base_of<Ref, C>::value) {
        obj->autorelease();
        Ref* ref = obj;
        toluafix_pushusertype_ktobject(L, static_cast<int>(ref->_ID), &ref->_luaID, ref, luaTypeOf<C>());
      } else {
        tolua_pushusertype(L, obj, luaTypeOf<C>());
        tolua_register_gc(L, lua_gettop(L));
      }
    } else if constexpr (std::is_member_function_pointer<Fn>::value) {
      C* obj = selfAs<C>(self);
      finish(L, [&]() -> decltype(auto) { return std::invoke(_fn, obj, LuaArgOf<A>::get(std::get<I>(st))...); });
    } else {
      (void)self;
      finish(L, [&]() -> decltype(auto) { return _fn(LuaArgOf<A>::get(std::get<I>(st))...); });
    }
    return true;
  }

  template <class Call>
  static void finish(lua_State* L, Call&& call) {
    if constexpr (std::is_void<Result>::value) {
      call();
      lua_settop(L, 1);
    } else {
      LuaResultOf<Result>::push(L, call());
    }
  }

  Fn _fn;
  std::tuple<D...> _defaults;
};

template <class C, class Fn>
std::unique_ptr<LuaForm> makeForm(Fn fn) {
  return std::make_unique<FormImpl<C, Fn, std::tuple<>>>(fn, std::tuple<>());
}
template <class C, class Fn, class... D>
std::unique_ptr<LuaForm> makeForm(LuaWithDefaults<Fn, D...> f) {
  return std::make_unique<FormImpl<C, Fn, std::tuple<D...>>>(f.fn, std::move(f.defaults));
}

}  // namespace luabind

// ---- class tables ------------------------------------------------------

// One Lua name of a class and the engine functions behind it.
struct LuaEntry {
  std::string luaName;
  LuaEntryKind kind = LuaEntryKind::Member;
  bool overloaded = false;
  int expected = 0;                // count the wrong-count error reports
  int results = 1;                 // 0: the call returns no value, not even index 1
  std::string messageName;         // "kt.Node:addChild"
  std::string functionName;        // "lua_kite_Node_addChild"
  std::string receiverType;        // Lua type a member's receiver must have
  std::vector<std::unique_ptr<LuaForm>> forms;
};

class LuaClass {
 public:
  std::string name;                // "Node"
  std::string luaType;             // "kt.Node"
  const LuaClass* base = nullptr;  // null: registered with an empty base
  std::string typeName;            // run-time type name of the engine class
  lua_CFunction collector = nullptr;
  std::vector<std::unique_ptr<LuaEntry>> entries;  // in registration order
};

// Makes the global table kt (reused when it exists) the current module, and
// leaves it again; class registrations run between the two.
void luaBeginModuleKt(lua_State* L);
void luaEndModuleKt(lua_State* L);

// Enters c into the current module (kt), its bases first when this state
// has not seen them; returns 1.
int luaRegisterClass(lua_State* L, const LuaClass& c);

// The native function behind every entry (upvalue 1: the entry, 2: the
// class's metatable).
int luaBindingCall(lua_State* L);

template <class C>
int luaCollectObject(lua_State* L) {
  delete static_cast<C*>(tolua_tousertype(L, 1, nullptr));
  return 0;
}

// Builds a class table: constructor first, then members, then statics, each
// in the order written.
template <class C>
class LuaClassBuilder {
 public:
  explicit LuaClassBuilder(const char* name, const LuaClass* base = nullptr) : _class(new LuaClass) {
    _class->name = name;
    _class->luaType = std::string("kt.") + name;
    _class->base = base;
    _class->typeName = typeid(C).name();
  }

  template <class... A>
  LuaClassBuilder& constructor() {
    if constexpr (!std::is_base_of<Ref, C>::value) _class->collector = luaCollectObject<C>;
    LuaEntry& e = add("new", _class->name, LuaEntryKind::Constructor);
    e.functionName = "lua_kite_" + _class->name + "_constructor";
    e.forms.push_back(luabind::makeForm<C>(LuaCtor<A...>{}));
    return finish(false);
  }
  // The entry "new" made by a factory, for classes whose constructor is not
  // public; the factory's object is pushed like any result.
  template <class Fn>
  LuaClassBuilder& constructorFrom(Fn fn) {
    LuaEntry& e = add("new", _class->name, LuaEntryKind::Constructor);
    e.functionName = "lua_kite_" + _class->name + "_constructor";
    e.forms.push_back(luabind::makeForm<C>(fn));
    return finish(false);
  }
  // A member whose Lua name is the engine name.
  template <class Fn>
  LuaClassBuilder& member(const char* name, Fn fn) {
    return memberAs(name, name, fn);
  }
  // A member whose Lua name differs from the engine method it calls.
  template <class Fn>
  LuaClassBuilder& memberAs(const char* luaName, const char* engineName, Fn fn) {
    add(luaName, engineName, LuaEntryKind::Member).forms.push_back(luabind::makeForm<C>(fn));
    return finish(false);
  }
  template <class... Fn>
  LuaClassBuilder& memberOverloads(const char* name, Fn... fn) {
    LuaEntry& e = add(name, name, LuaEntryKind::Member);
    (e.forms.push_back(luabind::makeForm<C>(fn)), ...);
    return finish(true);
  }
  template <class Fn>
  LuaClassBuilder& statics(const char* name, Fn fn) {
    add(name, name, LuaEntryKind::Static).forms.push_back(luabind::makeForm<C>(fn));
    return finish(false);
  }
  template <class... Fn>
  LuaClassBuilder& staticOverloads(const char* name, Fn... fn) {
    LuaEntry& e = add(name, name, LuaEntryKind::Static);
    (e.forms.push_back(luabind::makeForm<C>(fn)), ...);
    return finish(true);
  }

  // Adjustments of the last entry.
  // Its message name, where it is neither the engine nor the Lua name.
  LuaClassBuilder& message(const char* methodName) {
    last().messageName = _class->luaType + ":" + methodName;
    return *this;
  }
  // Its engine function (and so its function name).
  LuaClassBuilder& function(const char* engineName) {
    last().functionName = "lua_kite_" + _class->name + "_" + engineName;
    return *this;
  }
  // The count its wrong-count error reports.
  LuaClassBuilder& reports(int count) {
    last().expected = count;
    return *this;
  }
  // The call returns no value (calls cannot chain behind it).
  LuaClassBuilder& noResult() {
    last().results = 0;
    return *this;
  }
  // Object parameter index (0-based) cannot take nil: a nil argument fails
  // its conversion.
  LuaClassBuilder& notNull(int index) {
    for (auto& f : last().forms) f->notNull |= 1u << index;
    return *this;
  }

  LuaClass build() { return std::move(*_class); }

  // One overload of a member, chosen by its signature:
  // of<void(Node*, int)>(&Node::addChild), of<Node*() const>(&Node::getParent).
  template <class Sig>
  static constexpr Sig C::*of(Sig C::*fn) {
    return fn;
  }
  // One overload of a static function.
  template <class Sig>
  static constexpr Sig* of(Sig* fn) {
    return fn;
  }

 private:
  LuaEntry& add(const char* luaName, const std::string& engineName, LuaEntryKind kind) {
    auto e = std::make_unique<LuaEntry>();
    e->luaName = luaName;
    e->kind = kind;
    e->messageName = _class->luaType + ":" + engineName;
    e->functionName = "lua_kite_" + _class->name + "_" + engineName;
    e->receiverType = _class->luaType;
    _class->entries.push_back(std::move(e));
    return last();
  }
  LuaClassBuilder& finish(bool overloaded) {
    LuaEntry& e = last();
    e.overloaded = overloaded;
    e.expected = e.forms.back()->minArgs;
    return *this;
  }
  LuaEntry& last() { return *_class->entries.back(); }

  std::unique_ptr<LuaClass> _class;
};

}  // namespace kite
