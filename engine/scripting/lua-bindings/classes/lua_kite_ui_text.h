// Class tables of ktui's text input and rich text: ktui.TextField and
// ktui.EditBox (base ktui.Widget), ktui.RichText (base ktui.Widget) and its
// elements (ktui.RichElement on kt.Ref, the text, image and custom-node
// kinds on it). The listeners and the edit box's handler are hand-written
// (manual/ui).
#pragma once

struct lua_State;

int lua_register_kite_ui_TextField(lua_State* L);
int lua_register_kite_ui_EditBox(lua_State* L);
int lua_register_kite_ui_RichElement(lua_State* L);
int lua_register_kite_ui_RichElementText(lua_State* L);
int lua_register_kite_ui_RichElementImage(lua_State* L);
int lua_register_kite_ui_RichElementCustomNode(lua_State* L);
int lua_register_kite_ui_RichText(lua_State* L);
