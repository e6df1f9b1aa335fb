/*
 * Hand-written Lua entries for armature callbacks, for loading armature files asynchronously and
 * for a bone's ignore flag. A script function is held by a LuaArmatureWrapper under the
 * ARMATURE_EVENT kind of ScriptHandlerMgr. Events are packed into LuaArmatureWrapperEventData and
 * passed to LuaEngine::handleEvent, but only when the current script engine is Lua. Listener
 * factories keep their wrapper alive in a kite::Vector copied into the returned closure, while the
 * async loader autoreleases its wrapper and passes it as the progress target.
 * register_all_kite_studio_manual adds these entries to existing classes and then runs the
 * timeline additions.
 */
#include "scripting/lua-bindings/manual/studio/lua_kite_studio_armature_manual.h"

#include <new>
#include <string>

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/Bone.h"
#include "foundation/Vector.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace ks = kitestudio;
using kite::ScriptHandlerMgr;
using ArmatureEventKind = kite::LuaArmatureWrapperEventData::LuaArmatureEventType;

namespace {

constexpr auto kArmatureKind = ScriptHandlerMgr::HandlerType::ARMATURE_EVENT;

// Hands one event record to the Lua engine under the wrapper's handler.
void deliverArmatureEvent(LuaArmatureWrapper* wrapper, ArmatureEventKind kind, void* record) {
  using kite::ScriptEngineManager;
  // hasInstance is checked first, so delivery never creates the engine manager.
  kite::ScriptEngineProtocol* engine =
      ScriptEngineManager::hasInstance() ? ScriptEngineManager::getInstance()->getScriptEngine() : nullptr;
  if (!engine || engine->getScriptType() != kite::kScriptTypeLua) return;
  // The event and the pair live on this frame, so the record pointer is valid only during
  // handleEvent.
  kite::LuaArmatureWrapperEventData event{kind, record};
  kite::ScriptPairData pair(wrapper, &event);
  static_cast<kite::LuaEngine*>(engine)->handleEvent(kArmatureKind, &pair);
}

// A wrapper holding handler (not 0), owned by the returned vector alone;
// empty, with the handler released, when none can be made.
kite::Vector<LuaArmatureWrapper*> heldArmatureWrapper(int handler) {
  kite::Vector<LuaArmatureWrapper*> held;
  // If allocation fails, the handler is released here because nothing else would hold it.
  auto* wrapper = new (std::nothrow) LuaArmatureWrapper();
  if (!wrapper) {
    kite::LuaEngine::getInstance()->removeScriptHandler(handler);
    return held;
  }
  held.pushBack(wrapper);
  // release drops the count from new, so the vector's reference is the wrapper's only one.
  wrapper->release();
  // The handler is tied to the wrapper, and the wrapper's destructor removes it.
  ScriptHandlerMgr::getInstance()->addObjectHandler(wrapper, handler, kArmatureKind);
  return held;
}

}  // namespace

LuaArmatureWrapper::~LuaArmatureWrapper() {
  // Handlers are removed only while a Lua stack exists.
  if (kite::luaCurrentStack()) ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
}

void LuaArmatureWrapper::addArmatureFileInfoAsyncCallback(float percent) {
  // A wrapper with no handler delivers nothing; the percent is passed by address and is valid only
  // for this call.
  if (!ScriptHandlerMgr::getInstance()->getObjectHandler(this, kArmatureKind)) return;
  deliverArmatureEvent(this, ArmatureEventKind::FILE_ASYNC, &percent);
}

