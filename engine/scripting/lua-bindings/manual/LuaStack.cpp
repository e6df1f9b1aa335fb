/*
 * Owns one Lua state: it builds the state, registers the binding modules and a custom loader, then
 * runs strings, script files and referenced handler functions inside protected calls. Calls go
 * through callFunction or protectedCall, which insert the global __G__TRACKBACK__ as message
 * handler when it is a function and keep _callDepth so handleAssert knows whether a Lua error can
 * be raised. Script bytes pass through luaLoadBuffer, which deciphers them once setXXTEAKeyAndSign
 * has stored a key and sign. Results come back as one int, as engine objects in an array, or
 * through a callback.
 */
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/FileUtils.h"
#include "foundation/LegacyArray.h"
#include "foundation/LegacyNumbers.h"
#include "foundation/LegacyString.h"
#include "foundation/Log.h"
#include "scripting/lua-bindings/classes/lua_kite_auto.h"
#include "scripting/lua-bindings/classes/lua_kite_experimental.h"
#include "scripting/lua-bindings/classes/lua_kite_physics.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaOpenGL.h"
#include "scripting/lua-bindings/manual/Lua_loader.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/lua_kite_deprecated.h"
#include "scripting/lua-bindings/manual/lua_kite_experimental_manual.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"
#include "scripting/lua-bindings/manual/lua_kite_math_manual.h"
#include "scripting/lua-bindings/manual/physics/lua_kite_physics_manual.h"
#include "scripting/lua-bindings/manual/platform/LuaObjcBridge.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "scripting/lua-bindings/manual/xxtea.h"

extern "C" {
#include "lauxlib.h"
#include "lualib.h"
}

namespace kite {

namespace {

// An error value as text; error objects that are not strings are named by type.
std::string errorText(lua_State* L, int index) {
  // Strings and numbers are read as text with their length, so embedded zero bytes survive;
  // tables, userdata and other error objects yield only their type name.
  if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
  }
  return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

// The core binding modules, in the order they must register: a later module
// adds to classes an earlier one made, and a later function of the same name
// replaces the earlier one. The full order is register_all_kite,
// tolua_opengl_open, register_all_kite_manual, register_all_kite_module_manual,
// register_all_kite_math_manual, register_all_kite_experimental,
// register_all_kite_experimental_manual, register_glnode_manual,
// register_all_kite_physics, register_all_kite_physics_manual,
// LuaObjcBridge::luaopen_luaoc, register_all_kite_deprecated,
// register_all_kite_manual_deprecated, tolua_script_handler_mgr_open; each
// module adds its line at its place when it is built.
int open_luaoc(lua_State* L) {
  // Wraps the bridge's opener in the int(lua_State*) form the registration table needs.
  LuaObjcBridge::luaopen_luaoc(L);
  return 0;
}

// init walks this table in order and stops at the entry whose open is null.
const LuaModuleRegistration s_coreModules[] = {
    {"register_all_kite", register_all_kite},
    {"tolua_opengl_open", tolua_opengl_open},
    {"register_all_kite_manual", register_all_kite_manual},
    {"register_all_kite_module_manual", register_all_kite_module_manual},
    {"register_all_kite_math_manual", register_all_kite_math_manual},
    {"register_all_kite_experimental", register_all_kite_experimental},
    {"register_all_kite_experimental_manual", register_all_kite_experimental_manual},
    {"register_glnode_manual", register_glnode_manual},
    {"register_all_kite_physics", register_all_kite_physics},
    {"register_all_kite_physics_manual", register_all_kite_physics_manual},
    {"luaopen_luaoc", open_luaoc},
    {"register_all_kite_deprecated", register_all_kite_deprecated},
    {"register_all_kite_manual_deprecated", register_all_kite_manual_deprecated},
    {"tolua_script_handler_mgr_open", tolua_script_handler_mgr_open},
    {nullptr, nullptr},
};

// One argument of release_print as text.
void appendValue(lua_State* L, int i, std::string& out) {
  // Numbers and strings print their text; every other type prints a fixed word or its type name.
  switch (lua_type(L, i)) {
    case LUA_TNONE: out += "none"; break;
    case LUA_TNIL: out += "nil"; break;
    case LUA_TBOOLEAN: out += lua_toboolean(L, i) ? "true" : "false"; break;
    case LUA_TTABLE: out += "table"; break;
    case LUA_TFUNCTION: out += "function"; break;
    case LUA_TLIGHTUSERDATA: out += "lightuserdata"; break;
    case LUA_TTHREAD: out += "thread"; break;
    case LUA_TNUMBER:
    case LUA_TSTRING: {
      size_t len = 0;
      lua_pushvalue(L, i);  // converting a number in place would change the argument
      const char* s = lua_tolstring(L, -1, &len);
      out.append(s, len);
      lua_pop(L, 1);
      break;
    }
    default: out += lua_typename(L, lua_type(L, i)); break;
  }
}

// Joins every argument with tabs into one log line, e.g. release_print("a", nil, true) logs "a",
// "nil" and "true" separated by tabs; returns no values to Lua.
int lua_release_print(lua_State* L) {
  const int n = lua_gettop(L);
  std::string line;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) line += '\t';
    appendValue(L, i, line);
  }
  log("[LUA-print] %s", line.c_str());
  return 0;
}

