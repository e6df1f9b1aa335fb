/*
 * Registers the extension classes from the controls, particle, updater and view files into module
 * table kt. They are registered one after another between luaBeginModule and luaEndModule of the
 * extension unit, and the function returns 1 without reading the per-class results.
 */
#include "scripting/lua-bindings/classes/lua_kite_extension.h"

#include "scripting/lua-bindings/classes/lua_kite_extension_controls.h"
#include "scripting/lua-bindings/classes/lua_kite_extension_particles3d.h"
#include "scripting/lua-bindings/classes/lua_kite_extension_updaters.h"
#include "scripting/lua-bindings/classes/lua_kite_extension_views.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

// Bases before their subclasses; otherwise the order is the module's own.
int register_all_kite_extension(lua_State* L) {
  kite::luaBeginModule(L, kite::KT_LUA_UNIT_EXTENSION);
  lua_register_kite_extension_AssetsManagerEx(L);
  lua_register_kite_extension_ParticleSystem3D(L);
  // Control comes ahead of the eight controls built on it, and ParticleSystem3D comes ahead of
  // PUParticleSystem3D.
  lua_register_kite_extension_Control(L);
  lua_register_kite_extension_ControlHuePicker(L);
  lua_register_kite_extension_TableViewCell(L);
  lua_register_kite_extension_ControlStepper(L);
  lua_register_kite_extension_AssetsManager(L);
  lua_register_kite_extension_ControlColourPicker(L);
  lua_register_kite_extension_PUParticleSystem3D(L);
  lua_register_kite_extension_ControlButton(L);
  lua_register_kite_extension_ControlSlider(L);
  lua_register_kite_extension_ControlSaturationBrightnessPicker(L);
  lua_register_kite_extension_ScrollView(L);
  lua_register_kite_extension_Manifest(L);
  lua_register_kite_extension_ControlPotentiometer(L);
  lua_register_kite_extension_EventAssetsManagerEx(L);
  lua_register_kite_extension_TableView(L);
  lua_register_kite_extension_EventListenerAssetsManagerEx(L);
  lua_register_kite_extension_ControlSwitch(L);
  kite::luaEndModule(L, kite::KT_LUA_UNIT_EXTENSION);
  return 1;
}
