/*
 * Lists the classes of the table kts and of the loader as name and registration-function pairs, in
 * the order they are registered. luaStudioClasses and luaStudioLoaderClasses wrap these arrays as
 * LuaClassList, and the two register_all functions register each list under its own unit.
 * register_kitestudio_module runs the generated registrations first and then the hand-written
 * additions, which attach entries to classes that must already exist. The custom GUI reader class
 * is registered last.
 */
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"

#include "scripting/lua-bindings/classes/lua_kite_studio_armature.h"
#include "scripting/lua-bindings/classes/lua_kite_studio_components.h"
#include "scripting/lua-bindings/classes/lua_kite_studio_readers.h"
#include "scripting/lua-bindings/classes/lua_kite_studio_timeline.h"
#include "scripting/lua-bindings/classes/lua_kite_studio_uiactions.h"
#include "scripting/lua-bindings/classes/lua_kite_studioloader.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio_armature_manual.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio_custom_reader.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studioloader_manual.h"

namespace kite {
namespace {

// The kts order.
const LuaClassSlot kStudioSlots[] = {
    {"kts.ActionTimelineNode", lua_register_kite_studio_ActionTimelineNode},
    {"kts.ActionFrame", lua_register_kite_studio_ActionFrame},
    {"kts.ActionRotationFrame", lua_register_kite_studio_ActionRotationFrame},
    {"kts.Frame", lua_register_kite_studio_Frame},
    {"kts.BlendFuncFrame", lua_register_kite_studio_BlendFuncFrame},
    {"kts.BoneNode", lua_register_kite_studio_BoneNode},
    {"kts.SkeletonNode", lua_register_kite_studio_SkeletonNode},
    {"kts.ScaleFrame", lua_register_kite_studio_ScaleFrame},
    {"kts.Tween", lua_register_kite_studio_Tween},
    {"kts.ContourData", lua_register_kite_studio_ContourData},
    {"kts.ComAudio", lua_register_kite_studio_ComAudio},
    {"kts.ActionTimeline", lua_register_kite_studio_ActionTimeline},
    {"kts.InnerActionFrame", lua_register_kite_studio_InnerActionFrame},
    {"kts.ActionTimelineData", lua_register_kite_studio_ActionTimelineData},
    {"kts.DisplayData", lua_register_kite_studio_DisplayData},
    {"kts.ArmatureDisplayData", lua_register_kite_studio_ArmatureDisplayData},
    {"kts.MovementData", lua_register_kite_studio_MovementData},
    {"kts.ArmatureDataManager", lua_register_kite_studio_ArmatureDataManager},
    {"kts.ColorFrame", lua_register_kite_studio_ColorFrame},
    {"kts.BatchNode", lua_register_kite_studio_BatchNode},
    {"kts.BaseData", lua_register_kite_studio_BaseData},
    {"kts.FrameData", lua_register_kite_studio_FrameData},
    {"kts.Timeline", lua_register_kite_studio_Timeline},
    {"kts.ComController", lua_register_kite_studio_ComController},
    {"kts.BoneData", lua_register_kite_studio_BoneData},
    {"kts.ComRender", lua_register_kite_studio_ComRender},
    {"kts.SkewFrame", lua_register_kite_studio_SkewFrame},
    {"kts.RotationSkewFrame", lua_register_kite_studio_RotationSkewFrame},
    {"kts.ParticleDisplayData", lua_register_kite_studio_ParticleDisplayData},
    {"kts.ActionFadeFrame", lua_register_kite_studio_ActionFadeFrame},
    {"kts.VisibleFrame", lua_register_kite_studio_VisibleFrame},
    {"kts.PositionFrame", lua_register_kite_studio_PositionFrame},
    {"kts.RotationFrame", lua_register_kite_studio_RotationFrame},
    {"kts.ArmatureData", lua_register_kite_studio_ArmatureData},
    {"kts.ActionObject", lua_register_kite_studio_ActionObject},
    {"kts.Skin", lua_register_kite_studio_Skin},
    {"kts.MovementBoneData", lua_register_kite_studio_MovementBoneData},
    {"kts.EventFrame", lua_register_kite_studio_EventFrame},
    {"kts.DisplayManager", lua_register_kite_studio_DisplayManager},
    {"kts.GUIReader", lua_register_kite_studio_GUIReader},
    {"kts.ArmatureAnimation", lua_register_kite_studio_ArmatureAnimation},
    {"kts.Armature", lua_register_kite_studio_Armature},
    {"kts.SpriteDisplayData", lua_register_kite_studio_SpriteDisplayData},
    {"kts.ActionManagerEx", lua_register_kite_studio_ActionManagerEx},
    {"kts.Bone", lua_register_kite_studio_Bone},
    {"kts.ZOrderFrame", lua_register_kite_studio_ZOrderFrame},
    {"kts.ActionTintFrame", lua_register_kite_studio_ActionTintFrame},
    {"kts.TextureData", lua_register_kite_studio_TextureData},
    {"kts.ActionMoveFrame", lua_register_kite_studio_ActionMoveFrame},
    {"kts.SceneReader", lua_register_kite_studio_SceneReader},
    {"kts.ActionTimelineCache", lua_register_kite_studio_ActionTimelineCache},
    {"kts.AlphaFrame", lua_register_kite_studio_AlphaFrame},
    {"kts.ComExtensionData", lua_register_kite_studio_ComExtensionData},
    {"kts.AnimationData", lua_register_kite_studio_AnimationData},
    {"kts.AnchorPointFrame", lua_register_kite_studio_AnchorPointFrame},
    {"kts.ActionScaleFrame", lua_register_kite_studio_ActionScaleFrame},
    {"kts.TextureFrame", lua_register_kite_studio_TextureFrame},
    {"kts.ComAttribute", lua_register_kite_studio_ComAttribute},
};

// A separate list because the loader belongs to the kt unit, not to kts.
const LuaClassSlot kStudioLoaderSlots[] = {
    {"kt.StudioLoader", lua_register_kite_studioloader_StudioLoader},
};

}  // namespace

// The list keeps the array order, which is the order used at registration.
LuaClassList luaStudioClasses() { return luaClassList(kStudioSlots); }
LuaClassList luaStudioLoaderClasses() { return luaClassList(kStudioLoaderSlots); }

}  // namespace kite

// Registers every kts slot in array order under the studio unit and returns what luaRegisterSlots
// reports.
int register_all_kite_studio(lua_State* L) {
  return kite::luaRegisterSlots(L, kite::KT_LUA_UNIT_STUDIO, kite::luaStudioClasses());
}

// Registers the loader class in the table kt under its own unit.
int register_all_kite_studioloader(lua_State* L) {
  return kite::luaRegisterSlots(L, kite::KT_LUA_UNIT_STUDIOLOADER, kite::luaStudioLoaderClasses());
}

// The entry's steps in their order.
int register_kitestudio_module(lua_State* L) {
  // The order matters: the generated classes and the loader come first, because the manual steps
  // add entries to those classes. register_all_kite_studio_manual in turn ends with the timeline
  // additions, and the custom GUI reader is registered last.
  static const lua_CFunction steps[] = {register_all_kite_studio, register_all_kite_studioloader,
                                        register_all_kite_studio_manual, register_all_kite_studioloader_manual,
                                        lua_register_kite_studio_CustomGUIReader};
  // luaRunModuleSteps calls each step in turn with the same state.
  return kite::luaRunModuleSteps(L, steps);
}
