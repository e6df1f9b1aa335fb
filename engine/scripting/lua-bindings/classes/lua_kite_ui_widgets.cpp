/*
 * Builds the Lua class tables for the leaf widgets and for the static-only Helper, and registers
 * them at the end. The leaf widgets are the button, the check and radio kinds, the radio group,
 * the image view, the text labels, the loading bar and the slider. Each accessor fills a
 * function-local static once through a LuaClassBuilder chain and returns it by reference. Tables
 * pass their parent accessor as the base, so the parent is built first. Resource loaders take
 * their texture type through luaDefaults with KT_TEX_FILE, so scripts may leave it out. The check
 * box and radio button share one template based on AbstractCheckButton.
 */
#include "scripting/lua-bindings/classes/lua_kite_ui_widgets.h"

#include "nodes/Sprite.h"
#include "scripting/lua-bindings/classes/lua_kite_ui_Widget.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "text/Label.h"
#include "ui/AbstractCheckButton.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Helper.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
#include "ui/RadioButton.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"

namespace kite {

namespace {

using Tex = ui::Widget::TextureResType;
// This is the texture type filled in when a script omits it, for each luaDefaults entry below that
// ends in KT_TEX_FILE. Changing it changes all of those entries together.
constexpr Tex KT_TEX_FILE = Tex::LOCAL;

// luaDefaults fills the trailing parameters a script leaves out, in order. For example,
// init("n.png") runs as init("n.png", "", "", Tex::LOCAL), and loadTextures may drop its last two
// values, which then become an empty string and LOCAL. setTitleAlignment is listed twice so a
// script can pass both alignments or only the horizontal one. create has the same defaulted form
// plus the empty form.
const LuaClass& luaClassUiButton() {
  using W = ui::Button;
  using B = LuaClassBuilder<W>;
  // This is built once, on the first call, and the Widget table given as the base is built before
  // it if needed.
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "Button", &luaClassUiWidget())
          .constructorFrom(&luaNewWidget<W>)
          .member("getNormalTextureSize", &W::getNormalTextureSize)
          .member("getTitleText", &W::getTitleText)
          .member("setTitleFontSize", &W::setTitleFontSize)
          .member("setScale9Enabled", &W::setScale9Enabled)
          .member("getTitleRenderer", &W::getTitleRenderer)
          .member("getZoomScale", &W::getZoomScale)
          .member("getCapInsetsDisabledRenderer", &W::getCapInsetsDisabledRenderer)
          .member("setTitleColor", &W::setTitleColor)
          .member("setCapInsetsDisabledRenderer", &W::setCapInsetsDisabledRenderer)
          .member("setCapInsets", &W::setCapInsets)
          .member("loadTextureDisabled",
                  luaDefaults(B::of<void(const std::string&, Tex)>(&W::loadTextureDisabled), KT_TEX_FILE))
          .member("init", luaDefaults(B::of<bool(const std::string&, const std::string&, const std::string&, Tex)>(&W::init),
                                      std::string(), std::string(), KT_TEX_FILE))
          .member("setTitleText", &W::setTitleText)
          .member("setCapInsetsNormalRenderer", &W::setCapInsetsNormalRenderer)
          .member("loadTexturePressed",
                  luaDefaults(B::of<void(const std::string&, Tex)>(&W::loadTexturePressed), KT_TEX_FILE))
          .member("setTitleFontName", &W::setTitleFontName)
          .member("getCapInsetsNormalRenderer", &W::getCapInsetsNormalRenderer)
          .memberOverloads("setTitleAlignment", B::of<void(TextHAlignment, TextVAlignment)>(&W::setTitleAlignment),
                           B::of<void(TextHAlignment)>(&W::setTitleAlignment))
          .member("getCapInsetsPressedRenderer", &W::getCapInsetsPressedRenderer)
          .member("loadTextures", luaDefaults(&W::loadTextures, std::string(), KT_TEX_FILE))
          .member("isScale9Enabled", &W::isScale9Enabled)
          .member("loadTextureNormal", luaDefaults(&W::loadTextureNormal, KT_TEX_FILE))
          .member("setCapInsetsPressedRenderer", &W::setCapInsetsPressedRenderer)
          .member("getTitleFontSize", &W::getTitleFontSize)
          .member("getTitleFontName", &W::getTitleFontName)
          .member("getTitleColor", &W::getTitleColor)
          .member("setPressedActionEnabled", &W::setPressedActionEnabled)
          .member("setZoomScale", &W::setZoomScale)
          .staticOverloads("create",
                           luaDefaults(B::of<W*(const std::string&, const std::string&, const std::string&, Tex)>(
                                           &W::create),
                                       std::string(), std::string(), KT_TEX_FILE),
                           B::of<W*()>(&W::create))
          .statics("createInstance", &W::createInstance)
          .build();
  // The button table is returned by reference to the static and stays valid for the rest of the
  // program.
  return table;
}

// This is the base table for the check box and the radio button. It adds no constructor, so only
// those two kinds get one. Each loader here and init end in a defaulted texture type. init takes
// five file names and then the type, so init(a, b, c, d, e) receives LOCAL.
const LuaClass& luaClassUiAbstractCheckButton() {
  using W = ui::AbstractCheckButton;
  using B = LuaClassBuilder<W>;
  using S = const std::string&;
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "AbstractCheckButton", &luaClassUiWidget())
          .member("loadTextureBackGroundSelected", luaDefaults(&W::loadTextureBackGroundSelected, KT_TEX_FILE))
          .member("loadTextureBackGroundDisabled", luaDefaults(&W::loadTextureBackGroundDisabled, KT_TEX_FILE))
          .member("setSelected", &W::setSelected)
          .member("getRendererFrontCrossDisabled", &W::getRendererFrontCrossDisabled)
          .member("getRendererBackground", &W::getRendererBackground)
          .member("loadTextureFrontCross", luaDefaults(&W::loadTextureFrontCross, KT_TEX_FILE))
          .member("getRendererBackgroundDisabled", &W::getRendererBackgroundDisabled)
          .member("isSelected", &W::isSelected)
          .member("init", luaDefaults(B::of<bool(S, S, S, S, S, Tex)>(&W::init), KT_TEX_FILE))
          .member("loadTextures", luaDefaults(&W::loadTextures, KT_TEX_FILE))
          .member("getZoomScale", &W::getZoomScale)
          .member("getRendererFrontCross", &W::getRendererFrontCross)
          .member("getRendererBackgroundSelected", &W::getRendererBackgroundSelected)
          .member("loadTextureBackGround",
                  luaDefaults(B::of<void(const std::string&, Tex)>(&W::loadTextureBackGround), KT_TEX_FILE))
          .member("setZoomScale", &W::setZoomScale)
          .member("loadTextureFrontCrossDisabled", luaDefaults(&W::loadTextureFrontCrossDisabled, KT_TEX_FILE))
          .build();
  return table;
}

