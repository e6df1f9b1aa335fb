/*
 * Builds the Lua class table for SpriteBatchNode on top of the Node table and provides its
 * registration entry point. The table is a static built once. The four capacity-taking calls share
 * one default capacity taken from the engine class.
 */
#include "scripting/lua-bindings/classes/lua_kite_SpriteBatchNode.h"

#include "nodes/Sprite.h"
#include "nodes/SpriteBatchNode.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

const LuaClass& luaClassSpriteBatchNode() {
  using B = LuaClassBuilder<SpriteBatchNode>;
  using N = SpriteBatchNode;
  // The capacity is read from N::DEFAULT_CAPACITY each time the accessor runs, but only the first
  // run uses it, because the static table below is built only once.
  const ssize_t capacity = N::DEFAULT_CAPACITY;
  // initWithTexture, initWithFile, create and createWithTexture are each wrapped by luaDefaults
  // with that same capacity.
  static const LuaClass table =
      B("SpriteBatchNode", &luaClassNode())
          .constructor<>()
          .member("appendChild", &N::appendChild)
          .member("reorderBatch", &N::reorderBatch)
          .member("getTexture", &N::getTexture)
          .member("setTexture", &N::setTexture)
          .member("removeChildAtIndex", &N::removeChildAtIndex)
          .member("removeSpriteFromAtlas", &N::removeSpriteFromAtlas)
          .member("addSpriteWithoutQuad", &N::addSpriteWithoutQuad)
          .member("atlasIndexForChild", &N::atlasIndexForChild)
          .member("increaseAtlasCapacity", &N::increaseAtlasCapacity)
          .member("lowestAtlasIndexInChild", &N::lowestAtlasIndexInChild)
          .member("getBlendFunc", &N::getBlendFunc)
          .member("initWithTexture", luaDefaults(&N::initWithTexture, capacity))
          .member("setTextureAtlas", &N::setTextureAtlas)
          .member("removeAllChildrenWithCleanup", &N::removeAllChildrenWithCleanup)
          .member("insertQuadFromSprite", &N::insertQuadFromSprite)
          .member("initWithFile", luaDefaults(&N::initWithFile, capacity))
          .member("setBlendFunc", &N::setBlendFunc)
          .member("rebuildIndexInOrder", &N::rebuildIndexInOrder)
          .member("getTextureAtlas", &N::getTextureAtlas)
          .member("highestAtlasIndexInChild", &N::highestAtlasIndexInChild)
          .statics("create", luaDefaults(&N::create, capacity))
          .statics("createWithTexture", luaDefaults(&N::createWithTexture, capacity))
          .build();
  return table;
}

}  // namespace kite

// Returns luaRegisterClass's result for the shared static table.
int lua_register_kite_SpriteBatchNode(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassSpriteBatchNode());
}
