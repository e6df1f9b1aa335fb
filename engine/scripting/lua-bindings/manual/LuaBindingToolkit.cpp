#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaErrorTexts.h"

#include <algorithm>
#include <cstdio>

#include "foundation/AffineTransform.h"
#include "foundation/Geometry.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/Types.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "scripting/lua-bindings/manual/tolua_ext.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace kite {

// ---- the common readers ---------------------------------------------------

namespace luaargs {
namespace {

bool readNone(lua_State*, int, void*, const LuaParam&, const char*) { return false; }
bool readSkip(lua_State*, int, void*, const LuaParam&, const char*) { return true; }

bool readCString(lua_State* L, int lo, void* v, const LuaParam&, const char* fn) {
  auto& s = *static_cast<LuaCString*>(v);
  if (!luaval_to_std_string(L, lo, &s.text, fn)) return false;
  s.ptr = s.text.c_str();
  return true;
}

// An object of the parameter's class (or derived); nil and a destroyed
// object read as null. A class with no registration takes nil only.
bool readObject(lua_State* L, int lo, void* v, const LuaParam& p, const char*) {
  void*& out = *static_cast<void**>(v);
  out = nullptr;
  const char* type = luaRegisteredType(*p.type);
  if (!type) return lo <= lua_gettop(L) && lua_isnil(L, lo);
  lo = luaval_abs_index(L, lo);
  if (lo > lua_gettop(L)) return false;
  if (!luaval_is_usertype(L, lo, type, 0)) return false;
  void* raw = lua_isnil(L, lo) ? nullptr : *static_cast<void**>(lua_touserdata(L, lo));
  if (!p.cast || !raw) {
    out = raw;
    return true;
  }
  void* obj = p.cast(static_cast<Ref*>(raw));
  if (!obj) return false;
  out = obj;
  return true;
}

}  // namespace

const LuaArgOps kNone = {readNone, nullptr, nullptr, nullptr, 1};
const LuaArgOps kSkip = {readSkip, nullptr, nullptr, nullptr, 1};
const LuaArgOps kBool = kLuaArgOpsOf<bool, luaval_to_boolean>;
const LuaArgOps kNumber = kLuaArgOpsOf<double, luaval_to_number>;
const LuaArgOps kInt32 = kLuaArgOpsOf<int, luaval_to_int32>;
const LuaArgOps kUInt32 = kLuaArgOpsOf<unsigned int, luaval_to_uint32>;
const LuaArgOps kLong = kLuaArgOpsOf<long, luaval_to_long>;
const LuaArgOps kULong = kLuaArgOpsOf<unsigned long, luaval_to_ulong>;
const LuaArgOps kLongLong = kLuaArgOpsOf<long long, luaval_to_long_long>;
const LuaArgOps kUInt16 = kLuaArgOpsOf<unsigned short, luaval_to_uint16>;
const LuaArgOps kString = kLuaArgOpsOf<std::string, luaval_to_std_string>;
const LuaArgOps kCString = {readCString, &LuaArgReader<LuaCString, nullptr>::construct,
                            &LuaArgReader<LuaCString, nullptr>::destroy,
                            &LuaArgReader<LuaCString, nullptr>::assign, sizeof(LuaCString)};
const LuaArgOps kVec2 = kLuaArgOpsOf<Vec2, luaval_to_vec2>;
const LuaArgOps kVec3 = kLuaArgOpsOf<Vec3, luaval_to_vec3>;
const LuaArgOps kVec4 = kLuaArgOpsOf<Vec4, luaval_to_vec4>;
const LuaArgOps kSize = kLuaArgOpsOf<Size, luaval_to_size>;
const LuaArgOps kRect = kLuaArgOpsOf<Rect, luaval_to_rect>;
const LuaArgOps kColor3B = kLuaArgOpsOf<Color3B, luaval_to_color3b>;
const LuaArgOps kColor4B = kLuaArgOpsOf<Color4B, luaval_to_color4b>;
const LuaArgOps kColor4F = kLuaArgOpsOf<Color4F, luaval_to_color4f>;
const LuaArgOps kBlendFunc = kLuaArgOpsOf<BlendFunc, luaval_to_blendfunc>;
const LuaArgOps kMat4 = kLuaArgOpsOf<Mat4, luaval_to_mat4>;
const LuaArgOps kQuaternion = kLuaArgOpsOf<Quaternion, luaval_to_quaternion>;
const LuaArgOps kAffineTransform = kLuaArgOpsOf<AffineTransform, luaval_to_affinetransform>;
const LuaArgOps kValue = kLuaArgOpsOf<Value, luaval_to_ktvalue>;
const LuaArgOps kValueVector = kLuaArgOpsOf<ValueVector, luaval_to_ktvaluevector>;
const LuaArgOps kValueMap = kLuaArgOpsOf<ValueMap, luaval_to_ktvaluemap>;
const LuaArgOps kValueMapIntKey = kLuaArgOpsOf<ValueMapIntKey, luaval_to_ktvaluemapintkey>;
const LuaArgOps kStringVector = kLuaArgOpsOf<std::vector<std::string>, luaval_to_std_vector_string>;
const LuaArgOps kIntVector = kLuaArgOpsOf<std::vector<int>, luaval_to_std_vector_int>;
const LuaArgOps kFloatVector = kLuaArgOpsOf<std::vector<float>, luaval_to_std_vector_float>;
const LuaArgOps kStringMap = kLuaArgOpsOf<std::map<std::string, std::string>, luaval_to_std_map_string_string>;
const LuaArgOps kObject = {readObject, nullptr, nullptr, nullptr, sizeof(void*)};

}  // namespace luaargs

