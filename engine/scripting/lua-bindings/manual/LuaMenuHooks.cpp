// Hand-written menu entries: the menu from a list of items, its row and
// column layouts from numbers, the items' create functions and their tap
// handlers. Items and nodes handed in are type-checked: a userdata of
// another class is refused, nil and other plain values are skipped (lists)
// or passed as no object (the engine takes none there).
#include <string>

#include "nodes/Menu.h"
#include "nodes/MenuItem.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/lua_kite_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "text/MenuItemFont.h"

namespace kite {

namespace {

// The menu items among the arguments from index first on, in order; values
// that are not objects (a table of items too) are skipped; false when a
// userdata is not a menu item.
bool collectItems(lua_State* L, int first, Vector<MenuItem*>* items) {
  for (int i = first; i <= lua_gettop(L); ++i) {
    if (!lua_isuserdata(L, i)) continue;
    auto* item = luaHookObject<MenuItem>(L, i, "kt.MenuItem");
    if (!item) return false;
    items->pushBack(item);
  }
  return true;
}

// A node argument: nil or absent gives null; ok turns false for a value of
// another kind.
Node* nodeArg(lua_State* L, int lo, bool* ok) {
  if (lua_isnoneornil(L, lo)) return nullptr;
  auto* node = luaHookObject<Node>(L, lo, "kt.Node");
  if (!node) *ok = false;
  return node;
}

// Text as the hooks read it: a string or number, else the empty text.
std::string textArg(lua_State* L, int lo) {
  const char* text = lua_isstring(L, lo) ? lua_tostring(L, lo) : nullptr;
  return text ? std::string(text) : std::string();
}

// ---- kt.Menu ----

// lua-form kt.Menu:create () → kt.Menu · (kt.MenuItem, ...) → kt.Menu: values that are not objects are skipped, a table of items too (pass `unpack(items)`)
int menuCreate(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc < 0) return luaL_error(L, "create wrong number of arguments: %d, was expecting %d\n", argc, 0);
  Menu* menu = nullptr;
  if (argc == 0) {
    menu = Menu::create();
  } else {
    Vector<MenuItem*> items;
    if (!collectItems(L, 2, &items)) return luaInvalidArguments(L, "tolua_kite_Menu_create");
    menu = Menu::createWithArray(items);
  }
  object_to_luaval(L, "kt.Menu", menu);
  return 1;
}

template <void (Menu::*Align)(const ValueVector&)>
int menuAlign(lua_State* L, const char* function, const char* countName) {
  auto* menu = luaHookSelf<Menu>(L, "kt.Menu", function);
  const int argc = luaMethodArgCount(L);
  if (argc < 1) return luaWrongCountIn(L, countName, function, argc, 1);
  ValueVector counts;
  if (luavals_variadic_to_ktvaluevector(L, argc, &counts)) (menu->*Align)(counts);
  return 0;
}

// lua-form kt.Menu:alignItemsInRows (int count, ...): the number of items in each column, left to right
int alignItemsInRows(lua_State* L) {
  return menuAlign<&Menu::alignItemsInRowsWithArray>(
      L, "tolua_kite_Menu_alignItemsInRows", "'alignItemsInRows'");
}

// lua-form kt.Menu:alignItemsInColumns (int count, ...): the number of items in each row, top to bottom
int alignItemsInColumns(lua_State* L) {
  return menuAlign<&Menu::alignItemsInColumnsWithArray>(
      L, "tolua_kite_Menu_alignItemsInColumns", "'alignItemsInColumns'");
}

// ---- item create functions ----

// lua-form kt.MenuItemToggle:create (kt.MenuItem, ...) → kt.MenuItemToggle: the first item is selected; values that are not objects are skipped, a table of items too
int toggleCreate(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc < 1) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.MenuItemToggle:create", argc, 1);
  Vector<MenuItem*> items;
  if (!collectItems(L, 2, &items)) return luaInvalidArguments(L, "tolua_kite_MenuItemToggle_create");
  MenuItemToggle* toggle = MenuItemToggle::create();
  if (!toggle) return 0;
  for (MenuItem* item : items) toggle->addSubItem(item);
  toggle->setSelectedIndex(0);
  object_to_luaval(L, "kt.MenuItemToggle", toggle);
  return 1;
}

