// Value, ValueVector, ValueMap and ValueMapIntKey to and from Lua.
#include <climits>
#include <cstdlib>
#include <string>

#include "foundation/Utils.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"

namespace kite {

namespace {

bool readVector(lua_State* L, int lo, ValueVector* ret, int depth);
template <class MapT, class KeyOf>
bool readMap(lua_State* L, int lo, MapT* ret, int depth, KeyOf keyOf);

int intKey(const std::string& text) { return utils::textToInt32(text.c_str()); }

std::string stringKey(const std::string& text) { return text; }

// The Value form of the Lua value at lo. False: no form (the value is
// skipped) or a table nested deeper than the limit (the read is refused,
// *refused set).
bool readElement(lua_State* L, int lo, Value* out, int depth, bool* refused) {
  switch (lua_type(L, lo)) {
    case LUA_TTABLE: {
      if (depth >= KT_LUA_VALUE_MAX_DEPTH || !lua_checkstack(L, 4)) {
        *refused = true;
        return false;
      }
      lua_pushinteger(L, 1);
      lua_gettable(L, lo);
      bool isArray = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (isArray) {
        ValueVector v;
        if (!readVector(L, lo, &v, depth + 1)) {
          *refused = true;
          return false;
        }
        *out = Value(std::move(v));
      } else {
        ValueMap m;
        if (!readMap(L, lo, &m, depth + 1, stringKey)) {
          *refused = true;
          return false;
        }
        *out = Value(std::move(m));
      }
      return true;
    }
    case LUA_TSTRING: {
      std::string s;
      luaval_to_std_string(L, lo, &s);
      *out = Value(s);
      return true;
    }
    case LUA_TBOOLEAN: {
      bool b = false;
      luaval_to_boolean(L, lo, &b);
      *out = Value(b);
      return true;
    }
    case LUA_TNUMBER:
      *out = Value(static_cast<double>(lua_tonumber(L, lo)));
      return true;
    default:
      return false;
  }
}

bool readVector(lua_State* L, int lo, ValueVector* ret, int depth) {
  size_t len = lua_objlen(L, lo);
  for (size_t i = 1; i <= len; ++i) {
    lua_pushinteger(L, static_cast<lua_Integer>(i));
    lua_gettable(L, lo);
    Value v;
    bool refused = false;
    if (!lua_isnil(L, -1) && readElement(L, lua_gettop(L), &v, depth, &refused)) ret->push_back(std::move(v));
    lua_pop(L, 1);
    if (refused) return false;
  }
  return true;
}

template <class MapT, class KeyOf>
bool readMap(lua_State* L, int lo, MapT* ret, int depth, KeyOf keyOf) {
  lua_pushnil(L);
  while (lua_next(L, lo) != 0) {
    int kt = lua_type(L, -2);
    if (kt == LUA_TSTRING || kt == LUA_TNUMBER) {
      Value v;
      bool refused = false;
      if (readElement(L, lua_gettop(L), &v, depth, &refused)) {
        (*ret)[keyOf(luaval_text(L, -2))] = std::move(v);
      } else if (refused) {
        lua_pop(L, 2);
        return false;
      }
    }
    lua_pop(L, 1);
  }
  return true;
}

// Reads into a scratch container and merges only when the whole table read.
template <class MapT, class KeyOf>
bool readTopMap(lua_State* L, int lo, MapT* ret, KeyOf keyOf) {
  if (!L || !ret) return false;
  lo = luaval_abs_index(L, lo);
  if (!lua_istable(L, lo)) return false;
  MapT m;
  if (!readMap(L, lo, &m, 1, keyOf)) return false;
  for (auto& e : m) (*ret)[e.first] = std::move(e.second);
  return true;
}

void pushValue(lua_State* L, const Value& v);

template <class MapT, class KeyText>
void pushMap(lua_State* L, const MapT& m, KeyText keyText) {
  lua_newtable(L);
  if (!lua_checkstack(L, 3)) return;
  for (const auto& e : m) {
    Value::Type t = e.second.getType();
    if (t == Value::Type::NONE || t == Value::Type::BYTE) continue;
    std::string k = keyText(e.first);
    lua_pushlstring(L, k.data(), k.size());
    pushValue(L, e.second);
    lua_rawset(L, -3);
  }
}

void pushVector(lua_State* L, const ValueVector& vec) {
  lua_newtable(L);
  if (!lua_checkstack(L, 3)) return;
  int i = 1;
  for (const Value& v : vec) {
    Value::Type t = v.getType();
    if (t == Value::Type::NONE || t == Value::Type::BYTE) continue;
    pushValue(L, v);
    lua_rawseti(L, -2, i++);
  }
}

std::string intKeyText(int k) { return std::to_string(k); }

void pushValue(lua_State* L, const Value& v) {
  switch (v.getType()) {
    case Value::Type::INTEGER: lua_pushinteger(L, v.asInt()); break;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE: lua_pushnumber(L, v.asDouble()); break;
    case Value::Type::BOOLEAN: lua_pushboolean(L, v.asBool()); break;
    case Value::Type::STRING: {
      std::string s = v.asString();
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case Value::Type::VECTOR: pushVector(L, v.asValueVector()); break;
    case Value::Type::MAP: pushMap(L, v.asValueMap(), stringKey); break;
    case Value::Type::INT_KEY_MAP: pushMap(L, v.asIntKeyMap(), intKeyText); break;
    default: lua_pushnil(L); break;
  }
}

}  // namespace

bool luaval_to_ktvalue(lua_State* L, int lo, Value* ret, const char*) {
  if (!L || !ret) return false;
  lo = luaval_abs_index(L, lo);
  Value v;
  bool refused = false;
  if (readElement(L, lo, &v, 0, &refused)) *ret = std::move(v);
  return !refused;
}

bool luaval_to_ktvaluevector(lua_State* L, int lo, ValueVector* ret, const char*) {
  if (!L || !ret) return false;
  lo = luaval_abs_index(L, lo);
  if (!lua_istable(L, lo)) return false;
  ValueVector v;
  if (!readVector(L, lo, &v, 1)) return false;
  for (Value& e : v) ret->push_back(std::move(e));
  return true;
}

bool luaval_to_ktvaluemap(lua_State* L, int lo, ValueMap* ret, const char*) {
  return readTopMap(L, lo, ret, stringKey);
}

bool luaval_to_ktvaluemapintkey(lua_State* L, int lo, ValueMapIntKey* ret, const char*) {
  return readTopMap(L, lo, ret, intKey);
}

bool luavals_variadic_to_ktvaluevector(lua_State* L, int argc, ValueVector* ret) {
  if (!L || !ret || argc == 0) return false;
  ValueVector args;
  for (int i = 0; i < argc; ++i) {
    Value v;
    bool refused = false;
    if (readElement(L, i + 2, &v, 0, &refused)) args.push_back(std::move(v));
    if (refused) return false;
  }
  for (Value& e : args) ret->push_back(std::move(e));
  return true;
}

void ktvalue_to_luaval(lua_State* L, const Value& inValue) {
  if (L) pushValue(L, inValue);
}

void ktvaluevector_to_luaval(lua_State* L, const ValueVector& inValue) {
  if (L) pushVector(L, inValue);
}

void ktvaluemap_to_luaval(lua_State* L, const ValueMap& inValue) {
  if (L) pushMap(L, inValue, stringKey);
}

void ktvaluemapintkey_to_luaval(lua_State* L, const ValueMapIntKey& inValue) {
  if (L) pushMap(L, inValue, intKeyText);
}

}  // namespace kite
