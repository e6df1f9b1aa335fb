// The reference of the Lua API: every class table this process registered
// and what the module tables hold beside them, written as Markdown.
#pragma once

#include <string>

struct lua_State;

namespace kite {

// Writes the reference of the modules registered in L to path; false with a
// log line when the file cannot be written.
bool luaWriteApiReference(lua_State* L, const std::string& path);

}  // namespace kite
