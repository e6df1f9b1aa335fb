/*
 * Builds the class tables of the menu item hierarchy and of kt.Menu, each on its parent's table,
 * and registers them through eight lua_register_kite_ functions. The item tree is MenuItem on
 * Node, MenuItemSprite and then MenuItemImage below it, MenuItemLabel with MenuItemAtlasFont and
 * MenuItemFont below that, and MenuItemToggle. Menu sits on Layer's table. The builders live in an
 * unnamed namespace, so other files reach these tables only through the register functions. Every
 * table makes "new" through luaNewFresh, and none binds a create entry.
 */
#include "scripting/lua-bindings/classes/lua_kite_Menu.h"

#include "nodes/Menu.h"
#include "nodes/MenuItem.h"
#include "nodes/SpriteFrame.h"
#include "scripting/lua-bindings/classes/lua_kite_Layer.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"
#include "text/MenuItemFont.h"

namespace kite {

namespace {

// "new" gives an item in its default state (not enabled, no callback); the
// item callbacks of the init entries are counted, never read.

const LuaClass& luaClassMenuItem() {
  using I = MenuItem;
  // The function-local static is built on the first call. luaClassMenuItemSprite,
  // luaClassMenuItemLabel and luaClassMenuItemToggle all call this function for their base, so
  // they share this one table.
  static const LuaClass table = LuaClassBuilder<I>("MenuItem", &luaClassNode())
                                    .constructorFrom(&luaNewFresh<I>)
                                    .member("setEnabled", &I::setEnabled)
                                    .member("activate", &I::activate)
                                    .member("isEnabled", &I::isEnabled)
                                    .member("selected", &I::selected)
                                    .member("isSelected", &I::isSelected)
                                    .member("unselected", &I::unselected)
                                    .member("rect", &I::rect)
                                    .build();
  return table;
}

const LuaClass& luaClassMenuItemSprite() {
  using I = MenuItemSprite;
  // setEnabled, selected and unselected are bound here again, named through MenuItemSprite, under
  // the same Lua names they have in the MenuItem table. The normal, selected and disabled images
  // each get a getter and a setter.
  static const LuaClass table = LuaClassBuilder<I>("MenuItemSprite", &luaClassMenuItem())
                                    .constructorFrom(&luaNewFresh<I>)
                                    .member("setEnabled", &I::setEnabled)
                                    .member("selected", &I::selected)
                                    .member("setNormalImage", &I::setNormalImage)
                                    .member("setDisabledImage", &I::setDisabledImage)
                                    .member("initWithNormalSprite", &I::initWithNormalSprite)
                                    .member("setSelectedImage", &I::setSelectedImage)
                                    .member("getDisabledImage", &I::getDisabledImage)
                                    .member("getSelectedImage", &I::getSelectedImage)
                                    .member("getNormalImage", &I::getNormalImage)
                                    .member("unselected", &I::unselected)
                                    .build();
  return table;
}

const LuaClass& luaClassMenuItemImage() {
  using I = MenuItemImage;
  // Built on the sprite item's table, so image items also carry the sprite entries. It adds a
  // sprite-frame setter for each of the normal, selected and disabled states, plus two init
  // entries, init and initWithNormalImage.
  static const LuaClass table = LuaClassBuilder<I>("MenuItemImage", &luaClassMenuItemSprite())
                                    .constructorFrom(&luaNewFresh<I>)
                                    .member("setDisabledSpriteFrame", &I::setDisabledSpriteFrame)
                                    .member("setSelectedSpriteFrame", &I::setSelectedSpriteFrame)
                                    .member("setNormalSpriteFrame", &I::setNormalSpriteFrame)
                                    .member("init", &I::init)
                                    .member("initWithNormalImage", &I::initWithNormalImage)
                                    .build();
  return table;
}

const LuaClass& luaClassMenuItemLabel() {
  using I = MenuItemLabel;
  // MenuItemAtlasFont and MenuItemFont both take this table as their base, so they inherit its
  // entries. Those entries are a getter and setter for the label and for the disabled color,
  // setString, and initWithLabel.
  static const LuaClass table = LuaClassBuilder<I>("MenuItemLabel", &luaClassMenuItem())
                                    .constructorFrom(&luaNewFresh<I>)
                                    .member("setLabel", &I::setLabel)
                                    .member("getDisabledColor", &I::getDisabledColor)
                                    .member("setString", &I::setString)
                                    .member("initWithLabel", &I::initWithLabel)
                                    .member("setDisabledColor", &I::setDisabledColor)
                                    .member("getLabel", &I::getLabel)
                                    .build();
  return table;
}

const LuaClass& luaClassMenu() {
  using M = Menu;
  // Built on Layer's table, reached through lua_kite_Layer.h, so a menu also has the layer and
  // node entries. Both vertical and horizontal alignment come as a plain entry and a WithPadding
  // entry.
  static const LuaClass table = LuaClassBuilder<M>("Menu", &luaClassLayer())
                                    .constructorFrom(&luaNewFresh<M>)
                                    .member("initWithArray", &M::initWithArray)
                                    .member("setEnabled", &M::setEnabled)
                                    .member("alignItemsVertically", &M::alignItemsVertically)
                                    .member("isEnabled", &M::isEnabled)
                                    .member("alignItemsHorizontallyWithPadding", &M::alignItemsHorizontallyWithPadding)
                                    .member("alignItemsVerticallyWithPadding", &M::alignItemsVerticallyWithPadding)
                                    .member("alignItemsHorizontally", &M::alignItemsHorizontally)
                                    .build();
  return table;
}

const LuaClass& luaClassMenuItemAtlasFont() {
  using I = MenuItemAtlasFont;
  // Its only own entry is initWithString; every other entry comes from the MenuItemLabel and
  // MenuItem tables below it.
  static const LuaClass table = LuaClassBuilder<I>("MenuItemAtlasFont", &luaClassMenuItemLabel())
                                    .constructorFrom(&luaNewFresh<I>)
                                    .member("initWithString", &I::initWithString)
                                    .build();
  return table;
}

const LuaClass& luaClassMenuItemFont() {
  using I = MenuItemFont;
  // The four ...Obj entries are members and act on the item they are called on. setFontName,
  // getFontName, setFontSize and getFontSize are registered with statics instead, so they are
  // called without an item.
  static const LuaClass table = LuaClassBuilder<I>("MenuItemFont", &luaClassMenuItemLabel())
                                    .constructorFrom(&luaNewFresh<I>)
                                    .member("getFontNameObj", &I::getFontNameObj)
                                    .member("setFontNameObj", &I::setFontNameObj)
                                    .member("initWithString", &I::initWithString)
                                    .member("getFontSizeObj", &I::getFontSizeObj)
                                    .member("setFontSizeObj", &I::setFontSizeObj)
                                    .statics("setFontName", &I::setFontName)
                                    .statics("getFontSize", &I::getFontSize)
                                    .statics("getFontName", &I::getFontName)
                                    .statics("setFontSize", &I::setFontSize)
                                    .build();
  return table;
}

const LuaClass& luaClassMenuItemToggle() {
  using I = MenuItemToggle;
  // Sub-items are set as a whole through setSubItems or added one at a time through addSubItem.
  // The selection is read or set by index, or read as the selected item itself.
  static const LuaClass table = LuaClassBuilder<I>("MenuItemToggle", &luaClassMenuItem())
                                    .constructorFrom(&luaNewFresh<I>)
                                    .member("setSubItems", &I::setSubItems)
                                    .member("initWithItem", &I::initWithItem)
                                    .member("getSelectedIndex", &I::getSelectedIndex)
                                    .member("addSubItem", &I::addSubItem)
                                    .member("getSelectedItem", &I::getSelectedItem)
                                    .member("setSelectedIndex", &I::setSelectedIndex)
                                    .build();
  return table;
}

}  // namespace

}  // namespace kite

// Each function registers one table. Registering an item class does not register its bases, though
// building its table builds theirs.
int lua_register_kite_MenuItem(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassMenuItem()); }
int lua_register_kite_MenuItemSprite(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassMenuItemSprite()); }
int lua_register_kite_MenuItemImage(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassMenuItemImage()); }
int lua_register_kite_MenuItemLabel(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassMenuItemLabel()); }
int lua_register_kite_Menu(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassMenu()); }
int lua_register_kite_MenuItemAtlasFont(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassMenuItemAtlasFont());
}
int lua_register_kite_MenuItemFont(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassMenuItemFont()); }
int lua_register_kite_MenuItemToggle(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassMenuItemToggle());
}
