/*
 * Tests building a cube map from six image files that each test writes first. SetUp writes six 4 x
 * 4 solid-colour PNG faces, plus one JPEG copy of face 2, to a temporary folder, and make() turns
 * them into a TextureCube. sample() draws one triangle over the whole target with a fragment
 * shader that reads the cube along a single direction, so the pixel it returns shows which face
 * was hit. cubeParameter() reads GL texture parameters by binding on unit 0 directly, then
 * invalidates the GL state cache so later cached binds are not skipped against a stale mirror.
 */
#include "platform/GLDraw.h"
#include "renderer/TextureCube.h"

#include <vector>

#include "app/Director.h"
#include "foundation/Image.h"
#include "foundation/Mat4.h"
#include "foundation/Vec3.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "support/GLCallRecorder.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// Passes positions straight through, so the triangle's clip coordinates are exactly the ones
// sample() supplies.
const char* kCubeVertex = R"(
attribute vec4 a_position;
void main() { gl_Position = a_position; }
)";
// Every fragment gets the same colour, the cube's texel along u_dir, so reading a single pixel is
// enough to tell the face.
const char* kCubeFragment = R"(
uniform samplerCube u_Env;
uniform vec3 u_dir;
void main() { gl_FragColor = textureCube(u_Env, u_dir); }
)";

class TextureCubeTest : public test::GLRenderTest {
 protected:
  void SetUp() override {
    test::GLRenderTest::SetUp();
    if (IsSkipped()) return;
    // Face i is coloured (40 i, 255 - 40 i, 7, 255).
    for (int i = 0; i < 6; ++i) {
      std::vector<uint8_t> pixels;
      for (int p = 0; p < 4 * 4; ++p) {
        // With 40 i, face 5 is (200, 55, 7, 255), the red value ReloadReplacesTheGLTexture looks
        // for along -Z.
        pixels.insert(pixels.end(), {uint8_t(40 * i), uint8_t(255 - 40 * i), 7, 255});
      }
      Image image;
      ASSERT_TRUE(image.initWithRawData(pixels.data(), ssize_t(pixels.size()), 4, 4, 8));
      const std::string name = dir.path() + "face" + std::to_string(i) + ".png";
      ASSERT_TRUE(image.saveToFile(name, false));
      faces.push_back(name);
      if (i == 2) {
        // Face 2 is also written as a JPEG so MissingAndUnusableFaces can check that a colour
        // image without alpha goes up as RGB.
        ASSERT_TRUE(image.saveToFile(jpeg = dir.path() + "face.jpg", true));
      }
    }
  }

  TextureCube* make() {
    return TextureCube::create(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
  }

  // The colour the cube map gives along a direction, sampled by a shader.
  std::array<uint8_t, 4> sample(TextureCube* cube, const Vec3& direction) {
    GLProgram* program = GLProgram::createWithByteArrays(kCubeVertex, kCubeFragment);
    EXPECT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    state->setUniformTexture("u_Env", cube);
    state->setUniformVec3("u_dir", direction);
    // The points (-1, -1), (3, -1) and (-1, 3) form one triangle that covers the whole [-1, 1]
    // clip square, so pixel (1, 1) of the 2 x 2 target is always inside it.
    const float positions[] = {-1, -1, 3, -1, -1, 3};
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, false, 0,
                                  const_cast<float*>(positions));
    test::OffscreenTarget target(2, 2);
    // Blending is off so the written colour is the sampled texel unchanged.
    glDisable(GL_BLEND);
    // With no array buffer bound, the attribute pointer is read from client memory, the positions
    // array, rather than as an offset into a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    state->apply(Mat4());
    GL::drawArrays(GL_TRIANGLES, 0, 3);
    return target.pixel(1, 1);
  }

  GLint cubeParameter(GLuint name, GLenum parameter) {
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // The query binds on unit 0 and puts the previously active unit back, so callers see the unit
    // selection unchanged.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, parameter, &value);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glActiveTexture(active);
    // The raw GL binds above bypass the state cache; invalidating it stops the next cached bind
    // from being skipped as already current.
    GL::invalidateStateCache();
    return value;
  }

  test::TempDir dir;
  std::vector<std::string> faces;
  std::string jpeg;
};

// Six faces make one cube map, linear and clamped, sampled per face, with
// unit 0 left without a cube map.
TEST_F(TextureCubeTest, SixFaces) {
  test::GLCallRecorder calls;
  TextureCube* cube = make();
  ASSERT_NE(cube, nullptr);
  // One glTexImage2D per face shows that all six faces were uploaded.
  EXPECT_EQ(calls.count("glTexImage2D"), 6);
  ASSERT_NE(cube->getName(), 0u);
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(cubeParameter(cube->getName(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(cubeParameter(cube->getName(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(cube->getImagePaths()[2], faces[2]);

  // Axes in GL face order +X, -X, +Y, -Y, +Z, -Z, so axis i lands on face i; for example axis 3
  // should read red 120 and green 135.
  const Vec3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int i = 0; i < 6; ++i) {
    const auto rgba = sample(cube, axes[i]);
    EXPECT_EQ(rgba[0], 40 * i) << "face " << i;
    EXPECT_EQ(rgba[1], 255 - 40 * i) << "face " << i;
  }

  // The four values are the min and mag filters, then wrap S and wrap T, as the next two reads
  // check.
  cube->setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT});
  EXPECT_EQ(cubeParameter(cube->getName(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(cubeParameter(cube->getName(), GL_TEXTURE_WRAP_S), GL_REPEAT);
}

// A reload takes a new GL name with the same faces and deletes the old one.
TEST_F(TextureCubeTest, ReloadReplacesTheGLTexture) {
  TextureCube* cube = make();
  const GLuint before = cube->getName();
  ASSERT_TRUE(cube->reloadTexture());
  EXPECT_NE(cube->getName(), before);
  // The old name no longer being a texture shows the reload deleted it.
  EXPECT_FALSE(glIsTexture(before));
  // Direction -Z samples face 5, red 40 x 5 = 200, so the new texture holds the same faces.
  EXPECT_EQ(sample(cube, Vec3(0, 0, -1))[0], 200);
}

// Missing faces get no data and no crash; images that cannot be faces are refused.
TEST_F(TextureCubeTest, MissingAndUnusableFaces) {
  test::GLCallRecorder calls;
  // "nope.png" does not exist and "" names no file, so faces 1 and 4 get no data, leaving four
  // uploads.
  TextureCube* cube = TextureCube::create(faces[0], "nope.png", faces[2], faces[3], "", faces[5]);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(calls.count("glTexImage2D"), 4);
  EXPECT_EQ(createImage("nope.png"), nullptr);

  uint32_t format = 0;
  EXPECT_EQ(getImageData(nullptr, format), nullptr);
  Image* face = createImage(faces[0]);
  ASSERT_NE(face, nullptr);
  // For a PNG face the returned data is the image's own buffer, reported as GL_RGBA.
  EXPECT_EQ(getImageData(face, format), face->getData());
  EXPECT_EQ(format, static_cast<uint32_t>(GL_RGBA));
  face->release();

  // A JPEG face goes up as RGB.
  Image* rgb = createImage(jpeg);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(getImageData(rgb, format), rgb->getData());
  EXPECT_EQ(format, static_cast<uint32_t>(GL_RGB));
  rgb->release();

}

}  // namespace
}  // namespace kite
