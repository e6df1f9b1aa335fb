/*
 * Builds the Lua class table for SpriteFrame on top of the Ref table and provides its registration
 * entry point. The table is a static built on first request. Scripts reach frames through new,
 * create or createWithTexture, and can clone them.
 */
#include "scripting/lua-bindings/classes/lua_kite_SpriteFrame.h"

#include "nodes/SpriteFrame.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

const LuaClass& luaClassSpriteFrame() {
  using B = LuaClassBuilder<SpriteFrame>;
  using F = SpriteFrame;
  using Str = const std::string&;
  using R = const Rect&;
  // Each overloaded name has exactly two forms: the full form taking a rectangle, a rotation flag,
  // an offset and a size, and a short form taking only the texture or file name plus the
  // rectangle. The full form is listed first in every pair. Point and size values can be read and
  // written in both point and pixel units.
  static const LuaClass table =
      B("SpriteFrame", &luaClassRef())
          .constructor<>()
          .member("clone", &F::clone)
          .member("setRotated", &F::setRotated)
          .member("setTexture", &F::setTexture)
          .member("getOffset", &F::getOffset)
          .member("setRectInPixels", &F::setRectInPixels)
          .member("getTexture", &F::getTexture)
          .member("getRect", &F::getRect)
          .member("setOffsetInPixels", &F::setOffsetInPixels)
          .member("getRectInPixels", &F::getRectInPixels)
          .member("setOriginalSize", &F::setOriginalSize)
          .member("getOriginalSizeInPixels", &F::getOriginalSizeInPixels)
          .member("setOriginalSizeInPixels", &F::setOriginalSizeInPixels)
          .member("setOffset", &F::setOffset)
          .memberOverloads("initWithTexture",
                           B::of<bool(Texture2D*, R, bool, const Vec2&, const Size&)>(&F::initWithTexture),
                           B::of<bool(Texture2D*, R)>(&F::initWithTexture))
          .member("isRotated", &F::isRotated)
          .memberOverloads("initWithTextureFilename",
                           B::of<bool(Str, R, bool, const Vec2&, const Size&)>(&F::initWithTextureFilename),
                           B::of<bool(Str, R)>(&F::initWithTextureFilename))
          .member("setRect", &F::setRect)
          .member("getOffsetInPixels", &F::getOffsetInPixels)
          .member("getOriginalSize", &F::getOriginalSize)
          .staticOverloads("create", B::of<F*(Str, R, bool, const Vec2&, const Size&)>(&F::create),
                           B::of<F*(Str, R)>(&F::create))
          .staticOverloads("createWithTexture",
                           B::of<F*(Texture2D*, R, bool, const Vec2&, const Size&)>(&F::createWithTexture),
                           B::of<F*(Texture2D*, R)>(&F::createWithTexture))
          .build();
  return table;
}

}  // namespace kite

int lua_register_kite_SpriteFrame(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassSpriteFrame()); }
