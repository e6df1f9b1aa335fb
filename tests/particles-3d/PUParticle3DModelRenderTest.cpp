#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "3d/Sprite3D.h"
#include "app/Director.h"
#include "foundation/Mat4.h"
#include "renderer/Renderer.h"
#include "particles-3d/ParticleRenderFixture.h"
#include "particles-3d/PUParticle3DModelRender.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"
#include "support/ModelWriter.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using test::addParticle;

class PUParticle3DModelRenderTest : public test::GLRenderTest {
 protected:
  void TearDown() override {
    // The queued commands belong to sprites the pool is about to free.
    Director::getInstance()->getRenderer()->clean();
    test::clearPool();
  }
  // The cube model, two units on each side.
  std::string cube() {
    const test::Bytes bytes = test::writeK3b(test::cubeModel("", false), 0, 9);
    return dir.write("cube.k3b", std::string(bytes.begin(), bytes.end()));
  }
  static void draw(PURender* render, PUParticleSystem3D* technique) {
    render->render(Director::getInstance()->getRenderer(), Mat4::IDENTITY, technique);
  }
  test::TempDir dir;
};

// The first visible draw makes one sprite per quota slot, and later draws no more; each live
// particle's sprite takes its colour, opacity, camera mask and size over the model's size.
TEST_F(PUParticle3DModelRenderTest, SpritesPerParticle) {
  PUParticle3DModelRender* render = PUParticle3DModelRender::create(cube());
  PUParticleSystem3D* technique = test::techniqueWith(render);
  technique->setParticleQuota(10);
  technique->setCameraMask(4);
  PUParticle3D* p = addParticle(technique, Vec3(5, 6, 7));
  p->width = 4;
  p->height = 6;
  p->depth = 8;
  p->color = Vec4(1, 0.5f, 0, 0.25f);
  render->setVisible(false);
  draw(render, technique);
  EXPECT_TRUE(render->getSprites().empty()) << "a hidden render makes nothing";
  render->setVisible(true);
  draw(render, technique);
  ASSERT_EQ(render->getSprites().size(), 10u);
  Sprite3D* first = render->getSprites().front();
  draw(render, technique);
  EXPECT_EQ(render->getSprites().size(), 10u);
  EXPECT_EQ(render->getSprites().front(), first);

  EXPECT_EQ(render->getSpriteSize(), Vec3(2, 2, 2));
  EXPECT_EQ(first->getColor(), Color3B(255, 127, 0));
  EXPECT_EQ(first->getOpacity(), 63);
  EXPECT_EQ(first->getCameraMask(), 4);
  const Mat4& placed = first->getModelViewTransform();
  const float want[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(placed.m[i], want[i], 1e-5f) << i;
}

// Colours outside [0, 1] (affectors, scripts) saturate.
TEST_F(PUParticle3DModelRenderTest, ColoursOutsideTheUnitRange) {
  PUParticle3DModelRender* render = PUParticle3DModelRender::create(cube());
  PUParticleSystem3D* technique = test::techniqueWith(render);
  technique->setParticleQuota(1);
  PUParticle3D* p = addParticle(technique, Vec3(0, 0, 0));
  p->color = Vec4(2.5f, -3, std::nanf(""), 1e30f);
  draw(render, technique);
  ASSERT_EQ(render->getSprites().size(), 1u);
  EXPECT_EQ(render->getSprites().front()->getColor(), Color3B(255, 0, 0));
  EXPECT_EQ(render->getSprites().front()->getOpacity(), 255);
}

// A model that does not load hides the render until the system starts again.
TEST_F(PUParticle3DModelRenderTest, MissingModelHides) {
  test::LogCapture log;
  PUParticle3DModelRender* render = PUParticle3DModelRender::create(dir.path() + "missing.k3b");
  PUParticleSystem3D* technique = test::techniqueWith(render);
  addParticle(technique, Vec3(0, 0, 0));
  draw(render, technique);
  EXPECT_FALSE(render->isVisible());
  EXPECT_TRUE(render->getSprites().empty());
  EXPECT_TRUE(log.contains("did not load"));
  render->notifyStart();
  EXPECT_TRUE(render->isVisible());

  auto* copy = static_cast<PUParticle3DModelRender*>(render->clone());
  EXPECT_EQ(copy->getModelFile(), render->getModelFile());
  EXPECT_TRUE(copy->rotateWithSystem);
}

}  // namespace
}  // namespace kite
