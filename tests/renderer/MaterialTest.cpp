/*
 * Loads materials from text files and checks the tree they produce. A Material holds Techniques,
 * each Technique holds Passes, and every level can carry its own render-state block. The fixture
 * writes a vertex shader, a fragment shader and a 2x2 white PNG into a temp directory, and
 * shader() wraps a body of uniform and sampler lines in a shader block that points at those files.
 * Uniform values parsed for a pass appear in GL only after GLProgramState::apply, so tests apply
 * first and then read the values back with glGetUniformfv.
 */
#include "renderer/Material.h"

#include <png.h>

#include <string>

#include "foundation/Mat4.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

const char* kMaterialVertex = R"(
attribute vec4 a_position;
void main() { gl_Position = a_position; }
)";
// Every uniform feeds gl_FragColor, so the GL compiler keeps all of them active; u_tex is the only
// sampler.
const char* kMaterialFragment = R"(
uniform sampler2D u_tex;
uniform vec2 u_offset;
uniform vec4 u_tint;
uniform float u_scale;
uniform vec4 u_auto;
void main() {
  gl_FragColor = texture2D(u_tex, u_offset) * u_tint * u_scale + u_auto;
}
)";

class MaterialTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    test::GLRenderTest::SetUp();
    // The base SetUp can skip the test when no GL rendering is available, in which case no files
    // are written.
    if (IsSkipped()) return;
    vsh = dir.write("m.vsh", kMaterialVertex);
    fsh = dir.write("m.fsh", kMaterialFragment);
    // Sixteen 0xFF bytes make two by two RGBA pixels, all white and opaque.
    test::Bytes rows(2 * 2 * 4, 0xFF);
    png = dir.path() + "t.png";
    ASSERT_TRUE(test::writeFile(png, test::encodePng(2, 2, PNG_COLOR_TYPE_RGBA, 8, rows)));
  }
  std::string shader(const std::string& body) const {
    // The shader paths are inserted unquoted, and the caller's body goes just before the closing
    // brace.
    return "shader {\n vertexShader = " + vsh + "\n fragmentShader = " + fsh + "\n" + body +
           "}\n";
  }

  test::TempDir dir;
  std::string vsh, fsh, png;
};

// Reads one component of a float uniform straight from GL. index selects the component inside a
// vec2 or vec4; a scalar sits at 0.
float uniformFloat(GLProgram* program, const char* name, int index = 0) {
  GLfloat values[4] = {};
  glGetUniformfv(program->getProgram(), glGetUniformLocation(program->getProgram(), name), values);
  return values[index];
}

// A file with two techniques: the first is current, state blocks sit at their
// levels, uniforms are typed by their values and samplers get their defaults.
TEST_F(MaterialTest, ReadsTechniquesPassesAndUniforms) {
  const std::string path = dir.write(
      "a.material",
      "material sample {\n renderState {\n  blend = false\n }\n"
      " technique first {\n  pass {\n" +
          shader("  u_offset = 0.25, 0.5\n  u_tint = 1, 0, 0, 1\n  u_scale = 2\n"
                 "  u_auto = SOME_BINDING\n  sampler u_tex {\n   path = " + png + "\n  }\n") +
          "  }\n }\n"
          " technique second {\n  renderState {\n   depthTest = false\n  }\n  pass {\n"
          "   renderState {\n    cullFace = true\n   }\n  }\n  pass {\n  }\n }\n}\n");
  Material* material = Material::createWithFilename(path);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->getName(), "sample");
  ASSERT_EQ(material->getTechniqueCount(), 2);
  EXPECT_EQ(material->getTechnique()->getName(), "first");
  // An unknown technique name leaves the current technique unchanged.
  material->setTechnique("nothing");
  EXPECT_EQ(material->getTechnique()->getName(), "first");
  material->setTechnique("second");
  EXPECT_EQ(material->getTechnique(), material->getTechniqueByName("second"));

  using SB = RenderState::StateBlock;
  Technique* first = material->getTechniqueByIndex(0);
  Technique* second = material->getTechniqueByIndex(1);
  // RS_* bits mark which states a block sets, not their values. blend = false and depthTest =
  // false both set their bits, while first names no depth state and has none.
  EXPECT_TRUE(material->getStateBlock()->_bits & SB::RS_BLEND);
  EXPECT_FALSE(first->getStateBlock()->_bits & SB::RS_DEPTH_TEST);
  EXPECT_TRUE(second->getStateBlock()->_bits & SB::RS_DEPTH_TEST);
  EXPECT_EQ(second->getPassCount(), 2);
  EXPECT_TRUE(second->getPassByIndex(0)->getStateBlock()->_bits & SB::RS_CULL_FACE);
  EXPECT_EQ(second->getPassByIndex(0)->getParent(), second);
  EXPECT_EQ(second->getParent(), material);

  ASSERT_EQ(first->getPassCount(), 1);
  Pass* pass = first->getPassByIndex(0);
  GLProgramState* state = pass->getGLProgramState();
  ASSERT_NE(state, nullptr);
  // apply pushes the parsed uniform values to GL, so the read-backs below can see them.
  state->apply(Mat4::IDENTITY);
  GLProgram* program = state->getGLProgram();
  // "0.25, 0.5" is two numbers, so it was typed as a vec2; component 1 is 0.5.
  EXPECT_FLOAT_EQ(uniformFloat(program, "u_offset", 1), 0.5f);
  EXPECT_FLOAT_EQ(uniformFloat(program, "u_tint", 0), 1.0f);
  EXPECT_FLOAT_EQ(uniformFloat(program, "u_scale"), 2.0f);
  EXPECT_FLOAT_EQ(uniformFloat(program, "u_auto"), 0.0f);  // a binding, not a value

  // The sampler's texture without "mipmap": LINEAR, clamped.
  GLint unit = -1;
  glGetUniformiv(program->getProgram(), glGetUniformLocation(program->getProgram(), "u_tex"),
                 &unit);
  // The sampler uniform holds the texture unit it was given, which must be at or above
  // FIRST_FREE_TEXTURE_UNIT.
  ASSERT_GE(unit, GLProgramState::FIRST_FREE_TEXTURE_UNIT);
  // The filter and wrap are read by switching to the sampler's unit, then unit 0 is made active
  // again so later GL work starts where it expects.
  glActiveTexture(GL_TEXTURE0 + unit);
  GLint minFilter = 0, wrapS = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(minFilter, GL_LINEAR);
  EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
}