// Script debug printing is silenced.
int lua_print(lua_State*) { return 0; }

}  // namespace

// Points at the static table, so the caller must not free it and must stop at the null entry.
const LuaModuleRegistration* LuaStack::coreModules() { return s_coreModules; }

// The new stack is initialised and then autoreleased, so a caller that keeps it has to retain it.
LuaStack* LuaStack::create() {
  auto* stack = new LuaStack();
  stack->init();
  stack->autorelease();
  return stack;
}

// Closing the state first drops every Lua value before the cipher copies are freed.
LuaStack::~LuaStack() {
  if (_state) lua_close(_state);
  cleanupXXTEAKeyAndSign();  // the copies die with the stack
}

bool LuaStack::init() {
  _state = luaL_newstate();
  luaL_openlibs(_state);
  toluafix_open(_state);

  // These replace the standard print on _G, so print in scripts outputs nothing while
  // release_print still logs.
  const luaL_Reg globals[] = {{"print", lua_print}, {"release_print", lua_release_print}, {nullptr, nullptr}};
  lua_getglobal(_state, "_G");
  luaL_register(_state, nullptr, globals);
  lua_pop(_state, 1);

  // The type registry is emptied before any module registers, so types of an earlier state do not
  // stay listed.
  g_luaType.clear();
  for (const LuaModuleRegistration* m = s_coreModules; m->open; ++m) m->open(_state);

  // Puts the engine loader at the second place in package.loaders, ahead of the standard file
  // loaders.
  addLuaLoader(kite_lua_loader);
  return true;
}

void LuaStack::addSearchPath(const char* path) {
  lua_getglobal(_state, "package");
  lua_getfield(_state, -1, "path");
  const char* current = lua_tostring(_state, -1);
  // Appends ";path/?.lua" to package.path, e.g. "./?.lua" and "scripts" give
  // "./?.lua;scripts/?.lua"; a null path adds ";/?.lua" and a missing package.path yields a
  // leading ";".
  std::string joined = std::string(current ? current : "") + ";" + (path ? path : "") + "/?.lua";
  lua_pop(_state, 1);
  lua_pushstring(_state, joined.c_str());
  lua_setfield(_state, -2, "path");
  lua_pop(_state, 1);
}

void LuaStack::addLuaLoader(lua_CFunction func) {
  if (!func) return;
  lua_getglobal(_state, "package");
  lua_getfield(_state, -1, "loaders");  // package loaders
  const int n = static_cast<int>(lua_objlen(_state, -1));
  // Shifts entries n down to 2 up by one slot to free index 2, e.g. [preload, lua, c, all] becomes
  // [preload, func, lua, c, all]; the first loader keeps its place.
  for (int i = n; i >= 2; --i) {
    lua_rawgeti(_state, -1, i);
    lua_rawseti(_state, -2, i + 1);
  }
  lua_pushcfunction(_state, func);
  lua_rawseti(_state, -2, 2);
  lua_setfield(_state, -2, "loaders");
  lua_pop(_state, 1);
}

