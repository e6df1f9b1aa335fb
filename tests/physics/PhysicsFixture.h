// A scene with a physics world, shared by the physics tests.
#pragma once

#include <gtest/gtest.h>

#include "nodes/NodeFixture.h"
#include "nodes/Scene.h"
#include "physics/PhysicsWorld.h"
#include "support/ClearPool.h"

namespace kite {
namespace test {

class PhysicsSceneTest : public NodeTest {
 protected:
  void SetUp() override { newScene(); }
  void TearDown() override {
    dropScene();
    clearPool();
    NodeTest::TearDown();
  }
  virtual void newScene() {
    scene = Scene::createWithPhysics();
    ASSERT_NE(scene, nullptr);
    scene->retain();
    world = scene->getPhysicsWorld();
    ASSERT_NE(world, nullptr);
  }
  virtual void dropScene() { scene->release(); }

  Scene* scene = nullptr;
  PhysicsWorld* world = nullptr;
};

}  // namespace test
}  // namespace kite
