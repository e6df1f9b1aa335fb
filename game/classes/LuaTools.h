// The game layer's one way into Lua: calls of script functions held under
// handler ids, the received-message hand-over, and calls of a function kept
// in a global script table. Main thread only.
#pragma once

#include <functional>

namespace kite {
class LuaStack;
class Ref;
}  // namespace kite

class LuaTools {
 public:
  static void setMsgHandler(int handler);
  static int getMsgHandler() { return msgHandler; }

  // Hands a received message to the script's message handler, if one is set.
  static void handlerMsg(kite::Ref* message);

  static void execute(int handler);
  static void execute(int handler, bool value);
  static void execute(int handler, int value);
  static void execute(int handler, int value, float number);

  // Calls table.function() (with the text as its one argument); a global that
  // is not a table calls nothing. The Lua stack top is restored.
  static void callModuleFunction(const char* table, const char* function);
  static void callModuleFunction(const char* table, const char* function, const char* text);
  // The same with the arguments pushArgs pushes (it returns their count).
  static void callModuleFunction(const char* table, const char* function,
                                 const std::function<int(kite::LuaStack*)>& pushArgs);

  static int msgHandler;
};
