// Class tables of the extension controls: kt.Control (base kt.Layer) and the
// eight controls on it. The control event handlers are hand-written
// (manual/extension).
#pragma once

struct lua_State;

namespace kite {
// The extension unit: module table kt, types "kt.X", functions lua_kite_extension_X_m.
struct LuaUnit;
extern const LuaUnit KT_LUA_UNIT_EXTENSION;
}  // namespace kite

int lua_register_kite_extension_Control(lua_State* L);
int lua_register_kite_extension_ControlButton(lua_State* L);
int lua_register_kite_extension_ControlHuePicker(lua_State* L);
int lua_register_kite_extension_ControlSaturationBrightnessPicker(lua_State* L);
int lua_register_kite_extension_ControlColourPicker(lua_State* L);
int lua_register_kite_extension_ControlPotentiometer(lua_State* L);
int lua_register_kite_extension_ControlSlider(lua_State* L);
int lua_register_kite_extension_ControlStepper(lua_State* L);
int lua_register_kite_extension_ControlSwitch(lua_State* L);
