// The binding toolkit: a class table (unit, class name, base, entries in
// order) becomes the class's Lua type with one native function per entry.
// Argument conversions come from the engine function's type; the Lua type,
// message and function names from the unit, the class and the method names;
// the counting, overload and error rules live here and in
// LuaBindingToolkit.cpp only.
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
//
// A table names its unit first where it is not kt's:
// LuaClassBuilder<Button>(uiUnit, "Button", &luaClassWidget()).
//
// Cheap to compile: arguments are read by a few non-template readers chosen
// by the parameter type (LuaArgOps), into fixed slots; the only code made per
// engine function is the call itself (LuaCall), shared by every entry whose
// function has the same type.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/KeepAlive.h"
#include "foundation/Ref.h"
#include "foundation/Value.h"
#include "foundation/Vector.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"

// Test builds check every binding's stack effect.
#if !defined(NDEBUG) && !defined(KT_LUA_STACK_GUARD)
#define KT_LUA_STACK_GUARD 1
#endif

// The record types are declared (not defined) by LuaConversions.h.
namespace kite {

// What index 1 holds and which wrong-count text applies; a field is read
// and written as obj.name.
enum class LuaEntryKind { Member, Static, Constructor, Field };

// Where a class table goes and how its names read: the module table (a
// global table, reused when it exists, else made; null: the global table
// itself), the Lua type prefix and the C function-name prefix. Several units
// may share one module table.
struct LuaUnit {
  const char* module;          // "ktui"
  const char* typePrefix;      // "ktui."
  const char* functionPrefix;  // "lua_kite_ui_"
  // An object result whose class and declared type have no Lua type: false
  // gives nil; true pushes nothing, so the call returns its argument 1.
  bool unknownResultIsSelf = false;
};

// The engine's core unit: kt.Node, "kt.Node:addChild", lua_kite_Node_addChild.
inline constexpr LuaUnit KT_LUA_UNIT_KT = {"kt", "kt.", "lua_kite_"};

// A base known by its Lua type only: inherited from when that type is
// registered by then; otherwise the class has no base and nothing is raised.
struct LuaNamedBase {
  const char* luaType;
};

// Checks what a binding left on the stack and returns results. A binding may
// leave at most `results` values above its arguments, and `results` is 0, 1
// or 2 (a query may give a value and a vector). Else it raises a Lua error
// naming the binding.
int luaStackGuardCheck(lua_State* L, int before, int results, const char* name);
// Whether the stack is as that check wants it, raising nothing.
bool luaStackGuardHolds(lua_State* L, int before, int results);

// The engine object at index 1 when that is the userdata of a live object of
// a class derived from Ref (the one the value root holds for it), else null:
// a class table, a plain user value, an emptied one.
Ref* luaReceiverObject(lua_State* L);

// The guard around a hand-written binding: holds the engine object at index 1
// over the call, since a handler the call runs may let go of its last holder,
// and checks the stack in test builds.
template <lua_CFunction F>
int luaGuarded(lua_State* L) {
  const KeepAlive held(luaReceiverObject(L));
#if KT_LUA_STACK_GUARD
  const int before = lua_gettop(L);
  return luaStackGuardCheck(L, before, F(L), "hand-written binding");
#else
  return F(L);
#endif
}

// A named function for a table of hand-written entries, guarded by making:
// luaGuardedEntry<fn>("name") is the only way to fill one.
class LuaGuardedEntry {
 public:
  const char* name;
  lua_CFunction guarded;

