/*
 * Checks that the kmGL* matrix functions act on the Director's model-view stack, and that the kt*,
 * kKT*, KT* and KM_* aliases equal the constants and names they mirror. Plain gtest is used with
 * no GL fixture. The first test tears the director down when it is done.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/LegacyAliases.h"

using namespace kite;

namespace {

// Push, translate and pop leave the model-view top as it was.
TEST(LegacyAliasesTest, MatrixFunctionsActOnModelView) {
  Director* director = Director::getInstance();
  Mat4 start;
  Mat4::createTranslation(1, 1, 1, &start);
  kmGLLoadMatrix(&start);

  kmGLPushMatrix();
  // Starting from a translation of (1, 1, 1), adding (10, 20, 0) puts 11 and 21 in elements 12 and
  // 13, the translation column.
  kmGLTranslatef(10, 20, 0);
  Mat4 moved = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  EXPECT_FLOAT_EQ(moved.m[12], 11.0f);
  EXPECT_FLOAT_EQ(moved.m[13], 21.0f);
  kmGLPopMatrix();
  // Popping must restore the pushed matrix byte for byte.
  EXPECT_EQ(memcmp(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW).m, start.m,
                   sizeof(start.m)),
            0);

  // end() plus one mainLoop() pass destroys the director, so the next test starts without one.
  director->end();
  director->mainLoop();
}

// The aliases equal the constants they stand for.
TEST(LegacyAliasesTest, AliasesMatchConstants) {
  EXPECT_EQ(ktORANGE, Color3B::ORANGE);
  EXPECT_EQ(ktGRAY, Color3B::GRAY);
  EXPECT_EQ(ktMAGENTA, Color3B::MAGENTA);
  EXPECT_EQ(kKTBlendFuncDisable.src, BlendFunc::DISABLE.src);
  EXPECT_EQ(kKTBlendFuncDisable.dst, BlendFunc::DISABLE.dst);
  EXPECT_EQ(KTRectZero.size.width, 0.0f);
  EXPECT_EQ(KM_VEC3_NEG_Z.z, -1.0f);
  EXPECT_EQ(KM_VEC2_NEG_X.x, -1.0f);
  EXPECT_STREQ(kKTShader_PositionColor, GLProgram::SHADER_NAME_POSITION_COLOR);
  EXPECT_STREQ(kKTShader_PositionLengthTexureColor, GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
  EXPECT_STREQ(kKTUniformSampler_s, GLProgram::UNIFORM_NAME_SAMPLER0);
  EXPECT_STREQ(kKTAttributeNameTexCoord, GLProgram::ATTRIBUTE_NAME_TEX_COORD);
}

}  // namespace
