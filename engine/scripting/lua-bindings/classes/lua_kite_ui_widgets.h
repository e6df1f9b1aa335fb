// Class tables of ktui's leaf widgets (base ktui.Widget): the button, the
// check and radio buttons and the radio group, the image view, the text
// labels, the loading bar and the slider; and ktui.Helper (no base). The
// event listeners are hand-written (manual/ui).
#pragma once

struct lua_State;

int lua_register_kite_ui_Button(lua_State* L);
int lua_register_kite_ui_AbstractCheckButton(lua_State* L);
int lua_register_kite_ui_CheckBox(lua_State* L);
int lua_register_kite_ui_RadioButton(lua_State* L);
int lua_register_kite_ui_RadioButtonGroup(lua_State* L);
int lua_register_kite_ui_ImageView(lua_State* L);
int lua_register_kite_ui_Text(lua_State* L);
int lua_register_kite_ui_TextAtlas(lua_State* L);
int lua_register_kite_ui_TextBMFont(lua_State* L);
int lua_register_kite_ui_LoadingBar(lua_State* L);
int lua_register_kite_ui_Slider(lua_State* L);
int lua_register_kite_ui_Helper(lua_State* L);
