/*
 * Builds the Lua class tables for the text field, the edit box, the rich text and its element
 * kinds, and hands each one to the registration macro at the end. Each accessor runs a builder
 * chain inside a function-local static, so the table is made on the first call and the same
 * reference is returned after that. A table that names its parent by accessor, such as
 * luaClassUiWidget() or luaClassUiRichElement(), builds that parent first. RichElement alone names
 * its base by the string kt.Ref.
 */
#include "scripting/lua-bindings/classes/lua_kite_ui_text.h"

#include "nodes/Node.h"
#include "platform/IMEDelegate.h"
#include "scripting/lua-bindings/classes/lua_kite_ui_Widget.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "ui/EditBox.h"
#include "ui/RichText.h"
#include "ui/Scale9Sprite.h"
#include "ui/TextField.h"

namespace kite {

// The keyboard record has no Lua form: its four keyboard entries always
// fail their conversion.
template <>
struct LuaArg<IMEKeyboardNotificationInfo> : LuaArgRef<IMEKeyboardNotificationInfo, &luaargs::kNone> {};

namespace {

using TextTex = ui::Widget::TextureResType;

// Listener and colour setters pass straight through. setPlaceHolderColor is listed once per colour
// type, Color4B first and Color3B second. create offers the placeholder, font name and size form
// beside the empty form. constructorFrom sends script construction through luaNewWidget, the same
// factory the other widget tables use.
const LuaClass& luaClassUiTextField() {
  using W = ui::TextField;
  using B = LuaClassBuilder<W>;
  // This is a function-local static, so C++ runs the builder chain once, on the first call, even
  // if two threads reach it together. Every later call skips the chain.
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "TextField", &luaClassUiWidget())
          .constructorFrom(&luaNewWidget<W>)
          .member("setAttachWithIME", &W::setAttachWithIME)
          .member("getFontSize", &W::getFontSize)
          .member("getString", &W::getString)
          .member("setPasswordStyleText", &W::setPasswordStyleText)
          .member("getDeleteBackward", &W::getDeleteBackward)
          .member("getTextColor", &W::getTextColor)
          .member("getPlaceHolder", &W::getPlaceHolder)
          .member("getAttachWithIME", &W::getAttachWithIME)
          .member("setFontName", &W::setFontName)
          .member("getInsertText", &W::getInsertText)
          .member("setInsertText", &W::setInsertText)
          .member("setString", &W::setString)
          .member("getDetachWithIME", &W::getDetachWithIME)
          .member("setTextVerticalAlignment", &W::setTextVerticalAlignment)
          .member("addEventListener", &W::addEventListener)
          .member("didNotSelectSelf", &W::didNotSelectSelf)
          .member("getFontName", &W::getFontName)
          .member("setTextAreaSize", &W::setTextAreaSize)
          .member("attachWithIME", &W::attachWithIME)
          .member("getStringLength", &W::getStringLength)
          .member("getAutoRenderSize", &W::getAutoRenderSize)
          .member("setPasswordEnabled", &W::setPasswordEnabled)
          .member("getPlaceHolderColor", &W::getPlaceHolderColor)
          .member("getPasswordStyleText", &W::getPasswordStyleText)
          .member("setMaxLengthEnabled", &W::setMaxLengthEnabled)
          .member("isPasswordEnabled", &W::isPasswordEnabled)
          .member("setDeleteBackward", &W::setDeleteBackward)
          .member("getTextHorizontalAlignment", &W::getTextHorizontalAlignment)
          .member("setFontSize", &W::setFontSize)
          .member("setPlaceHolder", &W::setPlaceHolder)
          .memberOverloads("setPlaceHolderColor", B::of<void(const Color4B&)>(&W::setPlaceHolderColor),
                           B::of<void(const Color3B&)>(&W::setPlaceHolderColor))
          .member("setTextHorizontalAlignment", &W::setTextHorizontalAlignment)
          .member("setTextColor", &W::setTextColor)
          .member("getMaxLength", &W::getMaxLength)
          .member("isMaxLengthEnabled", &W::isMaxLengthEnabled)
          .member("setDetachWithIME", &W::setDetachWithIME)
          .member("getTextVerticalAlignment", &W::getTextVerticalAlignment)
          .member("setTouchAreaEnabled", &W::setTouchAreaEnabled)
          .member("setMaxLength", &W::setMaxLength)
          .member("setTouchSize", &W::setTouchSize)
          .member("getTouchSize", &W::getTouchSize)
          .staticOverloads("create", B::of<W*(const std::string&, const std::string&, int)>(&W::create),
                           B::of<W*()>(&W::create))
          .statics("createInstance", &W::createInstance)
          .build();
  // The reference stays valid until the program exits, so it can be kept and passed as another
  // table's base.
  return table;
}

// The engine uses the first background sprite untested: nil is refused
// where a sprite list is the one tried.
const LuaClass& luaClassUiEditBox() {
  using W = ui::EditBox;
  using B = LuaClassBuilder<W>;
  using S9 = ui::Scale9Sprite;
  // notNull follows the entry it guards and counts arguments from zero, not counting the object,
  // so notNull(1) marks the sprite that comes after the size. Both create forms default their
  // trailing values. create(size, "bg.png") gets TextTex::LOCAL, and create(size, normalSprite)
  // gets null pressed and disabled sprites. initWithSizeAndBackgroundSprite(size, "bg.png")
  // likewise gets LOCAL.
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "EditBox", &luaClassUiWidget())
          .constructorFrom(&luaNewWidget<W>)
          .member("keyboardDidShow", &W::keyboardDidShow)
          .member("getScriptEditBoxHandler", &W::getScriptEditBoxHandler)
          .member("getText", &W::getText)
          .member("keyboardDidHide", &W::keyboardDidHide)
          .member("setPlaceholderFontName", &W::setPlaceholderFontName)
          .member("getPlaceHolder", &W::getPlaceHolder)
          .member("setFontName", &W::setFontName)
          .member("registerScriptEditBoxHandler", &W::registerScriptEditBoxHandler)
          .member("setPlaceholderFontSize", &W::setPlaceholderFontSize)
          .member("setInputMode", &W::setInputMode)
          .member("unregisterScriptEditBoxHandler", &W::unregisterScriptEditBoxHandler)
          .member("keyboardWillShow", &W::keyboardWillShow)
          .memberOverloads("setPlaceholderFontColor", B::of<void(const Color4B&)>(&W::setPlaceholderFontColor),
                           B::of<void(const Color3B&)>(&W::setPlaceholderFontColor))
          .memberOverloads("setFontColor", B::of<void(const Color4B&)>(&W::setFontColor),
                           B::of<void(const Color3B&)>(&W::setFontColor))
          .member("keyboardWillHide", &W::keyboardWillHide)
          .member("touchDownAction", &W::touchDownAction)
          .member("setPlaceholderFont", &W::setPlaceholderFont)
          .member("setFontSize", &W::setFontSize)
          .memberOverloads(
              "initWithSizeAndBackgroundSprite", B::of<bool(const Size&, S9*)>(&W::initWithSizeAndBackgroundSprite),
              luaDefaults(B::of<bool(const Size&, const std::string&, TextTex)>(&W::initWithSizeAndBackgroundSprite),
                          TextTex::LOCAL))
          .notNull(1)
          .member("setPlaceHolder", &W::setPlaceHolder)
          .member("setReturnType", &W::setReturnType)
          .member("setInputFlag", &W::setInputFlag)
          .member("getMaxLength", &W::getMaxLength)
          .member("setText", &W::setText)
          .member("setMaxLength", &W::setMaxLength)
          .member("setFont", &W::setFont)
          .staticOverloads("create",
                           luaDefaults(B::of<W*(const Size&, const std::string&, TextTex)>(&W::create), TextTex::LOCAL),
                           luaDefaults(B::of<W*(const Size&, S9*, S9*, S9*)>(&W::create), static_cast<S9*>(nullptr),
                                       static_cast<S9*>(nullptr)))
          .notNull(1)
          .build();
  // This returns the same static that the first call built, so the four colour and sprite
  // overloads are assembled only once.
  return table;
}

