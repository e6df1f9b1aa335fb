#include "scripting/lua-bindings/manual/Lua_loader.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

extern "C" {
#include "lauxlib.h"
}

using namespace kite;

namespace kite {

std::string luaScriptBaseName(const std::string& name) {
  const size_t pos = name.rfind(LUAC_SUFFIX);
  if (pos != std::string::npos) return name.substr(0, pos);
  const size_t n = sizeof(LUA_SUFFIX) - 1;
  if (name.size() >= n && name.compare(name.size() - n, n, LUA_SUFFIX) == 0)
    return name.substr(0, name.size() - n);
  return name;
}

}  // namespace kite

extern "C" int kite_lua_loader(lua_State* L) {
  std::string path = luaScriptBaseName(luaL_checkstring(L, 1));
  std::replace(path.begin(), path.end(), '.', '/');

  auto* utils = FileUtils::getInstance();
  if (!utils) return 0;

  lua_getglobal(L, "package");
  lua_getfield(L, -1, "path");
  const char* packagePath = lua_isstring(L, -1) ? lua_tostring(L, -1) : nullptr;
  const std::string searchPath = packagePath ? packagePath : "";
  lua_pop(L, 2);
  if (!packagePath) return 0;

  std::string chosen;
  size_t begin = 0;
  do {
    size_t end = searchPath.find(';', begin);
    if (end == std::string::npos) end = searchPath.size();
    std::string entry = searchPath.substr(begin, end - begin);
    if (entry.compare(0, 2, "./") == 0) entry.erase(0, 2);
    const size_t mark = entry.find("?.lua");
    const std::string prefix = mark == std::string::npos ? entry : entry.substr(0, mark);
    for (const char* suffix : {LUAC_SUFFIX, LUA_SUFFIX}) {
      const std::string candidate = prefix + path + suffix;
      if (utils->isFileExist(candidate)) {
        chosen = candidate;
        break;
      }
    }
    begin = end + 1;
  } while (chosen.empty() && begin < searchPath.size());
  if (chosen.empty()) return 0;

  ssize_t size = 0;
  unsigned char* bytes = utils->getFileData(chosen, "rb", &size);
  if (!bytes || size <= 0) {
    std::free(bytes);
    return 0;
  }
  LuaEngine::getInstance()->getStack()->luaLoadBuffer(L, reinterpret_cast<const char*>(bytes),
                                                      static_cast<int>(size), chosen.c_str());
  std::free(bytes);
  return 1;
}