Ref* luaReceiverObject(lua_State* L) {
  if (lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) < sizeof(void*)) return nullptr;
  void* object = *static_cast<void**>(lua_touserdata(L, 1));
  if (!object) return nullptr;
  // Engine objects are pushed under their Ref address and rooted; a plain
  // value at the same address is not the rooted userdata.
  return tolua_is_root_value(L, 1, object) ? static_cast<Ref*>(object) : nullptr;
}

void luaPushObject(lua_State* L, Ref* obj, const std::type_info& declared) {
  if (!L) return;
  if (!obj) {
    lua_pushnil(L);
    return;
  }
  const char* type = luaRegisteredType(declared);
  toluafix_pushusertype_ktobject(L, static_cast<int>(obj->_ID), &obj->_luaID, obj, type ? type : "");
}

void luaPushNewObject(lua_State* L, Ref* obj, const std::type_info& type) {
  obj->autorelease();
  toluafix_pushusertype_ktobject(L, static_cast<int>(obj->_ID), &obj->_luaID, obj, luaRegisteredType(type));
}

void luaPushNewPlain(lua_State* L, void* obj, const std::type_info& type) {
  tolua_pushusertype(L, obj, luaRegisteredType(type));
  tolua_register_gc(L, lua_gettop(L));
}

// ---- forms ----------------------------------------------------------------

LuaForm::LuaForm(const LuaParam* params, int count, int defaults, LuaInvoker invoker, const void* fn,
                 size_t fnSize)
    : _params(params), _invoker(invoker) {
  maxArgs = count;
  minArgs = maxArgs - defaults;
  std::memset(_fn, 0, sizeof _fn);
  std::memcpy(_fn, fn, fnSize < sizeof _fn ? fnSize : sizeof _fn);
  if (defaults > 0) _defaults.reset(new LuaSlot[defaults]);
  _numbersOnly = count > 0;
  for (int i = 0; i < count; ++i) _numbersOnly = _numbersOnly && params[i].ops == &luaargs::kNumber;
}

LuaForm::~LuaForm() {
  for (int i = minArgs; i < maxArgs; ++i) {
    if (auto destroy = _params[i].ops->destroy) destroy(_defaults[i - minArgs].bytes);
  }
}

namespace {

// The argument slots of one call; what was constructed is destroyed, also
// when a Lua error unwinds through the engine call.
class CallSlots {
 public:
  explicit CallSlots(const LuaParam* params) : _params(params) {}
  ~CallSlots() {
    while (_count > 0) {
      --_count;
      if (auto destroy = _params[_count].ops->destroy) destroy(slots[_count].bytes);
    }
  }
  CallSlots(const CallSlots&) = delete;
  CallSlots& operator=(const CallSlots&) = delete;

