/*
 * Builds the ktui module in one pass. luaBeginModule opens the unit's table, and each
 * lua_register_kite_ui_X call adds one class table to it. luaEndModule then closes the unit. Every
 * call shares KT_LUA_UNIT_UI, so all classes land under the same ktui prefix.
 */
#include "scripting/lua-bindings/classes/lua_kite_ui.h"

#include "scripting/lua-bindings/classes/lua_kite_ui_Widget.h"
#include "scripting/lua-bindings/classes/lua_kite_ui_containers.h"
#include "scripting/lua-bindings/classes/lua_kite_ui_text.h"
#include "scripting/lua-bindings/classes/lua_kite_ui_widgets.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

// Bases before their subclasses; otherwise the order is the module's own.
int register_all_kite_ui(lua_State* L) {
  // Opens the unit before any class is added; the luaEndModule call at the end pairs with it.
  kite::luaBeginModule(L, kite::KT_LUA_UNIT_UI);
  // Widget comes first because Layout and, through it, the containers name it as base. For
  // example, ListView's chain is ScrollView, then Layout, then Widget, and all three are entered
  // before it.
  lua_register_kite_ui_Widget(L);
  lua_register_kite_ui_Layout(L);
  lua_register_kite_ui_RelativeBox(L);
  lua_register_kite_ui_AbstractCheckButton(L);
  lua_register_kite_ui_CheckBox(L);
  lua_register_kite_ui_TextAtlas(L);
  lua_register_kite_ui_TextBMFont(L);
  lua_register_kite_ui_LoadingBar(L);
  lua_register_kite_ui_TextField(L);
  lua_register_kite_ui_Scale9Sprite(L);
  lua_register_kite_ui_RichElement(L);
  lua_register_kite_ui_RichElementCustomNode(L);
  lua_register_kite_ui_VBox(L);
  lua_register_kite_ui_Slider(L);
  lua_register_kite_ui_RadioButtonGroup(L);
  lua_register_kite_ui_ScrollView(L);
  lua_register_kite_ui_ListView(L);
  lua_register_kite_ui_LayoutComponent(L);
  lua_register_kite_ui_Button(L);
  lua_register_kite_ui_LayoutParameter(L);
  lua_register_kite_ui_LinearLayoutParameter(L);
  lua_register_kite_ui_RadioButton(L);
  lua_register_kite_ui_ImageView(L);
  lua_register_kite_ui_HBox(L);
  lua_register_kite_ui_RichElementText(L);
  lua_register_kite_ui_PageView(L);
  lua_register_kite_ui_Helper(L);
  lua_register_kite_ui_EditBox(L);
  lua_register_kite_ui_Text(L);
  lua_register_kite_ui_RichText(L);
  lua_register_kite_ui_RichElementImage(L);
  lua_register_kite_ui_RelativeLayoutParameter(L);
  kite::luaEndModule(L, kite::KT_LUA_UNIT_UI);
  // Returns 1 whatever the register calls returned; their results are discarded.
  return 1;
}