 private:
  constexpr LuaGuardedEntry(const char* n, lua_CFunction f) : name(n), guarded(f) {}
  template <lua_CFunction F>
  friend constexpr LuaGuardedEntry luaGuardedEntry(const char* name);
};
template <lua_CFunction F>
constexpr LuaGuardedEntry luaGuardedEntry(const char* name) {
  return LuaGuardedEntry(name, luaGuarded<F>);
}

// A type the bindings cannot convert: as a parameter it always fails, as a
// result nothing is pushed.
template <class T>
struct LuaNoConversion : std::false_type {};

// The Lua type registered for the class, or null.
template <class T>
const char* luaTypeOf() {
  return luaRegisteredType(typeid(T));
}

// ---- argument slots and readers -----------------------------------------

// One converted argument lives in a slot while the call runs.
constexpr size_t KT_LUA_SLOT_SIZE = 64;
constexpr int KT_LUA_MAX_PARAMS = 12;
struct LuaSlot {
  alignas(16) unsigned char bytes[KT_LUA_SLOT_SIZE];
};

struct LuaParam;

// How one kind of argument is held and read.
struct LuaArgOps {
  // Reads the argument at lo into the slot's value (already constructed).
  bool (*read)(lua_State* L, int lo, void* value, const LuaParam& param, const char* fn);
  void (*construct)(void* value);               // null: nothing to do (the read sets the value)
  void (*destroy)(void* value);                 // null: nothing to do
  void (*assign)(void* value, const void* from);  // null: copy the bytes
  unsigned size;
};

// One parameter of an engine function.
struct LuaParam {
  const LuaArgOps* ops = nullptr;
  const std::type_info* type = nullptr;  // objects: their class
  void* (*cast)(Ref*) = nullptr;         // objects derived from Ref: null when not of the class
  bool pointer = false;                  // nil can be refused (notNull)
};

// The readers of the common types (LuaBindingToolkit.cpp).
namespace luaargs {
extern const LuaArgOps kNone;    // always fails
extern const LuaArgOps kSkip;    // counted, never read
extern const LuaArgOps kBool, kNumber, kInt32, kUInt32, kLong, kULong, kLongLong, kUInt16;
extern const LuaArgOps kString, kCString;
extern const LuaArgOps kVec2, kVec3, kVec4, kSize, kRect, kColor3B, kColor4B, kColor4F, kBlendFunc;
extern const LuaArgOps kMat4, kQuaternion, kAffineTransform;
extern const LuaArgOps kValue, kValueVector, kValueMap, kValueMapIntKey, kStringVector;
extern const LuaArgOps kIntVector, kFloatVector, kStringMap;
extern const LuaArgOps kObject;  // LuaParam::type and cast say which
}  // namespace luaargs

// A reader of our own for type R: bool Read(lua_State*, int lo, R*, const char* fn).
template <class R, bool (*Read)(lua_State*, int, R*, const char*)>
struct LuaArgReader {
  static_assert(sizeof(R) <= KT_LUA_SLOT_SIZE && alignof(R) <= 16, "argument too large for a slot");
  static bool read(lua_State* L, int lo, void* v, const LuaParam&, const char* fn) {
    return Read(L, lo, static_cast<R*>(v), fn);
  }
  static void construct(void* v) { new (v) R(); }
  static void destroy(void* v) { static_cast<R*>(v)->~R(); }
  static void assign(void* v, const void* from) { *static_cast<R*>(v) = *static_cast<const R*>(from); }
};
// A number or a flag is not constructed (its read sets it); a trivial type is
// not destroyed and is copied as bytes: no indirect calls beyond the read.
template <class R, bool (*Read)(lua_State*, int, R*, const char*)>
inline constexpr LuaArgOps kLuaArgOpsOf = {
    &LuaArgReader<R, Read>::read,
    std::is_arithmetic<R>::value ? nullptr : &LuaArgReader<R, Read>::construct,
    std::is_trivially_destructible<R>::value ? nullptr : &LuaArgReader<R, Read>::destroy,
    std::is_trivially_copyable<R>::value ? nullptr : &LuaArgReader<R, Read>::assign,
    static_cast<unsigned>(sizeof(R))};

// ---- parameter types ---------------------------------------------------
// LuaArg<T>: Storage (what the slot holds), param() and get(value) (what
// the engine function is given).

template <class T, class Enable = void>
struct LuaArg;

// A record too large for a slot: read into a heap copy the slot points at.
template <class T>
struct LuaBoxed {
  std::unique_ptr<T> value;
};
template <class T, bool (*Read)(lua_State*, int, T*, const char*)>
struct LuaBoxedReader {
  static bool read(lua_State* L, int lo, void* v, const LuaParam&, const char* fn) {
    auto& box = static_cast<LuaBoxed<T>*>(v)->value;
    box.reset(new T());
    return Read(L, lo, box.get(), fn);
  }
  static void construct(void* v) { new (v) LuaBoxed<T>(); }
  static void destroy(void* v) { static_cast<LuaBoxed<T>*>(v)->~LuaBoxed<T>(); }
  static void assign(void* v, const void* from) {
    const auto& other = static_cast<const LuaBoxed<T>*>(from)->value;
    static_cast<LuaBoxed<T>*>(v)->value.reset(other ? new T(*other) : nullptr);
  }
  static constexpr LuaArgOps ops = {read, construct, destroy, assign, static_cast<unsigned>(sizeof(LuaBoxed<T>))};
};
// A large record with a reader of its own, passed by reference.
template <class T, bool (*Read)(lua_State*, int, T*, const char*)>
struct LuaArgBoxed {
  using Storage = LuaBoxed<T>;
  static constexpr LuaParam param() { return {&LuaBoxedReader<T, Read>::ops}; }
  static T& get(void* v) { return *static_cast<LuaBoxed<T>*>(v)->value; }
};

// Held as S, read by Ops, passed cast to T.
template <class T, class S, const LuaArgOps* Ops>
struct LuaArgAs {
  using Storage = S;
  static constexpr LuaParam param() { return {Ops}; }
  static T get(void* v) { return static_cast<T>(*static_cast<S*>(v)); }
};
// Held as T, passed by reference (a method writing through a reference
// writes the binding's copy).
template <class T, const LuaArgOps* Ops>
struct LuaArgRef {
  using Storage = T;
  static constexpr LuaParam param() { return {Ops}; }
  static T& get(void* v) { return *static_cast<T*>(v); }
};
// Reads through R and passes the value cast to T.
template <class T, class R, bool (*Read)(lua_State*, int, R*, const char*)>
struct LuaArgVia : LuaArgAs<T, R, &kLuaArgOpsOf<R, Read>> {};
// A record with a reader of its own.
template <class T, bool (*Read)(lua_State*, int, T*, const char*)>
struct LuaArgRecord : LuaArgRef<T, &kLuaArgOpsOf<T, Read>> {};

template <class T>
struct LuaArg<T, std::enable_if_t<LuaNoConversion<T>::value>> {
  using Storage = char;
  static constexpr LuaParam param() { return {&luaargs::kNone}; }
  static T get(void*) { return T(); }
};

template <>
struct LuaArg<bool> : LuaArgAs<bool, bool, &luaargs::kBool> {};
template <>
struct LuaArg<float> : LuaArgAs<float, double, &luaargs::kNumber> {};
template <>
struct LuaArg<double> : LuaArgAs<double, double, &luaargs::kNumber> {};
template <>
struct LuaArg<int> : LuaArgAs<int, int, &luaargs::kInt32> {};
// A narrower number: read as S, then saturated to T's range like every
// integer a script gives (300 as a byte is 255).
template <class T, class S, const LuaArgOps* Ops>
struct LuaArgNarrowed : LuaArgAs<T, S, Ops> {
  static T get(void* v) {
    const S s = *static_cast<S*>(v);
    if (s < static_cast<S>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (s > static_cast<S>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(s);
  }
};
// A character and a signed byte: a 32-bit read cut to its low 8 bits. They
// are the message writers' wire fields, where a script's 200 is the byte 0xC8.
template <>
struct LuaArg<char> : LuaArgAs<char, int, &luaargs::kInt32> {};
template <>
struct LuaArg<signed char> : LuaArgAs<signed char, int, &luaargs::kInt32> {};
template <>
struct LuaArg<unsigned int> : LuaArgAs<unsigned int, unsigned int, &luaargs::kUInt32> {};
template <>
struct LuaArg<long> : LuaArgAs<long, long, &luaargs::kLong> {};
template <>
struct LuaArg<unsigned long> : LuaArgAs<unsigned long, unsigned long, &luaargs::kULong> {};
template <>
struct LuaArg<long long> : LuaArgAs<long long, long long, &luaargs::kLongLong> {};
template <>
struct LuaArg<unsigned short> : LuaArgAs<unsigned short, unsigned short, &luaargs::kUInt16> {};
// byte (colours, opacities): a 16-bit read, saturated.
template <>
struct LuaArg<unsigned char> : LuaArgNarrowed<unsigned char, unsigned short, &luaargs::kUInt16> {};
// short: a 32-bit read cut to its low 16 bits (a wire field, as char is).
template <>
struct LuaArg<short> : LuaArgAs<short, int, &luaargs::kInt32> {};
// Whether any value of the underlying type is one of T's (a fixed underlying type).
template <class T, class = void>
struct LuaEnumTakesAnyValue : std::false_type {};
template <class T>
struct LuaEnumTakesAnyValue<T, std::void_t<decltype(T{std::underlying_type_t<T>{}})>> : std::true_type {};
// Enumerations travel as their integer value, so a script's number must be a
// value of the type.
template <class T>
struct LuaArg<T, std::enable_if_t<std::is_enum<T>::value && !LuaNoConversion<T>::value>>
    : LuaArgAs<T, int, &luaargs::kInt32> {
  static_assert(LuaEnumTakesAnyValue<T>::value, "an enumeration a script sets needs a fixed underlying type");
};

template <>
struct LuaArg<std::string> : LuaArgRef<std::string, &luaargs::kString> {};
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
  static constexpr LuaParam param() { return {&luaargs::kCString}; }
  static const char* get(void* v) { return static_cast<LuaCString*>(v)->ptr; }
};

template <>
struct LuaArg<Vec2> : LuaArgRef<Vec2, &luaargs::kVec2> {};
template <>
struct LuaArg<Vec3> : LuaArgRef<Vec3, &luaargs::kVec3> {};
template <>
struct LuaArg<Vec4> : LuaArgRef<Vec4, &luaargs::kVec4> {};
template <>
struct LuaArg<Size> : LuaArgRef<Size, &luaargs::kSize> {};
template <>
struct LuaArg<Rect> : LuaArgRef<Rect, &luaargs::kRect> {};
template <>
struct LuaArg<Color3B> : LuaArgRef<Color3B, &luaargs::kColor3B> {};
template <>
struct LuaArg<Color4B> : LuaArgRef<Color4B, &luaargs::kColor4B> {};
template <>
struct LuaArg<Color4F> : LuaArgRef<Color4F, &luaargs::kColor4F> {};
template <>
struct LuaArg<BlendFunc> : LuaArgRef<BlendFunc, &luaargs::kBlendFunc> {};
template <>
struct LuaArg<Mat4> : LuaArgRef<Mat4, &luaargs::kMat4> {};
template <>
struct LuaArg<Quaternion> : LuaArgRef<Quaternion, &luaargs::kQuaternion> {};
template <>
struct LuaArg<AffineTransform> : LuaArgRef<AffineTransform, &luaargs::kAffineTransform> {};
template <>
struct LuaArg<Value> : LuaArgRef<Value, &luaargs::kValue> {};
template <>
struct LuaArg<ValueVector> : LuaArgRef<ValueVector, &luaargs::kValueVector> {};
template <>
struct LuaArg<ValueMap> : LuaArgRef<ValueMap, &luaargs::kValueMap> {};
template <>
struct LuaArg<ValueMapIntKey> : LuaArgRef<ValueMapIntKey, &luaargs::kValueMapIntKey> {};
template <>
struct LuaArg<std::vector<std::string>> : LuaArgRef<std::vector<std::string>, &luaargs::kStringVector> {};
template <>
struct LuaArg<std::vector<int>> : LuaArgRef<std::vector<int>, &luaargs::kIntVector> {};
template <>
struct LuaArg<std::vector<float>> : LuaArgRef<std::vector<float>, &luaargs::kFloatVector> {};
template <>
struct LuaArg<std::map<std::string, std::string>>
    : LuaArgRef<std::map<std::string, std::string>, &luaargs::kStringMap> {};

template <class T>
struct LuaArg<Vector<T*>> : LuaArgRef<Vector<T*>, &kLuaArgOpsOf<Vector<T*>, &luaval_to_ktvector<T>>> {};

// The object as a T: null when it is not one.
template <class T>
void* luaCastRef(Ref* r) {
  return dynamic_cast<T*>(r);
}

// An object of T's Lua type or a derived one; nil is a null pointer. A type
// with no registration takes nil only.
template <class T>
struct LuaArg<T*, std::enable_if_t<std::is_class<T>::value && !LuaNoConversion<T*>::value>> {
  using C = std::remove_cv_t<T>;
  using Storage = void*;
  static constexpr LuaParam param() {
    if constexpr (std::is_base_of<Ref, C>::value) return {&luaargs::kObject, &typeid(C), &luaCastRef<C>, true};
    else return {&luaargs::kObject, &typeid(C), nullptr, true};
  }
  static T* get(void* v) { return static_cast<T*>(*static_cast<void**>(v)); }
};

// A callback parameter is counted, never read; the engine gets an empty one.
template <class Sig>
struct LuaArg<std::function<Sig>> {
  using Storage = char;
  static constexpr LuaParam param() { return {&luaargs::kSkip}; }
  static std::function<Sig> get(void*) { return {}; }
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
template <>
struct LuaResult<std::vector<float>> : LuaResultVia<std::vector<float>, ktvector_float_to_luaval> {};

template <class T>
struct LuaResult<Vector<T*>> {
  static constexpr bool pushes = true;
  static void push(lua_State* L, const Vector<T*>& v) { ktvector_to_luaval(L, v); }
};
template <class T>
struct LuaResult<Map<std::string, T*>> {
  static constexpr bool pushes = true;
  static void push(lua_State* L, const Map<std::string, T*>& v) { ktmap_string_key_to_luaval(L, v); }
};

// Pushes obj under its most-derived registered type, else the declared
// class's; nil for null.
void luaPushObject(lua_State* L, Ref* obj, const std::type_info& declared);

// An object under its most-derived registered type, else its declared one;
// nothing when neither has a Lua type (the form then gives nil or argument
// 1, as its unit says).
template <class T>
struct LuaResult<T*, std::enable_if_t<std::is_class<T>::value && !LuaNoConversion<T*>::value>> {
  using C = std::remove_cv_t<T>;
  static constexpr bool pushes = true;
  static bool push(lua_State* L, T* v) { return object_to_luaval(L, luaTypeOf<C>(), const_cast<C*>(v)); }
};

template <class T>
using LuaResultOf = LuaResult<std::remove_cv_t<std::remove_reference_t<T>>>;

// Pushes v as a result of type R; false when nothing was pushed (no writer,
// or an object of no Lua type).
template <class R, class V>
bool luaPushResult(lua_State* L, V&& v) {
  using W = LuaResultOf<R>;
  if constexpr (std::is_same<decltype(W::push(L, std::forward<V>(v))), bool>::value) {
    return W::push(L, std::forward<V>(v));
  } else {
    W::push(L, std::forward<V>(v));
    return W::pushes;
  }
}

// ---- forms: one engine signature with its accepted counts ----------------

class LuaForm;
using LuaInvoker = void (*)(lua_State* L, void* self, const LuaForm& form, LuaSlot* args);

class LuaForm {
 public:
  // params: count parameters (a list that lives as long as the form).
  LuaForm(const LuaParam* params, int count, int defaults, LuaInvoker invoker, const void* fn, size_t fnSize);
  ~LuaForm();
  LuaForm(const LuaForm&) = delete;
  LuaForm& operator=(const LuaForm&) = delete;