  void* add() {
    void* v = slots[_count].bytes;
    if (auto construct = _params[_count].ops->construct) construct(v);
    ++_count;
    return v;
  }

  LuaSlot slots[KT_LUA_MAX_PARAMS];

 private:
  const LuaParam* _params;
  int _count = 0;
};

}  // namespace

bool LuaForm::invoke(lua_State* L, int argc, void* self, const char* message, bool all) const {
  if (_numbersOnly && argc == maxArgs) {
    // The common setter: no slot to construct or destroy, one reader. A value
    // that is not a number takes the general path, which reports it.
    LuaSlot slots[KT_LUA_MAX_PARAMS];
    int read = 0;
    while (read < argc && luaval_to_number(L, read + 2, reinterpret_cast<double*>(slots[read].bytes), message))
      ++read;
    if (read == argc) {
      _invoker(L, self, *this, slots);
      return true;
    }
  }
  // Apart, so that the setter above does not pay for its frame.
  auto general = [this, L, argc, self, message, all]() __attribute__((noinline)) {
    CallSlots args(_params);
    bool ok = true;
    for (int i = 0; i < maxArgs; ++i) {
      const LuaParam& p = _params[i];
      void* v = args.add();
      if (!all && !ok) break;
      bool done = true;
      if (i < argc) {
        const int lo = i + 2;
        if ((notNull & (1u << i)) && p.pointer && lua_isnil(L, lo)) done = false;
        else done = p.ops->read(L, lo, v, p, message);
      } else if (i >= minArgs) {
        const void* from = _defaults[i - minArgs].bytes;
        if (p.ops->assign) p.ops->assign(v, from);
        else std::memcpy(v, from, p.ops->size);
      }
      ok = done && ok;
    }
    if (!ok) return false;
    _invoker(L, self, *this, args.slots);
    return true;
  };
  return general();
}

void LuaForm::nothingPushed(lua_State* L) const {
  if (pushes && unknownResultNil) lua_pushnil(L);
  else lua_settop(L, 1);
}

// ---- class tables and builders -------------------------------------------------

LuaEntry::LuaEntry() = default;
LuaEntry::~LuaEntry() = default;
LuaClass::LuaClass() = default;
LuaClass::LuaClass(LuaClass&&) noexcept = default;
LuaClass& LuaClass::operator=(LuaClass&&) noexcept = default;
LuaClass::~LuaClass() = default;

LuaClassBuilderBase::LuaClassBuilderBase(const LuaUnit& unit, const char* name, const LuaClass* base,
                                         const char* baseType, const char* typeName, bool counted)
    : _class(new LuaClass) {
  _class->counted = counted;
  _class->unit = unit;
  _class->name = name;
  _class->luaType = std::string(unit.typePrefix) + name;
  _class->base = base;
  _class->baseType = base ? base->luaType : baseType ? baseType : "";
  _class->typeName = typeName;
}

LuaClassBuilderBase::~LuaClassBuilderBase() = default;

void LuaClassBuilderBase::add(const char* luaName, const char* engineName, LuaEntryKind kind, LuaForm* form) {
  auto e = std::make_unique<LuaEntry>();
  e->luaName = luaName;
  e->kind = kind;
  e->functionSuffix = engineName;
  _class->entries.push_back(std::move(e));
  setMessage(engineName);
  addForm(form);
}

void LuaClassBuilderBase::addForm(LuaForm* form) {
  form->unknownResultNil = !_class->unit.unknownResultIsSelf;
  _class->entries.back()->forms.emplace_back(form);
}

void LuaClassBuilderBase::finish(bool overloaded) {
  LuaEntry& e = *_class->entries.back();
  e.overloaded = overloaded;
  e.expected = e.forms.back()->minArgs;
}

void LuaClassBuilderBase::constructorEntry(LuaForm* form) {
  add("new", _class->name.c_str(), LuaEntryKind::Constructor, form);
  _class->entries.back()->functionSuffix = "constructor";
  finish(false);
}

