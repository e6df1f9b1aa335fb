/*
 * Keeps a list of (kind, handler id) pairs for each engine object, where each id names a Lua
 * function held by LuaEngine, and exposes this registry to Lua as the class ScriptHandlerMgr.
 * Adding a kind replaces the object's earlier pair of that kind. An id's function is released
 * through LuaEngine::removeScriptHandler only once no pair left on that object names it, so one id
 * can serve several kinds. The Lua entries check their arguments with tolua++ before touching the
 * registry, and tolua_script_handler_mgr_open must run on a state before scripts can reach them.
 */
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "foundation/Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaConversions.h"
#include "scripting/lua-bindings/manual/LuaErrorTexts.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {

// Created lazily by getInstance; nothing in this file deletes it.
ScriptHandlerMgr* ScriptHandlerMgr::_scriptHandlerMgr = nullptr;

ScriptHandlerMgr* ScriptHandlerMgr::getInstance() {
  if (!_scriptHandlerMgr) _scriptHandlerMgr = new ScriptHandlerMgr();
  return _scriptHandlerMgr;
}

ScriptHandlerMgr::~ScriptHandlerMgr() = default;

// The dropped pair must already be erased from remaining, or the search would find it and the
// function would never be released.
void ScriptHandlerMgr::releaseHandler(const VecHandlerPairs& remaining, int handler) {
  const bool shared = std::any_of(remaining.begin(), remaining.end(),
                                  [handler](const HandlerPair& p) { return p.second == handler; });
  if (!shared) LuaEngine::getInstance()->removeScriptHandler(handler);
}

void ScriptHandlerMgr::addObjectHandler(void* object, int handler, HandlerType handlerType) {
  if (!object) return;
  // Replaces any earlier pair of the same kind and releases its function if no other kind of the
  // object still uses that id; the new pair then goes to the end of the list.
  removeObjectHandler(object, handlerType);
  _mapObjectHandlers[object].emplace_back(handlerType, handler);
}

void ScriptHandlerMgr::removeObjectHandler(void* object, HandlerType handlerType) {
  auto entry = _mapObjectHandlers.find(object);
  // Null objects and objects with no pairs are ignored; a list emptied here stays in the map as an
  // empty entry.
  if (!object || entry == _mapObjectHandlers.end()) return;
  VecHandlerPairs& pairs = entry->second;
  auto it = std::find_if(pairs.begin(), pairs.end(),
                         [handlerType](const HandlerPair& p) { return p.first == handlerType; });
  if (it == pairs.end()) return;
  const int handler = it->second;
  // The pair is erased first so that releaseHandler sees only the pairs that remain.
  pairs.erase(it);
  releaseHandler(pairs, handler);
}

// Returns 0 for no handler: a null object, an unknown object, or a kind the object lacks. When a
// kind appears more than once, the first pair wins.
int ScriptHandlerMgr::getObjectHandler(void* object, HandlerType handlerType) {
  if (!object) return 0;
  auto entry = _mapObjectHandlers.find(object);
  if (entry == _mapObjectHandlers.end()) return 0;
  for (const auto& p : entry->second)
    if (p.first == handlerType) return p.second;
  return 0;
}

void ScriptHandlerMgr::removeObjectAllHandlers(void* object) {
  auto entry = _mapObjectHandlers.find(object);
  if (!object || entry == _mapObjectHandlers.end()) return;
  // The list is moved out and the entry erased before any function is released, so the registry no
  // longer names the object while LuaEngine drops the ids.
  VecHandlerPairs pairs = std::move(entry->second);
  _mapObjectHandlers.erase(entry);
  std::vector<int> dropped;
  for (const auto& p : pairs) {
    // An id shared by several kinds, such as one control handler under kinds 7 and 9, is released
    // only once.
    if (std::find(dropped.begin(), dropped.end(), p.second) != dropped.end()) continue;
    dropped.push_back(p.second);
    LuaEngine::getInstance()->removeScriptHandler(p.second);
  }
}

ScriptHandlerMgr::HandlerType ScriptHandlerMgr::addCustomHandler(void* object, int handler) {
  // operator[] creates the object's list if it is missing; a null object is not rejected here.
  VecHandlerPairs& pairs = _mapObjectHandlers[object];
  const int first = static_cast<int>(HandlerType::EVENT_CUSTOM_BEGAN);
  // The next kind is one more than the kind of the object's last pair, computed in 64 bits so
  // INT_MAX + 1 cannot overflow. An empty list gives 10000, and a list ending at 10002 gives
  // 10003.
  int64_t next = pairs.empty() ? first : int64_t{static_cast<int>(pairs.back().first)} + 1;
  // After a script's kind at the top of the range: the lowest free custom kind.
  if (next > std::numeric_limits<int>::max()) {
    // Example: if the last pair is at INT_MAX, next becomes INT_MAX + 1, so the scan restarts at
    // 10000 and steps past every kind the object already has.
    next = first;
    auto taken = [&pairs](int64_t kind) {
      return std::any_of(pairs.begin(), pairs.end(),
                         [kind](const HandlerPair& p) { return static_cast<int>(p.first) == kind; });
    };
    while (taken(next)) ++next;
  }
  const auto type = static_cast<HandlerType>(next);
  pairs.emplace_back(type, handler);
  return type;
}

}  // namespace kite

