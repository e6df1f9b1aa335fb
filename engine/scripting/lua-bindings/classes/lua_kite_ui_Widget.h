// Class tables of ktui's base classes: the layout parameters (base kt.Ref),
// ktui.Widget (base kt.ProtectedNode), ktui.Layout and the three boxes.
// Listeners and margins are hand-written (manual/ui).
#pragma once

#include "ui/Widget.h"

struct lua_State;

namespace kite {
class LuaClass;
// The ktui unit: module table ktui, types "ktui.X", functions lua_kite_ui_X_m.
struct LuaUnit;
extern const LuaUnit KT_LUA_UNIT_UI;
const LuaClass& luaClassUiWidget();
const LuaClass& luaClassUiLayout();

// "new" of a widget class: the widget comes initialised, as create makes it,
// so its renderers exist before it is added, drawn or set.
template <class W>
W* luaNewWidget() {
  W* widget = new W();
  if (!static_cast<ui::Widget*>(widget)->init()) {
    delete widget;
    return nullptr;
  }
  widget->autorelease();
  return widget;
}
}  // namespace kite

// Defines lua_register_kite_ui_<Class> over a class table (in a source that
// includes the toolkit).
#define KT_UI_REGISTER(Class, table) \
  int lua_register_kite_ui_##Class(lua_State* L) { return kite::luaRegisterClass(L, table); }

int lua_register_kite_ui_LayoutParameter(lua_State* L);
int lua_register_kite_ui_LinearLayoutParameter(lua_State* L);
int lua_register_kite_ui_RelativeLayoutParameter(lua_State* L);
int lua_register_kite_ui_Widget(lua_State* L);
int lua_register_kite_ui_Layout(lua_State* L);
int lua_register_kite_ui_HBox(lua_State* L);
int lua_register_kite_ui_VBox(lua_State* L);
int lua_register_kite_ui_RelativeBox(lua_State* L);