int LuaStack::reload(const char* moduleFileName) {
  // A null or empty name does nothing and returns 1.
  if (!moduleFileName || !*moduleFileName) return 1;
  const int top = lua_gettop(_state);
  lua_getglobal(_state, "package");
  lua_getfield(_state, -1, "loaded");
  lua_getfield(_state, -1, moduleFileName);
  // Clearing package.loaded makes the following require load and run the file again instead of
  // returning the cached module.
  if (!lua_isnil(_state, -1)) {
    lua_pushnil(_state);
    lua_setfield(_state, -3, moduleFileName);
  }
  lua_settop(_state, top);
  const std::string code = std::string("require '") + moduleFileName + "'";
  return executeString(code.c_str());
}

void LuaStack::removeScriptObjectByObject(Ref* object) {
  toluafix_remove_ktobject_by_refid(_state, object->_luaID);
}

void LuaStack::removeScriptObjectByPointer(void* object) { luaForgetObject(_state, object); }

void LuaStack::removeScriptHandler(int handler) { toluafix_remove_function_by_refid(_state, handler); }

// Returns a new reference id for the same function, or -1 when the handler no longer refers to a
// function.
int LuaStack::reallocateScriptHandler(int handler) {
  if (!pushFunctionByHandler(handler)) return -1;
  return toluafix_ref_function(_state, lua_gettop(_state), 0);
}

// The load status is not checked: on a compile error the message is on top, executeFunction finds
// no function there, pops it and returns 0.
int LuaStack::executeString(const char* codes) {
  luaL_loadstring(_state, codes ? codes : "");
  return executeFunction(0);
}

int LuaStack::executeScriptFile(const char* filename) { return runFile(filename, nullptr); }

bool LuaStack::runScriptFile(const char* filename) {
  bool failed = false;
  runFile(filename, &failed);
  return !failed;
}

// Every exit before the call leaves failed true and returns 0; only callFunction can clear it.
int LuaStack::runFile(const char* filename, bool* failed) {
  if (failed) *failed = true;
  if (!filename) return 0;
  auto* utils = FileUtils::getInstance();
  if (!utils) return 0;
  const std::string base = luaScriptBaseName(filename);
  std::string chosen = base;
  // The name with LUA_SUFFIX is tried before the one with LUAC_SUFFIX; when neither exists the
  // bare base name is looked up.
  if (utils->isFileExist(base + LUA_SUFFIX))
    chosen = base + LUA_SUFFIX;
  else if (utils->isFileExist(base + LUAC_SUFFIX))
    chosen = base + LUAC_SUFFIX;

  const std::string fullPath = utils->fullPathForFilename(chosen);
  Data data = utils->getDataFromFile(fullPath);
  if (data.isNull()) {
    if (fullPath.empty() || !utils->isFileExist(fullPath))
      log("[LUA ERROR] cannot open script %s: no %s, %s%s or %s%s in the search paths", filename,
          base.c_str(), base.c_str(), LUA_SUFFIX, base.c_str(), LUAC_SUFFIX);
    else
      log("[LUA ERROR] cannot open script %s: %s cannot be read", filename, fullPath.c_str());
    return 0;
  }
  if (luaLoadBuffer(_state, reinterpret_cast<const char*>(data.getBytes()),
                    static_cast<int>(data.getSize()), luaFileChunkName(fullPath).c_str()) != 0) {
    // The message stays on the stack for the caller to clean.
    log("[LUA ERROR] cannot load script %s: %s", fullPath.c_str(), errorText(_state, -1).c_str());
    return 0;
  }
  // A file's top-level error is logged here when no script handler reports it.
  return callFunction(0, true, failed);
}

// A missing or non-function global is popped and gives 0.
int LuaStack::executeGlobalFunction(const char* functionName) {
  lua_getglobal(_state, functionName);
  if (!lua_isfunction(_state, -1)) {
    lua_pop(_state, 1);
    return 0;
  }
  return executeFunction(0);
}

