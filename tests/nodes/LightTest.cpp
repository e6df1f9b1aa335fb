/*
 * Tests the light nodes: how a direction maps to the node's 3D rotation and back, how parent
 * rotation reaches the world direction, which values the shaders read, and how lights join and
 * leave their scene's list. The first three tests build lights with no GL context. Registration
 * uses the GLTest fixture and calls onEnter and onExit on the scene by hand, because a light
 * registers only while its tree is running.
 */
#include "nodes/Light.h"

#include <cmath>

#include "app/Director.h"
#include "nodes/Scene.h"
#include "support/GLTestContext.h"

namespace kite {
namespace {

// Copies the argument once so the expression runs only once. It then compares each component
// within 1e-4, and the do/while(0) wrapper makes the macro act as one statement.
#define EXPECT_VEC3_NEAR(v, ex, ey, ez)  \
  do {                                   \
    const Vec3 _v = (v);                 \
    EXPECT_NEAR(_v.x, (ex), 1e-4f);      \
    EXPECT_NEAR(_v.y, (ey), 1e-4f);      \
    EXPECT_NEAR(_v.z, (ez), 1e-4f);      \
  } while (0)

constexpr float kPi = 3.14159265f;

// A direction turns into the node's rotation and back into the same direction.
TEST(LightTest, DirectionToRotationAndBack) {
  struct Case {
    Vec3 direction;
    Vec3 rotation;
  };
  const Case cases[] = {
      {Vec3(0, 0, -1), Vec3(0, 0, 0)},
      {Vec3(1, 0, 0), Vec3(0, -90, 0)},
      {Vec3(0, -1, 0), Vec3(-90, -180, 0)},  // atan2(-0, -0)
      {Vec3(-1, 0, 0), Vec3(0, 90, 0)},
  };
  // None of these lights has a parent, so the world direction must equal the local one.
  for (const Case& c : cases) {
    DirectionLight* light = DirectionLight::create(c.direction, Color3B(255, 255, 255));
    ASSERT_NE(light, nullptr);
    EXPECT_VEC3_NEAR(light->getRotation3D(), c.rotation.x, c.rotation.y, c.rotation.z);
    EXPECT_VEC3_NEAR(light->getDirection(), c.direction.x, c.direction.y, c.direction.z);
    EXPECT_VEC3_NEAR(light->getDirectionInWorld(), c.direction.x, c.direction.y, c.direction.z);
  }

  // An oblique direction comes back normalised.
  DirectionLight* light = DirectionLight::create(Vec3(1, -1, -1), Color3B(1, 2, 3));
  // (1, -1, -1) has length sqrt(3), so each normalised component is about 0.57735.
  const float n = 1.0f / std::sqrt(3.0f);
  EXPECT_VEC3_NEAR(light->getDirection(), n, -n, -n);
}

// The world direction includes the parents' rotation; the local one does not.
TEST(LightTest, DirectionInWorld) {
  Node* parent = Node::create();
  // Turning the parent +90 degrees about Y takes the local (0, 0, -1) to x = -1 and z = 0. This
  // matches the (-1, 0, 0) case above, whose rotation is (0, 90, 0).
  parent->setRotation3D(Vec3(0, 90, 0));
  SpotLight* light = SpotLight::create(Vec3(0, 0, -1), Vec3(1, 2, 3), Color3B(9, 8, 7), 0.1f, 0.2f, 50);
  parent->addChild(light);
  EXPECT_VEC3_NEAR(light->getDirection(), 0, 0, -1);
  const Vec3 world = light->getDirectionInWorld();
  EXPECT_VEC3_NEAR(world, -1, 0, 0);
}

// The values the 3D shaders read: kind, colour, intensity, flag, range and cone.
TEST(LightTest, Values) {
  AmbientLight* ambient = AmbientLight::create(Color3B(10, 20, 30));
  EXPECT_EQ(ambient->getLightType(), LightType::AMBIENT);
  EXPECT_EQ(ambient->getColor(), Color3B(10, 20, 30));
  EXPECT_EQ(ambient->getIntensity(), 1.0f);
  EXPECT_EQ(ambient->getLightFlag(), 1u);
  EXPECT_TRUE(ambient->isEnabled());
  ambient->setIntensity(0.5f);
  ambient->setLightFlag(6);
  ambient->setEnabled(false);
  EXPECT_EQ(ambient->getIntensity(), 0.5f);
  EXPECT_EQ(ambient->getLightFlag(), 6u);
  EXPECT_FALSE(ambient->isEnabled());

  PointLight* point = PointLight::create(Vec3(1, 2, 3), Color3B(255, 0, 0), 40);
  EXPECT_EQ(point->getLightType(), LightType::POINT);
  EXPECT_VEC3_NEAR(point->getPosition3D(), 1, 2, 3);
  EXPECT_EQ(point->getRange(), 40.0f);
  point->setRange(7);
  EXPECT_EQ(point->getRange(), 7.0f);

  EXPECT_EQ(DirectionLight::create(Vec3(0, 0, -1), Color3B())->getLightType(),
            LightType::DIRECTIONAL);

  SpotLight* spot = SpotLight::create(Vec3(0, -1, 0), Vec3(0, 5, 0), Color3B(0, 0, 255),
                                      kPi / 3, kPi / 4, 30);
  EXPECT_EQ(spot->getLightType(), LightType::SPOT);
  EXPECT_VEC3_NEAR(spot->getPosition3D(), 0, 5, 0);
  EXPECT_VEC3_NEAR(spot->getDirection(), 0, -1, 0);
  // The inner angle is pi/3, whose cosine is 0.5. The outer angle is pi/4, whose cosine is
  // sqrt(0.5), about 0.7071.
  EXPECT_NEAR(spot->getCosInnerAngle(), 0.5f, 1e-5f);
  EXPECT_NEAR(spot->getCosOuterAngle(), std::sqrt(0.5f), 1e-5f);
  EXPECT_EQ(spot->getRange(), 30.0f);
  spot->setInnerAngle(0);
  spot->setOuterAngle(kPi / 2);
  EXPECT_EQ(spot->getInnerAngle(), 0.0f);
  EXPECT_EQ(spot->getCosInnerAngle(), 1.0f);
  // The float kPi makes cos(kPi/2) only near zero, so this check uses a tolerance and not exact
  // equality.
  EXPECT_NEAR(spot->getCosOuterAngle(), 0.0f, 1e-6f);
}

class LightSceneTest : public test::GLTest {};

// A light joins its running scene's list once, in order, and leaves it on
// exit; outside a scene it registers nowhere.
TEST_F(LightSceneTest, Registration) {
  Scene* scene = Scene::create();
  ASSERT_NE(scene, nullptr);
  // Makes the scene count as running, so lights added below it register at once.
  scene->onEnter();
  Node* holder = Node::create();
  scene->addChild(holder);

  PointLight* first = PointLight::create(Vec3(), Color3B(), 1);
  AmbientLight* second = AmbientLight::create(Color3B());
  holder->addChild(first);
  scene->addChild(second);
  ASSERT_EQ(scene->getLights().size(), 2u);
  EXPECT_EQ(scene->getLights()[0], first);
  EXPECT_EQ(scene->getLights()[1], second);

  // Entering again does not list it twice.
  first->onEnter();
  EXPECT_EQ(scene->getLights().size(), 2u);

  holder->removeChild(first);
  ASSERT_EQ(scene->getLights().size(), 1u);
  EXPECT_EQ(scene->getLights()[0], second);

  // A light in a tree without a scene.
  Node* loose = Node::create();
  // The loose tree runs, so the stray light enters but has no scene to register with.
  loose->onEnter();
  DirectionLight* stray = DirectionLight::create(Vec3(0, 0, -1), Color3B());
  loose->addChild(stray);
  EXPECT_EQ(scene->getLights().size(), 1u);
  loose->onExit();

  scene->onExit();
  // Leaving the scene takes out the light that was still listed, which empties the list.
  EXPECT_TRUE(scene->getLights().empty());
}

#undef EXPECT_VEC3_NEAR

}  // namespace
}  // namespace kite
