#include "nodes/CameraBackgroundBrush.h"

#include <array>
#include <string>
#include <vector>

#include "app/Director.h"
#include "foundation/Image.h"
#include "foundation/Vec4.h"
#include "nodes/Camera.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Configuration.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCube.h"
#include "support/GLCallRecorder.h"
#include "support/GLTestContext.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using kite::test::Pixel;
using kite::test::kRed;
using kite::test::kBlue;
using kite::test::kGreen;

constexpr int kSize = test::OffscreenRenderTest::kSide;

class CameraBackgroundBrushTest : public test::OffscreenRenderTest {
 protected:
  // Clears colour to blue, depth to `depth` (window terms) and stencil to 3.
  static void clearTo(float depth) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 1, 1);
    glClearDepthf(depth);
    glClearStencil(3);
    GL::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // Draws green over the target at clip z where depth is less and the stencil
  // still holds 3; true when every corner and the centre turned green.
  bool probePasses(float z) {
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 3, 0xFF);
    EXPECT_TRUE(test::drawGreenCover(z));
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    return everywhere(kGreen);
  }
};

// Each brush reports its own type; a new camera clears with a depth brush of depth 1.
TEST_F(CameraBackgroundBrushTest, TypesAndCameraDefault) {
  EXPECT_EQ(CameraBackgroundBrush::createNoneBrush()->getBrushType(),
            CameraBackgroundBrush::BrushType::NONE);
  EXPECT_EQ(CameraBackgroundBrush::createDepthBrush(1)->getBrushType(),
            CameraBackgroundBrush::BrushType::DEPTH);
  EXPECT_EQ(CameraBackgroundBrush::createColorBrush(Color4F(1, 0, 0, 1), 0)->getBrushType(),
            CameraBackgroundBrush::BrushType::COLOR);
  EXPECT_EQ(CameraBackgroundSkyBoxBrush::create()->getBrushType(),
            CameraBackgroundBrush::BrushType::SKYBOX);
  EXPECT_EQ(static_cast<int>(CameraBackgroundBrush::BrushType::SKYBOX), 3);

  Camera* camera = Camera::createPerspective(60, 1, 1, 100);
  auto* brush = dynamic_cast<CameraBackgroundDepthBrush*>(camera->getBackgroundBrush());
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->getBrushType(), CameraBackgroundBrush::BrushType::DEPTH);
  EXPECT_EQ(brush->getDepth(), 1.0f);
}

// The none brush touches neither colour nor depth.
TEST_F(CameraBackgroundBrushTest, NoneBrushLeavesBuffers) {
  clearTo(0.0f);
  test::GLCallRecorder calls;
  CameraBackgroundBrush::createNoneBrush()->drawBackground(nullptr);
  EXPECT_EQ(calls.count("glDrawElements"), 0);
  EXPECT_TRUE(everywhere(kBlue));
  EXPECT_FALSE(probePasses(0.5f));
}

// A depth brush writes its depth over the viewport and nothing else, then
// puts back the depth state it found and leaves the masks open.
TEST_F(CameraBackgroundBrushTest, DepthBrushFillsDepthAndRestoresState) {
  struct Start {
    bool depthTest;
    GLenum depthFunc;
    GLboolean depthWrite;
  };
  for (const Start& start : {Start{false, GL_LEQUAL, GL_FALSE}, Start{true, GL_GREATER, GL_TRUE}}) {
    clearTo(0.0f);
    start.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    glDepthFunc(start.depthFunc);
    glDepthMask(start.depthWrite);

    CameraBackgroundBrush::createDepthBrush(1)->drawBackground(nullptr);

    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), start.depthTest ? GL_TRUE : GL_FALSE);
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(static_cast<GLenum>(func), start.depthFunc);
    GLboolean write = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    EXPECT_EQ(write, start.depthWrite);
    GLint stencilMask = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    EXPECT_EQ(stencilMask, 0xFFFFF);
    GLboolean colourMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    for (GLboolean channel : colourMask) EXPECT_EQ(channel, GL_TRUE);

    // Colour untouched; depth now far everywhere; stencil still 3.
    EXPECT_TRUE(everywhere(kBlue));
    EXPECT_TRUE(probePasses(0.5f));
  }
}

