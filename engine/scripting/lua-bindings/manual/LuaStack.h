// The owner of the one Lua state and the only way native code enters Lua.
#pragma once

#include <functional>

#include "foundation/Ref.h"
#include "scripting/lua-bindings/manual/LuaValue.h"

extern "C" {
#include "lua.h"
}

namespace kite {

class __Array;

// A binding module's registration into the Lua state, as LuaStack::init runs them.
struct LuaModuleRegistration {
  const char* name;
  int (*open)(lua_State* L);
};

class LuaStack : public Ref {
 public:
  static LuaStack* create();
  ~LuaStack() override;

  bool init();

  virtual void addSearchPath(const char* path);
  virtual void addLuaLoader(lua_CFunction func);
  virtual int reload(const char* moduleFileName);
  virtual void removeScriptObjectByObject(Ref* object);
  // Empties every value of a class that is not reference counted holding object.
  virtual void removeScriptObjectByPointer(void* object);
  virtual void removeScriptHandler(int handler);
  virtual int reallocateScriptHandler(int handler);
  virtual int executeString(const char* codes);
  virtual int executeScriptFile(const char* filename);
  virtual int executeGlobalFunction(const char* functionName);
  virtual void clean();
  virtual void pushInt(int intValue);
  virtual void pushFloat(float floatValue);
  virtual void pushLong(long longValue);
  virtual void pushBoolean(bool boolValue);
  virtual void pushString(const char* stringValue);
  virtual void pushString(const char* stringValue, int length);
  virtual void pushNil();
  virtual void pushObject(Ref* objectValue, const char* typeName);
  virtual void pushLuaValue(const LuaValue& value);
  virtual void pushLuaValueDict(const LuaValueDict& dict);
  virtual void pushLuaValueArray(const LuaValueArray& array);
  virtual bool pushFunctionByHandler(int nHandler);
  virtual int executeFunction(int numArgs);
  virtual int executeFunctionByHandler(int nHandler, int numArgs);
  virtual bool executeFunctionReturnArray(int handler, int numArgs, int numResults,
                                          __Array& resultArray);
  virtual int executeFunction(int handler, int numArgs, int numResults,
                              const std::function<void(lua_State*, int)>& func);
  virtual int handleAssert(const char* msg);
  virtual void setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen);
  virtual void cleanupXXTEAKeyAndSign();

  lua_State* getState() { return _state; }
  void getGlobal(const char* name);
  void getField(int index, const char* name);
  int getTop();
  void setTop(int index);

  // Runs a script file as executeScriptFile does; false when it cannot be
  // found, read or compiled or its top level raised an error (each one
  // logged as executeScriptFile logs it, or reported by the script's handler).
  bool runScriptFile(const char* filename);

  // Loads a script's bytes under chunkName into L, deciphering them when
  // the cipher is on and they carry the sign. Lua's load status.
  int luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName);

  // The registrations init runs, in order (the list ends with a null entry).
  static const LuaModuleRegistration* coreModules();

 protected:
  LuaStack() = default;

  // Top-of-stack result of a protected call as the integer handed to native code.
  int resultToInt(int index);
  // Pushes the message handler below the function at funcIndex; true when there is one.
  bool insertTraceback(int funcIndex);
  // executeFunction; with logUnhandled an error is logged when no script
  // message handler is defined to report it. `failed`, when given, tells
  // whether the call did not run to its end.
  int callFunction(int numArgs, bool logUnhandled, bool* failed);
  // executeScriptFile, telling whether the file did not run to its end.
  int runFile(const char* filename, bool* failed);
  // Protected call with the depth counted.
  int protectedCall(int numArgs, int numResults, int errfunc);

  lua_State* _state = nullptr;
  int _callDepth = 0;  // protected calls into Lua now running
  bool _cipherEnabled = false;
  char* _cipherKey = nullptr;
  int _cipherKeyLength = 0;
  char* _cipherSign = nullptr;
  int _cipherSignLength = 0;
};

}  // namespace kite