// Check box and radio button share one shape; addEventListener here counts
// its argument and empties the callback (the working one is hand-written).
template <class W>
const LuaClass& luaClassUiCheckKind(const char* name) {
  using B = LuaClassBuilder<W>;
  using S = const std::string&;
  // There is one static per instantiation, so CheckBox and RadioButton each get their own table.
  // name is read only on the first call for a given type, so a later call with another name
  // returns the first table unchanged. The template keyword is needed because B depends on W.
  // create can be called with nothing, five files plus a type, or three files plus a type, and the
  // type defaults to LOCAL.
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, name, &luaClassUiAbstractCheckButton())
          .template constructorFrom(&luaNewWidget<W>)
          .member("addEventListener", &W::addEventListener)
          .staticOverloads("create", B::template of<W*()>(&W::create),
                           luaDefaults(B::template of<W*(S, S, S, S, S, Tex)>(&W::create), KT_TEX_FILE),
                           luaDefaults(B::template of<W*(S, S, Tex)>(&W::create), KT_TEX_FILE))
          .statics("createInstance", &W::createInstance)
          .build();
  // The table is returned per instantiated type, so the base pointer and the three create forms
  // are built once for each kind.
  return table;
}

// Indexes outside the group are refused by the engine's group itself.
const LuaClass& luaClassUiRadioButtonGroup() {
  using W = ui::RadioButtonGroup;
  using B = LuaClassBuilder<W>;
  // The selected button can be set either by RadioButton pointer or by int index, each with or
  // without the event. The pointer overload is listed first in both pairs.
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "RadioButtonGroup", &luaClassUiWidget())
          .constructorFrom(&luaNewWidget<W>)
          .member("removeRadioButton", &W::removeRadioButton)
          .member("isAllowedNoSelection", &W::isAllowedNoSelection)
          .member("getSelectedButtonIndex", &W::getSelectedButtonIndex)
          .member("setAllowedNoSelection", &W::setAllowedNoSelection)
          .memberOverloads("setSelectedButtonWithoutEvent",
                           B::of<void(ui::RadioButton*)>(&W::setSelectedButtonWithoutEvent),
                           B::of<void(int)>(&W::setSelectedButtonWithoutEvent))
          .member("addEventListener", &W::addEventListener)
          .member("removeAllRadioButtons", &W::removeAllRadioButtons)
          .member("getRadioButtonByIndex", &W::getRadioButtonByIndex)
          .member("getNumberOfRadioButtons", &W::getNumberOfRadioButtons)
          .member("addRadioButton", &W::addRadioButton)
          .memberOverloads("setSelectedButton", B::of<void(ui::RadioButton*)>(&W::setSelectedButton),
                           B::of<void(int)>(&W::setSelectedButton))
          .statics("create", &W::create)
          .build();
  // This returns the group table, which was built on the first call.
  return table;
}

