/*
 * Describes the script-facing classes for the layout parameters, ui::Widget, ui::Layout and the
 * HBox, VBox and RelativeBox boxes. Each luaClassUi* function builds its LuaClass once, in a
 * function-local static, through a LuaClassBuilder chain of constructor, members, overload sets
 * and statics, and returns a reference to it. A derived table takes the address of its base's
 * table, so asking for a derived class builds its bases first. Bases from outside the ktui tables
 * are named by string instead (kt.Ref, kt.ProtectedNode). The lua_register_kite_ui_* functions at
 * the end hand each table to luaRegisterClass.
 */
#include "scripting/lua-bindings/classes/lua_kite_ui_Widget.h"

#include "foundation/Touch.h"
#include "nodes/Camera.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "ui/Box.h"
#include "ui/Layout.h"
#include "ui/LayoutParameter.h"
#include "ui/Widget.h"

namespace kite {

// Passed to every LuaClassBuilder here and in the other ktui sources, and to luaBeginModule and
// luaEndModule, so all of ktui shares one module table and one naming scheme.
const LuaUnit KT_LUA_UNIT_UI = {"ktui", "ktui.", "lua_kite_ui_"};

namespace {

using ui::LayoutParameter;

// copyProperties reads the source's margin: nil is refused.
const LuaClass& luaClassUiLayoutParameter() {
  using P = LayoutParameter;
  // Built on the first call only; C++ makes the static's initialisation run once even under
  // concurrent first calls. Later calls return the same object. The base kt.Ref is given by name,
  // not by a table address. The notNull(0) that follows covers the entry just before it,
  // copyProperties, and not create.
  static const LuaClass table = LuaClassBuilder<P>(KT_LUA_UNIT_UI, "LayoutParameter", LuaNamedBase{"kt.Ref"})
                                    .constructor<>()
                                    .member("clone", &P::clone)
                                    .member("getLayoutType", &P::getLayoutType)
                                    .member("createCloneInstance", &P::createCloneInstance)
                                    .member("copyProperties", &P::copyProperties)
                                    .notNull(0)
                                    .statics("create", &P::create)
                                    .build();
  // The reference stays valid for the program's life, which matters because both subclass tables
  // below keep its address as their base.
  return table;
}

const LuaClass& luaClassUiLinearLayoutParameter() {
  using P = ui::LinearLayoutParameter;
  // Passing &luaClassUiLayoutParameter() as base builds the LayoutParameter table first if it does
  // not exist yet. This holds whatever order the register functions run in.
  static const LuaClass table =
      LuaClassBuilder<P>(KT_LUA_UNIT_UI, "LinearLayoutParameter", &luaClassUiLayoutParameter())
          .constructor<>()
          .member("setGravity", &P::setGravity)
          .member("getGravity", &P::getGravity)
          .statics("create", &P::create)
          .build();
  return table;
}

const LuaClass& luaClassUiRelativeLayoutParameter() {
  using P = ui::RelativeLayoutParameter;
  // Same scheme as LinearLayoutParameter: base is the LayoutParameter table, with the align and
  // the two name accessors added on top.
  static const LuaClass table =
      LuaClassBuilder<P>(KT_LUA_UNIT_UI, "RelativeLayoutParameter", &luaClassUiLayoutParameter())
          .constructor<>()
          .member("setAlign", &P::setAlign)
          .member("setRelativeToWidgetName", &P::setRelativeToWidgetName)
          .member("getRelativeName", &P::getRelativeName)
          .member("getRelativeToWidgetName", &P::getRelativeToWidgetName)
          .member("setRelativeName", &P::setRelativeName)
          .member("getAlign", &P::getAlign)
          .statics("create", &P::create)
          .build();
  return table;
}

// Boxes: a layout preset to one layout type, made empty or with a size.
template <class B>
const LuaClass& luaClassUiBox(const char* name) {
  // There is one static per instantiation, so HBox, VBox and RelativeBox each get their own table.
  // The name is read only on the first call for a given B; a later call with another name gets the
  // first table back unchanged. The .template keywords are needed because LuaClassBuilder<B>
  // depends on B. create is listed as an overload set of explicit signatures, one taking a Size
  // and one taking nothing, because &B::create alone would be ambiguous.
  static const LuaClass table = LuaClassBuilder<B>(KT_LUA_UNIT_UI, name, &luaClassUiLayout())
                                    .template constructorFrom(&luaNewWidget<B>)
                                    .member("initWithSize", &B::initWithSize)
                                    .staticOverloads("create", LuaClassBuilder<B>::template of<B*(const Size&)>(&B::create),
                                                     LuaClassBuilder<B>::template of<B*()>(&B::create))
                                    .build();
  return table;
}

// onFocusChange is protected in the engine; scripts may call it.
struct LuaWidgetAccess : ui::Widget {
  using ui::Widget::onFocusChange;
};

}  // namespace

// The base kt.ProtectedNode is named by string. new goes through luaNewWidget<Widget>.
// updateSizeAndPosition is an overload set: a form with a Size and one with no argument.
// onFocusChange is reached through LuaWidgetAccess, whose using-declaration makes it public.
// &LuaWidgetAccess::onFocusChange still has type pointer-to-member of ui::Widget, so it fits this
// builder for W.
const LuaClass& luaClassUiWidget() {
  using W = ui::Widget;
  using B = LuaClassBuilder<W>;
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "Widget", LuaNamedBase{"kt.ProtectedNode"})
          .constructorFrom(&luaNewWidget<W>)
          .member("setLayoutComponentEnabled", &W::setLayoutComponentEnabled)
          .member("setSizePercent", &W::setSizePercent)
          .member("getCustomSize", &W::getCustomSize)
          .member("getLeftBoundary", &W::getLeftBoundary)
          .member("setFlippedX", &W::setFlippedX)
          .member("setCallbackName", &W::setCallbackName)
          .member("getVirtualRenderer", &W::getVirtualRenderer)
          .member("setPropagateTouchEvents", &W::setPropagateTouchEvents)
          .member("isUnifySizeEnabled", &W::isUnifySizeEnabled)
          .member("getSizePercent", &W::getSizePercent)
          .member("setPositionPercent", &W::setPositionPercent)
          .member("setSwallowTouches", &W::setSwallowTouches)
          .member("getLayoutSize", &W::getLayoutSize)
          .member("setHighlighted", &W::setHighlighted)
          .member("setPositionType", &W::setPositionType)
          .member("isIgnoreContentAdaptWithSize", &W::isIgnoreContentAdaptWithSize)
          .member("getVirtualRendererSize", &W::getVirtualRendererSize)
          .member("isHighlighted", &W::isHighlighted)
          .member("getLayoutParameter", &W::getLayoutParameter)
          .member("getPositionType", &W::getPositionType)
          .member("getTopBoundary", &W::getTopBoundary)
          .member("ignoreContentAdaptWithSize", &W::ignoreContentAdaptWithSize)
          .member("findNextFocusedWidget", &W::findNextFocusedWidget)
          .member("isEnabled", &W::isEnabled)
          .member("isFocused", &W::isFocused)
          .member("getTouchBeganPosition", &W::getTouchBeganPosition)
          .member("isTouchEnabled", &W::isTouchEnabled)
          .member("getCallbackName", &W::getCallbackName)
          .member("getActionTag", &W::getActionTag)
          .member("getWorldPosition", &W::getWorldPosition)
          .member("isFocusEnabled", &W::isFocusEnabled)
          .member("setFocused", &W::setFocused)
          .member("setActionTag", &W::setActionTag)
          .member("setTouchEnabled", &W::setTouchEnabled)
          .member("setFlippedY", &W::setFlippedY)
          .member("setEnabled", &W::setEnabled)
          .member("getRightBoundary", &W::getRightBoundary)
          .member("setBrightStyle", &W::setBrightStyle)
          .member("setLayoutParameter", &W::setLayoutParameter)
          .member("clone", &W::clone)
          .member("setFocusEnabled", &W::setFocusEnabled)
          .member("getBottomBoundary", &W::getBottomBoundary)
          .member("isBright", &W::isBright)
          .member("dispatchFocusEvent", &W::dispatchFocusEvent)
          .member("setUnifySizeEnabled", &W::setUnifySizeEnabled)
          .member("isPropagateTouchEvents", &W::isPropagateTouchEvents)
          .member("getCurrentFocusedWidget", &W::getCurrentFocusedWidget)
          .member("hitTest", &W::hitTest)
          .member("isLayoutComponentEnabled", &W::isLayoutComponentEnabled)
          .member("requestFocus", &W::requestFocus)
          .memberOverloads("updateSizeAndPosition", B::of<void(const Size&)>(&W::updateSizeAndPosition),
                           B::of<void()>(&W::updateSizeAndPosition))
          .member("onFocusChange", &LuaWidgetAccess::onFocusChange)
          .member("getTouchMovePosition", &W::getTouchMovePosition)
          .member("getSizeType", &W::getSizeType)
          .member("getCallbackType", &W::getCallbackType)
          .member("getTouchEndPosition", &W::getTouchEndPosition)
          .member("getPositionPercent", &W::getPositionPercent)
          .member("propagateTouchEvent", &W::propagateTouchEvent)
          .member("isFlippedX", &W::isFlippedX)
          .member("isFlippedY", &W::isFlippedY)
          .member("isClippingParentContainsPoint", &W::isClippingParentContainsPoint)
          .member("setSizeType", &W::setSizeType)
          .member("interceptTouchEvent", &W::interceptTouchEvent)
          .member("setBright", &W::setBright)
          .member("setCallbackType", &W::setCallbackType)
          .member("isSwallowTouches", &W::isSwallowTouches)
          .statics("enableDpadNavigation", &W::enableDpadNavigation)
          .statics("create", &W::create)
          .build();
  // Layout stores this reference's address as its base, and through Layout so do the boxes,
  // ScrollView, ListView and PageView.
  return table;
}

