// The numbers and names scripts pass to the engine or compare what it hands
// them against, taken from the engine's own enumerations, for the reference.
#pragma once

#include <string>
#include <vector>

namespace kite {

struct LuaCode {
  std::string name;   // the enumerator, or the string itself
  long long value;    // its number; for a string, its position
  const char* what;   // what raises it or what it means
  const char* args;   // what the Lua function receives (handler kinds only)
  const char* result; // what the function's return value does (handler kinds only)
};

struct LuaCodeTable {
  const char* title;  // "Touch listener kinds"
  const char* intro;  // how scripts use the numbers; one paragraph
  std::vector<LuaCode> codes;
};

// The handler kinds of every hook, in the order the reference lists them.
const std::vector<LuaCodeTable>& luaHandlerKindTables();
// The values scripts compare: event names and types, states, key codes.
const std::vector<LuaCodeTable>& luaScriptValueTables();

}  // namespace kite