const LuaClass& luaClassUiImageView() {
  using W = ui::ImageView;
  using B = LuaClassBuilder<W>;
  // loadTexture, init and the first create form default the texture type, so create("img.png")
  // runs as create("img.png", Tex::LOCAL). The bare create is listed second.
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "ImageView", &luaClassUiWidget())
          .constructorFrom(&luaNewWidget<W>)
          .member("loadTexture", luaDefaults(&W::loadTexture, KT_TEX_FILE))
          .member("init", luaDefaults(B::of<bool(const std::string&, Tex)>(&W::init), KT_TEX_FILE))
          .member("setScale9Enabled", &W::setScale9Enabled)
          .member("setTextureRect", &W::setTextureRect)
          .member("setCapInsets", &W::setCapInsets)
          .member("getCapInsets", &W::getCapInsets)
          .member("isScale9Enabled", &W::isScale9Enabled)
          .staticOverloads("create", luaDefaults(B::of<W*(const std::string&, Tex)>(&W::create), KT_TEX_FILE),
                           B::of<W*()>(&W::create))
          .statics("createInstance", &W::createInstance)
          .build();
  return table;
}

// The label table chains to Widget like the others and keeps only the string-based init and create
// forms.
const LuaClass& luaClassUiText() {
  using W = ui::Text;
  using B = LuaClassBuilder<W>;
  // enableShadow() with no arguments runs as enableShadow(Color4B::BLACK, Size(2, -2), 0), and
  // enableOutline(color) runs as enableOutline(color, 1). init is bound through B::of to the form
  // that takes two strings and a float, the same form as the first create.
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "Text", &luaClassUiWidget())
          .constructorFrom(&luaNewWidget<W>)
          .member("enableShadow", luaDefaults(&W::enableShadow, Color4B::BLACK, Size(2, -2), 0))
          .member("getFontSize", &W::getFontSize)
          .member("getString", &W::getString)
          .memberOverloads("disableEffect", B::of<void(LabelEffect)>(&W::disableEffect), B::of<void()>(&W::disableEffect))
          .member("getTextColor", &W::getTextColor)
          .member("setTextVerticalAlignment", &W::setTextVerticalAlignment)
          .member("setFontName", &W::setFontName)
          .member("setTouchScaleChangeEnabled", &W::setTouchScaleChangeEnabled)
          .member("setString", &W::setString)
          .member("init", B::of<bool(const std::string&, const std::string&, float)>(&W::init))
          .member("isTouchScaleChangeEnabled", &W::isTouchScaleChangeEnabled)
          .member("getFontName", &W::getFontName)
          .member("setTextAreaSize", &W::setTextAreaSize)
          .member("getStringLength", &W::getStringLength)
          .member("getAutoRenderSize", &W::getAutoRenderSize)
          .member("enableOutline", luaDefaults(&W::enableOutline, 1))
          .member("getType", &W::getType)
          .member("getTextHorizontalAlignment", &W::getTextHorizontalAlignment)
          .member("setFontSize", &W::setFontSize)
          .member("setTextColor", &W::setTextColor)
          .member("enableGlow", &W::enableGlow)
          .member("getTextVerticalAlignment", &W::getTextVerticalAlignment)
          .member("getTextAreaSize", &W::getTextAreaSize)
          .member("setTextHorizontalAlignment", &W::setTextHorizontalAlignment)
          .staticOverloads("create", B::of<W*(const std::string&, const std::string&, float)>(&W::create),
                           B::of<W*()>(&W::create))
          .statics("createInstance", &W::createInstance)
          .build();
  return table;
}

