/*
 * Builds the Lua class table for Texture2D once, with the Ref table as its base, and registers it
 * into a Lua state. luaClassTexture2D assembles a LuaClassBuilder chain of a constructor, members,
 * overload sets and statics into a function-local static. lua_register_kite_Texture2D hands that
 * same table to luaRegisterClass.
 */
#include "scripting/lua-bindings/classes/lua_kite_Texture2D.h"

#include "foundation/Image.h"
#include "platform/FontDefinition.h"
#include "renderer/GLProgram.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/classes/lua_kite_font_definition.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

const LuaClass& luaClassTexture2D() {
  using B = LuaClassBuilder<Texture2D>;
  using T = Texture2D;
  using Str = const std::string&;
  // The static is initialised on the first call only, so every later call returns the same table.
  // luaClassRef() is evaluated as a builder argument, so the base table exists before this one is
  // made. Overloaded engine functions go through B::of with an explicit signature, because the
  // address of an overloaded member cannot be taken without a target type. For the second
  // initWithString form, luaDefaults supplies Size(0, 0), CENTER and TOP for its last three
  // parameters.
  static const LuaClass table =
      B("Texture2D", &luaClassRef())
          .constructor<>()
          .member("getMaxT", &T::getMaxT)
          .member("getStringForFormat", &T::getStringForFormat)
          .memberOverloads("initWithImage", B::of<bool(Image*, PixelFormat)>(&T::initWithImage),
                           B::of<bool(Image*)>(&T::initWithImage))
          .member("getMaxS", &T::getMaxS)
          .member("releaseGLTexture", &T::releaseGLTexture)
          .member("hasPremultipliedAlpha", &T::hasPremultipliedAlpha)
          .member("getPixelsHigh", &T::getPixelsHigh)
          .memberOverloads("getBitsPerPixelForFormat", B::of<unsigned int(PixelFormat)>(&T::getBitsPerPixelForFormat),
                           B::of<unsigned int() const>(&T::getBitsPerPixelForFormat))
          .member("getName", &T::getName)
          .memberOverloads("initWithString",
                           B::of<bool(const char*, const FontDefinition&)>(&T::initWithString),
                           luaDefaults(B::of<bool(const char*, Str, float, const Size&, TextHAlignment,
                                                  TextVAlignment)>(&T::initWithString),
                                       Size(0, 0), TextHAlignment::CENTER, TextVAlignment::TOP))
          .member("setMaxT", &T::setMaxT)
          .member("drawInRect", &T::drawInRect)
          .member("getContentSize", &T::getContentSize)
          .member("setAliasTexParameters", &T::setAliasTexParameters)
          .member("setAntiAliasTexParameters", &T::setAntiAliasTexParameters)
          .member("generateMipmap", &T::generateMipmap)
          .member("getDescription", &T::getDescription)
          .member("getPixelFormat", &T::getPixelFormat)
          .member("setGLProgram", &T::setGLProgram)
          .member("getContentSizeInPixels", &T::getContentSizeInPixels)
          .member("getPixelsWide", &T::getPixelsWide)
          .member("drawAtPoint", &T::drawAtPoint)
          .member("getGLProgram", &T::getGLProgram)
          .member("hasMipmaps", &T::hasMipmaps)
          .member("setMaxS", &T::setMaxS)
          .statics("setDefaultAlphaPixelFormat", &T::setDefaultAlphaPixelFormat)
          .statics("getDefaultAlphaPixelFormat", &T::getDefaultAlphaPixelFormat)
          .build();
  return table;
}

}  // namespace kite

// Returns whatever luaRegisterClass returns for this table, unchanged.
int lua_register_kite_Texture2D(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassTexture2D()); }