using kite::ScriptHandlerMgr;

namespace {

// Each reads its arguments, checks them with tolua++'s tests (the count too)
// and reports a mismatch through tolua_error.

// The registry at slot 1; null (error raised) when the userdata holds none.
ScriptHandlerMgr* mgrReceiver(lua_State* L, const char* function) {
  // With a null default, this yields null when slot 1 carries no object pointer.
  auto* mgr = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
  if (!mgr) {
    const std::string msg =
        std::string("invalid 'scriptHanlderMgr' in function 'tolua_Kite_ScriptHandlerMgr_") + function + "00'\n";
    tolua_error(L, msg.c_str(), nullptr);
  }
  return mgr;
}
int getInstance(lua_State* L) {
  tolua_Error err;
  // Slot 1 must be the ScriptHandlerMgr class table itself, as in ScriptHandlerMgr:getInstance(),
  // with nothing after it.
  if (!tolua_isusertable(L, 1, "ScriptHandlerMgr", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
    return kite::luaFunctionError(L, "getInstance", &err);
  }
  // Pushes the same lazily made instance on every call.
  tolua_pushusertype(L, ScriptHandlerMgr::getInstance(), "ScriptHandlerMgr");
  return 1;
}

int luaMgrRegisterHandler(lua_State* L) {
  tolua_Error err;
  // Expects the registry, a kt.Ref object, a Lua function and a numeric kind, with no fifth
  // argument.
  if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &err) ||
      !tolua_isusertype(L, 2, "kt.Ref", 0, &err) ||
      !toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &err) || !tolua_isnumber(L, 4, 0, &err) ||
      !tolua_isnoobj(L, 5, &err)) {
    return kite::luaFunctionError(L, "registerScriptHandler", &err);
  }
  auto* mgr = mgrReceiver(L, "registerScriptHandler");
  if (!mgr) return 0;
  void* object = tolua_tousertype(L, 2, nullptr);
  // Stores the function at slot 3 under a handler id; the registry owns that id from here on.
  const int handler = toluafix_ref_function(L, 3, 0);
  const int type = kite::luaval_number_to_int32(L, 4);
  // The number becomes a kind by a plain cast, with no check that it names a listed kind.
  mgr->addObjectHandler(object, handler, static_cast<ScriptHandlerMgr::HandlerType>(type));
  return 0;
}

int luaMgrUnregisterHandler(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &err) ||
      !tolua_isusertype(L, 2, "kt.Ref", 0, &err) || !tolua_isnumber(L, 3, 0, &err) ||
      !tolua_isnoobj(L, 4, &err)) {
    return kite::luaFunctionError(L, "unregisterScriptHandler", &err);
  }
  auto* mgr = mgrReceiver(L, "unregisterScriptHandler");
  if (!mgr) return 0;
  void* object = tolua_tousertype(L, 2, nullptr);
  const int type = kite::luaval_number_to_int32(L, 3);
  // Removing a kind the object lacks does nothing.
  mgr->removeObjectHandler(object, static_cast<ScriptHandlerMgr::HandlerType>(type));
  return 0;
}

int removeObjectAllHandlers(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &err) ||
      !tolua_isusertype(L, 2, "kt.Ref", 0, &err) || !tolua_isnoobj(L, 3, &err)) {
    return kite::luaFunctionError(L, "removeObjectAllHandlers", &err);
  }
  auto* mgr = mgrReceiver(L, "removeObjectAllHandlers");
  if (!mgr) return 0;
  // The object pointer is passed straight through; a null one is ignored by
  // removeObjectAllHandlers.
  mgr->removeObjectAllHandlers(tolua_tousertype(L, 2, nullptr));
  return 0;
}

}  // namespace

// Declares the two user types, opens the global module and defines class ScriptHandlerMgr in it
// with four functions, each wrapped in luaGuarded. The first endmodule closes the class and the
// second closes the global module.
int tolua_script_handler_mgr_open(lua_State* L) {
  tolua_open(L);
  tolua_usertype(L, "ScheduleHandlerDelegate");
  tolua_usertype(L, "ScriptHandlerMgr");
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_cclass(L, "ScriptHandlerMgr", "ScriptHandlerMgr", "", nullptr);
  tolua_beginmodule(L, "ScriptHandlerMgr");
  tolua_function(L, "getInstance", kite::luaGuarded<getInstance>);
  tolua_function(L, "registerScriptHandler", kite::luaGuarded<luaMgrRegisterHandler>);
  tolua_function(L, "unregisterScriptHandler", kite::luaGuarded<luaMgrUnregisterHandler>);
  tolua_function(L, "removeObjectAllHandlers", kite::luaGuarded<removeObjectAllHandlers>);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}
