#include "nodes/Camera.h"

#include <cmath>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Vec4.h"
#include "nodes/Scene.h"
#include "platform/GL.h"
#include "renderer/FrameBuffer.h"
#include "renderer/GLProgramCache.h"
#include "renderer/RenderCommand.h"
#include "renderer/Renderer.h"
#include "support/GLTestContext.h"
#include "support/TestGLView.h"

namespace kite {
namespace {

constexpr float W = 480;
constexpr float H = 320;

class CameraTest : public test::GLTest {
 protected:
  void SetUp() override {
    test::GLTest::SetUp();
    if (IsSkipped()) return;
    Director::getInstance()->setOpenGLView(test::TestGLView::create(W, H));
  }
  void TearDown() override {
    Camera::setVisitingCamera(nullptr);
    if (!Director::hasInstance()) return;
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    GLProgramCache::destroyInstance();
  }
  static void setProjection(Director::Projection projection) {
    Director::getInstance()->setProjection(projection);
  }
};

#define EXPECT_VEC3_NEAR(v, ex, ey, ez, tol) \
  do {                                       \
    Vec3 _v = (v);                           \
    EXPECT_NEAR(_v.x, (ex), (tol));          \
    EXPECT_NEAR(_v.y, (ey), (tol));          \
    EXPECT_NEAR(_v.z, (ez), (tol));          \
  } while (0)

// The 2D default camera maps the window's corners to the clip corners.
TEST_F(CameraTest, Default2D) {
  setProjection(Director::Projection::_2D);
  Camera* camera = Camera::create();
  EXPECT_EQ(camera->getType(), Camera::Type::ORTHOGRAPHIC);
  EXPECT_EQ(camera->getDepth(), 0);
  EXPECT_EQ(camera->getRenderOrder(), 32512);
  EXPECT_EQ(camera->getNearPlane(), -1024);
  EXPECT_EQ(camera->getFarPlane(), 1024);
  const Mat4& vp = camera->getViewProjectionMatrix();
  Vec4 low, high;
  vp.transformVector(Vec4(0, 0, 0, 1), &low);
  vp.transformVector(Vec4(W, H, 0, 1), &high);
  EXPECT_NEAR(low.x, -1, 1e-5f);
  EXPECT_NEAR(low.y, -1, 1e-5f);
  EXPECT_NEAR(high.x, 1, 1e-5f);
  EXPECT_NEAR(high.y, 1, 1e-5f);
}

// Project and unproject round trip under both projections; the two project
// forms agree in x and mirror in y.
TEST_F(CameraTest, ProjectUnprojectRoundTrip) {
  for (auto projection : {Director::Projection::_2D, Director::Projection::_3D}) {
    setProjection(projection);
    Camera* camera = Camera::create();
    const Vec3 centre(W / 2, H / 2, 0);
    const Vec2 top = camera->project(centre);
    const Vec2 bottom = camera->projectGL(centre);
    EXPECT_NEAR(top.x, bottom.x, 1e-3f);
    EXPECT_NEAR(top.y + bottom.y, H, 1e-3f);

    const Vec3 p(100, 60, 0);
    const Vec2 screen = camera->projectGL(p);
    // The depth of p: its clip z mapped to [0, 1].
    Vec4 clip;
    camera->getViewProjectionMatrix().transformVector(Vec4(p.x, p.y, p.z, 1), &clip);
    const float z = (clip.z / clip.w + 1) / 2;
    EXPECT_VEC3_NEAR(camera->unprojectGL(Vec3(screen.x, screen.y, z)), p.x, p.y, p.z, 0.05f);
    const Vec2 flipped = camera->project(p);
    EXPECT_VEC3_NEAR(camera->unproject(Vec3(flipped.x, flipped.y, z)), p.x, p.y, p.z, 0.05f);
  }
  Camera* camera = Camera::create();
  Vec3 out(1, 1, 1);
  camera->unprojectGL(Size(0, 0), &out, &out);
  EXPECT_VEC3_NEAR(out, 0, 0, 0, 0);
}

// The 3D default camera: perspective, at the eye distance, looking at the centre.
TEST_F(CameraTest, Default3DAndDepthInView) {
  setProjection(Director::Projection::_3D);
  Camera* camera = Camera::create();
  const float zEye = Director::getInstance()->getZEye();
  EXPECT_EQ(camera->getType(), Camera::Type::PERSPECTIVE);
  EXPECT_NEAR(camera->getFarPlane(), zEye + H / 2, 1e-3f);
  Mat4 at;
  at.m[12] = W / 2;
  at.m[13] = H / 2;
  at.m[14] = -5;
  EXPECT_NEAR(camera->getDepthInView(at), zEye + 5, 1e-2f);

  // 3D commands take their depth from the visiting camera; 2D ones reset it.
  CustomCommand command;
  command.init(0, at, RenderCommand::FLAGS_RENDER_AS_3D);
  EXPECT_EQ(command.getDepth(), 0);  // no camera visiting
  Camera::setVisitingCamera(camera);
  command.init(0, at, RenderCommand::FLAGS_RENDER_AS_3D);
  EXPECT_NEAR(command.getDepth(), zEye + 5, 1e-2f);
  command.init(0, at, 0);
  EXPECT_EQ(command.getDepth(), 0);
}

// An extra projection shows in the next view-projection without a move; a
// move is seen through the node transform.
TEST_F(CameraTest, AdditionalProjectionAndMoves) {
  setProjection(Director::Projection::_2D);
  Camera* camera = Camera::create();
  Mat4 before = camera->getViewProjectionMatrix();
  Mat4 scale;
  Mat4::createScale(2, 2, 1, &scale);
  camera->setAdditionalProjection(scale);
  EXPECT_NEAR(camera->getViewProjectionMatrix().m[0], before.m[0] * 2, 1e-6f);
  camera->setPosition(10, 0);
  Vec4 origin;
  camera->getViewProjectionMatrix().transformVector(Vec4(10, 0, 0, 1), &origin);
  EXPECT_NEAR(origin.x, -2, 1e-5f);  // the camera's place is the scaled left edge
}

// Render order: frame buffer id x 256 + depth; 127 x 256 for the screen.
TEST_F(CameraTest, RenderOrderAndViewport) {
  Camera* camera = Camera::create();
  auto* fbo = experimental::FrameBuffer::create(3, 64, 32);
  ASSERT_NE(fbo, nullptr);
  camera->setFrameBufferObject(fbo);
  camera->setDepth(-1);
  EXPECT_EQ(camera->getRenderOrder(), 767);
  camera->setViewport(experimental::Viewport(0.5f, 0, 0.5f, 0.5f));
  camera->applyViewport();
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 32);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 32);
  EXPECT_EQ(viewport[3], 16);
  camera->setFrameBufferObject(nullptr);
  // The GL view's viewport is the screen's.
  Director::getInstance()->setViewport();
  camera->applyViewport();
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], static_cast<GLint>(W));
  EXPECT_EQ(viewport[3], static_cast<GLint>(H));
}

