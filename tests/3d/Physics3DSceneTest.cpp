// The 3D world of a physics scene, stepped by the director's frames, and
// the component that ties nodes to its objects.
#include <gtest/gtest.h>

#include <cmath>

#include "3d/physics3d/Physics3DComponent.h"
#include "3d/physics3d/Physics3DConstraint.h"
#include "3d/physics3d/Physics3DDebugDrawer.h"
#include "3d/physics3d/Physics3DObject.h"
#include "3d/physics3d/Physics3DWorld.h"
#include "nodes/RenderFixture.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"

namespace kite {
namespace {

using Physics3DSceneTest = test::FrameTest;

Physics3DRigidBody* physics3DSceneBody(float mass, const Mat4& at) {
  Physics3DRigidBodyDes des;
  des.mass = mass;
  des.shape = Physics3DShape::createBox(Vec3(1, 1, 1));
  des.originalTransform = at;
  return Physics3DRigidBody::create(&des);
}

Mat4 physics3DSceneAt(float x, float y, float z) {
  Mat4 matrix;
  Mat4::createTranslation(x, y, z, &matrix);
  return matrix;
}

// A box with a component in a physics scene falls under the scene's frames
// and its node follows it; leaving the scene takes the component out of
// the world's list.
TEST_F(Physics3DSceneTest, SceneStepsItsWorldAndNodesFollow) {
  Scene* scene = Scene::createWithPhysics();
  ASSERT_NE(scene, nullptr);
  Physics3DWorld* world = scene->getPhysics3DWorld();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->getGravity(), Vec3(0, -9.8f, 0));
  EXPECT_FALSE(world->isDebugDrawEnabled());
  EXPECT_EQ(Scene::create()->getPhysics3DWorld(), nullptr);

  world->addPhysics3DObject(physics3DSceneBody(0, physics3DSceneAt(0, -0.5f, 0)));
  Physics3DRigidBody* box = physics3DSceneBody(1, physics3DSceneAt(0, 3, 0));
  world->addPhysics3DObject(box);
  Node* node = Node::create();
  auto* component = Physics3DComponent::create(box);
  component->setSyncFlag(Physics3DComponent::PhysicsSyncFlag::PHYSICS_TO_NODE);
  node->addComponent(component);
  scene->addChild(node);

  auto* director = Director::getInstance();
  director->setAnimationInterval(1.0f / 60.0f);
  director->setNextDeltaTimeZero(true);
  director->runWithScene(scene);
  director->mainLoop();
  EXPECT_EQ(world->getComponents().size(), 1u);
  for (int frame = 0; frame < 200; ++frame) scene->stepPhysicsAndNavigation(1.0f / 60.0f);
  EXPECT_NEAR(node->getPosition3D().y, 0.5f, 0.05f);
  EXPECT_NEAR(box->worldTransform().m[13], 0.5f, 0.05f);

  node->removeFromParent();
  EXPECT_TRUE(world->getComponents().empty());
}

// Node to physics drops the node's scale and applies the offset; physics
// to node works in the parent's space and keeps the node's own scale.
TEST_F(Physics3DSceneTest, ComponentCopiesTransformsBothWays) {
  Physics3DRigidBody* box = physics3DSceneBody(1, Mat4());
  Quaternion quarter(Vec3(0, 1, 0), float(M_PI) / 2);
  auto* component = Physics3DComponent::create(box, Vec3(0, 1, 0), quarter);
  const Mat4 product = component->getOffset() * component->getInverseOffset();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], Mat4().m[i], 1e-5f) << i;

  Node* parent = Node::create();
  parent->setPosition3D(Vec3(10, 0, 0));
  Node* node = Node::create();
  node->setPosition3D(Vec3(1, 2, 3));
  node->setScaleX(3);
  node->setScaleY(3);
  node->setScaleZ(3);
  parent->addChild(node);
  node->addComponent(component);

  component->syncNodeToPhysics();
  Mat4 body = box->worldTransform();
  // World origin of the node (11, 2, 3), plus the offset (0, 1, 0) in the
  // node's unrotated, unscaled frame.
  EXPECT_NEAR(body.m[12], 11, 1e-4f);
  EXPECT_NEAR(body.m[13], 3, 1e-4f);
  EXPECT_NEAR(body.m[14], 3, 1e-4f);
  // The basis is the offset's rotation, unscaled.
  Vec3 x(body.m[0], body.m[1], body.m[2]);
  EXPECT_NEAR(x.length(), 1.0f, 1e-5f);
  EXPECT_NEAR(body.m[2], -1.0f, 1e-5f);

  // Back: the node lands where it was, in its parent's space, scale kept.
  node->setPosition3D(Vec3());
  node->setRotationQuat(Quaternion(Vec3(1, 0, 0), 1.0f));
  component->syncPhysicsToNode();
  EXPECT_NEAR(node->getPosition3D().x, 1, 1e-4f);
  EXPECT_NEAR(node->getPosition3D().y, 2, 1e-4f);
  EXPECT_NEAR(node->getPosition3D().z, 3, 1e-4f);
  Quaternion rotation = node->getRotationQuat();
  EXPECT_NEAR(std::fabs(rotation.w), 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(node->getScaleX(), 3);

  // A zero scale leaves the body where it is: no NaN reaches it.
  node->setScaleY(0);
  component->syncNodeToPhysics();
  body = box->worldTransform();
  EXPECT_NEAR(body.m[12], 11, 1e-4f);
  for (float v : body.m) EXPECT_TRUE(std::isfinite(v));
}