void LuaClassBuilderBase::fieldEntry(const char* name, LuaForm* getter, LuaForm* setter) {
  add(name, name, LuaEntryKind::Field, getter);
  addForm(setter);
}

void LuaClassBuilderBase::setCollector(lua_CFunction collector) { _class->collector = collector; }

void LuaClassBuilderBase::setMessage(const char* methodName) {
  // One buffer for the class: no block of its own for every entry's name.
  std::string& messages = _class->messages;
  _class->entries.back()->messageAt = static_cast<uint32_t>(messages.size());
  messages.append(_class->luaType).append(1, ':').append(methodName).append(1, '\0');
}

void LuaClassBuilderBase::setFunction(const char* engineName) { _class->entries.back()->functionSuffix = engineName; }

void LuaClassBuilderBase::setReports(int count) { _class->entries.back()->expected = count; }

void LuaClassBuilderBase::setNoResult() { _class->entries.back()->results = 0; }

void LuaClassBuilderBase::setQuiet() {
  LuaEntry& e = *_class->entries.back();
  e.quiet = true;
  bool pushes = false;
  for (const auto& f : e.forms) pushes = pushes || f->pushes;
  if (!pushes) e.results = 0;
}

void LuaClassBuilderBase::setNotNull(int index) {
  for (auto& f : _class->entries.back()->forms) f->notNull |= 1u << index;
}

void LuaClassBuilderBase::setIgnoredCallback(const char* hook) { _class->entries.back()->ignoredCallbackHook = hook; }

LuaClass LuaClassBuilderBase::take() {
  _class->messages.shrink_to_fit();
  return std::move(*_class);
}

// ---- calls ------------------------------------------------------------------

namespace {

// How a call ended; errors are raised by the caller once every converted
// value is gone.
enum class Outcome { Done, WrongCount, InvalidArguments, InvalidSelf };

const char* wrongCountFormat(const LuaEntry& e) {
  if (e.kind != LuaEntryKind::Static) return KT_LUA_COUNT_SP;
  if (!e.overloaded) return KT_LUA_COUNT_NL_SP;
  return KT_LUA_COUNT_BARE;
}

// Upvalue 1 of a binding closure: its entry and two metatable addresses the
// receiver check accepts at once. One is the class's, the other the last
// derived class's that passed. Upvalues 2 and 3 hold those tables, so neither
// address can be reused while it is kept here.
struct BindingBlock {
  const LuaEntry* entry;
  const LuaClass* owner;  // the entry's class
  const void* classMetatable;
  const void* derivedMetatable;
};

// The engine name of the block's function, for errors ("lua_kite_Node_addChild").
// A buffer on the stack: an error raised with it leaves nothing to free.
struct FunctionName {
  explicit FunctionName(const BindingBlock& b) {
    std::snprintf(text, sizeof text, "%s%s_%s", b.owner->unit.functionPrefix, b.owner->name.c_str(),
                  b.entry->functionSuffix);
  }
  char text[256];
};

BindingBlock& blockOf(lua_State* L) { return *static_cast<BindingBlock*>(lua_touserdata(L, lua_upvalueindex(1))); }

// The receiver's object, or null when index 1 holds no live object of the
// entry's class (or a class derived from it). The class's metatable is
// looked for up the receiver's metatable chain by identity; anything else
// takes the check by type name.
void* receiverBeyondKnown(lua_State* L, BindingBlock& b, const void* metatable);

inline void* receiver(lua_State* L, BindingBlock& b) {
  if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
    const void* metatable = lua_topointer(L, -1);
    if (metatable == b.classMetatable || metatable == b.derivedMetatable) {
      lua_pop(L, 1);
      return *static_cast<void**>(lua_touserdata(L, 1));
    }
    return receiverBeyondKnown(L, b, metatable);
  }
  return receiverBeyondKnown(L, b, nullptr);
}

