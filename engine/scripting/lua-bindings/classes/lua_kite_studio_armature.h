// The kts tables of armatures: the data records, the data manager, the
// armature with its animation, skins, tweens, display managers, bones and
// batch nodes. Each registration enters one class (its place in kts is kept
// by the studio unit's ordered list).
#pragma once

struct lua_State;

namespace kite {

int lua_register_kite_studio_ContourData(lua_State* L);
int lua_register_kite_studio_DisplayData(lua_State* L);
int lua_register_kite_studio_ArmatureDisplayData(lua_State* L);
int lua_register_kite_studio_MovementData(lua_State* L);
int lua_register_kite_studio_BaseData(lua_State* L);
int lua_register_kite_studio_FrameData(lua_State* L);
int lua_register_kite_studio_BoneData(lua_State* L);
int lua_register_kite_studio_ParticleDisplayData(lua_State* L);
int lua_register_kite_studio_ArmatureData(lua_State* L);
int lua_register_kite_studio_MovementBoneData(lua_State* L);
int lua_register_kite_studio_SpriteDisplayData(lua_State* L);
int lua_register_kite_studio_TextureData(lua_State* L);
int lua_register_kite_studio_AnimationData(lua_State* L);

int lua_register_kite_studio_ArmatureDataManager(lua_State* L);
int lua_register_kite_studio_Skin(lua_State* L);
int lua_register_kite_studio_ArmatureAnimation(lua_State* L);
int lua_register_kite_studio_Armature(lua_State* L);

int lua_register_kite_studio_Tween(lua_State* L);
int lua_register_kite_studio_BatchNode(lua_State* L);
int lua_register_kite_studio_DisplayManager(lua_State* L);
int lua_register_kite_studio_Bone(lua_State* L);

}  // namespace kite
