// The game layer's calls into Lua: script functions held under handler ids,
// the received-message handler, and functions of global script tables.
// Main thread only.
#pragma once

namespace kite {
class Ref;
}

class LuaTools {
 public:
  static void setMsgHandler(int handler);
  static int getMsgHandler();
  // Hands a received message to the message handler (pushed as "Ref").
  static void handlerMsg(kite::Ref* message);

  static void execute(int handler);
  static void execute(int handler, bool value);
  static void execute(int handler, int value);
  static void execute(int handler, int value, float number);

  static void callModuleFunction(const char* table, const char* function);
  static void callModuleFunction(const char* table, const char* function, const char* text);
};