  // Converts the argc arguments from index 2 on (every one when all, else
  // up to the first failure), then calls the engine and pushes its result.
  // False, with no engine call, when a conversion failed.
  bool invoke(lua_State* L, int argc, void* self, const char* message, bool all) const;

  // The slot holding the default of parameter index (>= minArgs); its value
  // is constructed by the caller.
  void* defaultSlot(int index) { return _defaults[index - minArgs].bytes; }
  // The engine function, as given.
  const void* function() const { return _fn; }
  // Parameter index (0 to maxArgs - 1), as the conversions read it.
  const LuaParam& param(int index) const { return _params[index]; }

  int minArgs = 0;
  int maxArgs = 0;
  // The engine function has a result to push.
  bool pushes = true;
  // What the result is in Lua ("integer", "Vec2", a class's Lua type), asked
  // when the reference is written; null where the form does not know.
  const char* (*resultName)() = nullptr;
  // Bit i: object parameter i refuses nil.
  unsigned notNull = 0;
  // A result that pushed nothing (an object of no Lua type) gives nil;
  // false: argument 1. Calls without a writer for their result always give
  // argument 1.
  bool unknownResultNil = true;
  // What the call returns when its result pushed nothing.
  void nothingPushed(lua_State* L) const;

 private:
  const LuaParam* _params;
  LuaInvoker _invoker;
  // Every parameter a plain number (a setter's x and y): read straight into
  // the slots when all are given.
  bool _numbersOnly = false;
  alignas(void*) unsigned char _fn[2 * sizeof(void*)];
  std::unique_ptr<LuaSlot[]> _defaults;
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

// A member written as a free function of its object, f(C*, A...) or
// f(lua_State*, C*, A...): for a binding that checks or adapts around the
// engine call (the state lets it raise).
template <class F>
struct LuaSelfFn {
  F fn;
};
template <class C, class R, class... A>
LuaSelfFn<R (*)(C*, A...)> luaWithSelf(R (*fn)(C*, A...)) {
  return {fn};
}
template <class C, class R, class... A>
LuaSelfFn<R (*)(lua_State*, C*, A...)> luaWithSelf(R (*fn)(lua_State*, C*, A...)) {
  return {fn};
}

// Pushes a new object made by a constructor: autoreleased when it is a Ref,
// else owned by Lua (collected by the class's collector).
void luaPushNewObject(lua_State* L, Ref* obj, const std::type_info& type);
void luaPushNewPlain(lua_State* L, void* obj, const std::type_info& type);

namespace luabind {

// The userdata's pointer as a C (engine objects are stored by their Ref address).
template <class C>
C* selfAs(void* p) {
  if constexpr (std::is_base_of<Ref, C>::value) return static_cast<C*>(static_cast<Ref*>(p));
  else return static_cast<C*>(p);
}

template <class F>
F functionOf(const LuaForm& form) {
  F fn;
  std::memcpy(static_cast<void*>(&fn), form.function(), sizeof fn);
  return fn;
}

// An engine object is held over a call that may change it: a handler the
// call runs may let go of its last holder. A const member changes nothing
// and runs no handler, and what it reads (the reference count) stays as is.
template <class P>
struct IsConstMember : std::false_type {};
template <class R, class K, class... A>
struct IsConstMember<R (K::*)(A...) const> : std::true_type {};
template <class R, class K, class... A>
struct IsConstMember<R (K::*)(A...) const noexcept> : std::true_type {};

template <class C, class P>
struct HeldSelf {
  explicit HeldSelf(C* obj) {
    if constexpr (std::is_base_of<Ref, C>::value && !IsConstMember<P>::value) hold.add(obj);
  }
  KeepAlive hold;
};

// The calls, one per class and engine function type.
template <class C, class P, class R, class... A>
struct MemberCall {
  template <size_t... I>
  static void run(lua_State* L, void* self, const LuaForm& form, LuaSlot* s, std::index_sequence<I...>) {
    (void)s;
    const P fn = functionOf<P>(form);
    C* obj = selfAs<C>(self);
    const HeldSelf<C, P> held(obj);
    if constexpr (std::is_void<R>::value) {
      (obj->*fn)(LuaArgOf<A>::get(s[I].bytes)...);
      lua_settop(L, 1);
    } else if (!luaPushResult<R>(L, (obj->*fn)(LuaArgOf<A>::get(s[I].bytes)...))) {
      form.nothingPushed(L);
    }
  }
  static void invoke(lua_State* L, void* self, const LuaForm& form, LuaSlot* s) {
    run(L, self, form, s, std::index_sequence_for<A...>{});
  }
};
template <class C, class P, class R, class S, bool WithState, class... A>
struct SelfCall {
  static_assert(std::is_base_of<S, C>::value || std::is_same<S, C>::value, "the function takes the class's object");
  template <class... V>
  static R call(lua_State* L, P fn, S* obj, V&&... v) {
    if constexpr (WithState) return fn(L, obj, std::forward<V>(v)...);
    else return fn(obj, std::forward<V>(v)...);
  }
  template <size_t... I>
  static void run(lua_State* L, void* self, const LuaForm& form, LuaSlot* s, std::index_sequence<I...>) {
    (void)s;
    const P fn = functionOf<LuaSelfFn<P>>(form).fn;
    S* obj = selfAs<C>(self);
    const HeldSelf<C, P> held(selfAs<C>(self));
    if constexpr (std::is_void<R>::value) {
      call(L, fn, obj, LuaArgOf<A>::get(s[I].bytes)...);
      lua_settop(L, 1);
    } else if (!luaPushResult<R>(L, call(L, fn, obj, LuaArgOf<A>::get(s[I].bytes)...))) {
      form.nothingPushed(L);
    }
  }
  static void invoke(lua_State* L, void* self, const LuaForm& form, LuaSlot* s) {
    run(L, self, form, s, std::index_sequence_for<A...>{});
  }
};
template <class P, class R, class... A>
struct StaticCall {
  template <size_t... I>
  static void run(lua_State* L, const LuaForm& form, LuaSlot* s, std::index_sequence<I...>) {
    (void)s;
    const P fn = functionOf<P>(form);
    if constexpr (std::is_void<R>::value) {
      fn(LuaArgOf<A>::get(s[I].bytes)...);
      lua_settop(L, 1);
    } else if (!luaPushResult<R>(L, fn(LuaArgOf<A>::get(s[I].bytes)...))) {
      form.nothingPushed(L);
    }
  }
  static void invoke(lua_State* L, void*, const LuaForm& form, LuaSlot* s) {
    run(L, form, s, std::index_sequence_for<A...>{});
  }
};
template <class C, class... A>
struct CtorCall {
  template <size_t... I>
  static void run(lua_State* L, LuaSlot* s, std::index_sequence<I...>) {
    (void)s;
    C* obj = new C(LuaArgOf<A>::get(s[I].bytes)...);
    if constexpr (std::is_base_of<Ref, C>::value) luaPushNewObject(L, obj, typeid(C));
    else luaPushNewPlain(L, obj, typeid(C));
  }
  static void invoke(lua_State* L, void*, const LuaForm&, LuaSlot* s) { run(L, s, std::index_sequence_for<A...>{}); }
};

// A data member read into a pushed value and written from the assigned one,
// one pair per class and member type.
template <class C, class M>
struct FieldGet {
  static void invoke(lua_State* L, void* self, const LuaForm& form, LuaSlot*) {
    if (!luaPushResult<typename M::Type>(L, selfAs<C>(self)->*functionOf<typename M::Pointer>(form)))
      form.nothingPushed(L);
  }
};
template <class C, class M>
struct FieldSet {
  static void invoke(lua_State*, void* self, const LuaForm& form, LuaSlot* s) {
    selfAs<C>(self)->*functionOf<typename M::Pointer>(form) = LuaArgOf<typename M::Type>::get(s[0].bytes);
  }
};
template <class T, class B>
struct MemberOf {
  using Type = T;
  using Pointer = T B::*;
};

// Whether a call returning R pushes a value.
template <class R>
constexpr bool pushesResult() {
  if constexpr (std::is_void<R>::value) return false;
  else return LuaResultOf<R>::pushes;
}

template <class... A>
struct Types {};
template <class... A>
constexpr size_t countOf(Types<A...>) {
  return sizeof...(A);
}

// Fn's parameter types and its call for class C.
template <class C, class Fn>
struct Signature;
template <class C, class R, class B, class... A>
struct Signature<C, R (B::*)(A...)> {
  using Args = Types<A...>;
  using Result = R;
  static constexpr bool pushes = pushesResult<R>();
  using Call = MemberCall<C, R (B::*)(A...), R, A...>;
};
template <class C, class R, class B, class... A>
struct Signature<C, R (B::*)(A...) const> {
  using Args = Types<A...>;
  using Result = R;
  static constexpr bool pushes = pushesResult<R>();
  using Call = MemberCall<C, R (B::*)(A...) const, R, A...>;
};
template <class C, class R, class B, class... A>
struct Signature<C, R (B::*)(A...) noexcept> {
  using Args = Types<A...>;
  using Result = R;
  static constexpr bool pushes = pushesResult<R>();
  using Call = MemberCall<C, R (B::*)(A...) noexcept, R, A...>;
};
template <class C, class R, class B, class... A>
struct Signature<C, R (B::*)(A...) const noexcept> {
  using Args = Types<A...>;
  using Result = R;
  static constexpr bool pushes = pushesResult<R>();
  using Call = MemberCall<C, R (B::*)(A...) const noexcept, R, A...>;
};
template <class C, class R, class... A>
struct Signature<C, R (*)(A...)> {
  using Args = Types<A...>;
  using Result = R;
  static constexpr bool pushes = pushesResult<R>();
  using Call = StaticCall<R (*)(A...), R, A...>;
};
template <class C, class R, class... A>
struct Signature<C, R (*)(A...) noexcept> {
  using Args = Types<A...>;
  using Result = R;
  static constexpr bool pushes = pushesResult<R>();
  using Call = StaticCall<R (*)(A...) noexcept, R, A...>;
};
template <class C, class R, class S, class... A>
struct Signature<C, LuaSelfFn<R (*)(S*, A...)>> {
  using Args = Types<A...>;
  using Result = R;
  static constexpr bool pushes = pushesResult<R>();
  using Call = SelfCall<C, R (*)(S*, A...), R, S, false, A...>;
};
template <class C, class R, class S, class... A>
struct Signature<C, LuaSelfFn<R (*)(lua_State*, S*, A...)>> {
  using Args = Types<A...>;
  using Result = R;
  static constexpr bool pushes = pushesResult<R>();
  using Call = SelfCall<C, R (*)(lua_State*, S*, A...), R, S, true, A...>;
};
template <class C, class... A>
struct Signature<C, LuaCtor<A...>> {
  using Args = Types<A...>;
  using Result = C*;
  static constexpr bool pushes = true;
  using Call = CtorCall<C, A...>;
};

// The Lua name of a result of type T: scalars by kind, the structures by
// the name their conversion has, objects by their class's Lua type.
const char* luaStructName(const std::type_info& type);
template <class T>
struct LuaIsObjectList : std::false_type {};
template <class T>
struct LuaIsObjectList<Vector<T>> : std::true_type {};
template <class T>
struct LuaIsObjectMap : std::false_type {};
template <class T>
struct LuaIsObjectMap<Map<std::string, T>> : std::true_type {};
template <class R>
const char* luaResultName() {
  using T = std::remove_cv_t<std::remove_reference_t<R>>;
  if constexpr (!pushesResult<R>()) {
    return nullptr;
  } else if constexpr (std::is_same<T, bool>::value) {
    return "boolean";
  } else if constexpr (std::is_integral<T>::value || std::is_enum<T>::value) {
    return "integer";
  } else if constexpr (std::is_floating_point<T>::value) {
    return "number";
  } else if constexpr (std::is_same<T, std::string>::value || std::is_same<T, const char*>::value ||
                       std::is_same<T, char*>::value) {
    return "string";
  } else if constexpr (std::is_pointer<T>::value && std::is_class<std::remove_pointer_t<T>>::value) {
    const char* type = luaTypeOf<std::remove_cv_t<std::remove_pointer_t<T>>>();
    return type ? type : "object";
  } else if constexpr (LuaIsObjectList<T>::value) {
    return "array of objects";
  } else if constexpr (LuaIsObjectMap<T>::value) {
    return "table of objects";
  } else {
    return luaStructName(typeid(T));
  }
}

// The parameters of a signature, as constant data.
template <class... A>
struct ParamList {
  static constexpr LuaParam list[sizeof...(A) + 1] = {LuaArgOf<A>::param()..., LuaParam{}};
};

template <class C, class Fn, class... A>
LuaForm* newForm(const Fn& fn, Types<A...>, int defaults) {
  static_assert(sizeof...(A) <= KT_LUA_MAX_PARAMS, "too many parameters");
  static_assert(sizeof(Fn) <= 2 * sizeof(void*), "function too large");
  auto* form = new LuaForm(ParamList<A...>::list, static_cast<int>(sizeof...(A)), defaults,
                           &Signature<C, Fn>::Call::invoke, &fn, sizeof(Fn));
  form->pushes = Signature<C, Fn>::pushes;
  form->resultName = &luaResultName<typename Signature<C, Fn>::Result>;
  return form;
}

// The getter's and the setter's form of a data member of class C.
template <class C, class T, class B>
std::pair<LuaForm*, LuaForm*> makeFieldForms(T B::*member) {
  static_assert(!std::is_function<T>::value, "a field is a data member, or a getter and a setter");
  static_assert(sizeof member <= 2 * sizeof(void*), "member pointer too large");
  using M = MemberOf<T, B>;
  return {new LuaForm(ParamList<>::list, 0, 0, &FieldGet<C, M>::invoke, &member, sizeof member),
          new LuaForm(ParamList<T>::list, 1, 0, &FieldSet<C, M>::invoke, &member, sizeof member)};
}

template <class S, class D>
void storeDefault(void* slot, const D& d) {
  new (slot) S(static_cast<S>(d));
}
template <class... A, class... D, size_t... J>
void storeDefaults(LuaForm& form, Types<A...>, const std::tuple<D...>& d, std::index_sequence<J...>) {
  constexpr size_t first = sizeof...(A) - sizeof...(D);
  using All = std::tuple<A...>;
  (storeDefault<typename LuaArgOf<std::tuple_element_t<first + J, All>>::Storage>(
       form.defaultSlot(static_cast<int>(first + J)), std::get<J>(d)),
   ...);
}

// A new form (owned by the caller) for an engine function of class C.
template <class C, class Fn>
LuaForm* makeForm(Fn fn) {
  return newForm<C>(fn, typename Signature<C, Fn>::Args{}, 0);
}
template <class C, class Fn, class... D>
LuaForm* makeForm(LuaWithDefaults<Fn, D...> f) {
  using Args = typename Signature<C, Fn>::Args;
  auto form = newForm<C>(f.fn, Args{}, static_cast<int>(sizeof...(D)));
  storeDefaults(*form, Args{}, f.defaults, std::index_sequence_for<D...>{});
  return form;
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
  bool quiet = false;              // a failed conversion returns nothing; forms chosen by count
  uint32_t messageAt = 0;          // its message name ("kt.Node:addChild") in the class's messages
  // The engine name of its function (lua_kite_Node_addChild): the unit's
  // function prefix, the class's name, "_" and this. Kept as given, like
  // the hook below: the builder's callers pass string literals.
  const char* functionSuffix = "";
  std::vector<std::unique_ptr<LuaForm>> forms;  // a field: its getter, then its setter
  // A function given in a callback's place is not called: what is, for the
  // one line the first such call in a Lua state logs (null: nothing logged).
  const char* ignoredCallbackHook = nullptr;

  LuaEntry();
  ~LuaEntry();
};

class LuaClass {
 public:
  LuaUnit unit = KT_LUA_UNIT_KT;
  std::string name;                // "Node"
  std::string luaType;             // "kt.Node"
  const LuaClass* base = nullptr;  // registered first where this state lacks it
  std::string baseType;            // base's Lua type; "" (or a type not registered): no base
  std::string typeName;            // run-time type name of the engine class
  bool counted = true;             // false: its owner tells scripts before deleting one
  lua_CFunction collector = nullptr;
  std::vector<std::unique_ptr<LuaEntry>> entries;  // in registration order
  std::string messages;            // the entries' message names, each ended by a NUL