// Opacity reads 16 bits and keeps the low 8 (a byte parameter).
const LuaClass& luaClassUiRichElement() {
  using E = ui::RichElement;
  // The base is given by name, kt.Ref, rather than by table, so building this table calls no other
  // accessor. constructor<>() lets a script make an element with the default constructor and then
  // call init.
  static const LuaClass table = LuaClassBuilder<E>(KT_LUA_UNIT_UI, "RichElement", LuaNamedBase{"kt.Ref"})
                                    .constructor<>()
                                    .member("init", &E::init)
                                    .build();
  return table;
}

const LuaClass& luaClassUiRichElementText() {
  using E = ui::RichElementText;
  // Passing &luaClassUiRichElement() as the base builds the RichElement table first if it does not
  // exist yet. A script can either construct the element and call init, or call create.
  static const LuaClass table = LuaClassBuilder<E>(KT_LUA_UNIT_UI, "RichElementText", &luaClassUiRichElement())
                                    .constructor<>()
                                    .member("init", &E::init)
                                    .statics("create", &E::create)
                                    .build();
  return table;
}

const LuaClass& luaClassUiRichElementImage() {
  using E = ui::RichElementImage;
  // This has the same shape as the text element: a RichElement base, a default constructor plus
  // init, or create.
  static const LuaClass table = LuaClassBuilder<E>(KT_LUA_UNIT_UI, "RichElementImage", &luaClassUiRichElement())
                                    .constructor<>()
                                    .member("init", &E::init)
                                    .statics("create", &E::create)
                                    .build();
  return table;
}

