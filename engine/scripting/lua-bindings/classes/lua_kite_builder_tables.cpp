/*
 * Defines the Lua class tables of the builder's animation manager and reader, with one
 * registration function for each. Both tables live in unit KT_LUA_UNIT_BUILDER and name their base
 * by its Lua name, kt.Ref, instead of by the Ref class table, so no Ref binding is included.
 * Neither registration function opens or closes a module itself. Each .notNull(i) follows the
 * entry it restricts and makes argument i after self refuse nil.
 */
#include "scripting/lua-bindings/classes/lua_kite_builder_tables.h"

#include "actions/ActionInterval.h"
#include "editor-support/builder/KTBAnimationManager.h"
#include "editor-support/builder/KTBProtocols.h"
#include "editor-support/builder/KTBReader.h"
#include "editor-support/builder/KTBSequence.h"
#include "editor-support/builder/NodeLoaderLibrary.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/builder/lua_kite_builder.h"

namespace kite {
namespace {

namespace kb = kitebuilder;

// Sequences, channels, the loader library and the reader's collaborators
// have no Lua type: only nil reads as one. Where the engine cannot take
// null the entry refuses nil too (notNull), so those calls always raise.
const LuaClass& luaClassKTBAnimationManager() {
  using C = kb::KTBAnimationManager;
  // Lua can create a manager with new. Its getters, setters and run functions are bound under
  // their C++ names, and only the two channel actions carry a nil restriction.
  static const LuaClass table =
      LuaClassBuilder<C>(KT_LUA_UNIT_BUILDER, "KTBAnimationManager", LuaNamedBase{"kt.Ref"})
          .constructor<>()
          .member("moveAnimationsFromNode", &C::moveAnimationsFromNode)
          .member("setAutoPlaySequenceId", &C::setAutoPlaySequenceId)
          .member("getDocumentCallbackNames", &C::getDocumentCallbackNames)
          .member("actionForSoundChannel", &C::actionForSoundChannel)
          .notNull(0)
          .member("setBaseValue", &C::setBaseValue)
          .member("getDocumentOutletNodes", &C::getDocumentOutletNodes)
          .member("getLastCompletedSequenceName", &C::getLastCompletedSequenceName)
          .member("setRootNode", &C::setRootNode)
          .member("runAnimationsForSequenceNamedTweenDuration", &C::runAnimationsForSequenceNamedTweenDuration)
          .member("addDocumentOutletName", &C::addDocumentOutletName)
          .member("getSequences", &C::getSequences)
          .member("getRootContainerSize", &C::getRootContainerSize)
          .member("setDocumentControllerName", &C::setDocumentControllerName)
          .member("setObject", &C::setObject)
          .member("getContainerSize", &C::getContainerSize)
          .member("actionForCallbackChannel", &C::actionForCallbackChannel)
          .notNull(0)
          .member("getDocumentOutletNames", &C::getDocumentOutletNames)
          .member("addDocumentCallbackControlEvents", &C::addDocumentCallbackControlEvents)
          .member("init", &C::init)
          .member("getKeyframeCallbacks", &C::getKeyframeCallbacks)
          .member("getDocumentCallbackControlEvents", &C::getDocumentCallbackControlEvents)
          .member("setRootContainerSize", &C::setRootContainerSize)
          .member("runAnimationsForSequenceIdTweenDuration", &C::runAnimationsForSequenceIdTweenDuration)
          .member("getRunningSequenceName", &C::getRunningSequenceName)
          .member("getAutoPlaySequenceId", &C::getAutoPlaySequenceId)
          .member("addDocumentCallbackName", &C::addDocumentCallbackName)
          .member("getRootNode", &C::getRootNode)
          .member("addDocumentOutletNode", &C::addDocumentOutletNode)
          .member("getSequenceDuration", &C::getSequenceDuration)
          .member("addDocumentCallbackNode", &C::addDocumentCallbackNode)
          .member("runAnimationsForSequenceNamed", &C::runAnimationsForSequenceNamed)
          .member("getSequenceId", &C::getSequenceId)
          .member("getDocumentCallbackNodes", &C::getDocumentCallbackNodes)
          .member("setSequences", &C::setSequences)
          .member("debug", &C::debug)
          .member("getDocumentControllerName", &C::getDocumentControllerName)
          .build();
  return table;
}

// The manager accessors appear in Lua as setActionManager and getActionManager, although the C++
// members keep the animation names. Like the manager's channel actions, readSoundKeyframesForSeq
// and readCallbackKeyframesForSeq take a sequence that only nil can stand for, and they refuse
// nil.
const LuaClass& luaClassKTBReader() {
  using C = kb::KTBReader;
  // Constructors are listed as a reader pointer, then a loader library with up to three
  // collaborators that default to null, then none at all. A call with no arguments can only match
  // the last form, because the library argument has no default.
  static const LuaClass table =
      LuaClassBuilder<C>(KT_LUA_UNIT_BUILDER, "KTBReader", LuaNamedBase{"kt.Ref"})
          .constructorOverloads(LuaCtor<C*>{},
                                luaDefaults(LuaCtor<kb::NodeLoaderLibrary*, kb::KTBMemberVariableAssigner*,
                                                    kb::KTBSelectorResolver*, kb::NodeLoaderListener*>{},
                                            nullptr, nullptr, nullptr),
                                LuaCtor<>{})
          .notNull(0)
          .member("addOwnerOutletName", &C::addOwnerOutletName)
          .member("getOwnerCallbackNames", &C::getOwnerCallbackNames)
          .member("addDocumentCallbackControlEvents", &C::addDocumentCallbackControlEvents)
          .member("setKTBRootPath", &C::setKTBRootPath)
          .member("addOwnerOutletNode", &C::addOwnerOutletNode)
          .member("getOwnerCallbackNodes", &C::getOwnerCallbackNodes)
          .member("readSoundKeyframesForSeq", &C::readSoundKeyframesForSeq)
          .notNull(0)
          .member("getKTBRootPath", &C::getKTBRootPath)
          .member("getOwnerCallbackControlEvents", &C::getOwnerCallbackControlEvents)
          .member("getOwnerOutletNodes", &C::getOwnerOutletNodes)
          .member("readUTF8", &C::readUTF8)
          .member("addOwnerCallbackControlEvents", &C::addOwnerCallbackControlEvents)
          .member("getOwnerOutletNames", &C::getOwnerOutletNames)
          .memberAs("setActionManager", "setAnimationManager", &C::setAnimationManager)
          .member("readCallbackKeyframesForSeq", &C::readCallbackKeyframesForSeq)
          .notNull(0)
          .member("getAnimationManagersForNodes", &C::getAnimationManagersForNodes)
          .member("getNodesWithAnimationManagers", &C::getNodesWithAnimationManagers)
          .memberAs("getActionManager", "getAnimationManager", &C::getAnimationManager)
          .statics("setResolutionScale", &C::setResolutionScale)
          .build();
  return table;
}

}  // namespace
}  // namespace kite

// Returns luaRegisterClass's result for the manager table, which is built on the first call.
int lua_register_kite_builder_KTBAnimationManager(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassKTBAnimationManager());
}
// The same for the reader; its table is built on whichever call of luaClassKTBReader comes first.
int lua_register_kite_builder_KTBReader(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassKTBReader()); }
