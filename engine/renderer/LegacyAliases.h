// Names of the older programming interface kept for the legacy script
// bindings: model-view stack functions and constant aliases.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Mat4.h"
#include "foundation/Types.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"

namespace kite {

// Act on the director's stack of the current legacy stack type (model-view).
void kmGLPushMatrix();
// Pops the top of the director's model-view stack.
void kmGLPopMatrix();
// Replaces the top of the model-view stack with *pIn; a null pointer does nothing.
void kmGLLoadMatrix(const Mat4* pIn);
// Builds a translation by (x, y, z) and hands it to the director's multiplyMatrix for the
// model-view stack.
void kmGLTranslatef(float x, float y, float z);

// Defined in LegacyAliases.cpp with literal zero values.
extern const Vec2 KTPointZero;
extern const Size KTSizeZero;
extern const Rect KTRectZero;

extern const Color3B ktWHITE;
extern const Color3B ktYELLOW;
extern const Color3B ktGREEN;
extern const Color3B ktBLUE;
extern const Color3B ktRED;
extern const Color3B ktMAGENTA;
extern const Color3B ktBLACK;
extern const Color3B ktORANGE;
extern const Color3B ktGRAY;

// Holds 1 and 0, the values of GL_ONE and GL_ZERO, the pair for which GL::blendFunc disables
// blending.
extern const BlendFunc kKTBlendFuncDisable;

// Each of these shares its pointer with the matching GLProgram name constant.
extern const char* const kKTShader_PositionTextureColor;
extern const char* const kKTShader_PositionTextureColorAlphaTest;
extern const char* const kKTShader_PositionColor;
extern const char* const kKTShader_PositionTexture;
extern const char* const kKTShader_PositionTexture_uColor;
extern const char* const kKTShader_PositionTextureA8Color;
extern const char* const kKTShader_Position_uColor;
extern const char* const kKTShader_PositionLengthTexureColor;

extern const char* const kKTUniformPMatrix_s;
extern const char* const kKTUniformMVMatrix_s;
extern const char* const kKTUniformMVPMatrix_s;
extern const char* const kKTUniformTime_s;
extern const char* const kKTUniformSinTime_s;
extern const char* const kKTUniformCosTime_s;
extern const char* const kKTUniformRandom01_s;
extern const char* const kKTUniformSampler_s;
extern const char* const kKTUniformAlphaTestValue;

extern const char* const kKTAttributeNameColor;
extern const char* const kKTAttributeNamePosition;
extern const char* const kKTAttributeNameTexCoord;

// Unit vectors along the axes, plus the zero vector.
extern const Vec3 KM_VEC3_NEG_Z;
extern const Vec3 KM_VEC3_POS_Z;
extern const Vec3 KM_VEC3_POS_Y;
extern const Vec3 KM_VEC3_NEG_Y;
extern const Vec3 KM_VEC3_NEG_X;
extern const Vec3 KM_VEC3_POS_X;
extern const Vec3 KM_VEC3_ZERO;

extern const Vec2 KM_VEC2_POS_Y;
extern const Vec2 KM_VEC2_NEG_Y;
extern const Vec2 KM_VEC2_NEG_X;
extern const Vec2 KM_VEC2_POS_X;
extern const Vec2 KM_VEC2_ZERO;

}  // namespace kite
