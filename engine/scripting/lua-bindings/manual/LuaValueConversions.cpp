// Value, ValueVector, ValueMap and ValueMapIntKey to and from Lua.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "foundation/StringUtils.h"
#include "foundation/Utils.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"

namespace kite {

namespace {

// What a strict read (a save) found that would not come back as written:
// where, as a script writes the key path, and why.
struct ValueLoss {
  // Filled from the innermost failure outward. readElement sets why with an empty path, and each
  // enclosing readVector or readMap prepends its step while unwinding. For t = {a = {1, print}}, a
  // strict map read gives the path ".a[2]", shown to the caller as "a[2] is a function, which a
  // save cannot hold".
  std::string path;
  std::string why;
};

bool readVector(lua_State* L, int lo, ValueVector* ret, int depth, ValueLoss* loss);
template <class MapT, class KeyOf>
bool readMap(lua_State* L, int lo, MapT* ret, int depth, KeyOf keyOf, ValueLoss* loss);

// Map keys arrive as text from luaval_text, so the integer keys of a ValueMapIntKey are parsed
// back from that text.
int intKey(const std::string& text) { return utils::textToInt32(text.c_str()); }

std::string stringKey(const std::string& text) { return text; }

// Letters, digits and underscores, not starting with a digit. Such keys print as .name; all others
// are shown in quotes.
bool isIdentifier(const std::string& s) {
  if (s.empty() || isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// The key at idx as one step of a key path: ".name", "[3]", ["odd key"].
std::string keyStep(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TSTRING: {
      const std::string key = luaval_text(L, idx);
      if (isIdentifier(key)) return "." + key;
      // Printable ASCII other than the quote and the backslash is kept as is. A key holding a tab
      // shows as ["a\x09b"], and a key over 64 bytes ends in ... inside the quotes.
      std::string shown;  // bytes outside printable ASCII as \xNN, at most 64
      char hex[8];
      for (size_t i = 0; i < key.size() && i < 64; ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
          shown += static_cast<char>(c);
        } else {
          snprintf(hex, sizeof hex, "\\x%02x", c);
          shown += hex;
        }
      }
      return "[\"" + shown + (key.size() > 64 ? "...\"]" : "\"]");
    }
    case LUA_TNUMBER: return "[" + luaval_text(L, idx) + "]";
    default: return std::string("[") + lua_typename(L, lua_type(L, idx)) + "]";
  }
}

bool lose(ValueLoss* loss, std::string step, std::string why) {
  loss->path = std::move(step);
  loss->why = std::move(why);
  return false;
}

// lua_next pushes a key and a value only when the table has an entry, so both are popped on that
// path alone. lo must be absolute.
bool isEmptyTable(lua_State* L, int lo) {
  lua_pushnil(L);
  if (lua_next(L, lo) == 0) return true;
  lua_pop(L, 2);
  return false;
}

// In a strict read a table's keys must be all its reading keeps: entries 1 to
// its length with no gap for an array, string keys for a map.
bool checkShape(lua_State* L, int lo, bool isArray, ValueLoss* loss) {
  // After its value is popped, lua_next leaves the key on top for the next step, so a failing key
  // is popped before returning. count tallies integer keys in 1..len, and the second loop looks
  // for the ones that are absent. For example, {1, nil, 3} may report length 3 with count 2, and
  // index 2 is then reported as a gap.
  const size_t len = isArray ? lua_objlen(L, lo) : 0;
  size_t count = 0;
  lua_pushnil(L);
  while (lua_next(L, lo) != 0) {
    lua_pop(L, 1);
    const char* why = nullptr;
    if (lua_type(L, -1) == LUA_TNUMBER) {
      const lua_Number n = lua_tonumber(L, -1);
      if (!isArray)
        why = "is a number key in a table without entry 1, which would come back as a text key";
      else if (n < 1 || n > static_cast<lua_Number>(len) || n != static_cast<lua_Number>(static_cast<size_t>(n)))
        why = "is an array entry after a gap, which would be left out";
      else
        ++count;
    } else if (lua_type(L, -1) == LUA_TSTRING) {
      if (isArray) why = "is a string key in a table with array entries, which would be left out";
    } else {
      why = "is a key of a kind a save cannot hold";
    }
    if (why) {
      lose(loss, keyStep(L, -1), why);
      lua_pop(L, 1);
      return false;
    }
  }
  // Stops as soon as count reaches len, since every index from 1 to len is then present.
  for (size_t i = 1; count < len && i <= len; ++i) {
    lua_rawgeti(L, lo, static_cast<int>(i));
    const bool hole = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (hole) return lose(loss, "[" + std::to_string(i) + "]", "is a gap in the array: the entries after it would move");
  }
  return true;
}

// The Value form of the Lua value at lo. False: no form (the value is
// skipped) or a table nested deeper than the limit (the read is refused,
// *refused set). With a loss record (a strict read) whatever would not come
// back as written refuses the read and is recorded.
bool readElement(lua_State* L, int lo, Value* out, int depth, bool* refused, ValueLoss* loss) {
  switch (lua_type(L, lo)) {
    case LUA_TTABLE: {
      // The depth limit also stops a table that contains itself, which would otherwise recurse
      // forever. lua_checkstack makes room for the keys, values and lookups that the nested read
      // pushes.
      if (depth >= KT_LUA_VALUE_MAX_DEPTH || !lua_checkstack(L, 4)) {
        if (loss) lose(loss, "", "nests tables too deeply (or holds itself)");
        *refused = true;
        return false;
      }
      // Here a table counts as an array when t[1] is not nil. In a lenient read {1, x = 2} becomes
      // the list {1} and x is dropped; a strict read refuses it in checkShape.
      lua_pushinteger(L, 1);
      lua_gettable(L, lo);
      bool isArray = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (loss && !checkShape(L, lo, isArray, loss)) {
        *refused = true;
        return false;
      }
      if (isArray) {
        ValueVector v;
        if (!readVector(L, lo, &v, depth + 1, loss)) {
          *refused = true;
          return false;
        }
        *out = Value(std::move(v));
      } else {
        ValueMap m;
        if (!readMap(L, lo, &m, depth + 1, stringKey, loss)) {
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
      const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
      if (loss && (s.find('\0') != std::string::npos || !isLegalUTF8String(&bytes, bytes + s.size()))) {
        lose(loss, "", "is text with a zero byte or bytes that are not UTF-8");
        *refused = true;
        return false;
      }
      *out = Value(s);
      return true;
    }
    case LUA_TBOOLEAN: {
      bool b = false;
      luaval_to_boolean(L, lo, &b);
      *out = Value(b);
      return true;
    }
    // Every number becomes a double, whole numbers included.
    case LUA_TNUMBER:
      *out = Value(static_cast<double>(lua_tonumber(L, lo)));
      return true;
    // Covers functions, userdata, nil and the like. A lenient read skips them without refusing; a
    // strict read refuses and records the type.
    default:
      if (loss) {
        const bool object = lua_type(L, lo) == LUA_TUSERDATA || lua_type(L, lo) == LUA_TLIGHTUSERDATA;
        lose(loss, "", std::string(object ? "is an engine object" : "is a ") + (object ? "" : lua_typename(L, lua_type(L, lo))) +
                           ", which a save cannot hold");
        *refused = true;
      }
      return false;
  }
}

bool readVector(lua_State* L, int lo, ValueVector* ret, int depth, ValueLoss* loss) {
  // The length comes from lua_objlen. Nil entries and values without a form are skipped, so in a
  // lenient read {1, nil, 3} with length 3 becomes [1, 3].
  size_t len = lua_objlen(L, lo);
  for (size_t i = 1; i <= len; ++i) {
    lua_pushinteger(L, static_cast<lua_Integer>(i));
    lua_gettable(L, lo);
    Value v;
    bool refused = false;
    if (!lua_isnil(L, -1) && readElement(L, lua_gettop(L), &v, depth, &refused, loss)) ret->push_back(std::move(v));
    lua_pop(L, 1);
    if (refused) {
      if (loss) loss->path = "[" + std::to_string(i) + "]" + loss->path;
      return false;
    }
  }
  return true;
}

template <class MapT, class KeyOf>
bool readMap(lua_State* L, int lo, MapT* ret, int depth, KeyOf keyOf, ValueLoss* loss) {
  lua_pushnil(L);
  while (lua_next(L, lo) != 0) {
    // Only string and number keys are kept, each stored under its text. On refusal both key and
    // value are popped, so the stack is back to its height on entry.
    int kt = lua_type(L, -2);
    if (kt == LUA_TSTRING || kt == LUA_TNUMBER) {
      Value v;
      bool refused = false;
      if (readElement(L, lua_gettop(L), &v, depth, &refused, loss)) {
        (*ret)[keyOf(luaval_text(L, -2))] = std::move(v);
      } else if (refused) {
        if (loss) loss->path = keyStep(L, -2) + loss->path;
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
  // A refused read leaves *ret untouched. A successful one overwrites equal keys and keeps the
  // other entries already in *ret.
  if (!L || !ret) return false;
  lo = luaval_abs_index(L, lo);
  if (!lua_istable(L, lo)) return false;
  MapT m;
  if (!readMap(L, lo, &m, 1, keyOf, nullptr)) return false;
  for (auto& e : m) (*ret)[e.first] = std::move(e.second);
  return true;
}

// A strict read of the table at lo as a map or a vector.
template <class T>
bool readSaved(lua_State* L, int lo, T* ret, std::string* where) {
  // Unlike readTopMap, a successful strict read replaces *ret wholly, and a refused one leaves it
  // as it was. An empty table passes as either kind. Otherwise the t[1] test must match the
  // requested kind before checkShape and the read run.
  if (!L || !ret) return false;
  lo = luaval_abs_index(L, lo);
  ValueLoss loss;
  bool ok = lua_istable(L, lo);
  if (!ok) {
    loss.why = "is not a table";
  } else {
    constexpr bool isVector = std::is_same<T, ValueVector>::value;
    lua_pushinteger(L, 1);
    lua_gettable(L, lo);
    const bool isArray = !lua_isnil(L, -1);
    lua_pop(L, 1);
    T read;
    if (isArray != isVector && !isEmptyTable(L, lo)) {
      ok = lose(&loss, "", isVector ? "has no entry 1, so it is not a list"
                                    : "has array entries, which a map's file would turn into text keys");
    } else if (!checkShape(L, lo, isVector, &loss)) {
      ok = false;
    } else if constexpr (isVector) {
      ok = readVector(L, lo, &read, 1, &loss);
    } else {
      ok = readMap(L, lo, &read, 1, stringKey, &loss);
    }
    if (ok) *ret = std::move(read);
  }
  if (!ok && where) {
    std::string path = loss.path;
    // The leading dot is dropped so a path reads a.b. With no path, the message is about the table
    // itself, for example "the table is not a table".
    if (!path.empty() && path[0] == '.') path.erase(0, 1);
    *where = path.empty() ? "the table " + loss.why : path + " " + loss.why;
  }
  return ok;
}

void pushValue(lua_State* L, const Value& v);

template <class MapT, class KeyText>
void pushMap(lua_State* L, const MapT& m, KeyText keyText) {
  lua_newtable(L);
  // If the stack cannot grow, an empty table is still pushed, so the caller always gets exactly
  // one value.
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
  // i advances only for values actually pushed, so NONE and BYTE entries leave no hole: [1, NONE,
  // 2] becomes {1, 2}.
  int i = 1;
  for (const Value& v : vec) {
    Value::Type t = v.getType();
    if (t == Value::Type::NONE || t == Value::Type::BYTE) continue;
    pushValue(L, v);
    lua_rawseti(L, -2, i++);
  }
}

// Integer keys are written as text keys. Reading such a table through luaval_to_ktvaluemapintkey
// parses them back with intKey.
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

// Returns true when the value simply has no form, such as nil or a function, and leaves *ret
// unchanged in that case. It returns false only when the read is refused.
bool luaval_to_ktvalue(lua_State* L, int lo, Value* ret, const char*) {
  if (!L || !ret) return false;
  lo = luaval_abs_index(L, lo);
  Value v;
  bool refused = false;
  if (readElement(L, lo, &v, 0, &refused, nullptr)) *ret = std::move(v);
  return !refused;
}

bool luaval_to_ktvaluevector(lua_State* L, int lo, ValueVector* ret, const char*) {
  if (!L || !ret) return false;
  lo = luaval_abs_index(L, lo);
  if (!lua_istable(L, lo)) return false;
  ValueVector v;
  if (!readVector(L, lo, &v, 1, nullptr)) return false;
  // Appends to *ret rather than replacing it, and only after the whole table has been read.
  for (Value& e : v) ret->push_back(std::move(e));
  return true;
}

bool luaval_to_ktvaluemap(lua_State* L, int lo, ValueMap* ret, const char*) {
  return readTopMap(L, lo, ret, stringKey);
}

bool luaval_to_ktvaluemapintkey(lua_State* L, int lo, ValueMapIntKey* ret, const char*) {
  return readTopMap(L, lo, ret, intKey);
}

bool luaval_to_saved_ktvaluemap(lua_State* L, int lo, ValueMap* ret, std::string* where) {
  return readSaved(L, lo, ret, where);
}

bool luaval_to_saved_ktvaluevector(lua_State* L, int lo, ValueVector* ret, std::string* where) {
  return readSaved(L, lo, ret, where);
}

bool luavals_variadic_to_ktvaluevector(lua_State* L, int argc, ValueVector* ret) {
  // Reads stack slots 2 to argc + 1. Arguments without a form are skipped, so the vector may hold
  // fewer than argc values. Nothing is appended unless every argument was accepted.
  if (!L || !ret || argc == 0) return false;
  ValueVector args;
  for (int i = 0; i < argc; ++i) {
    Value v;
    bool refused = false;
    if (readElement(L, i + 2, &v, 0, &refused, nullptr)) args.push_back(std::move(v));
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