// Layout's table derives from Widget's table. setBackGroundImage is wrapped in luaDefaults, so a
// script may leave out the trailing texture type, which then is TextureResType::LOCAL.
// setBackGroundColor is an overload set with a two-colour form and a one-colour form, each picked
// by its explicit signature.
const LuaClass& luaClassUiLayout() {
  using L = ui::Layout;
  using B = LuaClassBuilder<L>;
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "Layout", &luaClassUiWidget())
          .constructorFrom(&luaNewWidget<L>)
          .member("setBackGroundColorVector", &L::setBackGroundColorVector)
          .member("setClippingType", &L::setClippingType)
          .member("setBackGroundColorType", &L::setBackGroundColorType)
          .member("setLoopFocus", &L::setLoopFocus)
          .member("setBackGroundImageColor", &L::setBackGroundImageColor)
          .member("getBackGroundColorVector", &L::getBackGroundColorVector)
          .member("getClippingType", &L::getClippingType)
          .member("isLoopFocus", &L::isLoopFocus)
          .member("removeBackGroundImage", &L::removeBackGroundImage)
          .member("getBackGroundColorOpacity", &L::getBackGroundColorOpacity)
          .member("isClippingEnabled", &L::isClippingEnabled)
          .member("setBackGroundImageOpacity", &L::setBackGroundImageOpacity)
          .member("setBackGroundImage", luaDefaults(&L::setBackGroundImage, ui::Widget::TextureResType::LOCAL))
          .memberOverloads("setBackGroundColor",
                           B::of<void(const Color3B&, const Color3B&)>(&L::setBackGroundColor),
                           B::of<void(const Color3B&)>(&L::setBackGroundColor))
          .member("requestDoLayout", &L::requestDoLayout)
          .member("getBackGroundImageCapInsets", &L::getBackGroundImageCapInsets)
          .member("getBackGroundColor", &L::getBackGroundColor)
          .member("setClippingEnabled", &L::setClippingEnabled)
          .member("getBackGroundImageColor", &L::getBackGroundImageColor)
          .member("isBackGroundImageScale9Enabled", &L::isBackGroundImageScale9Enabled)
          .member("getBackGroundColorType", &L::getBackGroundColorType)
          .member("getBackGroundEndColor", &L::getBackGroundEndColor)
          .member("setBackGroundColorOpacity", &L::setBackGroundColorOpacity)
          .member("getBackGroundImageOpacity", &L::getBackGroundImageOpacity)
          .member("isPassFocusToChild", &L::isPassFocusToChild)
          .member("setBackGroundImageCapInsets", &L::setBackGroundImageCapInsets)
          .member("getBackGroundImageTextureSize", &L::getBackGroundImageTextureSize)
          .member("forceDoLayout", &L::forceDoLayout)
          .member("getLayoutType", &L::getLayoutType)
          .member("setPassFocusToChild", &L::setPassFocusToChild)
          .member("getBackGroundStartColor", &L::getBackGroundStartColor)
          .member("setBackGroundImageScale9Enabled", &L::setBackGroundImageScale9Enabled)
          .member("setLayoutType", &L::setLayoutType)
          .statics("create", &L::create)
          .statics("createInstance", &L::createInstance)
          .build();
  return table;
}

}  // namespace kite

// Each wrapper only hands the prebuilt table to luaRegisterClass and returns that call's result;
// the table itself is built on the first luaClassUi* call.
int lua_register_kite_ui_LayoutParameter(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassUiLayoutParameter());
}
int lua_register_kite_ui_LinearLayoutParameter(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassUiLinearLayoutParameter());
}
int lua_register_kite_ui_RelativeLayoutParameter(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassUiRelativeLayoutParameter());
}
// Widget's table is built here at the latest; Layout's first build would also build it through its
// base pointer.
int lua_register_kite_ui_Widget(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassUiWidget()); }
int lua_register_kite_ui_Layout(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassUiLayout()); }
// The string passed here becomes the table's name only on the first build for HBox; see
// luaClassUiBox.
int lua_register_kite_ui_HBox(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassUiBox<kite::ui::HBox>("HBox"));
}
int lua_register_kite_ui_VBox(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassUiBox<kite::ui::VBox>("VBox"));
}
// register_all_kite_ui calls this right after Layout's registration, so the base is already
// entered when RelativeBox arrives.
int lua_register_kite_ui_RelativeBox(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassUiBox<kite::ui::RelativeBox>("RelativeBox"));
}