  const char* message(const LuaEntry& e) const { return messages.c_str() + e.messageAt; }

  LuaClass();
  LuaClass(LuaClass&&) noexcept;
  LuaClass& operator=(LuaClass&&) noexcept;
  ~LuaClass();
};

// Makes the unit's module table (reused when it exists) the current module,
// and leaves it again; a unit's class registrations run between the two.
void luaBeginModule(lua_State* L, const LuaUnit& unit);
void luaEndModule(lua_State* L, const LuaUnit& unit);
inline void luaBeginModuleKt(lua_State* L) { luaBeginModule(L, KT_LUA_UNIT_KT); }
inline void luaEndModuleKt(lua_State* L) { luaEndModule(L, KT_LUA_UNIT_KT); }

// Enters c into its unit's module table (the current module when that is
// the one, else opened and left here), its bases first when this state has
// not seen them; returns 1.
int luaRegisterClass(lua_State* L, const LuaClass& c);
// Every class table registered in this process, in the order first registered.
const std::vector<const LuaClass*>& luaRegisteredClasses();

// One place of a unit's ordered class list: the Lua type and its
// registration, null while the class has no table yet (the place is kept,
// so the order never changes).
struct LuaClassSlot {
  const char* luaType;
  int (*registration)(lua_State* L);
};

// A unit's places, in registration order.
struct LuaClassList {
  const LuaClassSlot* slots;
  size_t count;
};
template <size_t N>
constexpr LuaClassList luaClassList(const LuaClassSlot (&slots)[N]) {
  return {slots, N};
}

// Opens the unit's module table (made when missing, so it exists even with
// no class present), runs the present registrations in order and closes it;
// returns 1.
int luaRegisterSlots(lua_State* L, const LuaUnit& unit, const LuaClassList& list);

// A start-up entry's body: when the global "_G" is a table, runs the present
// steps in order (null ones are skipped); returns 1.
int luaRunModuleSteps(lua_State* L, const lua_CFunction* steps, size_t count);
template <size_t N>
int luaRunModuleSteps(lua_State* L, const lua_CFunction (&steps)[N]) {
  return luaRunModuleSteps(L, steps, N);
}

// Empties every Lua value that holds object as a class that is not
// reference counted (registered in this state): later calls through it
// raise the receiver error. Run on the engine's notice before it deletes
// such an object (ScriptEngineManager::sendObjectGone); returns the number
// of values emptied.
int luaForgetObject(lua_State* L, void* object);

// The native function behind every entry (upvalue 1: the entry, 2: the
// class's metatable); the two behind a field, called with (object, key) and
// (object, value).
int luaBindingCall(lua_State* L);
int luaFieldGet(lua_State* L);
int luaFieldSet(lua_State* L);

// The object at index 1 when the class collector collector may free it: a
// value of a class whose collector that is, still registered as owned by Lua.
// Takes it out of that registration and empties every value holding it, so a
// second call, a later use or the garbage collector finds nothing to free.
// Null otherwise (scripts can call a class's ".collector" on anything).
void* luaTakeCollected(lua_State* L, lua_CFunction collector);

// A class's collector (its ".collector"), for the garbage collector and
// scripts alike.
template <class C>
int luaCollectObject(lua_State* L) {
  delete static_cast<C*>(luaTakeCollected(L, &luaCollectObject<C>));
  return 0;
}

// What every class table's builder does, whatever its class.
class LuaClassBuilderBase {
 protected:
  LuaClassBuilderBase(const LuaUnit& unit, const char* name, const LuaClass* base, const char* baseType,
                      const char* typeName, bool counted);
  ~LuaClassBuilderBase();
  LuaClassBuilderBase(const LuaClassBuilderBase&) = delete;
  LuaClassBuilderBase& operator=(const LuaClassBuilderBase&) = delete;