// A camera that only clears depth (a depth brush at 1, the default) clears
// without the brush's program, so it is never compiled; a depth the clear
// cannot give draws the quad with it.
TEST_F(CameraBackgroundBrushTest, DepthClearUsesNoProgram) {
  const auto current = [] {
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
  };
  clearTo(0.0f);
  GL::useProgram(0);
  test::GLCallRecorder calls;
  CameraBackgroundBrush::createDepthBrush(1)->drawBackground(nullptr);
  EXPECT_EQ(current(), 0);
  EXPECT_EQ(calls.count("glDrawElements"), 0);
  EXPECT_TRUE(probePasses(0.5f));
  clearTo(0.0f);
  calls.clear();
  CameraBackgroundBrush::createDepthBrush(0.75f)->drawBackground(nullptr);
  EXPECT_NE(current(), 0);
  EXPECT_EQ(calls.count("glDrawElements"), 1);
}

// The depth brush writes its depth inside the viewport and the scissor box
// only, and nowhere a stencil test fails, at depth 1 (the cameras' default)
// as at another depth; it leaves the scissor state and the clear depth as it
// found them.
TEST_F(CameraBackgroundBrushTest, DepthBrushKeepsToViewportScissorAndStencil) {
  using Box = std::array<GLint, 4>;  // x, y, width, height
  struct Case {
    float depth;
    Box viewport;
    bool scissor;
    Box box;
    bool stencilFails;
  };
  const Box all = {0, 0, kSize, kSize};
  const Case cases[] = {
      {1.0f, all, false, all, false},
      {1.0f, {1, 0, 2, kSize}, false, all, false},
      {1.0f, all, true, {0, 2, kSize, 2}, false},
      {1.0f, {1, 0, 3, kSize}, true, {0, 1, 2, 2}, false},
      {1.0f, all, false, all, true},
      {0.999f, {1, 0, 2, kSize}, true, {0, 2, kSize, 2}, false},
  };
  const auto inside = [](const Box& b, int x, int y) {
    return x >= b[0] && x < b[0] + b[2] && y >= b[1] && y < b[1] + b[3];
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth) + " viewport x " +
                 std::to_string(c.viewport[0]) + " scissor " + std::to_string(c.scissor) +
                 " box y " + std::to_string(c.box[1]) + " stencil fails " +
                 std::to_string(c.stencilFails));
    clearTo(0.0f);
    glClearDepthf(0.25f);
    glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
    glScissor(c.box[0], c.box[1], c.box[2], c.box[3]);
    c.scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    if (c.stencilFails) {
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_NEVER, 0, 0xFF);
    }

    CameraBackgroundBrush::createDepthBrush(c.depth)->drawBackground(nullptr);

    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), c.scissor ? GL_TRUE : GL_FALSE);
    Box box = {};
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    EXPECT_EQ(box, c.box);
    GLfloat clearDepth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_EQ(clearDepth, 0.25f);

    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, kSize, kSize);
    probePasses(0.5f);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const bool written =
            inside(c.viewport, x, y) && (!c.scissor || inside(c.box, x, y)) && !c.stencilFails;
        EXPECT_EQ(target->pixel(x, y), written ? kGreen : kBlue) << "pixel " << x << ", " << y;
      }
    }
  }
}

// A colour brush paints its colour everywhere and writes its depth.
TEST_F(CameraBackgroundBrushTest, ColorBrushPaintsAndSetsDepth) {
  clearTo(1.0f);
  CameraBackgroundBrush::createColorBrush(Color4F(1, 0, 0, 1), 0)->drawBackground(nullptr);
  EXPECT_TRUE(everywhere(kRed));
  EXPECT_FALSE(probePasses(0.5f));  // behind clip depth 0
  EXPECT_TRUE(everywhere(kRed));
  EXPECT_TRUE(probePasses(-0.5f));  // in front of it

  // setColor repaints the quad.
  clearTo(1.0f);
  auto* brush = CameraBackgroundBrush::createColorBrush(Color4F(1, 0, 0, 1), 0);
  brush->setColor(Color4F(0, 0, 1, 1));
  brush->drawBackground(nullptr);
  EXPECT_TRUE(everywhere(kBlue));
}