// adaptRenderers is protected in the engine; scripts may call it.
struct LuaTextAtlasAccess : ui::TextAtlas {
  using ui::TextAtlas::adaptRenderers;
};

// &LuaTextAtlasAccess::adaptRenderers names the TextAtlas member itself, so its type is a pointer
// to a TextAtlas member and the entry works on any TextAtlas. The using-declaration only makes the
// name accessible here. create takes two strings, two ints and a string in that order, or nothing
// at all.
const LuaClass& luaClassUiTextAtlas() {
  using W = ui::TextAtlas;
  using B = LuaClassBuilder<W>;
  using S = const std::string&;
  static const LuaClass table = B(KT_LUA_UNIT_UI, "TextAtlas", &luaClassUiWidget())
                                    .constructorFrom(&luaNewWidget<W>)
                                    .member("getStringLength", &W::getStringLength)
                                    .member("getString", &W::getString)
                                    .member("setString", &W::setString)
                                    .member("setProperty", &W::setProperty)
                                    .member("adaptRenderers", &LuaTextAtlasAccess::adaptRenderers)
                                    .staticOverloads("create", B::of<W*(S, S, int, int, S)>(&W::create),
                                                     B::of<W*()>(&W::create))
                                    .statics("createInstance", &W::createInstance)
                                    .build();
  // This returns the atlas table with the protected method included, built once.
  return table;
}

const LuaClass& luaClassUiTextBMFont() {
  using W = ui::TextBMFont;
  using B = LuaClassBuilder<W>;
  // This is a plain table: a font file setter, string accessors, and create with two strings or
  // with none.
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "TextBMFont", &luaClassUiWidget())
          .constructorFrom(&luaNewWidget<W>)
          .member("setFntFile", &W::setFntFile)
          .member("getStringLength", &W::getStringLength)
          .member("setString", &W::setString)
          .member("getString", &W::getString)
          .staticOverloads("create", B::of<W*(const std::string&, const std::string&)>(&W::create),
                           B::of<W*()>(&W::create))
          .statics("createInstance", &W::createInstance)
          .build();
  return table;
}

const LuaClass& luaClassUiLoadingBar() {
  using W = ui::LoadingBar;
  using B = LuaClassBuilder<W>;
  // There are three create forms: a file with an optional percent, nothing, and a file with a
  // texture type and an optional percent. The percent defaults to 0.0f in both forms that take it,
  // so create("bar.png") is filled out as create("bar.png", 0.0f).
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "LoadingBar", &luaClassUiWidget())
          .constructorFrom(&luaNewWidget<W>)
          .member("setPercent", &W::setPercent)
          .member("loadTexture", luaDefaults(&W::loadTexture, KT_TEX_FILE))
          .member("setDirection", &W::setDirection)
          .member("setScale9Enabled", &W::setScale9Enabled)
          .member("setCapInsets", &W::setCapInsets)
          .member("getDirection", &W::getDirection)
          .member("getCapInsets", &W::getCapInsets)
          .member("isScale9Enabled", &W::isScale9Enabled)
          .member("getPercent", &W::getPercent)
          .staticOverloads("create", luaDefaults(B::of<W*(const std::string&, float)>(&W::create), 0.0f),
                           B::of<W*()>(&W::create),
                           luaDefaults(B::of<W*(const std::string&, Tex, float)>(&W::create), 0.0f))
          .statics("createInstance", &W::createInstance)
          .build();
  return table;
}