// The element retains its node and the rich text lays it out: nil is refused.
const LuaClass& luaClassUiRichElementCustomNode() {
  using E = ui::RichElementCustomNode;
  // init and create each get notNull(3), which guards their fourth argument, counting from zero
  // past the object.
  static const LuaClass table =
      LuaClassBuilder<E>(KT_LUA_UNIT_UI, "RichElementCustomNode", &luaClassUiRichElement())
          .constructor<>()
          .member("init", &E::init)
          .notNull(3)
          .statics("create", &E::create)
          .notNull(3)
          .build();
  return table;
}

// Elements go into the engine's list: nil is refused there; positions
// outside the list and elements without a kind are refused by the rich text.
const LuaClass& luaClassUiRichText() {
  using W = ui::RichText;
  using B = LuaClassBuilder<W>;
  // insertElement and pushBackElement guard argument 0, the element itself. removeElement takes
  // either an element or an int position, and the overloads are listed in that order. create is
  // the only static.
  static const LuaClass table = B(KT_LUA_UNIT_UI, "RichText", &luaClassUiWidget())
                                    .constructorFrom(&luaNewWidget<W>)
                                    .member("insertElement", &W::insertElement)
                                    .notNull(0)
                                    .member("pushBackElement", &W::pushBackElement)
                                    .notNull(0)
                                    .member("setVerticalSpace", &W::setVerticalSpace)
                                    .member("formatText", &W::formatText)
                                    .memberOverloads("removeElement", B::of<void(ui::RichElement*)>(&W::removeElement),
                                                     B::of<void(int)>(&W::removeElement))
                                    .statics("create", &W::create)
                                    .build();
  // The same table is returned on every call, so the element-list entries are built only once.
  return table;
}

}  // namespace

}  // namespace kite

// Each line pairs a ktui class name with its table accessor. Line order does not decide base-first
// building, because each accessor builds its own base.
KT_UI_REGISTER(TextField, kite::luaClassUiTextField())
KT_UI_REGISTER(EditBox, kite::luaClassUiEditBox())
KT_UI_REGISTER(RichElement, kite::luaClassUiRichElement())
KT_UI_REGISTER(RichElementText, kite::luaClassUiRichElementText())
KT_UI_REGISTER(RichElementImage, kite::luaClassUiRichElementImage())
KT_UI_REGISTER(RichElementCustomNode, kite::luaClassUiRichElementCustomNode())
KT_UI_REGISTER(RichText, kite::luaClassUiRichText())
