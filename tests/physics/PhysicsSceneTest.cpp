// Bodies on sprites in a physics scene, stepped with fixed steps and drawn.
#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/Image.h"
#include "nodes/RenderFixture.h"
#include "nodes/Sprite.h"
#include "physics/PhysicsWorld.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {
namespace {

class PhysicsSceneTest : public test::FrameTest {
 protected:
  // An 8 x 8 sprite of one colour.
  Sprite* square(const Color4B& colour) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 64; ++i) bytes.insert(bytes.end(), {colour.r, colour.g, colour.b, colour.a});
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(bytes.data(), ssize_t(bytes.size()), 8, 8, 8, false));
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, "physics-square");
    image->release();
    return Sprite::createWithTexture(texture);
  }
  void TearDown() override {
    if (Director::hasInstance()) Director::getInstance()->getTextureCache()->removeAllTextures();
    test::FrameTest::TearDown();
  }
};

// A box dropped onto an edge-box floor comes to rest on it; the sprite
// follows its body (position, rotation, the body's offset kept) and the
// frame shows it lying on the floor.
TEST_F(PhysicsSceneTest, BoxSettlesOnTheFloor) {
  auto* director = Director::getInstance();
  Scene* scene = Scene::createWithPhysics();
  ASSERT_NE(scene, nullptr);
  PhysicsWorld* world = scene->getPhysicsWorld();
  world->setAutoStep(false);  // stepped by hand with fixed steps below
  EXPECT_TRUE(world->getGravity().equals(Vec2(0, -98)));

  // The floor: the bottom side of an edge box lies at y = 4, 1 thick; its
  // top is out of sight.
  Node* ground = Node::create();
  ground->setPosition(32, 44);
  ground->setPhysicsBody(PhysicsBody::createEdgeBox(Size(60, 80), PhysicsMaterial(0, 0, 1)));
  scene->addChild(ground);

  Sprite* box = square(Color4B(255, 0, 0, 255));
  ASSERT_NE(box, nullptr);
  box->setPosition(30, 48);
  PhysicsBody* body = PhysicsBody::createBox(Size(8, 8), PhysicsMaterial(1, 0, 1));
  box->setPhysicsBody(body);
  body->setPositionOffset(Vec2(0, 0.5f));
  body->setAngularVelocity(2);  // it tumbles on the way down
  scene->addChild(box);
  director->runWithScene(scene);
  nextFrame();
  EXPECT_TRUE(pixelIs(30, 48, {255, 0, 0, 255}));  // still up, where it was put

  for (int i = 0; i < 240; ++i) {
    world->step(1.0f / 60);
    if (i % 20 == 0) nextFrame();
  }
  nextFrame();
  // It fell, turning, and stopped lying on a side on the floor.
  EXPECT_NEAR(body->getPosition().y, 9.0f - 0.5f, 0.3f);
  EXPECT_LT(body->getVelocity().length(), 0.5f);
  EXPECT_NEAR(body->getPosition().x, box->getPosition().x, 1e-3);
  EXPECT_NEAR(body->getPosition().y, box->getPosition().y, 1e-3);
  EXPECT_NEAR(float(cpBodyGetPosition(body->getCPBody()).y), box->getPosition().y + 0.5f, 1e-3);
  EXPECT_NEAR(box->getRotation(), body->getRotation(), 1e-3);
  EXPECT_GT(std::fabs(box->getRotation()), 1.0f);
  const float rest = std::fmod(std::fabs(box->getRotation()) + 1.0f, 90.0f);
  EXPECT_LT(rest, 3.0f) << box->getRotation();  // lying flat: a multiple of 90 degrees

  const int y = int(box->getPosition().y);
  const int x = int(box->getPosition().x);
  // The box's middle is red; above it, where it started, is the clear colour.
  EXPECT_TRUE(pixelIs(x, y, {255, 0, 0, 255}));
  EXPECT_TRUE(pixelIs(30, 48, {0, 0, 0, 255}));
  // Right under the floor's top nothing red is drawn.
  EXPECT_TRUE(pixelIs(x, 3, {0, 0, 0, 255}));
}

}  // namespace
}  // namespace kite
