// The script global "LuaObjcBridge": calls a class method of a platform class
// by name with one dictionary of arguments. Platform classes are not found by
// name at run time here; they are entered in an explicit registry, and only
// registered methods can be called.
#pragma once

#include <functional>
#include <string>

#include "foundation/Value.h"
#include "scripting/lua-bindings/manual/platform/LuaBridge.h"

namespace kite {

// A platform object as the bridge sees it: a Value. NONE is the null object;
// BOOLEAN, INTEGER, BYTE, FLOAT and DOUBLE are number objects; STRING a
// string; MAP and INT_KEY_MAP dictionaries; VECTOR an array.
using BridgeObject = Value;

struct BridgeMethod {
  // The signature's return type code: "" no result, "@" an object, "c" BOOL,
  // "i" int, "f" float. Any other code is a type the bridge cannot return.
  std::string returnType;
  // Receives the argument dictionary (empty for a method without argument).
  // A thrown exception is the platform exception of the call.
  std::function<BridgeObject(const ValueMap& args)> call;
};

class LuaObjcBridge : public LuaBridge {
 public:
  // selector: the method name, followed by ":" when it takes the dictionary.
  static void registerClassMethod(const std::string& className, const std::string& selector,
                                  BridgeMethod method);
  static void unregisterClass(const std::string& className);

  // Stores L and sets the global table "LuaObjcBridge" with "callStaticMethod".
  static void luaopen_luaoc(lua_State* L);

  // callStaticMethod(className, methodName, args): true and the result, or
  // false and an error code. Never raises a Lua error.
  static int callObjcStaticMethod(lua_State* L);

  // Pushes a platform object as a Lua value.
  static void pushValue(lua_State* L, const BridgeObject& object);
};

}  // namespace kite