// Culling only through the running scene's default camera.
TEST_F(CameraTest, CheckVisibility) {
  setProjection(Director::Projection::_2D);
  Director* director = Director::getInstance();
  Scene* scene = Scene::create();
  director->runWithScene(scene);
  director->mainLoop();
  Renderer* renderer = director->getRenderer();
  Mat4 inside, outside;
  inside.m[12] = 100;
  outside.m[12] = W + 100;
  const Size size(20, 20);
  EXPECT_TRUE(renderer->checkVisibility(outside, size));  // no camera visiting
  Camera::setVisitingCamera(scene->getDefaultCamera());
  EXPECT_TRUE(renderer->checkVisibility(inside, size));
  EXPECT_FALSE(renderer->checkVisibility(outside, size));
  // Just past the right edge: its half width still overlaps.
  Mat4 edge;
  edge.m[12] = W - 5;
  EXPECT_TRUE(renderer->checkVisibility(edge, size));
  // The camera's view is read again each time it starts visiting: moved by
  // its width, it sees the node on the right and no longer the one inside.
  Camera* camera = scene->getDefaultCamera();
  camera->setPosition3D(camera->getPosition3D() + Vec3(W, 0, 0));
  Camera::setVisitingCamera(camera);
  EXPECT_FALSE(renderer->checkVisibility(inside, size));
  EXPECT_TRUE(renderer->checkVisibility(outside, size));
  Camera* other = Camera::create();
  Camera::setVisitingCamera(other);
  EXPECT_TRUE(renderer->checkVisibility(outside, size));
}

// A camera that goes while visiting leaves no visiting camera behind.
TEST_F(CameraTest, GoneVisitingCameraIsForgotten) {
  Camera::setVisitingCamera(Camera::create());
  ASSERT_NE(Camera::getVisitingCamera(), nullptr);
  PoolManager::getInstance()->getCurrentPool()->clear();
  EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
  EXPECT_EQ(RenderCamera::getVisiting(), nullptr);
}

#undef EXPECT_VEC3_NEAR

}  // namespace
}  // namespace kite