namespace kite {

ks::ArmatureAnimation::MovementListener luaArmatureMovementListener(int handler) {
  kite::Vector<LuaArmatureWrapper*> held;
  // Handler 0, or a wrapper that cannot be made, leaves held empty and yields a listener that does
  // nothing.
  if (handler) held = heldArmatureWrapper(handler);
  if (held.empty()) return [](ks::Armature*, ks::MovementEventType, const std::string&) {};
  // Every copy of the closure copies the vector, so the wrapper stays alive until the last copy of
  // the listener is destroyed.
  return [held](ks::Armature* armature, ks::MovementEventType type, const std::string& name) {
    LuaArmatureMovementEventData record{static_cast<Ref*>(armature), static_cast<int>(type), name};
    // A new record is built on the stack for each call and delivered under the movement kind.
    deliverArmatureEvent(held.at(0), ArmatureEventKind::MOVEMENT_EVENT, &record);
  };
}

ks::ArmatureAnimation::FrameListener luaArmatureFrameListener(int handler) {
  kite::Vector<LuaArmatureWrapper*> held;
  if (handler) held = heldArmatureWrapper(handler);
  if (held.empty()) return [](ks::Bone*, const std::string&, int, int) {};
  return [held](ks::Bone* bone, const std::string& name, int keyFrame, int frame) {
    LuaArmatureFrameEventData record{static_cast<Ref*>(bone), name, keyFrame, frame};
    // Frame events carry the bone, the event name and both frame indices.
    deliverArmatureEvent(held.at(0), ArmatureEventKind::FRAME_EVENT, &record);
  };
}

}  // namespace kite

namespace {

using kite::KT_LUA_COUNT_NL;
using kite::luaHookSelf;
using kite::luaMethodArgCount;
using kite::luaWrongCount;

// Takes a reference on the function at index lo; a non-function gives 0, which the factories turn
// into a do-nothing listener.
int armatureHandlerAt(lua_State* L, int lo) { return toluafix_ref_function(L, lo, 0); }

// setMovementEventCallFunc and setFrameEventCallFunc: one function (any
// other value installs a callback that does nothing), replacing the
// animation's callback of that kind; no result.
template <class Listener>
int setArmatureAnimationCallback(lua_State* L, const char* function, const char* countName,
                         void (ks::ArmatureAnimation::*set)(const Listener&), Listener (*make)(int)) {
  auto* self = luaHookSelf<ks::ArmatureAnimation>(L, "kts.ArmatureAnimation", function);
  const int argc = luaMethodArgCount(L);
  // Exactly one argument is accepted after self.
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL, countName, argc, 1);
  (self->*set)(make(armatureHandlerAt(L, 2)));
  return 0;
}

// lua-form kts.ArmatureAnimation:setMovementEventCallFunc (function (armature, movementType, movementId))
int lua_kite_ArmatureAnimation_setMovementEventCallFunc(lua_State* L) {
  return setArmatureAnimationCallback(L, "lua_kite_ArmatureAnimation_setMovementEventCallFunc",
                              "'setMovementEventCallFunc' function of ArmatureAnimation",
                              &ks::ArmatureAnimation::setMovementEventCallFunc, &kite::luaArmatureMovementListener);
}

// lua-form kts.ArmatureAnimation:setFrameEventCallFunc (function (bone, eventName, originFrameIndex, currentFrameIndex))
int lua_kite_ArmatureAnimation_setFrameEventCallFunc(lua_State* L) {
  return setArmatureAnimationCallback(L, "lua_kite_ArmatureAnimation_setFrameEventCallFunc",
                              "'setFrameEventCallFunc' function of ArmatureAnimation",
                              &ks::ArmatureAnimation::setFrameEventCallFunc, &kite::luaArmatureFrameListener);
}

