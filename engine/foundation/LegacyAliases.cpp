#include "foundation/LegacyAliases.h"

#include "foundation/Director.h"

namespace kite {

namespace {
// Nothing changes it; the legacy functions always act on the model-view stack.
MATRIX_STACK_TYPE s_currentMode = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;
}  // namespace

void kmGLPushMatrix() { Director::getInstance()->pushMatrix(s_currentMode); }

void kmGLPopMatrix() { Director::getInstance()->popMatrix(s_currentMode); }

void kmGLLoadMatrix(const Mat4* pIn) {
  if (!pIn) return;
  Director::getInstance()->loadMatrix(s_currentMode, *pIn);
}

void kmGLTranslatef(float x, float y, float z) {
  Mat4 mat;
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

const BlendFunc kKTBlendFuncDisable = {1, 0};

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
