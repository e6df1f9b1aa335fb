/*
 * Runs GLProgramState against a live GL context, with a program built in SetUp that has one
 * sampler and two vec4 uniforms. The tests cover uniforms held in the state and sent only when
 * changed, how texture units are given out and where they stop, attribute pointers and their
 * flags, auto-binding resolvers and cloning, cache lookups, and a real draw read back from an
 * off-screen target. GLCallRecorder counts the GL calls made while it exists, and LogCapture
 * collects the log text.
 */
#include "platform/GLDraw.h"
#include "renderer/GLProgramState.h"

#include "app/Director.h"
#include "foundation/Mat4.h"
#include "foundation/Vec4.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/Texture2D.h"
#include "support/GLCallRecorder.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using test::GLCallRecorder;

// Two attributes, which is the count expected from getVertexAttribCount later.
const char* kStateVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_uv;
void main() { gl_Position = a_position; v_uv = a_texCoord; }
)";
// Three uniforms; adding the sample to u_a and u_b lets one read-back pixel show both the texture
// and u_b.
const char* kStateFragment = R"(
varying vec2 v_uv;
uniform sampler2D u_tex;
uniform vec4 u_a;
uniform vec4 u_b;
void main() { gl_FragColor = texture2D(u_tex, v_uv) + u_a + u_b; }
)";

class GLProgramStateTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    test::GLRenderTest::SetUp();
    // A skipped base SetUp means there is no GL context, so compiling the program is not
    // attempted.
    if (IsSkipped()) return;
    program = GLProgram::createWithByteArrays(kStateVertex, kStateFragment);
    ASSERT_NE(program, nullptr);
  }
  GLProgram* program = nullptr;
};

// A fresh state sends its zero values once; afterwards only changes reach GL.
TEST_F(GLProgramStateTest, UniformsReachGLOnlyWhenChanged) {
  GLProgramState* state = GLProgramState::create(program);
  ASSERT_NE(state, nullptr);
  // u_tex, u_a and u_b.
  EXPECT_EQ(state->getUniformCount(), 3);
  Mat4 identity;
  GLCallRecorder calls;
  state->apply(identity);
  EXPECT_EQ(calls.count("glUniform4f"), 2);
  EXPECT_EQ(calls.count("glUniform1i"), 1);  // the sampler, on unit 0

  calls.clear();
  state->apply(identity);
  EXPECT_EQ(calls.countPrefix("glUniform"), 0);

  state->setUniformVec4("u_a", Vec4(1, 2, 3, 4));
  // A name the program lacks is dropped: it reaches no GL call, and the glUniform4f count after
  // the next apply is 1, not 2.
  state->setUniformVec4("u_unknown", Vec4(1, 2, 3, 4));
  EXPECT_EQ(calls.total(), 0);  // stored, not sent
  state->apply(identity);
  EXPECT_EQ(calls.count("glUniform4f"), 1);
  state->apply(identity);
  // Counts add up from the clear above, so a count still at 1 shows this second apply sent
  // nothing.
  EXPECT_EQ(calls.count("glUniform4f"), 1);

  // By location as by name; a float on a vec4 sends the stale rest with it.
  const int32_t location = program->getUniform("u_b")->location;
  // Setting a float on a vec4 by location still makes applyUniforms send a whole glUniform4f,
  // which raises the count from 1 to 2.
  state->setUniformFloat(location, 5.0f);
  state->applyUniforms();
  EXPECT_EQ(calls.count("glUniform4f"), 2);
}