  // A new entry with its first form (the builder owns the forms).
  void add(const char* luaName, const char* engineName, LuaEntryKind kind, LuaForm* form);
  void addForm(LuaForm* form);
  void finish(bool overloaded);
  void constructorEntry(LuaForm* form);
  void fieldEntry(const char* name, LuaForm* getter, LuaForm* setter);
  void setCollector(lua_CFunction collector);
  void setMessage(const char* methodName);
  void setFunction(const char* engineName);
  void setReports(int count);
  void setNoResult();
  void setQuiet();
  void setNotNull(int index);
  void setIgnoredCallback(const char* hook);
  LuaClass take();

 private:
  std::unique_ptr<LuaClass> _class;
};

// Builds a class table: constructor first, then members, then statics, each
// in the order written.
template <class C>
class LuaClassBuilder : private LuaClassBuilderBase {
 public:
  explicit LuaClassBuilder(const char* name, const LuaClass* base = nullptr)
      : LuaClassBuilder(KT_LUA_UNIT_KT, name, base) {}
  LuaClassBuilder(const char* name, LuaNamedBase base) : LuaClassBuilder(KT_LUA_UNIT_KT, name, base) {}
  LuaClassBuilder(const LuaUnit& unit, const char* name, const LuaClass* base = nullptr)
      : LuaClassBuilderBase(unit, name, base, nullptr, typeid(C).name(), std::is_base_of<Ref, C>::value) {}
  LuaClassBuilder(const LuaUnit& unit, const char* name, LuaNamedBase base)
      : LuaClassBuilderBase(unit, name, nullptr, base.luaType, typeid(C).name(), std::is_base_of<Ref, C>::value) {}