const LuaClass& luaClassUiSlider() {
  using W = ui::Slider;
  using B = LuaClassBuilder<W>;
  // loadSlidBallTextures lets a script give only the normal file: loadSlidBallTextures("n.png")
  // runs as loadSlidBallTextures("n.png", "", "", Tex::LOCAL). The other loaders and the
  // three-argument create default only the texture type.
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "Slider", &luaClassUiWidget())
          .constructorFrom(&luaNewWidget<W>)
          .member("setMaxPercent", &W::setMaxPercent)
          .member("setPercent", &W::setPercent)
          .member("loadSlidBallTextureDisabled", luaDefaults(&W::loadSlidBallTextureDisabled, KT_TEX_FILE))
          .member("getMaxPercent", &W::getMaxPercent)
          .member("loadSlidBallTextureNormal", luaDefaults(&W::loadSlidBallTextureNormal, KT_TEX_FILE))
          .member("loadBarTexture", luaDefaults(&W::loadBarTexture, KT_TEX_FILE))
          .member("loadProgressBarTexture", luaDefaults(&W::loadProgressBarTexture, KT_TEX_FILE))
          .member("loadSlidBallTextures", luaDefaults(&W::loadSlidBallTextures, std::string(), std::string(), KT_TEX_FILE))
          .member("setCapInsetProgressBarRebderer", &W::setCapInsetProgressBarRebderer)
          .member("setCapInsetsBarRenderer", &W::setCapInsetsBarRenderer)
          .member("getCapInsetsProgressBarRebderer", &W::getCapInsetsProgressBarRebderer)
          .member("setScale9Enabled", &W::setScale9Enabled)
          .member("setZoomScale", &W::setZoomScale)
          .member("setCapInsets", &W::setCapInsets)
          .member("getZoomScale", &W::getZoomScale)
          .member("addEventListener", &W::addEventListener)
          .member("loadSlidBallTexturePressed", luaDefaults(&W::loadSlidBallTexturePressed, KT_TEX_FILE))
          .member("isScale9Enabled", &W::isScale9Enabled)
          .member("getCapInsetsBarRenderer", &W::getCapInsetsBarRenderer)
          .member("getPercent", &W::getPercent)
          .staticOverloads("create",
                           luaDefaults(B::of<W*(const std::string&, const std::string&, Tex)>(&W::create),
                                       KT_TEX_FILE),
                           B::of<W*()>(&W::create))
          .statics("createInstance", &W::createInstance)
          .build();
  // This returns the slider table, which was built on the first call.
  return table;
}

// The node of convertBoundingBoxToScreen and doLayout is used untested by
// the engine: nil is refused.
const LuaClass& luaClassUiHelper() {
  using H = ui::Helper;
  // Helper has no base and no constructor, only statics, so scripts call it as a set of functions.
  // Each notNull(0) guards the first argument of the entry just before it.
  static const LuaClass table = LuaClassBuilder<H>(KT_LUA_UNIT_UI, "Helper")
                                    .statics("getSubStringOfUTF8String", &H::getSubStringOfUTF8String)
                                    .statics("convertBoundingBoxToScreen", &H::convertBoundingBoxToScreen)
                                    .notNull(0)
                                    .statics("changeLayoutSystemActiveState", &H::changeLayoutSystemActiveState)
                                    .statics("seekActionWidgetByActionTag", &H::seekActionWidgetByActionTag)
                                    .statics("seekWidgetByName", &H::seekWidgetByName)
                                    .statics("seekWidgetByTag", &H::seekWidgetByTag)
                                    .statics("restrictCapInsetRect", &H::restrictCapInsetRect)
                                    .statics("doLayout", &H::doLayout)
                                    .notNull(0)
                                    .build();
  return table;
}

}  // namespace

}  // namespace kite

// Each line pairs a ktui name with its table. CheckBox and RadioButton both come from the one
// template. Line order does not matter for bases, because each accessor builds its own.
KT_UI_REGISTER(Button, kite::luaClassUiButton())
KT_UI_REGISTER(AbstractCheckButton, kite::luaClassUiAbstractCheckButton())
KT_UI_REGISTER(CheckBox, kite::luaClassUiCheckKind<kite::ui::CheckBox>("CheckBox"))
KT_UI_REGISTER(RadioButton, kite::luaClassUiCheckKind<kite::ui::RadioButton>("RadioButton"))
KT_UI_REGISTER(RadioButtonGroup, kite::luaClassUiRadioButtonGroup())
KT_UI_REGISTER(ImageView, kite::luaClassUiImageView())
KT_UI_REGISTER(Text, kite::luaClassUiText())
KT_UI_REGISTER(TextAtlas, kite::luaClassUiTextAtlas())
KT_UI_REGISTER(TextBMFont, kite::luaClassUiTextBMFont())
KT_UI_REGISTER(LoadingBar, kite::luaClassUiLoadingBar())
KT_UI_REGISTER(Slider, kite::luaClassUiSlider())
KT_UI_REGISTER(Helper, kite::luaClassUiHelper())
