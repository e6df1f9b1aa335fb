#include "renderer/GLStateCache.h"

#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "support/GLCallRecorder.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

using test::GLCallRecorder;
using GLStateCacheTest = test::GLTest;

// A program made current once costs one call; deleting it forgets it.
TEST_F(GLStateCacheTest, ProgramIsSetOnceAndForgottenOnDelete) {
  GLuint program = glCreateProgram();
  GLCallRecorder calls;
  GL::useProgram(program);
  GL::useProgram(program);
  EXPECT_EQ(calls.count("glUseProgram"), 1);
  GL::deleteProgram(program);
  GLuint again = glCreateProgram();
  GL::useProgram(again);
  EXPECT_EQ(calls.count("glUseProgram"), 2);
  GL::useProgram(0);
  GL::deleteProgram(again);
}

// (one, zero) switches blending off; a repeat is free; another pair turns it on.
TEST_F(GLStateCacheTest, BlendFunction) {
  GLCallRecorder calls;
  GL::blendFunc(GL_ONE, GL_ZERO);
  EXPECT_EQ(calls.count("glDisable"), 1);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GL::blendFunc(GL_ONE, GL_ZERO);
  EXPECT_EQ(calls.total(), 1);
  GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(calls.count("glEnable"), 1);
  EXPECT_EQ(calls.count("glBlendFunc"), 1);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

// Units: one active-unit switch per change, slots cleared by delete, and
// units beyond the tracked table or the GL's count refused.
TEST_F(GLStateCacheTest, TextureUnits) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  GLCallRecorder calls;
  GL::bindTexture2DN(1, texture);
  GL::bindTexture2DN(1, texture);
  EXPECT_EQ(calls.count("glActiveTexture"), 1);
  EXPECT_EQ(calls.count("glBindTexture"), 1);
  GL::bindTexture2DN(0, texture);
  EXPECT_EQ(calls.count("glActiveTexture"), 2);
  EXPECT_EQ(calls.count("glBindTexture"), 2);

  GL::deleteTexture(texture);
  calls.clear();
  GL::bindTexture2DN(0, texture);
  GL::bindTexture2DN(1, texture);
  EXPECT_EQ(calls.count("glBindTexture"), 2);

  test::LogCapture log;
  calls.clear();
  GL::bindTexture2DN(16, texture);
  GL::bindTexture2DN(1000, texture);
  EXPECT_EQ(calls.total(), 0);
  EXPECT_TRUE(log.contains("texture unit 16"));
}

// Only attribute arrays whose bit changes are switched.
TEST_F(GLStateCacheTest, VertexAttribMask) {
  GL::enableVertexAttribs(0b011);
  GLCallRecorder calls;
  GL::enableVertexAttribs(0b101);
  EXPECT_EQ(calls.count("glEnableVertexAttribArray"), 1);
  EXPECT_EQ(calls.count("glDisableVertexAttribArray"), 1);
  GLint enabled = 0;
  glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  EXPECT_EQ(enabled, GL_TRUE);
  glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  EXPECT_EQ(enabled, GL_FALSE);
  GL::enableVertexAttribs(0);
}

// After invalidation the next program and blend requests reach GL again.
TEST_F(GLStateCacheTest, InvalidateForgetsShadows) {
  GL::useProgram(0);
  GL::blendFunc(GL_ONE, GL_ZERO);
  GL::invalidateStateCache();
  GLCallRecorder calls;
  GL::useProgram(0);
  GL::blendFunc(GL_ONE, GL_ZERO);
  EXPECT_EQ(calls.count("glUseProgram"), 1);
  EXPECT_EQ(calls.count("glDisable"), 1);
}

// The GL facts reach the configuration; llvmpipe offers the OES vertex arrays.
TEST_F(GLStateCacheTest, CapabilitiesGathered) {
  Configuration* conf = Configuration::getInstance();
  conf->gatherGPUInfo();
  EXPECT_GT(conf->getMaxTextureSize(), 0);
  EXPECT_GE(conf->getMaxTextureUnits(), 8);
  EXPECT_FALSE(conf->getValue("gl.vendor").asString().empty());
  EXPECT_TRUE(conf->checkForGLExtension("GL_OES_vertex_array_object"));
  EXPECT_TRUE(conf->supportsShareableVAO());
}

}  // namespace
}  // namespace kite