// Missing files, shaders without paths, unknown pass namespaces, samplers
// without textures: what can be read is kept.
TEST_F(MaterialTest, PartialFiles) {
  test::LogCapture log;
  // A relative name that resolves to no file yields null.
  EXPECT_EQ(Material::createWithFilename("none.material"), nullptr);
  // An absolute path resolves to itself: a material without techniques.
  Material* empty = Material::createWithFilename(dir.path() + "none.material");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getTechniqueCount(), 0);
  EXPECT_EQ(empty->getTechnique(), nullptr);
  // Pass one's shader has only vertexShader. Pass two has a full shader, then an unknown "other"
  // block, then a renderState that is never reached.
  const std::string path = dir.write(
      "b.material",
      "material partial {\n technique t {\n  pass {\n   shader {\n    vertexShader = x.vsh\n"
      "   }\n  }\n  pass {\n" +
          shader("  u_scale = 3\n  sampler u_tex {\n   path = missing.png\n  }\n") +
          "   other {\n   }\n   renderState {\n    cullFace = true\n   }\n  }\n }\n}\n");
  Material* material = Material::createWithFilename(path);
  ASSERT_NE(material, nullptr);
  Technique* technique = material->getTechnique();
  ASSERT_NE(technique, nullptr);
  ASSERT_EQ(technique->getPassCount(), 2);
  // The pass is still created, only without a program state.
  EXPECT_EQ(technique->getPassByIndex(0)->getGLProgramState(), nullptr);
  Pass* pass = technique->getPassByIndex(1);
  ASSERT_NE(pass->getGLProgramState(), nullptr);
  pass->getGLProgramState()->apply(Mat4::IDENTITY);
  EXPECT_FLOAT_EQ(uniformFloat(pass->getGLProgramState()->getGLProgram(), "u_scale"), 3.0f);
  // Reading stopped at "other": the render state after it was not applied.
  EXPECT_FALSE(pass->getStateBlock()->_bits & RenderState::StateBlock::RS_CULL_FACE);
  // missing.png does not load, so the sampler is left without a texture and is named in the log;
  // u_scale was still set.
  EXPECT_TRUE(log.contains("sampler u_tex has no texture"));
}

// Pass hashes follow program and texture; clones own their techniques, passes
// and program states and keep the current technique by name.
TEST_F(MaterialTest, HashesAndClones) {
  // Built straight from source strings, with no material file.
  GLProgram* program = GLProgram::createWithByteArrays(kMaterialVertex, kMaterialFragment);
  ASSERT_NE(program, nullptr);
  // Produces one technique with one pass holding the given state.
  Material* material = Material::createWithGLStateProgram(GLProgramState::create(program));
  ASSERT_NE(material, nullptr);
  Technique* technique = material->getTechnique();
  ASSERT_NE(technique, nullptr);
  technique->setName("only");
  Pass* a = technique->getPassByIndex(0);
  Pass* b = Pass::createWithGLProgramState(technique, GLProgramState::create(program));
  technique->addPass(b);
  // A second pass with its own state over the same program, and no texture, hashes the same as the
  // first.
  EXPECT_EQ(a->getHash(), b->getHash());
  Texture2D* texture = new Texture2D();
  const uint8_t pixel[4] = {1, 2, 3, 4};
  ASSERT_TRUE(texture->initWithData(pixel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
  b->setTexture(texture);
  // Releasing after setTexture leaves the pass as the holder; the clone below must share this same
  // texture object.
  texture->release();
  EXPECT_NE(a->getHash(), b->getHash());

  Material* copy = material->clone();
  ASSERT_NE(copy, nullptr);
  // clone's result is retained here and released at the end of the test.
  copy->retain();
  ASSERT_EQ(copy->getTechniqueCount(), 1);
  Technique* copied = copy->getTechnique();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, technique);
  EXPECT_EQ(copied->getName(), "only");
  EXPECT_EQ(copied->getParent(), copy);
  EXPECT_TRUE(copy->getName().empty());
  ASSERT_EQ(copied->getPassCount(), 2);
  Pass* copiedPass = copied->getPassByIndex(1);
  EXPECT_EQ(copiedPass->getParent(), copied);
  // Each pass in the copy has its own program state, yet it still uses the same GLProgram and
  // texture.
  EXPECT_NE(copiedPass->getGLProgramState(), b->getGLProgramState());
  EXPECT_EQ(copiedPass->getGLProgramState()->getGLProgram(), program);
  EXPECT_EQ(copiedPass->getTexture(), texture);
  copy->release();
}

}  // namespace
}  // namespace kite