  // The constructor of parameters A, the trailing ones defaulting to the
  // values given: constructor<const char*, const char*>(nullptr).
  template <class... A, class... D>
  LuaClassBuilder& constructor(const D&... defaults) {
    if constexpr (!std::is_base_of<Ref, C>::value) setCollector(luaCollectObject<C>);
    if constexpr (sizeof...(D) == 0) constructorEntry(luabind::makeForm<C>(LuaCtor<A...>{}));
    else constructorEntry(luabind::makeForm<C>(luaDefaults(LuaCtor<A...>{}, defaults...)));
    return *this;
  }
  // Several constructors, tried in order (the first whose arguments all
  // convert is called): constructorOverloads(LuaCtor<>{}, LuaCtor<const Vec3&, const Vec3&>{}).
  template <class... A, class... More>
  LuaClassBuilder& constructorOverloads(LuaCtor<A...> first, More... more) {
    if constexpr (!std::is_base_of<Ref, C>::value) setCollector(luaCollectObject<C>);
    constructorEntry(luabind::makeForm<C>(first));
    (addForm(luabind::makeForm<C>(more)), ...);
    finish(true);
    return *this;
  }
  // The entry "new" made by a factory, for classes whose constructor is not
  // public; the factory's object is pushed like any result.
  template <class Fn>
  LuaClassBuilder& constructorFrom(Fn fn) {
    constructorEntry(luabind::makeForm<C>(fn));
    return *this;
  }
  // A member whose Lua name is the engine name.
  template <class Fn>
  LuaClassBuilder& member(const char* name, Fn fn) {
    return memberAs(name, name, fn);
  }
  // A member whose Lua name differs from the engine method it calls.
  template <class Fn>
  LuaClassBuilder& memberAs(const char* luaName, const char* engineName, Fn fn) {
    add(luaName, engineName, LuaEntryKind::Member, luabind::makeForm<C>(fn));
    finish(false);
    return *this;
  }
  template <class Fn, class... More>
  LuaClassBuilder& memberOverloads(const char* name, Fn fn, More... more) {
    add(name, name, LuaEntryKind::Member, luabind::makeForm<C>(fn));
    (addForm(luabind::makeForm<C>(more)), ...);
    finish(true);
    return *this;
  }
  template <class Fn>
  LuaClassBuilder& statics(const char* name, Fn fn) {
    add(name, name, LuaEntryKind::Static, luabind::makeForm<C>(fn));
    finish(false);
    return *this;
  }
  template <class Fn, class... More>
  LuaClassBuilder& staticOverloads(const char* name, Fn fn, More... more) {
    add(name, name, LuaEntryKind::Static, luabind::makeForm<C>(fn));
    (addForm(luabind::makeForm<C>(more)), ...);
    finish(true);
    return *this;
  }