// A camera paints through the brush it holds, and through none once cleared.
TEST_F(CameraBackgroundBrushTest, CameraUsesItsBrush) {
  Camera* camera = Camera::createPerspective(60, 1, 1, 100);
  auto* brush = CameraBackgroundBrush::createColorBrush(Color4F(1, 0, 0, 1), 1);
  camera->setBackgroundBrush(brush);
  EXPECT_EQ(brush->getReferenceCount(), 2u);
  clearTo(1.0f);
  camera->clearBackground();
  EXPECT_TRUE(everywhere(kRed));

  camera->setBackgroundBrush(nullptr);
  EXPECT_EQ(brush->getReferenceCount(), 1u);
  clearTo(1.0f);
  camera->clearBackground();
  EXPECT_TRUE(everywhere(kBlue));
}

class SkyBoxBrushTest : public CameraBackgroundBrushTest {
 protected:
  void SetUp() override {
    CameraBackgroundBrushTest::SetUp();
    if (IsSkipped()) return;
    // Face i is coloured (40 i, 255 - 40 i, 7).
    for (int i = 0; i < 6; ++i) {
      std::vector<uint8_t> pixels;
      for (int p = 0; p < 4 * 4; ++p) {
        pixels.insert(pixels.end(), {uint8_t(40 * i), uint8_t(255 - 40 * i), 7, 255});
      }
      Image image;
      ASSERT_TRUE(image.initWithRawData(pixels.data(), ssize_t(pixels.size()), 4, 4, 8));
      faces.push_back(dir.path() + "face" + std::to_string(i) + ".png");
      ASSERT_TRUE(image.saveToFile(faces.back(), false));
    }
  }
  static Pixel face(int i) { return {uint8_t(40 * i), uint8_t(255 - 40 * i), 7, 255}; }

  test::TempDir dir;
  std::vector<std::string> faces;
};

// The sky box shows the face the camera looks at, follows the camera's
// rotation from the first frame on, and counts one draw of 8 vertices; with
// and without vertex array objects.
TEST_F(SkyBoxBrushTest, DrawsTheFaceInView) {
  Configuration* conf = Configuration::getInstance();
  for (bool vao : {true, false}) {
    if (!vao) {
      conf->setGLInfo("v", "r", "OpenGL ES 2.0", "GL_OES_depth24", 2048, 8, 0);
      ASSERT_FALSE(conf->supportsShareableVAO());
    }
    auto* brush = CameraBackgroundBrush::createSkyboxBrush(faces[0], faces[1], faces[2],
                                                           faces[3], faces[4], faces[5]);
    ASSERT_NE(brush, nullptr);
    EXPECT_NE(brush->getTexture(), nullptr);
    EXPECT_EQ(brush->getVAO() != 0, vao);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->clearDrawStats();

    Camera* camera = Camera::createPerspective(60, 1, 1, 100);
    clearTo(1.0f);
    brush->drawBackground(camera);
    EXPECT_EQ(target->pixel(kSize / 2, kSize / 2), face(5));  // looking down -Z
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 8);

    camera->setRotation3D(Vec3(0, 90, 0));
    brush->drawBackground(camera);
    const Pixel side = target->pixel(kSize / 2, kSize / 2);
    EXPECT_TRUE(side == face(0) || side == face(1));
    glDisable(GL_CULL_FACE);
  }
  conf->gatherGPUInfo();
}

// A missing face still gives a brush that draws.
TEST_F(SkyBoxBrushTest, MissingFace) {
  auto* brush = CameraBackgroundBrush::createSkyboxBrush(faces[0], "nope.png", faces[2],
                                                         faces[3], faces[4], faces[5]);
  ASSERT_NE(brush, nullptr);
  clearTo(1.0f);
  brush->drawBackground(nullptr);
  glDisable(GL_CULL_FACE);
}

// A brush a script made with new and never initialised takes a texture for its
// init and draws nothing meanwhile.
TEST_F(SkyBoxBrushTest, NotInitialisedDrawsNothing) {
  auto* brush = new CameraBackgroundSkyBoxBrush();
  brush->autorelease();
  brush->setTexture(nullptr);
  clearTo(1.0f);
  brush->drawBackground(nullptr);
  EXPECT_TRUE(brush->init());
  brush->drawBackground(nullptr);
  glDisable(GL_CULL_FACE);
}

}  // namespace
}  // namespace kite