// Texture units start at 4, are kept per name, restart at 1 after a program
// change, and stop at the units the GL and the state cache have.
TEST_F(GLProgramStateTest, TextureUnits) {
  GLProgramState* state = GLProgramState::create(program);
  // The first argument is a texture id, not a unit; the first texture name gets unit 4, and
  // setting the same name again with id 8 keeps that unit.
  state->setUniformTexture("u_tex", 7u);
  EXPECT_EQ(state->getUniformValue("u_tex")->getTextureUnit(), 4u);
  state->setUniformTexture("u_tex", 8u);
  EXPECT_EQ(state->getUniformValue("u_tex")->getTextureUnit(), 4u);

  GLProgram* other = GLProgram::createWithByteArrays(kStateVertex, kStateFragment);
  state->setGLProgram(other);
  EXPECT_EQ(state->getGLProgram(), other);
  state->setUniformTexture("u_tex", 7u);
  EXPECT_EQ(state->getUniformValue("u_tex")->getTextureUnit(), 4u);  // the name keeps its unit

  const char* manySamplers = R"(
uniform sampler2D s0; uniform sampler2D s1; uniform sampler2D s2; uniform sampler2D s3;
void main() { gl_FragColor = texture2D(s0, vec2(0)) + texture2D(s1, vec2(0)) +
                             texture2D(s2, vec2(0)) + texture2D(s3, vec2(0)); }
)";
  GLProgram* four = GLProgram::createWithByteArrays(kStateVertex, manySamplers);
  ASSERT_NE(four, nullptr);
  GLProgramState* fresh = GLProgramState::create(four);
  // resetGLProgram drops the names' units, so after setGLProgram the first sampler is given unit
  // 1.
  fresh->resetGLProgram();
  fresh->setGLProgram(four);
  fresh->setUniformTexture("s0", 1u);
  EXPECT_EQ(fresh->getUniformValue("s0")->getTextureUnit(), 1u);

  // A GL with 6 units: units 4 and 5 are given, the next is refused.
  Configuration* conf = Configuration::getInstance();
  const int units = conf->getMaxTextureUnits();
  // Six texture units: s0 gets 4 and s1 gets 5, while s2 would need unit 6, which is not below the
  // limit, so it is refused and keeps unit 0.
  conf->setGLInfo("v", "r", "2.0", "", conf->getMaxTextureSize(), 6, 0);
  test::LogCapture log;
  GLProgramState* limited = GLProgramState::create(four);
  limited->setUniformTexture("s0", 1u);
  limited->setUniformTexture("s1", 1u);
  limited->setUniformTexture("s2", 3u);
  EXPECT_EQ(limited->getUniformValue("s1")->getTextureUnit(), 5u);
  EXPECT_EQ(limited->getUniformValue("s2")->getTextureUnit(), 0u);  // untouched
  EXPECT_TRUE(log.contains("no texture unit left"));
  // gatherGPUInfo reads the real GL's values again, which undoes the unit count forced by
  // setGLInfo.
  conf->gatherGPUInfo();
  EXPECT_EQ(conf->getMaxTextureUnits(), units);

  // Units at the state cache's 16 are refused however many the GL has.
  std::string thirteen;
  std::string sum = "vec4(0)";
  // Builds samplers t0 to t12 in a shader that uses all thirteen.
  for (int i = 0; i < 13; ++i) {
    thirteen += "uniform sampler2D t" + std::to_string(i) + ";\n";
    sum += " + texture2D(t" + std::to_string(i) + ", vec2(0))";
  }
  thirteen += "void main() { gl_FragColor = " + sum + "; }\n";
  GLProgram* wide = GLProgram::createWithByteArrays(kStateVertex, thirteen.c_str());
  ASSERT_NE(wide, nullptr);
  // With 64 units the GL limit does not bite: t0 to t11 get units 4 to 15, and t12 would need 16,
  // the state cache's size, so it stays at 0.
  conf->setGLInfo("v", "r", "2.0", "", conf->getMaxTextureSize(), 64, 0);
  GLProgramState* many = GLProgramState::create(wide);
  for (int i = 0; i < 13; ++i) many->setUniformTexture("t" + std::to_string(i), 1u);
  EXPECT_EQ(many->getUniformValue("t11")->getTextureUnit(), 15u);
  EXPECT_EQ(many->getUniformValue("t12")->getTextureUnit(), 0u);
  conf->gatherGPUInfo();
}

// Attribute pointers set flags only for attributes the program has; no flags
// leave the GL's attribute arrays alone.
TEST_F(GLProgramStateTest, AttributesAndFlags) {
  GLProgramState* state = GLProgramState::create(program);
  EXPECT_EQ(state->getVertexAttribCount(), 2);
  GLCallRecorder calls;
  state->applyAttributes();
  // With no pointer set, applyAttributes makes no enable or pointer calls.
  EXPECT_EQ(calls.countPrefix("glEnableVertexAttribArray") + calls.count("glVertexAttribPointer"), 0);

  float data[8] = {};
  // a_normal is not in the program, so no flag is set.
  state->setVertexAttribPointer("a_normal", 3, GL_FLOAT, false, 0, data);
  EXPECT_EQ(state->getVertexAttribsFlags(), 0u);
  state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, false, 0, data);
  EXPECT_EQ(state->getVertexAttribsFlags(), 1u << GLProgram::VERTEX_ATTRIB_TEX_COORD);
  state->applyAttributes();
  // Only the one attribute that has a pointer is enabled and pointed at.
  EXPECT_EQ(calls.count("glEnableVertexAttribArray"), 1);
  EXPECT_EQ(calls.count("glVertexAttribPointer"), 1);
}