void LuaStack::clean() { lua_settop(_state, 0); }

void LuaStack::pushInt(int intValue) { lua_pushinteger(_state, intValue); }
void LuaStack::pushFloat(float floatValue) { lua_pushnumber(_state, floatValue); }
// Goes through double, so longs beyond 2^53 in size lose precision.
void LuaStack::pushLong(long longValue) { lua_pushnumber(_state, static_cast<double>(longValue)); }
void LuaStack::pushBoolean(bool boolValue) { lua_pushboolean(_state, boolValue); }
void LuaStack::pushString(const char* stringValue) { lua_pushstring(_state, stringValue); }
void LuaStack::pushString(const char* stringValue, int length) {
  // A zero or negative length pushes the empty string.
  lua_pushlstring(_state, stringValue, length > 0 ? static_cast<size_t>(length) : 0);
}
void LuaStack::pushNil() { lua_pushnil(_state); }

void LuaStack::pushObject(Ref* objectValue, const char* typeName) {
  toluafix_pushusertype_ktobject(_state, static_cast<int>(objectValue->_ID), &objectValue->_luaID,
                                 objectValue, typeName);
}

// Empty (null) dict and array containers become new empty tables and a null object becomes nil, so
// each case pushes exactly one value.
void LuaStack::pushLuaValue(const LuaValue& value) {
  switch (value.getType()) {
    case LuaValueTypeInt: lua_pushinteger(_state, value.intValue()); break;
    case LuaValueTypeFloat: lua_pushnumber(_state, value.floatValue()); break;
    case LuaValueTypeBoolean: lua_pushboolean(_state, value.booleanValue()); break;
    case LuaValueTypeString: lua_pushstring(_state, value.stringValue().c_str()); break;
    case LuaValueTypeDict:
      if (value.isNullContainer()) lua_newtable(_state); else pushLuaValueDict(value.dictValue());
      break;
    case LuaValueTypeArray:
      if (value.isNullContainer()) lua_newtable(_state); else pushLuaValueArray(value.arrayValue());
      break;
    case LuaValueTypeObject:
      if (value.ktobjectValue())
        pushObject(value.ktobjectValue(), value.getObjectTypename().c_str());
      else
        lua_pushnil(_state);
      break;
  }
}

// Keys are pushed as strings and set with rawset, bypassing any metamethods; values nest through
// pushLuaValue.
void LuaStack::pushLuaValueDict(const LuaValueDict& dict) {
  lua_newtable(_state);
  for (const auto& entry : dict) {
    lua_pushstring(_state, entry.first.c_str());
    pushLuaValue(entry.second);
    lua_rawset(_state, -3);
  }
}

// Elements land at 1, 2, 3 and so on, the Lua sequence order.
void LuaStack::pushLuaValueArray(const LuaValueArray& array) {
  lua_newtable(_state);
  int index = 1;
  for (const auto& value : array) {
    pushLuaValue(value);
    lua_rawseti(_state, -2, index++);
  }
}

// Leaves the function on top on success; anything else found under the id is popped, so the stack
// is unchanged on false.
bool LuaStack::pushFunctionByHandler(int nHandler) {
  toluafix_get_function_by_refid(_state, nHandler);
  if (!lua_isfunction(_state, -1)) {
    lua_pop(_state, 1);
    return false;
  }
  return true;
}

// The handler ends up at funcIndex, below the function and its arguments, so it shifts them all up
// by one slot.
bool LuaStack::insertTraceback(int funcIndex) {
  lua_getglobal(_state, "__G__TRACKBACK__");
  if (!lua_isfunction(_state, -1)) {
    lua_pop(_state, 1);
    return false;
  }
  lua_insert(_state, funcIndex);
  return true;
}

// The counter is restored after the call returns, whether the call succeeded or not.
int LuaStack::protectedCall(int numArgs, int numResults, int errfunc) {
  ++_callDepth;
  const int status = lua_pcall(_state, numArgs, numResults, errfunc);
  --_callDepth;
  return status;
}

