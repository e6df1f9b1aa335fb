// Class tables of the timeline half of kts: the key frames, the action
// timeline with its timelines, tag record, node and cache, and the bone and
// skeleton nodes. lua_kite_studio places them in the kts order.
#pragma once

struct lua_State;

namespace kite {
class LuaClass;
const LuaClass& luaClassStudioFrame();
const LuaClass& luaClassStudioSkewFrame();
const LuaClass& luaClassStudioBoneNode();
}  // namespace kite

int lua_register_kite_studio_Frame(lua_State* L);
int lua_register_kite_studio_BlendFuncFrame(lua_State* L);
int lua_register_kite_studio_ScaleFrame(lua_State* L);
int lua_register_kite_studio_InnerActionFrame(lua_State* L);
int lua_register_kite_studio_ColorFrame(lua_State* L);
int lua_register_kite_studio_SkewFrame(lua_State* L);
int lua_register_kite_studio_RotationSkewFrame(lua_State* L);
int lua_register_kite_studio_VisibleFrame(lua_State* L);
int lua_register_kite_studio_PositionFrame(lua_State* L);
int lua_register_kite_studio_RotationFrame(lua_State* L);
int lua_register_kite_studio_EventFrame(lua_State* L);
int lua_register_kite_studio_ZOrderFrame(lua_State* L);
int lua_register_kite_studio_AlphaFrame(lua_State* L);
int lua_register_kite_studio_AnchorPointFrame(lua_State* L);
int lua_register_kite_studio_TextureFrame(lua_State* L);

int lua_register_kite_studio_ActionTimelineNode(lua_State* L);
int lua_register_kite_studio_ActionTimeline(lua_State* L);
int lua_register_kite_studio_ActionTimelineData(lua_State* L);
int lua_register_kite_studio_Timeline(lua_State* L);
int lua_register_kite_studio_ActionTimelineCache(lua_State* L);

int lua_register_kite_studio_BoneNode(lua_State* L);
int lua_register_kite_studio_SkeletonNode(lua_State* L);
