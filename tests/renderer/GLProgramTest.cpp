/*
 * Exercises shader programs and their cache against the live GL context that test::GLTest
 * provides. The areas covered are linking from source strings, failure logging, compile-time
 * defines, the per-program uniform cache, the built-in matrix uniform, the built-in program table,
 * configuration-driven relinking and lookup from shader files. Most tests build a program from the
 * two tint shaders with createWithByteArrays and make it current with use(). They then count GL
 * traffic with a GLCallRecorder, which sees only calls made while it exists. Tests that touch
 * GLProgramCache destroy the singleton first and last, so each starts from an empty cache and
 * leaves none behind.
 */
#include "renderer/GLProgram.h"

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "foundation/Mat4.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "foundation/EventDispatcher.h"
#include "renderer/GLProgramCache.h"
#include "support/GLCallRecorder.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using test::GLCallRecorder;
using GLProgramTest = test::GLTest;

// Uses KT_MVPMatrix without declaring it, so it compiles only with the declarations the program
// supplies. It is the one built-in this shader reads, which the MVP upload tests depend on.
const char* kTintVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying vec4 v_color;
void main() { gl_Position = KT_MVPMatrix * a_position; v_color = a_color; }
)";
// u_list is a two-element array, so the uniform table should record size 2 and an upload can grow
// from one vec4 to two. Every uniform feeds gl_FragColor, so the GL compiler keeps all of them
// active.
const char* kTintFragment = R"(
varying vec4 v_color;
uniform vec4 u_tint;
uniform vec4 u_list[2];
void main() { gl_FragColor = v_color * u_tint * u_list[0] * u_list[1]; }
)";

// The link records the attributes at their fixed locations and the user
// uniforms under bare names; built-ins are not user uniforms.
TEST_F(GLProgramTest, LinkRecordsAttributesAndUniforms) {
  GLProgram* program = GLProgram::createWithByteArrays(kTintVertex, kTintFragment);
  ASSERT_NE(program, nullptr);
  ASSERT_NE(program->getVertexAttrib("a_color"), nullptr);
  // The attributes sit at fixed slots: a_position at 0 and a_color at 1, whatever order the linker
  // would pick.
  EXPECT_EQ(program->getVertexAttrib("a_color")->index, 1u);
  EXPECT_EQ(program->getVertexAttrib("a_position")->index, 0u);
  ASSERT_NE(program->getUniform("u_list"), nullptr);
  EXPECT_EQ(program->getUniform("u_list")->size, 2);
  // KT_MVPMatrix is read by the shader but counts as a built-in, so it stays out of the user
  // uniform table.
  EXPECT_EQ(program->getUniform("KT_MVPMatrix"), nullptr);
  // A successful compile leaves the vertex log empty.
  EXPECT_EQ(program->getVertexShaderLog(), "");
}

// Compile and link failures return false / null and log GL's info log.
TEST_F(GLProgramTest, FailuresAreReported) {
  test::LogCapture log;
  // The fragment source has a syntax error, so creation returns null and the logged message
  // reports the compile failure.
  EXPECT_EQ(GLProgram::createWithByteArrays(kTintVertex, "void main() { oops }"), nullptr);
  EXPECT_TRUE(log.contains("does not compile"));

  log.clear();
  // Each stage compiles alone, but the fragment stage reads v_missing, which the vertex stage
  // never writes, so only the link step can fail.
  const char* needsVarying = "varying vec4 v_missing; void main() { gl_FragColor = v_missing; }";
  const char* noVarying = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
  // Built by hand rather than through createWithByteArrays, so that initWithByteArrays and link
  // can be checked one at a time. The reference from new is dropped with release at the end.
  auto* program = new GLProgram();
  ASSERT_TRUE(program->initWithByteArrays(noVarying, needsVarying));
  EXPECT_FALSE(program->link());
  EXPECT_TRUE(log.contains("does not link"));
  program->release();
}

// Defines become "#define" lines ahead of the source.
TEST_F(GLProgramTest, CompileTimeDefines) {
  // For this source to compile, the define string must yield two #define lines, one per
  // ';'-separated piece. vec4(RED, GREEN) then becomes vec4(1.0, 0.0, 0.0, 1.0).
  const char* fragment = "void main() { gl_FragColor = vec4(RED, GREEN); }";
  EXPECT_NE(GLProgram::createWithByteArrays(kTintVertex, fragment, "RED 1.0;GREEN 0.0, 0.0, 1.0"),
            nullptr);
}