// The receiver check beyond the two metatables the block knows: up the
// chain from metatable (on the top of the stack; none when null), then by
// type name. Apart, so that the common check above stays small.
__attribute__((noinline)) void* receiverBeyondKnown(lua_State* L, BindingBlock& b, const void* metatable) {
  if (metatable) {
    lua_pushvalue(L, -1);
    while (lua_getmetatable(L, -1)) {
      lua_remove(L, -2);
      if (lua_rawequal(L, -1, lua_upvalueindex(2))) {
        lua_pop(L, 1);
        lua_replace(L, lua_upvalueindex(3));
        b.derivedMetatable = metatable;
        return *static_cast<void**>(lua_touserdata(L, 1));
      }
    }
    lua_pop(L, 2);
  }
  if (lua_isnoneornil(L, 1) || !luaval_is_usertype(L, 1, b.owner->luaType.c_str(), 0)) return nullptr;
  return *static_cast<void**>(lua_touserdata(L, 1));
}

Outcome dispatch(lua_State* L, BindingBlock& b, int* argc) {
  const LuaEntry& e = *b.entry;
  void* self = nullptr;
  if (e.kind == LuaEntryKind::Member) {
    self = receiver(L, b);
    if (!self) return Outcome::InvalidSelf;
  }
  *argc = lua_gettop(L) - 1;
  const char* message = b.owner->message(e);
  if (!e.overloaded) {
    const LuaForm& form = *e.forms.front();
    if (*argc < form.minArgs || *argc > form.maxArgs) return Outcome::WrongCount;
    return form.invoke(L, *argc, self, message, true) ? Outcome::Done : Outcome::InvalidArguments;
  }
  for (const auto& form : e.forms) {
    if (*argc < form->minArgs || *argc > form->maxArgs) continue;
    if (form->invoke(L, *argc, self, message, false)) return Outcome::Done;
    if (e.quiet) return Outcome::InvalidArguments;
  }
  return Outcome::WrongCount;
}

int invalidSelf(lua_State* L, const BindingBlock& b) {
  return luaInvalidSelf(L, FunctionName(b).text);
}

// Whether any value of the call is a function.
bool givesFunction(lua_State* L) {
  for (int i = lua_gettop(L); i >= 1; --i)
    if (lua_isfunction(L, i)) return true;
  return false;
}

