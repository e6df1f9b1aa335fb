#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3d/Skybox.h"
#include "3d/Sprite3D.h"
#include "nodes/Camera.h"
#include "nodes/RenderFixture.h"
#include "renderer/Configuration.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCube.h"
#include "support/ImageFixtures.h"
#include "support/ModelWriter.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using test::Pixel;

// Face colours in the order +x, -x, +y, -y, +z, -z.
const Pixel kSkyboxFaces[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                               {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};

class SkyboxTest : public test::FrameTest {
 protected:
  void TearDown() override {
    Camera::setVisitingCamera(nullptr);
    Configuration::getInstance()->gatherGPUInfo();
    test::FrameTest::TearDown();
  }
  // A 2 x 2 image of one colour.
  std::string solid(const std::string& name, const Pixel& colour) {
    test::Bytes rows;
    for (int i = 0; i < 4; ++i) rows.insert(rows.end(), {colour[0], colour[1], colour[2]});
    const test::Bytes png = test::encodePng(2, 2, 2, 8, rows);
    return dir.write(name, std::string(png.begin(), png.end()));
  }
  std::vector<std::string> faces() {
    std::vector<std::string> names;
    for (int f = 0; f < 6; ++f) names.push_back(solid("face" + std::to_string(f) + ".png", kSkyboxFaces[f]));
    return names;
  }
  Skybox* sky() {
    const std::vector<std::string> f = faces();
    return Skybox::create(f[0], f[1], f[2], f[3], f[4], f[5]);
  }
  // The centre pixel with the running scene's camera turned and moved.
  Pixel centre(const Vec3& rotation, const Vec3& move = Vec3()) {
    Camera* camera = Camera::getDefaultCamera();
    camera->setRotation3D(rotation);
    camera->setPosition3D(home + move);
    nextFrame();
    return target->pixel(kSize / 2, kSize / 2);
  }

  test::TempDir dir;
  Vec3 home;
};

// The face the camera looks at, for turns about y and looking up, with and
// without vertex array objects; moving without turning changes nothing.
TEST_F(SkyboxTest, ShowsTheFaceTheCameraLooksAt) {
  for (bool vaos : {true, false}) {
    if (!vaos) Configuration::getInstance()->setGLInfo("v", "r", "OpenGL ES 2.0", "", 2048, 8, 0);
    Skybox* box = sky();
    ASSERT_NE(box, nullptr);
    drawFrame(box);
    home = Camera::getDefaultCamera()->getPosition3D();
    struct Case {
      Vec3 rotation;
      int face;
    } cases[] = {{Vec3(0, 0, 0), 5}, {Vec3(0, 90, 0), 1}, {Vec3(0, 180, 0), 4}, {Vec3(90, 0, 0), 2}};
    for (const Case& c : cases) {
      const Pixel got = centre(c.rotation);
      EXPECT_EQ(got, kSkyboxFaces[c.face]) << "vaos " << vaos << " turn " << c.rotation.x << "," << c.rotation.y;
      EXPECT_EQ(centre(c.rotation, Vec3(50, -20, 300)), got);
    }
  }
}

// Tint, texture changes, reload, and what draws nothing.
TEST_F(SkyboxTest, TintTextureAndReload) {
  Skybox* box = sky();
  ASSERT_NE(box, nullptr);
  drawFrame(box);
  home = Camera::getDefaultCamera()->getPosition3D();
  box->setColor(Color3B(255, 0, 0));
  EXPECT_EQ(centre(Vec3()), (Pixel{255, 0, 0, 255}));  // magenta face, red only
  box->setColor(Color3B(255, 255, 255));
  box->reload();
  EXPECT_EQ(centre(Vec3()), kSkyboxFaces[5]);
  TextureCube* texture = box->getTexture();
  texture->retain();
  box->setTexture(nullptr);
  const Pixel empty = centre(Vec3());
  EXPECT_NE(empty, kSkyboxFaces[5]);
  box->setTexture(texture);
  EXPECT_EQ(centre(Vec3()), kSkyboxFaces[5]);

  auto* bare = new Skybox();
  bare->setTexture(texture);  // refused before init()
  EXPECT_EQ(bare->getTexture(), nullptr);
  bare->release();
  texture->release();
}

// An opaque red cube in the middle of the view hides the sky where it
// covers it, whether its command runs before or after the sky box's.
TEST_F(SkyboxTest, OpaqueCubeStaysInFront) {
  solid("red.png", {255, 0, 0, 255});
  const test::Bytes k3b = test::writeK3b(test::cubeModel("red.png", false), 0, 9);
  const std::string cube = dir.write("cube.k3b", std::string(k3b.begin(), k3b.end()));
  for (bool skyFirst : {true, false}) {
    Skybox* box = sky();
    Sprite3D* solidCube = Sprite3D::create(cube);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(solidCube, nullptr);
    solidCube->setPosition3D(Vec3(32, 32, 0));
    solidCube->setScale(8);
    Node* content = Node::create();
    content->addChild(skyFirst ? static_cast<Node*>(box) : solidCube);
    content->addChild(skyFirst ? static_cast<Node*>(solidCube) : box);
    drawFrame(content);
    EXPECT_TRUE(pixelIs(kSize / 2, kSize / 2, {255, 0, 0, 255})) << "the cube, sky first " << skyFirst;
    // The sky beside it, where the 2 x 2 faces show their own colour unfiltered.
    EXPECT_TRUE(pixelIs(18, 32, kSkyboxFaces[5])) << "the sky left of it, sky first " << skyFirst;
    EXPECT_TRUE(pixelIs(32, 46, kSkyboxFaces[5])) << "the sky above it, sky first " << skyFirst;
  }
}

// With no camera visiting, the sky box queues nothing, and a command queued
// under a camera that is gone when it runs draws nothing.
TEST_F(SkyboxTest, NoVisitingCameraDrawsNothing) {
  Skybox* box = sky();
  ASSERT_NE(box, nullptr);
  box->retain();
  drawFrame(Node::create());
  const Pixel empty = target->pixel(kSize / 2, kSize / 2);
  ASSERT_NE(empty, kSkyboxFaces[5]);
  Renderer* renderer = Director::getInstance()->getRenderer();

  Camera::setVisitingCamera(nullptr);
  const size_t queued = renderer->getQueuedCommandCount();
  box->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
  EXPECT_EQ(renderer->getQueuedCommandCount(), queued);

  Camera::setVisitingCamera(Camera::getDefaultCamera());
  box->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
  EXPECT_EQ(renderer->getQueuedCommandCount(), queued + 1);
  Camera::setVisitingCamera(nullptr);
  renderer->clearDrawStats();
  renderer->render();
  renderer->clean();
  EXPECT_EQ(renderer->getDrawnBatches(), 0);
  EXPECT_EQ(target->pixel(kSize / 2, kSize / 2), empty);
  box->release();
}

}  // namespace
}  // namespace kite
