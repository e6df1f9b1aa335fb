/*
 * Builds the Lua class tables for the two older label types and exposes one registration function
 * per table. Each accessor fills a function-local static on its first call and returns a reference
 * to it, so the Node table it names as base is built first and every later call reuses the same
 * table. luaDefaults binds trailing default values so Lua callers may omit those arguments.
 * staticOverloads lets create choose between its zero-argument form and its full form.
 */
#include "scripting/lua-bindings/classes/lua_kite_legacy_labels.h"

#include "nodes/Sprite.h"
#include "platform/FontDefinition.h"
#include "scripting/lua-bindings/classes/lua_kite_font_definition.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "text/LabelBMFont.h"
#include "text/LabelTTF.h"

namespace kite {

// The create defaults differ from those of initWithString: create centres the text horizontally,
// while initWithString aligns it left.
const LuaClass& luaClassLabelTTF() {
  using B = LuaClassBuilder<LabelTTF>;
  using L = LabelTTF;
  using H = TextHAlignment;
  using V = TextVAlignment;
  using Str = const std::string&;
  // With the defaults, create(text, font, 24) takes the full overload with Size::ZERO,
  // TextHAlignment::CENTER and TextVAlignment::TOP filled in, while create() takes the empty
  // overload.
  static const LuaClass table =
      B("LabelTTF", &luaClassNode())
          .constructor<>()
          .message("new")
          .member("enableShadow", luaDefaults(&L::enableShadow, true)).quiet()
          .member("setDimensions", &L::setDimensions).quiet()
          .member("getFontSize", &L::getFontSize).quiet()
          .member("getString", &L::getString).quiet()
          .member("setFlippedY", &L::setFlippedY).quiet()
          .member("setFlippedX", &L::setFlippedX).quiet()
          .member("setTextDefinition", &L::setTextDefinition).quiet()
          .member("setFontName", &L::setFontName).quiet()
          .member("getHorizontalAlignment", &L::getHorizontalAlignment).quiet()
          .member("initWithStringAndTextDefinition", &L::initWithStringAndTextDefinition).quiet()
          .member("setString", &L::setString).quiet()
          .member("initWithString", luaDefaults(&L::initWithString, Size::ZERO, H::LEFT, V::TOP)).quiet()
          .member("setFontFillColor", luaDefaults(&L::setFontFillColor, true)).quiet()
          .member("getBlendFunc", &L::getBlendFunc).quiet()
          .member("enableStroke", luaDefaults(&L::enableStroke, true)).quiet()
          .member("getDimensions", &L::getDimensions).quiet()
          .member("setVerticalAlignment", &L::setVerticalAlignment).quiet()
          .member("setFontSize", &L::setFontSize).quiet()
          .member("getVerticalAlignment", &L::getVerticalAlignment).quiet()
          .member("getTextDefinition", &L::getTextDefinition).quiet()
          .member("setBlendFunc", &L::setBlendFunc).noResult()
          .member("getFontName", &L::getFontName).quiet()
          .member("setHorizontalAlignment", &L::setHorizontalAlignment).quiet()
          .member("disableShadow", luaDefaults(&L::disableShadow, true)).quiet()
          .member("disableStroke", luaDefaults(&L::disableStroke, true)).quiet()
          .staticOverloads("create", B::of<L*()>(&L::create),
                           luaDefaults(B::of<L*(Str, Str, float, const Size&, H, V)>(&L::create), Size::ZERO,
                                       H::CENTER, V::TOP))
          .reports(3)
          .statics("createWithFontDefinition", &L::createWithFontDefinition)
          .build();
  // The reference stays valid for the program's life because the table is static.
  return table;
}

// No statics beyond create, unlike the TTF table, which also exposes createWithFontDefinition.
const LuaClass& luaClassLabelBMFont() {
  using B = LuaClassBuilder<LabelBMFont>;
  using L = LabelBMFont;
  using H = TextHAlignment;
  using Str = const std::string&;
  // For BMFont, create(text, fntFile) fills the float with 0.0f, the alignment with
  // TextHAlignment::LEFT and the Vec2 with Vec2::ZERO; initWithString uses the same three
  // defaults.
  static const LuaClass table =
      B("LabelBMFont", &luaClassNode())
          .constructor<>()
          .message("new")
          .member("setLineBreakWithoutSpace", &L::setLineBreakWithoutSpace).quiet()
          .member("getBlendFunc", &L::getBlendFunc).quiet()
          .member("isOpacityModifyRGB", &L::isOpacityModifyRGB).quiet()
          .member("getLetter", &L::getLetter).quiet()
          .member("getString", &L::getString).quiet()
          .member("setBlendFunc", &L::setBlendFunc).noResult()
          .member("setString", &L::setString).quiet()
          .member("initWithString", luaDefaults(&L::initWithString, 0.0f, H::LEFT, Vec2::ZERO)).quiet()
          .member("setOpacityModifyRGB", &L::setOpacityModifyRGB).quiet()
          .member("getFntFile", &L::getFntFile).quiet()
          .member("setFntFile", luaDefaults(&L::setFntFile, Vec2::ZERO)).quiet()
          .member("setAlignment", &L::setAlignment).quiet()
          .member("setWidth", &L::setWidth).quiet()
          .staticOverloads("create", B::of<L*()>(&L::create),
                           luaDefaults(B::of<L*(Str, Str, float, H, const Vec2&)>(&L::create), 0.0f, H::LEFT,
                                       Vec2::ZERO))
          .reports(2)
          .build();
  return table;
}

}  // namespace kite

// Both registrations return whatever luaRegisterClass returns for the table, and the first call to
// either builds that table.
int lua_register_kite_LabelTTF(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassLabelTTF()); }
int lua_register_kite_LabelBMFont(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassLabelBMFont()); }
