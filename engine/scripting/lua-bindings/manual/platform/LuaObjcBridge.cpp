/*
 * Gives scripts the single call LuaObjcBridge.callStaticMethod, which reaches C++ functions
 * entered beforehand in a registry keyed by class name and then by selector. A call checks its
 * arguments, finds the class, builds the selector by appending ":" when a table is passed, and
 * turns that table into a ValueMap. It then runs the method inside a try block and pushes true
 * with the result converted by its return code, or false with an error code. Lua functions in the
 * argument table travel as ids from LuaBridge::retainLuaFunction. luaopen_luaoc must run before
 * scripts can see the global.
 */
#include "scripting/lua-bindings/manual/platform/LuaObjcBridge.h"

#include <exception>
#include <unordered_map>

#include "foundation/Log.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"

namespace kite {

namespace {

using ClassMethods = std::unordered_map<std::string, BridgeMethod>;

// A function-local static is built on its first use, so registrations made from other static
// initializers still find it.
std::unordered_map<std::string, ClassMethods>& registry() {
  static std::unordered_map<std::string, ClassMethods> classes;
  return classes;
}

// A selector is a non-empty name of identifier characters and colons.
bool validSelector(const std::string& s) {
  // Only a leading colon is rejected: "run" and "a:b:" pass, while "run me" fails at the space.
  if (s.empty() || s[0] == ':') return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == ':';
    if (!ok) return false;
  }
  return true;
}

// The argument dictionary. Keys are strings (numbers as their text); entries
// of other kinds, and with other keys, are left out.
ValueMap argumentDictionary(lua_State* L, int table) {
  ValueMap args;
  lua_pushnil(L);
  // The table index must be absolute, because the pushed key and value shift relative indices.
  // Popping only the value leaves the key that lua_next needs for its next step.
  while (lua_next(L, table) != 0) {
    int keyType = lua_type(L, -2);
    if (keyType == LUA_TSTRING || keyType == LUA_TNUMBER) {
      std::string key = luaval_text(L, -2);
      switch (lua_type(L, -1)) {
        case LUA_TBOOLEAN: args[key] = Value(lua_toboolean(L, -1) != 0); break;
        // Numbers are narrowed to float, so 16777217 arrives as 16777216.
        case LUA_TNUMBER: args[key] = Value(static_cast<float>(lua_tonumber(L, -1))); break;
        case LUA_TSTRING: args[key] = Value(luaval_text(L, -1)); break;
        // Each call raises the function's retain count by one. The method receives only the id.
        case LUA_TFUNCTION: args[key] = Value(LuaBridge::retainLuaFunction(L, -1, nullptr)); break;
        default: break;
      }
    }
    lua_pop(L, 1);
  }
  return args;
}

int fail(lua_State* L, int code) {
  lua_pushboolean(L, 0);
  lua_pushinteger(L, code);
  return 2;
}

void pushText(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

}  // namespace

void LuaObjcBridge::registerClassMethod(const std::string& className, const std::string& selector,
                                        BridgeMethod method) {
  registry()[className][selector] = std::move(method);
}

void LuaObjcBridge::unregisterClass(const std::string& className) { registry().erase(className); }

void LuaObjcBridge::luaopen_luaoc(lua_State* L) {
  s_luaState = L;
  lua_newtable(L);
  lua_pushstring(L, "callStaticMethod");
  lua_pushcfunction(L, LuaObjcBridge::callObjcStaticMethod);
  lua_rawset(L, -3);
  lua_setglobal(L, "LuaObjcBridge");
}

int LuaObjcBridge::callObjcStaticMethod(lua_State* L) {
  // lua_isstring also accepts numbers. The third argument may be any value, but only a table
  // counts as arguments.
  if (lua_gettop(L) != 3 || !lua_isstring(L, 1) || !lua_isstring(L, 2))
    return fail(L, KT_LUABRIDGE_ERROR_INVALID_PARAMETERS);

  auto cls = registry().find(luaval_text(L, 1));
  if (cls == registry().end()) return fail(L, KT_LUABRIDGE_ERROR_CLASS_NOT_FOUND);

  bool hasArguments = lua_istable(L, 3);
  std::string selector = luaval_text(L, 2);
  // ("Foo", "bar", {}) looks up "bar:", while ("Foo", "bar", nil) looks up "bar". A malformed
  // selector fails with -3, and a well-formed but unregistered one fails with -5.
  if (hasArguments) selector += ":";
  if (!validSelector(selector)) return fail(L, KT_LUABRIDGE_ERROR_METHOD_NOT_FOUND);

  auto method = cls->second.find(selector);
  if (method == cls->second.end()) return fail(L, KT_LUABRIDGE_ERROR_METHOD_SIGNATURE_NOT_FOUND);
  const BridgeMethod& m = method->second;

  ValueMap args;
  // The table is converted only once a method has been found, so functions are retained only for
  // calls that reach one.
  if (hasArguments) args = argumentDictionary(L, 3);
  BridgeObject result;
  // Any exception is caught and logged, so none propagates through the Lua C call; both handlers
  // return -4.
  try {
    result = m.call(args);
  } catch (const std::exception& e) {
    log("EXCEPTION THROW: %s", e.what());
    return fail(L, KT_LUABRIDGE_ERROR_EXCEPTION_OCCURRED);
  } catch (...) {
    log("EXCEPTION THROW: %s", "unknown exception");
    return fail(L, KT_LUABRIDGE_ERROR_EXCEPTION_OCCURRED);
  }

  lua_pushboolean(L, 1);
  const std::string& type = m.returnType;
  if (type.empty()) {
    lua_pushnil(L);
  } else if (type == "@") {
    pushValue(L, result);
  } else if (type == "c") {
    lua_pushboolean(L, result.asBool());
  } else if (type == "i") {
    lua_pushinteger(L, result.asInt());
  } else if (type == "f") {
    lua_pushnumber(L, result.asFloat());
  } else {
    log("not support return type = %s", type.c_str());
    lua_pushnil(L);
  }
  return 2;
}

// Maps recurse, and their keys always become strings: an INT_KEY_MAP key 7 becomes "7". A VECTOR
// is pushed as its description text.
void LuaObjcBridge::pushValue(lua_State* L, const BridgeObject& object) {
  switch (object.getType()) {
    case Value::Type::NONE: lua_pushnil(L); break;
    case Value::Type::BOOLEAN: lua_pushboolean(L, object.asBool()); break;
    case Value::Type::INTEGER: lua_pushinteger(L, object.asInt()); break;
    case Value::Type::BYTE:
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE: lua_pushnumber(L, object.asFloat()); break;
    case Value::Type::STRING: pushText(L, object.asString()); break;
    case Value::Type::MAP:
      lua_newtable(L);
      // This reserves room for a key, a value and a nested table. When the check fails, the new
      // table stays empty.
      if (!lua_checkstack(L, 3)) break;
      for (const auto& e : object.asValueMap()) {
        pushText(L, e.first);
        pushValue(L, e.second);
        lua_rawset(L, -3);
      }
      break;
    case Value::Type::INT_KEY_MAP:
      lua_newtable(L);
      if (!lua_checkstack(L, 3)) break;
      for (const auto& e : object.asIntKeyMap()) {
        pushText(L, std::to_string(e.first));
        pushValue(L, e.second);
        lua_rawset(L, -3);
      }
      break;
    case Value::Type::VECTOR: pushText(L, object.getDescription()); break;
  }
}

}  // namespace kite