// (file, function) or (image, sheet, file, function); the files are strings
// or numbers. The function gets the load's progress, at once when the file
// was asked for before, else on the main thread once its data is in.
// lua-form kts.ArmatureDataManager:addArmatureFileInfoAsync (string file, function (progress)) · (string image, string plist, string file, function (progress))
int lua_kite_ArmatureDataManager_addArmatureFileInfoAsyncCallFunc(lua_State* L) {
  auto* self = luaHookSelf<ks::ArmatureDataManager>(L, "kts.ArmatureDataManager",
                                                    "lua_kite_ArmatureDataManager_addArmatureFileInfoAsyncCallFunc");
  const int argc = luaMethodArgCount(L);
  // Only 2 or 4 arguments are accepted after self, and indices 2 to argc must be strings or
  // numbers. The function sits at argc + 1, so for 4 arguments the files are at 2, 3 and 4 and the
  // function at 5.
  bool files = argc == 2 || argc == 4;
  for (int lo = 2; files && lo <= argc; ++lo) files = lua_isstring(L, lo) != 0;
  if (!files)
    return luaWrongCount(L, KT_LUA_COUNT_NL, "'addArmatureFileInfoAsync' function of ArmatureDataManager", argc, 4);
  std::string names[3];
  // names holds up to three file names; in the two-argument form only names[0] is used.
  for (int lo = 2; lo <= argc; ++lo) names[lo - 2] = lua_tostring(L, lo);
  // A non-function gives 0; the wrapper is still made, and its progress calls then find no handler
  // and deliver nothing.
  const int handler = armatureHandlerAt(L, argc + 1);
  auto* wrapper = new (std::nothrow) LuaArmatureWrapper();
  if (!wrapper) {
    // If the wrapper cannot be allocated, the handler is released here so its reference is not
    // left behind.
    if (handler) kite::LuaEngine::getInstance()->removeScriptHandler(handler);
    return 0;
  }
  wrapper->autorelease();
  if (handler) ScriptHandlerMgr::getInstance()->addObjectHandler(wrapper, handler, kArmatureKind);
  const auto progress = KT_SCHEDULE_SELECTOR(LuaArmatureWrapper::addArmatureFileInfoAsyncCallback);
  if (argc == 4) self->addArmatureFileInfoAsync(names[0], names[1], names[2], wrapper, progress);
  else self->addArmatureFileInfoAsync(names[0], wrapper, progress);
  return 0;
}

// lua-form kts.Bone:setIgnoreMovementBoneData (boolean)
int lua_kite_extension_Bone_setIgnoreMovementBoneData(lua_State* L) {
  auto* self = luaHookSelf<ks::Bone>(L, "kts.Bone", "lua_kite_extension_Bone_setIgnoreMovementBoneData");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL, "'setIgnoreMovementBoneData' function of Bone ", argc, 1);
  // Any value other than nil or false sets the flag.
  self->setIgnoreMovementBoneData(lua_toboolean(L, 2) != 0);
  return 0;
}

// lua-form kts.Bone:getIgnoreMovementBoneData () → boolean
int lua_kite_extension_Bone_getIgnoreMovementBoneData(lua_State* L) {
  auto* self = luaHookSelf<ks::Bone>(L, "kts.Bone", "lua_kite_extension_Bone_getIgnoreMovementBoneData");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, "'getIgnoreMovementBoneData' function of Bone ", argc, 0);
  lua_pushboolean(L, self->getIgnoreMovementBoneData());
  return 1;
}

}  // namespace

int register_all_kite_studio_manual(lua_State* L) {
  // A null state registers nothing.
  if (!L) return 0;
  using kite::luaGuarded;
  kite::luaAddEntries(L, "kts.ArmatureAnimation",
                      {{"setMovementEventCallFunc", luaGuarded<lua_kite_ArmatureAnimation_setMovementEventCallFunc>},
                       {"setFrameEventCallFunc", luaGuarded<lua_kite_ArmatureAnimation_setFrameEventCallFunc>}});
  kite::luaAddEntries(
      L, "kts.ArmatureDataManager",
      {{"addArmatureFileInfoAsync", luaGuarded<lua_kite_ArmatureDataManager_addArmatureFileInfoAsyncCallFunc>}});
  kite::luaAddEntries(L, "kts.Bone",
                      {{"setIgnoreMovementBoneData", luaGuarded<lua_kite_extension_Bone_setIgnoreMovementBoneData>},
                       {"getIgnoreMovementBoneData", luaGuarded<lua_kite_extension_Bone_getIgnoreMovementBoneData>}});
  // Finishes with the timeline additions and returns their result.
  return register_kite_studio_timeline_manual(L);
}
