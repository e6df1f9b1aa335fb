/*
 * Builds the Lua class table for SpriteFrameCache on top of the Ref table and provides its
 * registration entry point. There is no constructor entry, so scripts reach the cache through the
 * static getInstance, and destroyInstance is also exposed.
 */
#include "scripting/lua-bindings/classes/lua_kite_SpriteFrameCache.h"

#include "nodes/SpriteFrame.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

const LuaClass& luaClassSpriteFrameCache() {
  using B = LuaClassBuilder<SpriteFrameCache>;
  using C = SpriteFrameCache;
  using Str = const std::string&;
  // In Lua, the three engine addSpriteFramesWithFile forms appear as addSpriteFrames, and the
  // message and function calls that follow name that entry. The two-string form is tried first.
  // getSpriteFrameByName is exposed as getSpriteFrame through memberAs.
  static const LuaClass table =
      B("SpriteFrameCache", &luaClassRef())
          .member("addSpriteFramesWithFileContent", &C::addSpriteFramesWithFileContent)
          .member("addSpriteFrame", &C::addSpriteFrame)
          .memberOverloads("addSpriteFrames", B::of<void(Str, Str)>(&C::addSpriteFramesWithFile),
                           B::of<void(Str)>(&C::addSpriteFramesWithFile),
                           B::of<void(Str, Texture2D*)>(&C::addSpriteFramesWithFile))
          .message("addSpriteFramesWithFile")
          .function("addSpriteFramesWithFile")
          .memberAs("getSpriteFrame", "getSpriteFrameByName", &C::getSpriteFrameByName)
          .member("removeSpriteFramesFromFile", &C::removeSpriteFramesFromFile)
          .member("init", &C::init)
          .member("removeSpriteFrames", &C::removeSpriteFrames)
          .member("removeUnusedSpriteFrames", &C::removeUnusedSpriteFrames)
          .member("removeSpriteFramesFromFileContent", &C::removeSpriteFramesFromFileContent)
          .member("removeSpriteFrameByName", &C::removeSpriteFrameByName)
          .member("isSpriteFramesWithFileLoaded", &C::isSpriteFramesWithFileLoaded)
          .member("removeSpriteFramesFromTexture", &C::removeSpriteFramesFromTexture)
          .statics("destroyInstance", &C::destroyInstance)
          .statics("getInstance", &C::getInstance)
          .build();
  return table;
}

}  // namespace kite

// Returns luaRegisterClass's result for the shared static table.
int lua_register_kite_SpriteFrameCache(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassSpriteFrameCache());
}