// Records each resolution as "uniform=binding", with "@node" added when a node is passed, and
// reports it handled.
struct RecordingResolver : GLProgramState::AutoBindingResolver {
  bool resolveAutoBinding(GLProgramState*, Node* node, const std::string& uniform,
                          const std::string& binding) override {
    seen.push_back(uniform + "=" + binding + (node ? "@node" : ""));
    return true;
  }
  std::vector<std::string> seen;
};

// Auto-bindings reach resolvers once a node is bound; clones keep the
// bindings but not the node, and keep the values and units.
TEST_F(GLProgramStateTest, AutoBindingAndClone) {
  RecordingResolver resolver;
  GLProgramState* state = GLProgramState::create(program);
  // No node is bound yet, so this binding reaches no resolver.
  state->setParameterAutoBinding("u_a", "SCENE_TIME");
  EXPECT_TRUE(resolver.seen.empty());
  // The resolver only compares this pointer with null.
  auto* node = reinterpret_cast<Node*>(0x20);
  state->setNodeBinding(node);
  ASSERT_EQ(resolver.seen.size(), 1u);
  EXPECT_EQ(resolver.seen[0], "u_a=SCENE_TIME@node");
  state->setUniformTexture("u_tex", 3u);

  // u_tex was given id 3 above and, as the first texture name, unit 4; the clone keeps that unit.
  GLProgramState* copy = state->clone();
  EXPECT_EQ(copy->getNodeBinding(), nullptr);
  EXPECT_EQ(copy->getGLProgram(), program);
  EXPECT_EQ(copy->getUniformValue("u_tex")->getTextureUnit(), 4u);
  copy->setNodeBinding(node);
  // Binding a node to the clone resolves the copied auto-binding again, which makes a second
  // entry.
  EXPECT_EQ(resolver.seen.size(), 2u);
}

// Shared states come from the cache; shader-file states are new each time
// around one cached program.
TEST_F(GLProgramStateTest, CachedAndFileStates) {
  GLProgramState* shared = GLProgramState::getOrCreateWithGLProgram(program);
  EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(program), shared);
  EXPECT_EQ(GLProgramStateCache::getInstance()->getGLProgramState(program), shared);
  EXPECT_NE(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE),
            nullptr);

  test::TempDir dir;
  // write returns the path of the written file.
  const std::string vsh = dir.write("a.vsh", kStateVertex);
  const std::string fsh = dir.write("a.fsh", kStateFragment);
  GLProgramState* one = GLProgramState::getOrCreateWithShaders(vsh, fsh, "");
  GLProgramState* two = GLProgramState::getOrCreateWithShaders(vsh, fsh, "");
  ASSERT_NE(one, nullptr);
  EXPECT_NE(one, two);
  EXPECT_EQ(one->getGLProgram(), two->getGLProgram());
  // The program is cached under the vertex path, "+", the fragment path, "+", then the empty third
  // argument.
  EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(vsh + "+" + fsh + "+"), one->getGLProgram());

  GLProgramStateCache::destroyInstance();
  // A fresh cache still gives a state for the program, so the lookup makes one when none is
  // stored.
  EXPECT_NE(GLProgramStateCache::getInstance()->getGLProgramState(program), nullptr);
}

// A texture set through the state is what the draw samples.
TEST_F(GLProgramStateTest, TextureReachesTheDraw) {
  Texture2D* texture = new Texture2D();
  const uint8_t green[4] = {0, 255, 0, 255};
  ASSERT_TRUE(texture->initWithData(green, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  GLProgramState* state = GLProgramState::create(program);
  state->setUniformTexture("u_tex", texture);
  state->setUniformVec4("u_b", Vec4(0.0f, 0.0f, 1.0f, 0.0f));
  // The vertices (-1,-1), (3,-1) and (-1,3) form one triangle that covers the whole [-1,1] clip
  // square, so every pixel of the target is drawn.
  const float positions[] = {-1, -1, 3, -1, -1, 3};
  const float coords[] = {0, 0, 2, 0, 0, 2};
  state->setVertexAttribPointer("a_position", 2, GL_FLOAT, false, 0, const_cast<float*>(positions));
  state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, false, 0, const_cast<float*>(coords));
  test::OffscreenTarget target(4, 4);
  // Blending is off so the pixel is the shader's sum alone, and no array buffer is bound so the
  // attribute pointers refer to client memory.
  glDisable(GL_BLEND);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  state->apply(Mat4());
  GL::drawArrays(GL_TRIANGLES, 0, 3);
  // Green from the texture plus blue from u_b gives (0,255,255); u_a still holds zeros.
  const auto rgba = target.pixel(2, 2);
  EXPECT_EQ(rgba[0], 0);
  EXPECT_EQ(rgba[1], 255);
  EXPECT_EQ(rgba[2], 255);
  texture->release();
}

}  // namespace
}  // namespace kite
