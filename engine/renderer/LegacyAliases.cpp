/*
 * Provides the older matrix and constant names for the legacy script bindings. The kmGL functions
 * forward to the director's model-view stack, because s_currentMode is never changed. The
 * constants are either literal values or copies of GLProgram's name pointers.
 */
#include "renderer/LegacyAliases.h"

#include "app/Director.h"
#include "renderer/GLProgram.h"

namespace kite {

namespace {
// Nothing changes it; the legacy functions always act on the model-view stack.
MATRIX_STACK_TYPE s_currentMode = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;
}  // namespace

void kmGLPushMatrix() { Director::getInstance()->pushMatrix(s_currentMode); }

void kmGLPopMatrix() { Director::getInstance()->popMatrix(s_currentMode); }

// A null matrix is ignored, and the stack is left unchanged.
void kmGLLoadMatrix(const Mat4* pIn) {
  if (!pIn) return;
  Director::getInstance()->loadMatrix(s_currentMode, *pIn);
}

void kmGLTranslatef(float x, float y, float z) {
  Mat4 mat;
  // Builds a pure translation matrix and passes it to the director's multiplyMatrix for the
  // model-view stack.
  Mat4::createTranslation(Vec3(x, y, z), &mat);
  Director::getInstance()->multiplyMatrix(s_currentMode, mat);
}

// Written as literals equal to the library's constants, so their start-up
// order across files does not matter.
const Vec2 KTPointZero(0.0f, 0.0f);
const Size KTSizeZero(0.0f, 0.0f);
const Rect KTRectZero(0.0f, 0.0f, 0.0f, 0.0f);

const Color3B ktWHITE(255, 255, 255);
const Color3B ktYELLOW(255, 255, 0);
const Color3B ktGREEN(0, 255, 0);
const Color3B ktBLUE(0, 0, 255);
const Color3B ktRED(255, 0, 0);
const Color3B ktMAGENTA(255, 0, 255);
const Color3B ktBLACK(0, 0, 0);
const Color3B ktORANGE(255, 127, 0);
const Color3B ktGRAY(166, 166, 166);

// Holds 1 and 0, the values of GL_ONE and GL_ZERO; GL::blendFunc given that pair switches GL_BLEND
// off.
const BlendFunc kKTBlendFuncDisable = {1, 0};

// The program's name constants are constant-initialised, so copying them here
// at start-up is safe whatever the order of initialisation.
const char* const kKTShader_PositionTextureColor = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
// The legacy name ends in ColorAlphaTest, while the program constant it copies is the one named
// POSITION_TEXTURE_ALPHA_TEST.
const char* const kKTShader_PositionTextureColorAlphaTest = GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
const char* const kKTShader_PositionColor = GLProgram::SHADER_NAME_POSITION_COLOR;
const char* const kKTShader_PositionTexture = GLProgram::SHADER_NAME_POSITION_TEXTURE;
const char* const kKTShader_PositionTexture_uColor = GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR;
const char* const kKTShader_PositionTextureA8Color = GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
const char* const kKTShader_Position_uColor = GLProgram::SHADER_NAME_POSITION_U_COLOR;
const char* const kKTShader_PositionLengthTexureColor = GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;

// Each alias holds the same pointer as its GLProgram constant, so the legacy and current names
// share one string.
const char* const kKTUniformPMatrix_s = GLProgram::UNIFORM_NAME_P_MATRIX;
const char* const kKTUniformMVMatrix_s = GLProgram::UNIFORM_NAME_MV_MATRIX;
const char* const kKTUniformMVPMatrix_s = GLProgram::UNIFORM_NAME_MVP_MATRIX;
const char* const kKTUniformTime_s = GLProgram::UNIFORM_NAME_TIME;
const char* const kKTUniformSinTime_s = GLProgram::UNIFORM_NAME_SIN_TIME;
const char* const kKTUniformCosTime_s = GLProgram::UNIFORM_NAME_COS_TIME;
const char* const kKTUniformRandom01_s = GLProgram::UNIFORM_NAME_RANDOM01;
// The single legacy sampler name copies the constant for sampler 0.
const char* const kKTUniformSampler_s = GLProgram::UNIFORM_NAME_SAMPLER0;
const char* const kKTUniformAlphaTestValue = GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE;

const char* const kKTAttributeNameColor = GLProgram::ATTRIBUTE_NAME_COLOR;
const char* const kKTAttributeNamePosition = GLProgram::ATTRIBUTE_NAME_POSITION;
const char* const kKTAttributeNameTexCoord = GLProgram::ATTRIBUTE_NAME_TEX_COORD;

// Unit vectors along each axis, plus the zero vector.
const Vec3 KM_VEC3_NEG_Z(0, 0, -1);
const Vec3 KM_VEC3_POS_Z(0, 0, 1);
const Vec3 KM_VEC3_POS_Y(0, 1, 0);
const Vec3 KM_VEC3_NEG_Y(0, -1, 0);
const Vec3 KM_VEC3_NEG_X(-1, 0, 0);
const Vec3 KM_VEC3_POS_X(1, 0, 0);
const Vec3 KM_VEC3_ZERO(0, 0, 0);

const Vec2 KM_VEC2_POS_Y(0, 1);
const Vec2 KM_VEC2_NEG_Y(0, -1);
const Vec2 KM_VEC2_NEG_X(-1, 0);
const Vec2 KM_VEC2_POS_X(1, 0);
const Vec2 KM_VEC2_ZERO(0, 0);

}  // namespace kite