// Uniforms reach GL only when their bytes change; a longer array grows the cache.
TEST_F(GLProgramTest, UniformCacheSendsOnlyChanges) {
  GLProgram* program = GLProgram::createWithByteArrays(kTintVertex, kTintFragment);
  ASSERT_NE(program, nullptr);
  program->use();
  // Locations come from the uniform table after use(), because glUniform calls go to the program
  // that is current.
  const int32_t tint = program->getUniform("u_tint")->location;
  const int32_t list = program->getUniform("u_list")->location;
  // Created after setup, so only the uniform calls below are counted.
  GLCallRecorder calls;
  program->setUniformLocationWith4f(tint, 1, 2, 3, 4);
  // Same four floats again: the cache absorbs this call, so GL sees one glUniform4f.
  program->setUniformLocationWith4f(tint, 1, 2, 3, 4);
  EXPECT_EQ(calls.count("glUniform4f"), 1);
  // Changing only the last component, from 4 to 5, is enough to send again.
  program->setUniformLocationWith4f(tint, 1, 2, 3, 5);
  EXPECT_EQ(calls.count("glUniform4f"), 2);

  const float one[4] = {1, 1, 1, 1};
  const float two[8] = {1, 1, 1, 1, 2, 2, 2, 2};
  program->setUniformLocationWith4fv(list, one, 1);
  program->setUniformLocationWith4fv(list, two, 2);
  // The sequence sends one vec4, then two, which forces the cache to grow, then one again. The
  // third call matches the first four cached floats (1, 1, 1, 1), so GL sees two uploads in all.
  program->setUniformLocationWith4fv(list, one, 1);
  EXPECT_EQ(calls.count("glUniform4fv"), 2);

  calls.clear();
  // Location -1 names no uniform, so the setter makes no GL call of any kind.
  program->setUniformLocationWith1f(-1, 3.0f);
  EXPECT_EQ(calls.total(), 0);
}

// Only the MVP built-in is used: one upload per changed matrix, none when unchanged.
TEST_F(GLProgramTest, BuiltinsOnlyWhenUsedAndChanged) {
  GLProgram* program = GLProgram::createWithByteArrays(kTintVertex, kTintFragment);
  ASSERT_NE(program, nullptr);
  program->use();
  // The projection is reset to identity so the MVP depends only on the model-view passed in.
  Director::getInstance()->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  Mat4 modelView;
  GLCallRecorder calls;
  // The tint program reads only KT_MVPMatrix, so exactly one glUniform* call is made, and it is
  // the matrix.
  program->setUniformsForBuiltins(modelView);
  EXPECT_EQ(calls.count("glUniformMatrix4fv"), 1);
  EXPECT_EQ(calls.countPrefix("glUniform"), 1);
  // The same identity model-view again uploads nothing.
  program->setUniformsForBuiltins(modelView);
  EXPECT_EQ(calls.count("glUniformMatrix4fv"), 1);
  // A translation changes the product, so the next call uploads a second time.
  Mat4::createTranslation(1, 2, 3, &modelView);
  program->setUniformsForBuiltins(modelView);
  EXPECT_EQ(calls.count("glUniformMatrix4fv"), 2);
}

// A program kept past its director's end takes the matrices of the next director.
TEST_F(GLProgramTest, BuiltinsReadTheCurrentDirector) {
  GLProgram* program = GLProgram::createWithByteArrays(kTintVertex, kTintFragment);
  ASSERT_NE(program, nullptr);
  // The extra retain keeps the program alive through the director's teardown; the release at the
  // end pairs with it.
  program->retain();
  // end() followed by one mainLoop() pass tears the director down. The assertion confirms the
  // singleton is gone before a new one is created.
  Director::getInstance()->end();
  Director::getInstance()->mainLoop();
  ASSERT_FALSE(Director::hasInstance());

  Mat4 projection;
  Mat4::createScale(2, 3, 4, &projection);
  // getInstance() here creates a fresh director, whose projection is set to a scale of (2, 3, 4).
  Director::getInstance()->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, projection);
  program->use();
  // With an identity model-view the MVP equals the projection. The uploaded floats must therefore
  // match the new director's matrix, not anything kept from the first director.
  program->setUniformsForBuiltins(Mat4());
  float sent[16] = {};
  // Reads the value back from GL itself rather than from the program's cache, to see what actually
  // reached the driver.
  glGetUniformfv(program->getProgram(), glGetUniformLocation(program->getProgram(), "KT_MVPMatrix"), sent);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(sent[i], projection.m[i]) << i;
  program->release();
}