// Numbers and strings that convert to numbers give their int32 value, e.g. "42" gives 42; booleans
// give 1 or 0; anything else 0.
int LuaStack::resultToInt(int index) {
  if (lua_isnumber(_state, index)) return luaval_number_to_int32(_state, index);
  if (lua_isboolean(_state, index)) return lua_toboolean(_state, index) ? 1 : 0;
  return 0;
}

int LuaStack::executeFunction(int numArgs) { return callFunction(numArgs, false, nullptr); }

int LuaStack::callFunction(int numArgs, bool logUnhandled, bool* failed) {
  if (failed) *failed = true;
  // The function must sit just below its numArgs arguments; otherwise both are popped and 0
  // returned.
  const int functionIndex = -(numArgs + 1);
  if (!lua_isfunction(_state, functionIndex)) {
    lua_pop(_state, numArgs + 1);
    return 0;
  }
  // E.g. top 5 with 2 arguments puts the function at 3; the handler goes to 3 and the function
  // moves to 4, so after the call one result or error message sits above the handler and 2 slots
  // are popped.
  const int absFunction = lua_gettop(_state) - numArgs;
  const bool traceback = insertTraceback(absFunction);
  const int errfunc = traceback ? absFunction : 0;
  if (protectedCall(numArgs, 1, errfunc) != 0) {
    if (logUnhandled && !traceback) log("[LUA ERROR] %s", errorText(_state, -1).c_str());
    // With a handler the handler reports the error itself, so the message is logged only when
    // there is none.
    lua_pop(_state, traceback ? 2 : 1);
    return 0;
  }
  if (failed) *failed = false;
  const int ret = resultToInt(-1);
  lua_pop(_state, traceback ? 2 : 1);
  return ret;
}

int LuaStack::executeFunctionByHandler(int nHandler, int numArgs) {
  int ret = 0;
  if (pushFunctionByHandler(nHandler)) {
    // Moves the function from the top to below the arguments the caller already pushed.
    if (numArgs > 0) lua_insert(_state, -(numArgs + 1));
    ret = executeFunction(numArgs);
  }
  // Empties the whole stack, including values the caller had below the arguments.
  lua_settop(_state, 0);
  return ret;
}

// A missing handler counts as success with nothing added; a Lua error or a numResults of zero or
// less returns false.
bool LuaStack::executeFunctionReturnArray(int handler, int numArgs, int numResults,
                                          __Array& resultArray) {
  const int top = lua_gettop(_state);
  if (!pushFunctionByHandler(handler)) {
    lua_settop(_state, top);
    return true;
  }
  if (numArgs > 0) lua_insert(_state, -(numArgs + 1));
  const int absFunction = lua_gettop(_state) - numArgs;
  const bool traceback = insertTraceback(absFunction);
  if (protectedCall(numArgs, numResults, traceback ? absFunction : 0) != 0) {
    lua_settop(_state, top);
    return false;
  }
  if (numResults <= 0) {
    lua_settop(_state, top);
    return false;
  }
  // Results are read from the top down, so they are added last first: returns a, b give the array
  // [b, a]; nil, tables, functions and null userdata are skipped.
  for (int i = 0; i < numResults; ++i) {
    switch (lua_type(_state, -1)) {
      case LUA_TBOOLEAN:
        resultArray.addObject(__Bool::create(lua_toboolean(_state, -1)));
        break;
      case LUA_TNUMBER:
        resultArray.addObject(__Double::create(lua_tonumber(_state, -1)));
        break;
      case LUA_TSTRING:
        resultArray.addObject(__String::create(lua_tostring(_state, -1)));
        break;
      case LUA_TUSERDATA:
        // Engine objects only: a destroyed object's userdata holds null.
        if (void* object = tolua_tousertype(_state, -1, nullptr))
          resultArray.addObject(static_cast<Ref*>(object));
        break;
      default:  // the array holds engine objects only
        break;
    }
    lua_pop(_state, 1);
  }
  lua_settop(_state, top);
  return true;
}

