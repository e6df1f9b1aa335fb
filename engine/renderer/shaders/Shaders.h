// The built-in shader sources, compiled in from the .vert and .frag files
// beside this header (see cmake/EmbedShaders.cmake).
#pragma once

namespace kite {

// Each name is a pointer to one shader's source text. extern makes each line a declaration only,
// so every file that includes this header shares one definition and holds no copy of the text.
extern const char* kt3D_Color_frag;
extern const char* kt3D_ColorNormal_frag;
extern const char* kt3D_ColorNormalTex_frag;
extern const char* kt3D_ColorTex_frag;
// The ending gives the stage: a name ending in _vert holds vertex shader source, and one ending in
// _frag holds fragment shader source. The kt3D_ prefix groups the 3D ones.
extern const char* kt3D_Particle_vert;
extern const char* kt3D_Particle_color_frag;
extern const char* kt3D_Particle_tex_frag;
extern const char* kt3D_PositionNormalTex_vert;
extern const char* kt3D_PositionTex_vert;
extern const char* kt3D_SkinPositionNormalTex_vert;
extern const char* kt3D_SkinPositionTex_vert;
extern const char* kt3D_Skybox_frag;
extern const char* kt3D_Skybox_vert;
extern const char* kt3D_Terrain_frag;
extern const char* kt3D_Terrain_vert;
extern const char* ktCameraClear_frag;
extern const char* ktCameraClear_vert;
// Names do not pair one to one by stem: ktLabel_vert has no ktLabel_frag, and no vertex source
// shares a stem with any of the four label fragment sources after it.
extern const char* ktLabel_vert;
extern const char* ktLabelDistanceFieldGlow_frag;
extern const char* ktLabelDistanceFieldNormal_frag;
extern const char* ktLabelNormal_frag;
extern const char* ktLabelOutline_frag;
extern const char* ktPositionColor_frag;
extern const char* ktPositionColor_vert;
extern const char* ktPositionColorLengthTexture_frag;
extern const char* ktPositionColorLengthTexture_vert;
extern const char* ktPositionColorTextureAsPointsize_vert;
extern const char* ktPositionTexture_frag;
extern const char* ktPositionTexture_vert;
extern const char* ktPositionTextureA8Color_frag;
extern const char* ktPositionTextureA8Color_vert;
extern const char* ktPositionTextureColor_frag;
extern const char* ktPositionTextureColor_vert;
extern const char* ktPositionTextureColorAlphaTest_frag;
extern const char* ktPositionTextureColor_noMVP_frag;
extern const char* ktPositionTextureColor_noMVP_vert;
extern const char* ktPositionTexture_GrayScale_frag;
extern const char* ktPositionTexture_uColor_frag;
extern const char* ktPositionTexture_uColor_vert;
extern const char* ktPosition_uColor_frag;
extern const char* ktPosition_uColor_vert;

}  // namespace kite
