/*
 * Describes the extension scroll view, table view cell and table view to Lua as LuaClass tables,
 * with one registration entry each. Overloaded engine methods are pinned with of<signature>, and
 * luaDefaults supplies a trailing argument a script may leave out. TableView takes the ScrollView
 * table itself as its base rather than a name, so ScrollView's table is built before TableView's;
 * ScrollView and TableViewCell name their bases, kt.Layer and kt.Node, as strings.
 */
#include "scripting/lua-bindings/classes/lua_kite_extension_views.h"

#include "extensions/ScrollView.h"
#include "extensions/TableView.h"
#include "extensions/TableViewCell.h"
#include "scripting/lua-bindings/classes/lua_kite_extension_controls.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

namespace {

const LuaClass& luaClassExtScrollView() {
  using S = extension::ScrollView;
  using B = LuaClassBuilder<S>;
  // initWithViewSize(size) gets a null container and setContentOffset(offset) gets false as its
  // second argument; pause and resume are pinned to their Ref* forms; setZoomScale accepts (scale,
  // bool) or (scale); create() with no arguments fits only the first create form, while
  // create(size) fits the second with a null container.
  static const LuaClass table =
      B(KT_LUA_UNIT_EXTENSION, "ScrollView", LuaNamedBase{"kt.Layer"})
          .constructor<>()
          .member("isClippingToBounds", &S::isClippingToBounds)
          .member("setContainer", &S::setContainer)
          .member("setContentOffsetInDuration", &S::setContentOffsetInDuration)
          .member("setZoomScaleInDuration", &S::setZoomScaleInDuration)
          .member("updateTweenAction", &S::updateTweenAction)
          .member("setMaxScale", &S::setMaxScale)
          .member("hasVisibleParents", &S::hasVisibleParents)
          .member("getDirection", &S::getDirection)
          .member("getContainer", &S::getContainer)
          .member("setMinScale", &S::setMinScale)
          .member("getZoomScale", &S::getZoomScale)
          .member("updateInset", &S::updateInset)
          .member("initWithViewSize", luaDefaults(&S::initWithViewSize, static_cast<Node*>(nullptr)))
          .member("pause", B::of<void(Ref*)>(&S::pause))
          .member("setDirection", &S::setDirection)
          .member("setBounceable", &S::setBounceable)
          .member("setContentOffset", luaDefaults(&S::setContentOffset, false))
          .member("isDragging", &S::isDragging)
          .member("isTouchEnabled", &S::isTouchEnabled)
          .member("isBounceable", &S::isBounceable)
          .member("setTouchEnabled", &S::setTouchEnabled)
          .member("getContentOffset", &S::getContentOffset)
          .member("resume", B::of<void(Ref*)>(&S::resume))
          .member("setClippingToBounds", &S::setClippingToBounds)
          .member("setViewSize", &S::setViewSize)
          .member("getViewSize", &S::getViewSize)
          .member("maxContainerOffset", &S::maxContainerOffset)
          .member("isTouchMoved", &S::isTouchMoved)
          .member("isNodeVisible", &S::isNodeVisible)
          .member("minContainerOffset", &S::minContainerOffset)
          .memberOverloads("setZoomScale", B::of<void(float, bool)>(&S::setZoomScale),
                           B::of<void(float)>(&S::setZoomScale))
          .staticOverloads("create", B::of<S*()>(&S::create),
                           luaDefaults(B::of<S*(Size, Node*)>(&S::create), static_cast<Node*>(nullptr)))
          .build();
  return table;
}

const LuaClass& luaClassExtTableViewCell() {
  using C = extension::TableViewCell;
  // Only reset, the index accessors and create are added here; everything else a cell offers comes
  // through the kt.Node base.
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_EXTENSION, "TableViewCell", LuaNamedBase{"kt.Node"})
                                    .constructor<>()
                                    .member("reset", &C::reset)
                                    .member("getIdx", &C::getIdx)
                                    .member("setIdx", &C::setIdx)
                                    .statics("create", &C::create)
                                    .build();
  return table;
}

const LuaClass& luaClassExtTableView() {
  using T = extension::TableView;
  // Its base is the ScrollView table object, so the first call here also builds
  // luaClassExtScrollView's static. initWithViewSize is bound again with TableView's own method
  // and the same null-container default; no create entry is added in this table.
  static const LuaClass table =
      LuaClassBuilder<T>(KT_LUA_UNIT_EXTENSION, "TableView", &luaClassExtScrollView())
          .constructor<>()
          .member("updateCellAtIndex", &T::updateCellAtIndex)
          .member("setVerticalFillOrder", &T::setVerticalFillOrder)
          .member("scrollViewDidZoom", &T::scrollViewDidZoom)
          .member("_updateContentSize", &T::_updateContentSize)
          .member("getVerticalFillOrder", &T::getVerticalFillOrder)
          .member("removeCellAtIndex", &T::removeCellAtIndex)
          .member("initWithViewSize", luaDefaults(&T::initWithViewSize, static_cast<Node*>(nullptr)))
          .member("scrollViewDidScroll", &T::scrollViewDidScroll)
          .member("reloadData", &T::reloadData)
          .member("insertCellAtIndex", &T::insertCellAtIndex)
          .member("cellAtIndex", &T::cellAtIndex)
          .member("dequeueCell", &T::dequeueCell)
          .build();
  return table;
}

}  // namespace

}  // namespace kite

int lua_register_kite_extension_ScrollView(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtScrollView());
}
int lua_register_kite_extension_TableViewCell(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtTableViewCell());
}
// Calling this before the ScrollView entry still builds ScrollView's table through TableView's
// base pointer, but only the TableView table is passed to luaRegisterClass here.
int lua_register_kite_extension_TableView(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtTableView());
}