// A running scene holding bodies, a constraint, a collider and components
// is replaced and torn down with all of them (ASan checks the frees).
TEST_F(Physics3DSceneTest, SceneTearsDownWithEverythingInIt) {
  Scene* scene = Scene::createWithPhysics();
  ASSERT_NE(scene, nullptr);
  Physics3DWorld* world = scene->getPhysics3DWorld();
  world->setDebugDrawEnable(true);
  Physics3DRigidBody* a = physics3DSceneBody(1, physics3DSceneAt(0, 3, 0));
  Physics3DRigidBody* b = physics3DSceneBody(1, physics3DSceneAt(2, 3, 0));
  world->addPhysics3DObject(a);
  world->addPhysics3DObject(b);
  world->addPhysics3DConstraint(Physics3DPointToPointConstraint::create(a, b, Vec3(1, 0, 0), Vec3(-1, 0, 0)));
  Physics3DColliderDes des;
  des.shape = Physics3DShape::createSphere(2);
  des.originalTransform = physics3DSceneAt(1, 3, 0);
  world->addPhysics3DObject(Physics3DCollider::create(&des));
  int contacts = 0;
  a->setCollisionCallback([&](const Physics3DCollisionInfo&) { ++contacts; });
  for (Physics3DRigidBody* body : {a, b}) {
    Node* node = Node::create();
    node->addComponent(Physics3DComponent::create(body));
    scene->addChild(node);
  }
  auto* director = Director::getInstance();
  director->runWithScene(scene);
  for (int frame = 0; frame < 3; ++frame) director->mainLoop();
  EXPECT_EQ(world->getComponents().size(), 2u);
  director->replaceScene(Scene::create());
  for (int frame = 0; frame < 2; ++frame) director->mainLoop();
}

// The debug lines' buffer starts at 512 vertices and doubles as lines come.
TEST_F(Physics3DSceneTest, DebugDrawerGrowsByDoubling) {
  Physics3DDebugDrawer drawer;
  EXPECT_EQ(drawer.getDebugMode(), 6145);
  EXPECT_EQ(drawer.getCapacity(), 512);
  struct Step {
    int line;
    int capacityAfter;
  };
  const Step steps[] = {{256, 512}, {257, 1024}, {512, 1024}, {513, 2048}, {600, 2048}};
  int drawn = 0;
  for (const Step& step : steps) {
    for (; drawn < step.line; ++drawn) drawer.drawLine(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(1, 1, 1));
    EXPECT_EQ(drawer.getCapacity(), step.capacityAfter) << "after line " << step.line;
    EXPECT_EQ(drawer.getCount(), 2 * step.line);
  }
  drawer.drawContactPoint(btVector3(1, 2, 3), btVector3(0, 1, 0), 0, 0, btVector3(1, 0, 0));
  EXPECT_EQ(drawer.getCount(), 1202);
  drawer.clear();
  EXPECT_EQ(drawer.getCount(), 0);
  EXPECT_EQ(drawer.getCapacity(), 2048);
}

// With debug drawing on, the scene draws the world's lines after its
// cameras: nothing in the world is one call of 0 vertices, a box is its
// twelve edges, and they show in the frame.
TEST_F(Physics3DSceneTest, DebugDrawShowsTheWireframe) {
  Scene* scene = Scene::createWithPhysics();
  ASSERT_NE(scene, nullptr);
  Physics3DWorld* world = scene->getPhysics3DWorld();
  world->setDebugDrawEnable(true);
  EXPECT_TRUE(world->isDebugDrawEnabled());
  auto* director = Director::getInstance();
  director->runWithScene(scene);
  director->mainLoop();
  EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
  EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // A 40 x 40 box in the middle of the default camera's view.
  Physics3DRigidBodyDes des;
  des.shape = Physics3DShape::createBox(Vec3(40, 40, 1));
  des.originalTransform = physics3DSceneAt(32, 32, 0);
  world->addPhysics3DObject(Physics3DRigidBody::create(&des));
  director->mainLoop();
  EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
  EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 24);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  int lit = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const auto pixel = target->pixel(x, y);
      if (pixel[0] + pixel[1] + pixel[2] > 200) ++lit;
    }
  // The outline's pixels, not the inside.
  EXPECT_GT(lit, 40);
  EXPECT_LT(lit, 400);
  EXPECT_TRUE(pixelIs(32, 32, test::Pixel{0, 0, 0, 255}, 8));
  world->setDebugDrawEnable(false);
  EXPECT_FALSE(world->isDebugDrawEnabled());
}

}  // namespace
}  // namespace kite
