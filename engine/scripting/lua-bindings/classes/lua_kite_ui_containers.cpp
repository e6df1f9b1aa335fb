/*
 * Describes the script-facing container and helper classes. ScrollView, ListView and PageView
 * derive from the Layout table; Scale9Sprite takes base kt.Node and LayoutComponent takes base
 * kt.Component. As in the Widget source, each table is built once in a function-local static
 * through a LuaClassBuilder chain and returned by reference. Subclass tables take their base
 * table's address, so ListView's first build also builds ScrollView, Layout and Widget. notNull(0)
 * follows a member or static and refuses nil for that one entry. of<> casts pick one form of an
 * overloaded engine method, and the register functions at the end feed each table to
 * luaRegisterClass.
 */
#include "scripting/lua-bindings/classes/lua_kite_ui_containers.h"

#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"
#include "scripting/lua-bindings/classes/lua_kite_ui_Widget.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "ui/LayoutComponent.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/Scale9Sprite.h"
#include "ui/ScrollView.h"

namespace kite {

namespace {

// Derives from the Layout table, so a scroll view also carries the clipping, background and
// layout-type methods bound there.
const LuaClass& luaClassUiScrollView() {
  using W = ui::ScrollView;
  // new goes through luaNewWidget, as for every widget class in ktui, so the view is initialised
  // before a script touches it.
  static const LuaClass table =
      LuaClassBuilder<W>(KT_LUA_UNIT_UI, "ScrollView", &luaClassUiLayout())
          .constructorFrom(&luaNewWidget<W>)
          .member("scrollToTop", &W::scrollToTop)
          .member("scrollToPercentHorizontal", &W::scrollToPercentHorizontal)
          .member("setScrollBarOpacity", &W::setScrollBarOpacity)
          .member("setScrollBarEnabled", &W::setScrollBarEnabled)
          .member("isInertiaScrollEnabled", &W::isInertiaScrollEnabled)
          .member("scrollToPercentBothDirection", &W::scrollToPercentBothDirection)
          .member("getDirection", &W::getDirection)
          .member("setScrollBarColor", &W::setScrollBarColor)
          .member("scrollToBottomLeft", &W::scrollToBottomLeft)
          .member("getInnerContainer", &W::getInnerContainer)
          .member("jumpToBottom", &W::jumpToBottom)
          .member("setInnerContainerPosition", &W::setInnerContainerPosition)
          .member("setDirection", &W::setDirection)
          .member("scrollToTopLeft", &W::scrollToTopLeft)
          .member("jumpToTopRight", &W::jumpToTopRight)
          .member("jumpToBottomLeft", &W::jumpToBottomLeft)
          .member("setInnerContainerSize", &W::setInnerContainerSize)
          .member("getInnerContainerPosition", &W::getInnerContainerPosition)
          .member("getInnerContainerSize", &W::getInnerContainerSize)
          .member("isBounceEnabled", &W::isBounceEnabled)
          .member("jumpToPercentVertical", &W::jumpToPercentVertical)
          .member("addEventListener", &W::addEventListener)
          .member("setScrollBarAutoHideTime", &W::setScrollBarAutoHideTime)
          .member("setScrollBarPositionFromCornerForHorizontal", &W::setScrollBarPositionFromCornerForHorizontal)
          .member("setInertiaScrollEnabled", &W::setInertiaScrollEnabled)
          .member("setScrollBarAutoHideEnabled", &W::setScrollBarAutoHideEnabled)
          .member("getScrollBarColor", &W::getScrollBarColor)
          .member("jumpToTopLeft", &W::jumpToTopLeft)
          .member("jumpToPercentHorizontal", &W::jumpToPercentHorizontal)
          .member("jumpToBottomRight", &W::jumpToBottomRight)
          .member("getScrollBarPositionFromCornerForHorizontal", &W::getScrollBarPositionFromCornerForHorizontal)
          .member("setScrollBarWidth", &W::setScrollBarWidth)
          .member("setBounceEnabled", &W::setBounceEnabled)
          .member("jumpToTop", &W::jumpToTop)
          .member("scrollToLeft", &W::scrollToLeft)
          .member("jumpToPercentBothDirection", &W::jumpToPercentBothDirection)
          .member("getScrollBarPositionFromCornerForVertical", &W::getScrollBarPositionFromCornerForVertical)
          .member("scrollToPercentVertical", &W::scrollToPercentVertical)
          .member("scrollToBottom", &W::scrollToBottom)
          .member("getScrollBarOpacity", &W::getScrollBarOpacity)
          .member("scrollToBottomRight", &W::scrollToBottomRight)
          .member("setScrollBarPositionFromCorner", &W::setScrollBarPositionFromCorner)
          .member("setScrollBarPositionFromCornerForVertical", &W::setScrollBarPositionFromCornerForVertical)
          .member("getScrollBarAutoHideTime", &W::getScrollBarAutoHideTime)
          .member("jumpToLeft", &W::jumpToLeft)
          .member("scrollToRight", &W::scrollToRight)
          .member("isScrollBarEnabled", &W::isScrollBarEnabled)
          .member("getScrollBarWidth", &W::getScrollBarWidth)
          .member("isScrollBarAutoHideEnabled", &W::isScrollBarAutoHideEnabled)
          .member("jumpToRight", &W::jumpToRight)
          .member("scrollToTopRight", &W::scrollToTopRight)
          .statics("create", &W::create)
          .statics("createInstance", &W::createInstance)
          .build();
  // ListView takes this reference's address as its base, so the table must outlive it; its static
  // storage makes that hold.
  return table;
}

// Items go into the engine's list untested: nil is refused where an item
// is stored; positions outside the list are refused by the list view.
const LuaClass& luaClassUiListView() {
  using W = ui::ListView;
  // The base is the ScrollView table, so the scroll, jump and scroll-bar methods apply to lists
  // too. notNull(0) appears twice because each mark covers only the entry just before it: once
  // after pushBackCustomItem and once after insertCustomItem. addEventListener uses of<void(const
  // ListViewCallback&)> to take ListView's own callback form. doLayout uses of<void()> to take the
  // no-argument form.
  static const LuaClass table = LuaClassBuilder<W>(KT_LUA_UNIT_UI, "ListView", &luaClassUiScrollView())
                                    .constructorFrom(&luaNewWidget<W>)
                                    .member("getIndex", &W::getIndex)
                                    .member("removeAllItems", &W::removeAllItems)
                                    .member("setGravity", &W::setGravity)
                                    .member("pushBackCustomItem", &W::pushBackCustomItem)
                                    .notNull(0)
                                    .member("getItems", &W::getItems)
                                    .member("removeItem", &W::removeItem)
                                    // lua-form ktui.ListView:getCurSelectedIndex () → integer: the selected item's index counted from 0, -1 before any
                                    .member("getCurSelectedIndex", &W::getCurSelectedIndex)
                                    .member("insertDefaultItem", &W::insertDefaultItem)
                                    .member("requestRefreshView", &W::requestRefreshView)
                                    .member("setItemsMargin", &W::setItemsMargin)
                                    .member("refreshView", &W::refreshView)
                                    .member("removeLastItem", &W::removeLastItem)
                                    .member("getItemsMargin", &W::getItemsMargin)
                                    .member("addEventListener", LuaClassBuilder<W>::of<void(const W::ListViewCallback&)>(&W::addEventListener))
                                    .member("getItem", &W::getItem)
                                    .member("setItemModel", &W::setItemModel)
                                    .member("doLayout", LuaClassBuilder<W>::of<void()>(&W::doLayout))
                                    .member("pushBackDefaultItem", &W::pushBackDefaultItem)
                                    .member("insertCustomItem", &W::insertCustomItem)
                                    .notNull(0)
                                    .statics("create", &W::create)
                                    .statics("createInstance", &W::createInstance)
                                    .build();
  // Nothing in this source derives from ListView; the reference is handed only to
  // luaRegisterClass.
  return table;
}

// PageView's base is the Layout table directly, not ScrollView's, so the ScrollView table's scroll
// and jump methods are not part of it here. The page methods, such as addPage, insertPage,
// removePage and removePageAtIndex, are bound on this table itself.
const LuaClass& luaClassUiPageView() {
  using W = ui::PageView;
  static const LuaClass table = LuaClassBuilder<W>(KT_LUA_UNIT_UI, "PageView", &luaClassUiLayout())
                                    .constructorFrom(&luaNewWidget<W>)
                                    .member("getCustomScrollThreshold", &W::getCustomScrollThreshold)
                                    .member("getCurPageIndex", &W::getCurPageIndex)
                                    .member("setDirection", &W::setDirection)
                                    .member("addWidgetToPage", &W::addWidgetToPage)
                                    .member("isUsingCustomScrollThreshold", &W::isUsingCustomScrollThreshold)
                                    .member("setCurPageIndex", &W::setCurPageIndex)
                                    .member("removePage", &W::removePage)
                                    .member("addEventListener", &W::addEventListener)
                                    .member("setUsingCustomScrollThreshold", &W::setUsingCustomScrollThreshold)
                                    .member("setCustomScrollThreshold", &W::setCustomScrollThreshold)
                                    .member("insertPage", &W::insertPage)
                                    .member("getDirection", &W::getDirection)
                                    .member("scrollToPage", &W::scrollToPage)
                                    .member("getPage", &W::getPage)
                                    .member("removePageAtIndex", &W::removePageAtIndex)
                                    .member("getPages", &W::getPages)
                                    .member("removeAllPages", &W::removeAllPages)
                                    .member("addPage", &W::addPage)
                                    .statics("create", &W::create)
                                    .statics("createInstance", &W::createInstance)
                                    .build();
  // Same reference on every call; no table in this source derives from PageView.
  return table;
}

// The cascade switches are protected in the engine; scripts may call them.
struct LuaScale9SpriteAccess : ui::Scale9Sprite {
  using ui::Scale9Sprite::disableCascadeColor;
  using ui::Scale9Sprite::disableCascadeOpacity;
};

// The engine uses the sprite frame untested: nil is refused.
const LuaClass& luaClassUiScale9Sprite() {
  using S = ui::Scale9Sprite;
  using B = LuaClassBuilder<S>;
  using Str = const std::string&;
  // Scale9Sprite is not a widget. Its base is kt.Node, and constructor<>() is used instead of
  // luaNewWidget, whose static_cast needs a ui::Widget, so new adds no init step; the init,
  // initWithFile and initWithSpriteFrame sets are bound for setting such an object up. create is
  // an overload set of five signatures: (string, Rect, Rect), (), (Rect, string), (string, Rect)
  // and (string). setSpriteFrame defaults its trailing Rect to Rect::ZERO when a script omits it.
  static const LuaClass table =
      B(KT_LUA_UNIT_UI, "Scale9Sprite", LuaNamedBase{"kt.Node"})
          .constructor<>()
          .member("disableCascadeColor", &LuaScale9SpriteAccess::disableCascadeColor)
          .memberOverloads("updateWithSprite",
                           B::of<bool(Sprite*, const Rect&, bool, const Vec2&, const Size&, const Rect&)>(
                               &S::updateWithSprite),
                           B::of<bool(Sprite*, const Rect&, bool, const Rect&)>(&S::updateWithSprite))
          .member("isFlippedX", &S::isFlippedX)
          .member("setScale9Enabled", &S::setScale9Enabled)
          .member("setFlippedY", &S::setFlippedY)
          .member("setFlippedX", &S::setFlippedX)
          .member("resizableSpriteWithCapInsets", &S::resizableSpriteWithCapInsets)
          .member("disableCascadeOpacity", &LuaScale9SpriteAccess::disableCascadeOpacity)
          .member("getState", &S::getState)
          .member("setState", &S::setState)
          .member("setInsetBottom", &S::setInsetBottom)
          .memberOverloads("initWithSpriteFrameName", B::of<bool(Str)>(&S::initWithSpriteFrameName),
                           B::of<bool(Str, const Rect&)>(&S::initWithSpriteFrameName))
          .member("getSprite", &S::getSprite)
          .member("setInsetTop", &S::setInsetTop)
          .memberOverloads("init", B::of<bool(Sprite*, const Rect&, bool, const Rect&)>(&S::init),
                           B::of<bool(Sprite*, const Rect&, const Rect&)>(&S::init),
                           B::of<bool(Sprite*, const Rect&, bool, const Vec2&, const Size&, const Rect&)>(&S::init))
          .member("setPreferredSize", &S::setPreferredSize)
          .member("setSpriteFrame", luaDefaults(&S::setSpriteFrame, Rect::ZERO))
          .notNull(0)
          .member("getBlendFunc", &S::getBlendFunc)
          .member("getInsetBottom", &S::getInsetBottom)
          .member("getCapInsets", &S::getCapInsets)
          .member("isScale9Enabled", &S::isScale9Enabled)
          .member("getInsetRight", &S::getInsetRight)
          .member("getOriginalSize", &S::getOriginalSize)
          .memberOverloads("initWithFile", B::of<bool(Str, const Rect&)>(&S::initWithFile),
                           B::of<bool(Str, const Rect&, const Rect&)>(&S::initWithFile),
                           B::of<bool(const Rect&, Str)>(&S::initWithFile), B::of<bool(Str)>(&S::initWithFile))
          .member("setBlendFunc", &S::setBlendFunc)
          .member("getInsetTop", &S::getInsetTop)
          .member("setInsetLeft", &S::setInsetLeft)
          .memberOverloads("initWithSpriteFrame", B::of<bool(SpriteFrame*)>(&S::initWithSpriteFrame),
                           B::of<bool(SpriteFrame*, const Rect&)>(&S::initWithSpriteFrame))
          .notNull(0)
          .member("getPreferredSize", &S::getPreferredSize)
          .member("setCapInsets", &S::setCapInsets)
          .member("isFlippedY", &S::isFlippedY)
          .member("getInsetLeft", &S::getInsetLeft)
          .member("setInsetRight", &S::setInsetRight)
          .staticOverloads("create", B::of<S*(Str, const Rect&, const Rect&)>(&S::create), B::of<S*()>(&S::create),
                           B::of<S*(const Rect&, Str)>(&S::create), B::of<S*(Str, const Rect&)>(&S::create),
                           B::of<S*(Str)>(&S::create))
          .staticOverloads("createWithSpriteFrameName", B::of<S*(Str, const Rect&)>(&S::createWithSpriteFrameName),
                           B::of<S*(Str)>(&S::createWithSpriteFrameName))
          .staticOverloads("createWithSpriteFrame", B::of<S*(SpriteFrame*, const Rect&)>(&S::createWithSpriteFrame),
                           B::of<S*(SpriteFrame*)>(&S::createWithSpriteFrame))
          .notNull(0)
          .build();
  // Three notNull(0) marks guard this table, each right after the entry it covers: setSpriteFrame,
  // the initWithSpriteFrame set and the createWithSpriteFrame set.
  return table;
}

// bindLayoutComponent attaches to the node untested: nil is refused.
const LuaClass& luaClassUiLayoutComponent() {
  using C = ui::LayoutComponent;
  // The base kt.Component is named by string. setPositionPercentX and setPositionPercentY go
  // through of<void(float)>, which picks the float form of each overloaded setter. notNull(0)
  // works on statics as well; here it follows bindLayoutComponent, the last entry before build.
  static const LuaClass table =
      LuaClassBuilder<C>(KT_LUA_UNIT_UI, "LayoutComponent", LuaNamedBase{"kt.Component"})
          .constructor<>()
          .member("setStretchWidthEnabled", &C::setStretchWidthEnabled)
          .member("setPercentWidth", &C::setPercentWidth)
          .member("getAnchorPosition", &C::getAnchorPosition)
          .member("setPositionPercentXEnabled", &C::setPositionPercentXEnabled)
          .member("setStretchHeightEnabled", &C::setStretchHeightEnabled)
          .member("setActiveEnabled", &C::setActiveEnabled)
          .member("getRightMargin", &C::getRightMargin)
          .member("getSize", &C::getSize)
          .member("setAnchorPosition", &C::setAnchorPosition)
          .member("refreshLayout", &C::refreshLayout)
          .member("isPercentWidthEnabled", &C::isPercentWidthEnabled)
          .member("setVerticalEdge", &C::setVerticalEdge)
          .member("getTopMargin", &C::getTopMargin)
          .member("setSizeWidth", &C::setSizeWidth)
          .member("getPercentContentSize", &C::getPercentContentSize)
          .member("getVerticalEdge", &C::getVerticalEdge)
          .member("setPercentWidthEnabled", &C::setPercentWidthEnabled)
          .member("isStretchWidthEnabled", &C::isStretchWidthEnabled)
          .member("setLeftMargin", &C::setLeftMargin)
          .member("getSizeWidth", &C::getSizeWidth)
          .member("setPositionPercentYEnabled", &C::setPositionPercentYEnabled)
          .member("getSizeHeight", &C::getSizeHeight)
          .member("getPositionPercentY", &C::getPositionPercentY)
          .member("getPositionPercentX", &C::getPositionPercentX)
          .member("setTopMargin", &C::setTopMargin)
          .member("getPercentHeight", &C::getPercentHeight)
          .member("getUsingPercentContentSize", &C::getUsingPercentContentSize)
          .member("setPositionPercentY", LuaClassBuilder<C>::of<void(float)>(&C::setPositionPercentY))
          .member("setPositionPercentX", LuaClassBuilder<C>::of<void(float)>(&C::setPositionPercentX))
          .member("setRightMargin", &C::setRightMargin)
          .member("isPositionPercentYEnabled", &C::isPositionPercentYEnabled)
          .member("setPercentHeight", &C::setPercentHeight)
          .member("setPercentOnlyEnabled", &C::setPercentOnlyEnabled)
          .member("setHorizontalEdge", &C::setHorizontalEdge)
          .member("setPosition", &C::setPosition)
          .member("setUsingPercentContentSize", &C::setUsingPercentContentSize)
          .member("getLeftMargin", &C::getLeftMargin)
          .member("getPosition", &C::getPosition)
          .member("setSizeHeight", &C::setSizeHeight)
          .member("isPositionPercentXEnabled", &C::isPositionPercentXEnabled)
          .member("getBottomMargin", &C::getBottomMargin)
          .member("setPercentHeightEnabled", &C::setPercentHeightEnabled)
          .member("setPercentContentSize", &C::setPercentContentSize)
          .member("isPercentHeightEnabled", &C::isPercentHeightEnabled)
          .member("getPercentWidth", &C::getPercentWidth)
          .member("getHorizontalEdge", &C::getHorizontalEdge)
          .member("isStretchHeightEnabled", &C::isStretchHeightEnabled)
          .member("setBottomMargin", &C::setBottomMargin)
          .member("setSize", &C::setSize)
          .statics("create", &C::create)
          .statics("bindLayoutComponent", &C::bindLayoutComponent)
          .notNull(0)
          .build();
  // Returned by reference like every luaClassUi* table; nothing in this source derives from it.
  return table;
}

}  // namespace

}  // namespace kite

// Like the Widget source's wrappers, this builds the table on first use and returns
// luaRegisterClass's result. register_all_kite_ui calls the ScrollView wrapper before the ListView
// one, which keeps the bases-first order.
int lua_register_kite_ui_ScrollView(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassUiScrollView()); }
int lua_register_kite_ui_ListView(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassUiListView()); }
int lua_register_kite_ui_PageView(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassUiPageView()); }
// Registered after the text classes and before RichElement; its base kt.Node is named by string,
// not by a ktui table.
int lua_register_kite_ui_Scale9Sprite(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassUiScale9Sprite());
}
// Its base kt.Component is named by string, so no ktui table has to be entered first.
int lua_register_kite_ui_LayoutComponent(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassUiLayoutComponent());
}
