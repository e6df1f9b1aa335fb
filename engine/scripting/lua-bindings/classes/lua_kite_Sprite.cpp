/*
 * Builds the Lua class table for Sprite on top of the Node table and provides its registration
 * entry point. The table is a static built once by a LuaClassBuilder chain. Most engine methods
 * map one to one, while the overloaded setters, initializers and createWithTexture are listed per
 * signature through B::of.
 */
#include "scripting/lua-bindings/classes/lua_kite_Sprite.h"

#include "nodes/Sprite.h"
#include "nodes/SpriteBatchNode.h"
#include "nodes/SpriteFrame.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

const LuaClass& luaClassSprite() {
  using B = LuaClassBuilder<Sprite>;
  using S = Sprite;
  using Str = const std::string&;
  // Where forms share a name, the longer form is listed first: the three-argument setTextureRect,
  // the two-argument initWithFile and the three-argument createWithTexture. initWithTexture is the
  // exception and runs from one argument to three. The three-argument createWithTexture is also
  // wrapped by luaDefaults with false. setSpriteFrame and setTexture each accept either an object
  // pointer or a string.
  static const LuaClass table =
      B("Sprite", &luaClassNode())
          .constructor<>()
          .memberOverloads("setSpriteFrame", B::of<void(SpriteFrame*)>(&S::setSpriteFrame),
                           B::of<void(Str)>(&S::setSpriteFrame))
          .memberOverloads("setTexture", B::of<void(Texture2D*)>(&S::setTexture), B::of<void(Str)>(&S::setTexture))
          .member("getTexture", &S::getTexture)
          .member("setFlippedY", &S::setFlippedY)
          .member("setFlippedX", &S::setFlippedX)
          .memberOverloads("initWithTexture", B::of<bool(Texture2D*)>(&S::initWithTexture),
                           B::of<bool(Texture2D*, const Rect&)>(&S::initWithTexture),
                           B::of<bool(Texture2D*, const Rect&, bool)>(&S::initWithTexture))
          .member("getBatchNode", &S::getBatchNode)
          .member("getOffsetPosition", &S::getOffsetPosition)
          .member("removeAllChildrenWithCleanup", &S::removeAllChildrenWithCleanup)
          .memberOverloads("setTextureRect", B::of<void(const Rect&, bool, const Size&)>(&S::setTextureRect),
                           B::of<void(const Rect&)>(&S::setTextureRect))
          .member("initWithSpriteFrameName", &S::initWithSpriteFrameName)
          .member("isFrameDisplayed", &S::isFrameDisplayed)
          .member("getAtlasIndex", &S::getAtlasIndex)
          .member("setBatchNode", &S::setBatchNode)
          .member("getBlendFunc", &S::getBlendFunc)
          .member("setDisplayFrameWithAnimationName", &S::setDisplayFrameWithAnimationName)
          .member("setTextureAtlas", &S::setTextureAtlas)
          .member("getSpriteFrame", &S::getSpriteFrame)
          .member("isDirty", &S::isDirty)
          .member("setAtlasIndex", &S::setAtlasIndex)
          .member("setDirty", &S::setDirty)
          .member("isTextureRectRotated", &S::isTextureRectRotated)
          .member("getTextureRect", &S::getTextureRect)
          .member("debugDraw", &S::debugDraw)
          .memberOverloads("initWithFile", B::of<bool(Str, const Rect&)>(&S::initWithFile),
                           B::of<bool(Str)>(&S::initWithFile))
          .member("setBlendFunc", &S::setBlendFunc)
          .member("getTextureAtlas", &S::getTextureAtlas)
          .member("initWithSpriteFrame", &S::initWithSpriteFrame)
          .member("isFlippedX", &S::isFlippedX)
          .member("isFlippedY", &S::isFlippedY)
          .member("setVertexRect", &S::setVertexRect)
          .staticOverloads("createWithTexture",
                           luaDefaults(B::of<S*(Texture2D*, const Rect&, bool)>(&S::createWithTexture), false),
                           B::of<S*(Texture2D*)>(&S::createWithTexture))
          .statics("createWithSpriteFrameName", &S::createWithSpriteFrameName)
          .statics("createWithSpriteFrame", &S::createWithSpriteFrame)
          .build();
  return table;
}

}  // namespace kite

int lua_register_kite_Sprite(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassSprite()); }