  // A Lua field (obj.name) over a data member: reading pushes its value,
  // assigning converts the value into it (a value that does not convert
  // leaves the member as it was).
  template <class T, class B>
  LuaClassBuilder& field(const char* name, T B::*member) {
    const auto forms = luabind::makeFieldForms<C>(member);
    fieldEntry(name, forms.first, forms.second);
    return *this;
  }
  // A Lua field over a getter (no parameter) and a setter (one parameter).
  template <class G, class S>
  LuaClassBuilder& field(const char* name, G getter, S setter) {
    static_assert(luabind::countOf(typename luabind::Signature<C, G>::Args{}) == 0, "a getter takes nothing");
    static_assert(luabind::countOf(typename luabind::Signature<C, S>::Args{}) == 1, "a setter takes one value");
    fieldEntry(name, luabind::makeForm<C>(getter), luabind::makeForm<C>(setter));
    return *this;
  }

  // Adjustments of the last entry.
  // Its message name, where it is neither the engine nor the Lua name.
  LuaClassBuilder& message(const char* methodName) {
    setMessage(methodName);
    return *this;
  }
  // Its engine function (and so its function name).
  LuaClassBuilder& function(const char* engineName) {
    setFunction(engineName);
    return *this;
  }
  // The count its wrong-count error reports.
  LuaClassBuilder& reports(int count) {
    setReports(count);
    return *this;
  }
  // The call returns no value (calls cannot chain behind it).
  LuaClassBuilder& noResult() {
    setNoResult();
    return *this;
  }
  // The older manner of a member: arguments that do not convert make it
  // return nothing without a call (no error), a call without a result
  // returns nothing, and of several forms the first whose counts fit is
  // the one tried.
  LuaClassBuilder& quiet() {
    setQuiet();
    return *this;
  }
  // Object parameter index (0-based) cannot take nil: a nil argument fails
  // its conversion.
  LuaClassBuilder& notNull(int index) {
    setNotNull(index);
    return *this;
  }
  // Its callback parameter takes a function it never calls; hook says what
  // is called instead ("kt.Node:registerScriptHandler gets node events";
  // null: nothing is said).
  LuaClassBuilder& ignoredCallback(const char* hook) {
    setIgnoredCallback(hook);
    return *this;
  }

  LuaClass build() { return take(); }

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
};

}  // namespace kite
