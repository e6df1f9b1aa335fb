/*
 * Builds the Lua class table of kt.Label on top of Node's table and exposes it to a Lua state
 * through lua_register_kite_Label. The table is made once, on the first call of luaClassLabel, and
 * that call first builds Node's table as its base. Each entry binds an engine method under a Lua
 * name. Overloaded methods are bound either singly, through B::of with one fixed signature, or as
 * overload sets whose forms differ in argument count or type. luaDefaults entries carry trailing
 * values for arguments a script leaves off.
 */
#include "scripting/lua-bindings/classes/lua_kite_Label.h"

#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "text/FontAtlas.h"
#include "text/Label.h"

namespace kite {

// The TrueType configuration travels as its table.
template <>
struct LuaArg<TTFConfig> : LuaArgRecord<TTFConfig, luaval_to_ttfconfig> {};
// This pairs with the argument specialization above, so the TTFConfig that getTTFConfig returns
// and the one setTTFConfig takes can both cross into Lua. The result side is built by
// ttfconfig_to_luaval.
template <>
struct LuaResult<TTFConfig> : LuaResultVia<TTFConfig, ttfconfig_to_luaval> {};

// setCharMap has three forms. The two four-argument forms are told apart only by their first
// argument, a Texture2D object or a string, and the one-argument form takes a single string.
// createWithCharMap has the same three shapes. setAlignment takes a horizontal alignment with or
// without a vertical one.
const LuaClass& luaClassLabel() {
  using B = LuaClassBuilder<Label>;
  using L = Label;
  using H = TextHAlignment;
  using V = TextVAlignment;
  using Str = const std::string&;
  // The function-local static is built on the first call and kept for the program's life, so later
  // calls return the same table. As a worked default, label:enableShadow() with no arguments runs
  // enableShadow(Color4B::BLACK, Size(2, -2), 0), and enableOutline called without its last
  // argument gets -1 there. createWithSystemFont fills its last three arguments with Size::ZERO,
  // H::LEFT and V::TOP when they are left off.
  static const LuaClass table =
      B("Label", &luaClassNode())
          .member("isClipMarginEnabled", &L::isClipMarginEnabled)
          .member("enableShadow", luaDefaults(&L::enableShadow, Color4B::BLACK, Size(2, -2), 0))
          .member("setDimensions", B::of<void(float, float)>(&L::setDimensions))
          .member("getString", &L::getString)
          .member("getHeight", &L::getHeight)
          .memberOverloads("disableEffect", B::of<void(LabelEffect)>(&L::disableEffect),
                           B::of<void()>(&L::disableEffect))
          .member("setTTFConfig", &L::setTTFConfig)
          .member("getTextColor", &L::getTextColor)
          .member("getBlendFunc", &L::getBlendFunc)
          .member("setWidth", &L::setWidth)
          .member("getMaxLineWidth", &L::getMaxLineWidth)
          .member("getHorizontalAlignment", &L::getHorizontalAlignment)
          .member("setClipMarginEnabled", &L::setClipMarginEnabled)
          .member("setString", &L::setString)
          .member("setSystemFontName", &L::setSystemFontName)
          .member("setBMFontFilePath", luaDefaults(&L::setBMFontFilePath, Vec2::ZERO))
          .member("getFontAtlas", &L::getFontAtlas)
          .member("setLineHeight", &L::setLineHeight)
          .member("setSystemFontSize", &L::setSystemFontSize)
          .member("updateContent", &L::updateContent)
          .member("getStringLength", &L::getStringLength)
          .member("setLineBreakWithoutSpace", &L::setLineBreakWithoutSpace)
          .member("getStringNumLines", &L::getStringNumLines)
          .member("enableOutline", luaDefaults(&L::enableOutline, -1))
          .member("getAdditionalKerning", &L::getAdditionalKerning)
          .member("removeAllChildrenWithCleanup", B::of<void(bool)>(&L::removeAllChildrenWithCleanup))
          .memberOverloads("setCharMap", B::of<bool(Texture2D*, int, int, int)>(&L::setCharMap),
                           B::of<bool(Str, int, int, int)>(&L::setCharMap), B::of<bool(Str)>(&L::setCharMap))
          .member("getDimensions", &L::getDimensions)
          .member("setMaxLineWidth", &L::setMaxLineWidth)
          .member("getSystemFontName", &L::getSystemFontName)
          .member("setVerticalAlignment", &L::setVerticalAlignment)
          .member("getLineHeight", &L::getLineHeight)
          .member("getTTFConfig", &L::getTTFConfig)
          .member("getVerticalAlignment", &L::getVerticalAlignment)
          .member("setTextColor", &L::setTextColor)
          .member("setHeight", &L::setHeight)
          .member("getWidth", &L::getWidth)
          .member("enableGlow", &L::enableGlow)
          .member("getLetter", &L::getLetter)
          .member("setAdditionalKerning", &L::setAdditionalKerning)
          .member("getSystemFontSize", &L::getSystemFontSize)
          .member("setBlendFunc", &L::setBlendFunc)
          .member("getTextAlignment", &L::getTextAlignment)
          .member("getBMFontFilePath", &L::getBMFontFilePath)
          .member("setHorizontalAlignment", &L::setHorizontalAlignment)
          .memberOverloads("setAlignment", B::of<void(H, V)>(&L::setAlignment), B::of<void(H)>(&L::setAlignment))
          .member("requestSystemFontRefresh", &L::requestSystemFontRefresh)
          .statics("createWithBMFont", luaDefaults(&L::createWithBMFont, H::LEFT, 0, Vec2::ZERO))
          .statics("create", &L::create)
          .staticOverloads("createWithCharMap", B::of<L*(Texture2D*, int, int, int)>(&L::createWithCharMap),
                           B::of<L*(Str, int, int, int)>(&L::createWithCharMap),
                           B::of<L*(Str)>(&L::createWithCharMap))
          .statics("createWithSystemFont",
                   luaDefaults(&L::createWithSystemFont, Size::ZERO, H::LEFT, V::TOP))
          .build();
  return table;
}

}  // namespace kite

// Hands the shared table to luaRegisterClass for this state and returns that call's result.
// Registering in a second state reuses the same static table.
int lua_register_kite_Label(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassLabel()); }