// lua-form kt.MenuItemSprite:create (kt.Node normal, kt.Node selected, [kt.Node disabled]) → kt.MenuItemSprite
int spriteItemCreate(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 2 && argc != 3) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.MenuItemSprite:create", argc, 3);
  bool ok = true;
  Node* normal = nodeArg(L, 2, &ok);
  Node* selected = nodeArg(L, 3, &ok);
  Node* disabled = argc == 3 ? nodeArg(L, 4, &ok) : nullptr;
  if (!ok) return luaInvalidArguments(L, "tolua_kite_MenuItemSprite_create");
  object_to_luaval(L, "kt.MenuItemSprite", MenuItemSprite::create(normal, selected, disabled));
  return 1;
}

// lua-form kt.MenuItemFont:create (string text) → kt.MenuItemFont
int fontItemCreate(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.MenuItemFont:create", argc, 1);
  object_to_luaval(L, "kt.MenuItemFont", MenuItemFont::create(textArg(L, 2)));
  return 1;
}

// lua-form kt.MenuItemLabel:create (kt.Node label) → kt.MenuItemLabel
int labelItemCreate(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.MenuItemLabel:create", argc, 1);
  bool ok = true;
  Node* label = nodeArg(L, 2, &ok);
  if (!ok) return luaInvalidArguments(L, "tolua_kite_MenuItemLabel_create");
  object_to_luaval(L, "kt.MenuItemLabel", MenuItemLabel::create(label));
  return 1;
}

// lua-form kt.MenuItemImage:create () → kt.MenuItemImage · (string normalImage, string selectedImage, [string disabledImage]) → kt.MenuItemImage
int imageItemCreate(lua_State* L) {
  const int argc = luaMethodArgCount(L);
  MenuItemImage* item = nullptr;
  if (argc == 0) item = MenuItemImage::create();
  else if (argc == 2) item = MenuItemImage::create(textArg(L, 2), textArg(L, 3));
  else if (argc == 3) item = MenuItemImage::create(textArg(L, 2), textArg(L, 3), textArg(L, 4));
  else return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.MenuItemImage:create", argc, 0);
  object_to_luaval(L, "kt.MenuItemImage", item);
  return 1;
}

// ---- tap handlers ----

// lua-form kt.MenuItem:registerScriptTapHandler (function (tag, item))
int registerTapHandler(lua_State* L) {
  auto* item = luaHookSelf<MenuItem>(L, "kt.MenuItem", "tolua_kite_MenuItem_registerScriptTapHandler");
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.MenuItem:registerScriptTapHandler", argc, 1);
  ScriptHandlerMgr::getInstance()->addObjectHandler(item, toluafix_ref_function(L, 2, 0),
                                                    ScriptHandlerMgr::HandlerType::MENU_CLICKED);
  return 0;
}

// lua-form kt.MenuItem:unregisterScriptTapHandler ()
int unregisterTapHandler(lua_State* L) {
  auto* item = luaHookSelf<MenuItem>(L, "kt.MenuItem", "tolua_kite_MenuItem_unregisterScriptTapHandler");
  const int argc = luaMethodArgCount(L);
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_NL, "kt.MenuItem:unregisterScriptTapHandler", argc, 0);
  ScriptHandlerMgr::getInstance()->removeObjectHandler(item, ScriptHandlerMgr::HandlerType::MENU_CLICKED);
  return 0;
}

}  // namespace

void luaAddMenuHooks(lua_State* L) {
  luaAddEntries(L, "kt.MenuItem",
                {{"registerScriptTapHandler", luaGuarded<registerTapHandler>},
                 {"unregisterScriptTapHandler", luaGuarded<unregisterTapHandler>}});
  luaAddEntries(L, "kt.MenuItemImage", {{"create", luaGuarded<imageItemCreate>}});
  luaAddEntries(L, "kt.MenuItemLabel", {{"create", luaGuarded<labelItemCreate>}});
  luaAddEntries(L, "kt.MenuItemFont", {{"create", luaGuarded<fontItemCreate>}});
  luaAddEntries(L, "kt.MenuItemSprite", {{"create", luaGuarded<spriteItemCreate>}});
  luaAddEntries(L, "kt.MenuItemToggle", {{"create", luaGuarded<toggleCreate>}});
  luaAddEntries(L, "kt.Menu",
                {{"create", luaGuarded<menuCreate>},
                 {"alignItemsInRows", luaGuarded<alignItemsInRows>},
                 {"alignItemsInColumns", luaGuarded<alignItemsInColumns>}});
}

}  // namespace kite