// Every built-in program links, has its GL program and is found without files.
TEST_F(GLProgramTest, BuiltinProgramsLink) {
  test::LogCapture log;
  // Dropping the cache first makes every built-in program compile and link inside this test, while
  // the log capture is watching.
  GLProgramCache::destroyInstance();
  GLProgramCache* cache = GLProgramCache::getInstance();
  const char* keys[] = {
      GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR,
      GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP,
      GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST,
      GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV,
      GLProgram::SHADER_NAME_POSITION_COLOR,
      GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE,
      GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP,
      GLProgram::SHADER_NAME_POSITION_TEXTURE,
      GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR,
      GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR,
      GLProgram::SHADER_NAME_POSITION_U_COLOR,
      GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR,
      GLProgram::SHADER_NAME_POSITION_GRAYSCALE,
      GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL,
      GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW,
      GLProgram::SHADER_NAME_LABEL_NORMAL,
      GLProgram::SHADER_NAME_LABEL_OUTLINE,
      GLProgram::SHADER_3D_POSITION,
      GLProgram::SHADER_3D_POSITION_TEXTURE,
      GLProgram::SHADER_3D_SKINPOSITION_TEXTURE,
      GLProgram::SHADER_3D_POSITION_NORMAL,
      GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE,
      GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE,
      GLProgram::SHADER_3D_PARTICLE_COLOR,
      GLProgram::SHADER_3D_PARTICLE_TEXTURE,
      GLProgram::SHADER_3D_SKYBOX,
      GLProgram::SHADER_3D_TERRAIN,
      GLProgram::SHADER_CAMERA_CLEAR,
  };
  for (const char* key : keys) {
    // Every built-in name must resolve to a program; its link status is then read from GL
    // directly.
    GLProgram* program = cache->getGLProgram(key);
    ASSERT_NE(program, nullptr) << key;
    GLint linked = GL_FALSE;
    glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE) << key;
  }
  // Any line logged during the loop, such as a compiler warning, fails the test and is reported
  // word for word.
  for (const std::string& line : log.lines()) ADD_FAILURE() << line;
  // The lit 3D program exposes the directional light colour uniform.
  EXPECT_NE(cache->getGLProgram(GLProgram::SHADER_3D_POSITION_NORMAL)
                ->getUniform("u_DirLightSourceColor"),
            nullptr);
  // The light macros must carry a point-light limit of 1; the trailing space is part of the
  // matched text.
  EXPECT_NE(cache->getShaderMacrosForLight().find("#define MAX_POINT_LIGHT_NUM 1 "),
            std::string::npos);
  GLProgramCache::destroyInstance();
}

// A loaded configuration rebuilds the three lit programs, and only those.
TEST_F(GLProgramTest, ConfigurationLoadedReloadsLitPrograms) {
  // A cache made while the director runs, whose dispatcher delivers.
  GLProgramCache::destroyInstance();
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  // The enabled flag is saved and restored at the end, so later tests find the dispatcher as it
  // was.
  const bool enabled = dispatcher->isEnabled();
  dispatcher->setEnabled(true);
  GLProgramCache* cache = GLProgramCache::getInstance();
  const char* lit[] = {GLProgram::SHADER_3D_POSITION_NORMAL, GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE,
                       GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE};
  for (const char* key : lit) {
    // reset() leaves the program id at 0, so a relinked program is easy to tell from an untouched
    // one.
    cache->getGLProgram(key)->reset();
    EXPECT_EQ(cache->getGLProgram(key)->getProgram(), 0u) << key;
  }
  GLProgram* unlit = cache->getGLProgram(GLProgram::SHADER_3D_POSITION);
  // An unlit program is reset too, to show that the event leaves it alone.
  unlit->reset();
  // Configuration::CONFIG_FILE_LOADED must relink exactly the three lit programs.
  dispatcher->dispatchCustomEvent(Configuration::CONFIG_FILE_LOADED);
  for (const char* key : lit) {
    GLProgram* program = cache->getGLProgram(key);
    GLint linked = GL_FALSE;
    ASSERT_NE(program->getProgram(), 0u) << key;
    glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE) << key;
    EXPECT_NE(program->getUniform("u_DirLightSourceColor"), nullptr) << key;
  }
  // Still 0, so the unlit program was not rebuilt.
  EXPECT_EQ(unlit->getProgram(), 0u);
  // A cache gone no longer listens.
  GLProgramCache::destroyInstance();
  // This dispatch follows destroyInstance and must not reach the destroyed cache; getting through
  // without a crash is the check.
  dispatcher->dispatchCustomEvent(Configuration::CONFIG_FILE_LOADED);
  dispatcher->setEnabled(enabled);
}

// A program from files compiles once; a missing pair is remembered as missing.
TEST_F(GLProgramTest, ProgramsFromFilesAreCached) {
  // Shader files go to shader/<name>.vsh and shader/<name>.fsh in a temp directory, and the search
  // paths point only there.
  test::TempDir dir;
  dir.write("shader/Water.vsh", kTintVertex);
  dir.write("shader/Water.fsh", kTintFragment);
  FileUtils* files = FileUtils::getInstance();
  // The previous search paths are saved and put back before the test ends.
  const std::vector<std::string> saved = files->getSearchPaths();
  files->setSearchPaths({dir.path()});

  GLProgramCache* cache = GLProgramCache::getInstance();
  GLProgram* water = cache->getGLProgram("Water");
  ASSERT_NE(water, nullptr);
  // A second lookup returns the same pointer, so the files were compiled once.
  EXPECT_EQ(cache->getGLProgram("Water"), water);

  // Lava's files do not exist yet, so the lookup fails.
  EXPECT_EQ(cache->getGLProgram("Lava"), nullptr);
  dir.write("shader/Lava.vsh", kTintVertex);
  dir.write("shader/Lava.fsh", kTintFragment);
  // Writing the files afterwards changes nothing: the miss is remembered and the cache does not
  // look on disk again.
  EXPECT_EQ(cache->getGLProgram("Lava"), nullptr);

  files->setSearchPaths(saved);
  GLProgramCache::destroyInstance();
}

}  // namespace
}  // namespace kite
