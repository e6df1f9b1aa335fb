#include "scripting/lua-bindings/manual/Lua_loader.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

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

std::string luaFileChunkName(const std::string& path) { return "@" + path; }

}  // namespace kite

namespace {

// What the search for a module gave: its chunk or load error on the stack
// (FOUND, BROKEN), or the places tried as the searcher's message (MISSING).
enum class Search { NONE, FOUND, BROKEN, MISSING };

Search searchModule(lua_State* L, const std::string& name) {
  std::string path = luaScriptBaseName(name);
  std::replace(path.begin(), path.end(), '.', '/');

  auto* utils = FileUtils::getInstance();
  if (!utils) return Search::NONE;

  lua_getglobal(L, "package");
  lua_getfield(L, -1, "path");
  const char* packagePath = lua_isstring(L, -1) ? lua_tostring(L, -1) : nullptr;
  const std::string searchPath = packagePath ? packagePath : "";
  lua_pop(L, 2);
  if (!packagePath) return Search::NONE;

  std::string chosen;
  std::vector<std::string> tried;
  size_t begin = 0;
  do {
    size_t end = searchPath.find(';', begin);
    if (end == std::string::npos) end = searchPath.size();
    std::string entry = searchPath.substr(begin, end - begin);
    if (entry.compare(0, 2, "./") == 0) entry.erase(0, 2);
    const size_t mark = entry.find("?.lua");
    const std::string base = (mark == std::string::npos ? entry : entry.substr(0, mark)) + path;
    for (const char* suffix : {LUAC_SUFFIX, LUA_SUFFIX}) {
      if (utils->isFileExist(base + suffix)) {
        chosen = base + suffix;
        break;
      }
    }
    if (std::find(tried.begin(), tried.end(), base) == tried.end()) tried.push_back(base);
    begin = end + 1;
  } while (chosen.empty() && begin < searchPath.size());

  if (chosen.empty()) {
    // Absolute places are listed by Lua's own searchers; the relative ones
    // are looked up in the game's search paths.
    std::string where;
    for (const std::string& folder : utils->getSearchPaths()) where += (where.empty() ? "" : ", ") + folder;
    std::string message;
    for (const std::string& base : tried) {
      if (base.empty() || base[0] == '/') continue;
      message += "\n\tno file '" + base + LUAC_SUFFIX + "' or '" + base + LUA_SUFFIX +
                 "' in the search paths " + where;
    }
    if (message.empty()) return Search::NONE;
    lua_pushlstring(L, message.data(), message.size());
    return Search::MISSING;
  }

  ssize_t size = 0;
  unsigned char* bytes = utils->getFileData(chosen, "rb", &size);
  if (!bytes || size <= 0) {
    std::free(bytes);
    return Search::NONE;
  }
  const std::string fullPath = utils->fullPathForFilename(chosen);
  const int status = LuaEngine::getInstance()->getStack()->luaLoadBuffer(
      L, reinterpret_cast<const char*>(bytes), static_cast<int>(size),
      luaFileChunkName(fullPath.empty() ? chosen : fullPath).c_str());
  std::free(bytes);
  if (status == 0) return Search::FOUND;
  const std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no message)";
  lua_pop(L, 1);
  lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t%s", name.c_str(),
                  (fullPath.empty() ? chosen : fullPath).c_str(), error.c_str());
  return Search::BROKEN;
}

}  // namespace

extern "C" int kite_lua_loader(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  switch (searchModule(L, name)) {
    case Search::NONE: return 0;
    case Search::FOUND:
    case Search::MISSING: return 1;
    // A module that is there but does not load is the error of require, not
    // one more place where the module was not found. The search's strings
    // are gone by now: the error unwinds past nothing that needs them.
    case Search::BROKEN: return lua_error(L);
  }
  return 0;
}