// Returns 1 when the handler is not a function and after a successful call, 0 after a Lua error.
int LuaStack::executeFunction(int handler, int numArgs, int numResults,
                              const std::function<void(lua_State*, int)>& func) {
  if (!pushFunctionByHandler(handler)) return 1;
  if (numArgs > 0) lua_insert(_state, -(numArgs + 1));
  const int absFunction = lua_gettop(_state) - numArgs;
  const bool traceback = insertTraceback(absFunction);
  if (protectedCall(numArgs, numResults, traceback ? absFunction : 0) != 0) {
    lua_pop(_state, traceback ? 2 : 1);
    return 0;
  }
  // func receives the state with the numResults values on top.
  if (numResults > 0 && func) func(_state, numResults);
  // This pops the top slot, which is the message handler only once func has popped all numResults
  // values.
  if (traceback) lua_pop(_state, 1);
  return 1;
}

int LuaStack::handleAssert(const char* msg) {
  // Outside any protected call there is nothing to catch a Lua error, so nothing is raised and 0
  // returned; inside, luaL_error unwinds to the running lua_pcall.
  if (_callDepth == 0) return 0;
  return luaL_error(_state, "ASSERT FAILED ON LUA EXECUTE: %s", msg ? msg : "unknown");
}

void LuaStack::setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen) {
  cleanupXXTEAKeyAndSign();
  // Both key and sign must be non-null and non-empty; otherwise the previous copies are already
  // freed and the cipher stays off.
  if (key && keyLen > 0 && sign && signLen > 0) {
    _cipherKey = static_cast<char*>(std::malloc(keyLen));
    _cipherSign = static_cast<char*>(std::malloc(signLen));
    std::memcpy(_cipherKey, key, keyLen);
    std::memcpy(_cipherSign, sign, signLen);
    _cipherKeyLength = keyLen;
    _cipherSignLength = signLen;
    _cipherEnabled = true;
  } else {
    _cipherEnabled = false;
  }
}

void LuaStack::cleanupXXTEAKeyAndSign() {
  std::free(_cipherKey);
  _cipherKey = nullptr;
  _cipherKeyLength = 0;
  std::free(_cipherSign);
  _cipherSign = nullptr;
  _cipherSignLength = 0;
}

int LuaStack::luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName) {
  // Only chunks that start with the stored sign are deciphered; others, even with the cipher on,
  // load as plain source or bytecode.
  if (_cipherEnabled && chunk && chunkSize >= _cipherSignLength &&
      std::memcmp(chunk, _cipherSign, _cipherSignLength) == 0) {
    uint32_t plainLength = 0;
    // The body after the sign is deciphered, e.g. a 100-byte chunk with a 4-byte sign passes 96
    // bytes; the plain buffer is freed once Lua has loaded it.
    unsigned char* plain = xxtea_decrypt(
        reinterpret_cast<const unsigned char*>(chunk) + _cipherSignLength,
        static_cast<uint32_t>(chunkSize - _cipherSignLength),
        reinterpret_cast<const unsigned char*>(_cipherKey), static_cast<uint32_t>(_cipherKeyLength),
        &plainLength);
    if (!plain) {
      // Wrong key or damaged body: refuse it rather than run an empty chunk.
      // A file's chunk name is "@" and its path.
      const char* name = chunkName ? chunkName + (chunkName[0] == '@' ? 1 : 0) : "?";
      lua_pushfstring(L, "cannot decipher script %s (wrong key or damaged file)", name);
      return LUA_ERRSYNTAX;
    }
    const int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(plain), plainLength, chunkName);
    std::free(plain);
    return status;
  }
  // A null chunk loads as the empty string.
  return luaL_loadbuffer(L, chunk ? chunk : "", chunk ? static_cast<size_t>(chunkSize) : 0, chunkName);
}

void LuaStack::getGlobal(const char* name) { lua_getglobal(_state, name); }
void LuaStack::getField(int index, const char* name) { lua_getfield(_state, index, name); }
int LuaStack::getTop() { return lua_gettop(_state); }
void LuaStack::setTop(int index) { lua_settop(_state, index); }

}  // namespace kite