// True the first time the state asks for the entry: the registry marks the
// entries this state has told about, keyed by the entry's address.
bool firstIgnoredCallback(lua_State* L, const LuaEntry& e) {
  void* key = const_cast<LuaEntry*>(&e);
  lua_pushlightuserdata(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool told = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (told) return false;
  lua_pushlightuserdata(L, key);
  lua_pushboolean(L, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return true;
}

int call(lua_State* L) {
  BindingBlock& b = blockOf(L);
  const LuaEntry& e = *b.entry;
  const bool ignoresFunction = e.ignoredCallbackHook && givesFunction(L);
  int argc = 0;
  switch (dispatch(L, b, &argc)) {
    case Outcome::Done:
      if (ignoresFunction && firstIgnoredCallback(L, e))
        log("%s: the function given is not called; %s", b.owner->message(e), e.ignoredCallbackHook);
      return e.results;
    case Outcome::WrongCount: return luaWrongCount(L, wrongCountFormat(e), b.owner->message(e), argc, e.expected);
    case Outcome::InvalidArguments:
      if (e.quiet) {
        lua_settop(L, 0);
        return 0;
      }
      return luaInvalidArguments(L, FunctionName(b).text);
    case Outcome::InvalidSelf: return invalidSelf(L, b);
  }
  return 0;
}

// obj.name, called with (object, key): the getter's value.
int getField(lua_State* L) {
  BindingBlock& b = blockOf(L);
  const LuaEntry& e = *b.entry;
  void* self = receiver(L, b);
  if (!self) return invalidSelf(L, b);
  e.forms.front()->invoke(L, 0, self, b.owner->message(e), true);
  return 1;
}

// obj.name = value, called with (object, value); a value that does not
// convert changes nothing.
int setField(lua_State* L) {
  BindingBlock& b = blockOf(L);
  const LuaEntry& e = *b.entry;
  void* self = receiver(L, b);
  if (!self) return invalidSelf(L, b);
  lua_settop(L, 2);
  if (!e.forms.back()->invoke(L, 1, self, b.owner->message(e), true))
    log("%s: the value does not convert, the field is unchanged", b.owner->message(e));
  lua_settop(L, 1);
  return 0;
}

// Runs a binding under the stack guard in test builds.
inline int guarded(lua_State* L, int (*binding)(lua_State*)) {
#if KT_LUA_STACK_GUARD
  const int before = lua_gettop(L);
  const int results = binding(L);
  if (luaStackGuardHolds(L, before, results)) return results;
  return luaStackGuardCheck(L, before, results, FunctionName(blockOf(L)).text);
#else
  return binding(L);
#endif
}

bool registered(lua_State* L, const std::string& luaType) {
  luaL_getmetatable(L, luaType.c_str());
  const bool known = lua_istable(L, -1);
  lua_pop(L, 1);
  return known;
}

}  // namespace

bool luaStackGuardHolds(lua_State* L, int before, int results) {
  const int top = lua_gettop(L);
  return results >= 0 && results <= 2 && top >= results && top <= before + results;
}

int luaStackGuardCheck(lua_State* L, int before, int results, const char* name) {
  const int top = lua_gettop(L);
  if (!luaStackGuardHolds(L, before, results)) {
    log("%s left %d values for %d results (given %d)", name, top, results, before);
    return luaL_error(L, "%s left %d values for %d results (given %d)", name, top, results, before);
  }
  return results;
}

int luaBindingCall(lua_State* L) { return guarded(L, call); }
int luaFieldGet(lua_State* L) { return guarded(L, getField); }
int luaFieldSet(lua_State* L) { return guarded(L, setField); }

void luaBeginModule(lua_State* L, const LuaUnit& unit) {
  tolua_open(L);
  tolua_watch_peers(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  if (!unit.module) return;
  tolua_module(L, unit.module, 0);
  tolua_beginmodule(L, unit.module);
}

void luaEndModule(lua_State* L, const LuaUnit& unit) {
  if (unit.module) tolua_endmodule(L);
  tolua_endmodule(L);
}

int luaRegisterSlots(lua_State* L, const LuaUnit& unit, const LuaClassList& list) {
  luaBeginModule(L, unit);
  for (size_t i = 0; i < list.count; ++i)
    if (list.slots[i].registration) list.slots[i].registration(L);
  luaEndModule(L, unit);
  return 1;
}

int luaRunModuleSteps(lua_State* L, const lua_CFunction* steps, size_t count) {
  lua_getglobal(L, "_G");
  if (lua_istable(L, -1)) {
    for (size_t i = 0; i < count; ++i)
      if (steps[i]) steps[i](L);
  }
  lua_pop(L, 1);
  return 1;
}

namespace {

std::vector<const LuaClass*>& registeredClasses() {
  static std::vector<const LuaClass*> classes;
  return classes;
}

// Whether the current module (the stack's top) is the unit's module table.
bool moduleOpen(lua_State* L, const LuaUnit& unit) {
  if (lua_gettop(L) == 0 || !lua_istable(L, -1)) return false;
  if (!unit.module) return lua_rawequal(L, -1, LUA_GLOBALSINDEX) != 0;
  lua_pushstring(L, unit.module);
  lua_rawget(L, LUA_GLOBALSINDEX);
  const bool open = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 1);
  return open;
}

// Pushes the entry's native function.
void pushBinding(lua_State* L, const LuaClass& c, const LuaEntry& e, lua_CFunction fn) {
  auto* block = static_cast<BindingBlock*>(lua_newuserdata(L, sizeof(BindingBlock)));
  block->entry = &e;
  block->owner = &c;
  block->derivedMetatable = nullptr;
  luaL_getmetatable(L, c.luaType.c_str());
  block->classMetatable = lua_istable(L, -1) ? lua_topointer(L, -1) : nullptr;
  lua_pushnil(L);  // the last derived metatable the receiver check passed
  lua_pushcclosure(L, fn, 3);
}

// Stores a field's accessor by name in the table under key (".get" or
// ".set") of the class metatable on top, made when missing: where tolua++
// looks up an object's variables.
void addAccessor(lua_State* L, const char* key, const LuaClass& c, const LuaEntry& e, lua_CFunction fn) {
  lua_pushstring(L, key);
  lua_rawget(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_pushstring(L, e.luaName.c_str());
  pushBinding(L, c, e, fn);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// The registry's set of the Lua types whose classes are not reference counted.
const char* const KT_LUA_UNCOUNTED_TYPES = "kite.uncounted_types";

void pushUncountedTypes(lua_State* L) {
  lua_pushstring(L, KT_LUA_UNCOUNTED_TYPES);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushstring(L, KT_LUA_UNCOUNTED_TYPES);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

void noteUncounted(lua_State* L, const std::string& luaType) {
  pushUncountedTypes(L);
  lua_pushstring(L, luaType.c_str());
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

}  // namespace

int luaForgetObject(lua_State* L, void* object) {
  if (!L || !object) return 0;
  const int top = lua_gettop(L);
  pushUncountedTypes(L);
  int emptied = 0;
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    lua_pop(L, 1);
    if (toluafix_clear_userdata(L, object, lua_tostring(L, -1)) == 0) ++emptied;
  }
  lua_settop(L, top);
  return emptied;
}

namespace {

// True when the first ".collector" met going up from the metatable on top
// (itself, then its bases) is collector; pops nothing.
bool classCollectorIs(lua_State* L, lua_CFunction collector) {
  const int top = lua_gettop(L);
  bool found = false;
  for (int depth = 0; depth < 64 && lua_istable(L, -1); ++depth) {
    lua_pushliteral(L, ".collector");
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) {
      found = lua_tocfunction(L, -1) == collector;
      break;
    }
    lua_pop(L, 1);
    if (!lua_getmetatable(L, -1)) break;
  }
  lua_settop(L, top);
  return found;
}

}  // namespace

void* luaTakeCollected(lua_State* L, lua_CFunction collector) {
  if (lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) < sizeof(void*)) return nullptr;
  void* object = *static_cast<void**>(lua_touserdata(L, 1));
  if (!object || !lua_getmetatable(L, 1)) return nullptr;
  const int top = lua_gettop(L) - 1;
  bool owned = false;
  if (classCollectorIs(L, collector)) {
    lua_pushliteral(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
      lua_pushlightuserdata(L, object);
      lua_rawget(L, -2);
      owned = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (owned) {
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, -3);
      }
    }
  }
  lua_settop(L, top);
  if (!owned) return nullptr;
  luaForgetObject(L, object);
  return object;
}

const std::vector<const LuaClass*>& luaRegisteredClasses() { return registeredClasses(); }

int luaRegisterClass(lua_State* L, const LuaClass& c) {
  if (c.base && !registered(L, c.base->luaType)) luaRegisterClass(L, *c.base);
  const bool open = moduleOpen(L, c.unit);
  if (!open) luaBeginModule(L, c.unit);
  const char* base = !c.baseType.empty() && registered(L, c.baseType) ? c.baseType.c_str() : "";
  tolua_usertype(L, c.luaType.c_str());
  tolua_cclass(L, c.name.c_str(), c.luaType.c_str(), base, c.collector);
  tolua_beginmodule(L, c.name.c_str());
  for (const auto& e : c.entries) {
    if (e->kind == LuaEntryKind::Field) {
      addAccessor(L, ".get", c, *e, luaFieldGet);
      addAccessor(L, ".set", c, *e, luaFieldSet);
      continue;
    }
    lua_pushstring(L, e->luaName.c_str());
    pushBinding(L, c, *e, luaBindingCall);
    lua_rawset(L, -3);
  }
  tolua_endmodule(L);
  if (!open) luaEndModule(L, c.unit);
  if (!c.counted) noteUncounted(L, c.luaType);
  g_luaType[c.typeName] = c.luaType;
  g_typeCast[c.name] = c.luaType;
  auto& classes = registeredClasses();
  if (std::find(classes.begin(), classes.end(), &c) == classes.end()) classes.push_back(&c);
  return 1;
}

}  // namespace kite
