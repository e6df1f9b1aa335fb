#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "3d/Terrain.h"
#include "3d/TerrainFixture.h"
#include "nodes/Camera.h"
#include "renderer/Renderer.h"
#include "support/GLCallRecorder.h"

namespace kite {
namespace {

using test::Pixel;
using Fix = Terrain::CrackFixedType;

constexpr auto kTerrainCamera = CameraFlag::USER1;

class TerrainDrawTest : public test::TerrainFixture {
 protected:
  // A flat 33 x 33 map (4 x 4 chunks of 8 over x and z in [-16, 16]).
  Terrain::TerrainData flat() {
    auto d = data(writeMap("flat.png", 33, 33, [](int, int) { return 128; }), 8, 1.0f, 2.0f);
    d._detailMaps[0]._detailMapSrc = writeSolid("detail.png", {200, 100, 50, 255});
    return d;
  }
  // The terrain under its own cameras, in a root node drawn as a scene.
  Node* scene(Terrain* terrain) {
    terrain->setCameraMask(static_cast<unsigned short>(kTerrainCamera));
    auto* root = Node::create();
    root->addChild(terrain);
    return root;
  }
  static Camera* camera(Node* root, const Vec3& eye, const Vec3& target, const Vec3& up, int8_t depth = 1) {
    Camera* camera = Camera::createPerspective(60, 1, 1, 500);
    camera->setCameraFlag(kTerrainCamera);
    camera->setDepth(depth);
    camera->setPosition3D(eye);
    camera->lookAt(target, up);
    root->addChild(camera);
    return camera;
  }
  // Straight down from above the centre: the whole terrain in view.
  static Camera* overhead(Node* root, float height = 30) {
    return camera(root, Vec3(0, height, 0), Vec3(0, 0, 0), Vec3(0, 0, -1));
  }
  static int64_t drawn() { return Director::getInstance()->getRenderer()->getDrawnBatches(); }
  static std::vector<int> levels(Terrain* terrain) {
    std::vector<int> lods;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) lods.push_back(terrain->getChunk(i, j)->_currentLod);
    return lods;
  }
};

// A flat terrain under the default light shows its one texture unchanged
// (light factor 1) in both crack modes; a light map multiplies it.
TEST_F(TerrainDrawTest, FlatTerrainShowsItsTextureTimesTheLightMap) {
  for (Fix fix : {Fix::SKIRT, Fix::STITCH}) {
    SCOPED_TRACE(int(fix));
    auto d = flat();
    Terrain* terrain = Terrain::create(d, fix);
    ASSERT_NE(terrain, nullptr);
    Node* root = scene(terrain);
    overhead(root);
    drawFrame(root);
    EXPECT_EQ(drawn(), 16);
    // The centre and a point off it both show the texture.
    EXPECT_TRUE(pixelIs(32, 32, Pixel{200, 100, 50, 255}, 3));
    EXPECT_TRUE(pixelIs(20, 44, Pixel{200, 100, 50, 255}, 3));

    terrain->setLightMap(writeSolid("light.png", {128, 255, 64, 255}));
    nextFrame();
    EXPECT_TRUE(pixelIs(32, 32, Pixel{100, 100, 13, 255}, 3));
  }
}

// Without an alpha map the texture is not repeated: its left and right
// halves cover the terrain's left and right halves.
TEST_F(TerrainDrawTest, SingleTextureCoversTheTerrainOnce) {
  auto d = flat();
  d._detailMaps[0]._detailMapSrc = writeImage("halves.png", 2, 2, [](int x, int) {
    return x ? std::array<uint8_t, 4>{0, 0, 255, 255} : std::array<uint8_t, 4>{255, 0, 0, 255};
  });
  Terrain* terrain = Terrain::create(d, Fix::SKIRT);
  ASSERT_NE(terrain, nullptr);
  Node* root = scene(terrain);
  overhead(root);
  drawFrame(root);
  EXPECT_TRUE(pixelIs(17, 32, Pixel{255, 0, 0, 255}, 8));  // x = -8, a quarter across
  EXPECT_TRUE(pixelIs(47, 32, Pixel{0, 0, 255, 255}, 8));  // x = 8
}

// With an alpha map the four detail textures are weighted by its red, green,
// blue and one minus alpha; amounts beyond the four slots count as four.
// After a reload (the caller's alpha path string gone) the same pixels come back.
TEST_F(TerrainDrawTest, AlphaMapBlendsFourDetailTextures) {
  struct Case {
    std::array<uint8_t, 4> alpha;
    int amount;
    Pixel want;
  };
  // Detail colours: red 200, green 200, blue 200, white; alpha 0 (premultiplied
  // to black) leaves only the fourth.
  const Case cases[] = {
      {{128, 64, 32, 255}, 4, Pixel{100, 50, 25, 255}},
      {{128, 64, 32, 255}, 9, Pixel{100, 50, 25, 255}},
      {{90, 90, 90, 0}, 4, Pixel{255, 255, 255, 255}},
  };
  const std::array<std::array<uint8_t, 4>, 4> colours = {{{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255},
                                                           {255, 255, 255, 255}}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    auto d = flat();
    std::string alphaPath = writeSolid("alpha" + std::to_string(n++) + ".png", c.alpha, true);
    d._alphaMapSrc = alphaPath.c_str();
    d._detailMapAmount = c.amount;
    for (int i = 0; i < 4; ++i)
      d._detailMaps[i]._detailMapSrc = writeSolid("d" + std::to_string(i) + ".png", colours[i]);
    Terrain* terrain = Terrain::create(d, Fix::SKIRT);
    ASSERT_NE(terrain, nullptr);
    Node* root = scene(terrain);
    overhead(root);
    drawFrame(root);
    EXPECT_TRUE(pixelIs(32, 32, c.want, 3));

    alphaPath.assign(alphaPath.size(), 'x');
    EXPECT_TRUE(terrain->reload());
    nextFrame();
    EXPECT_TRUE(pixelIs(32, 32, c.want, 3));
  }
}

// Culling through the tree: a camera facing away draws no chunk; one
// standing at the centre looking along +z loses the half behind it as two
// whole subtrees; with culling off every chunk draws.
TEST_F(TerrainDrawTest, CullsRegionsOutsideTheView) {
  auto d = flat();
  Terrain* terrain = Terrain::create(d, Fix::SKIRT);
  ASSERT_NE(terrain, nullptr);
  Node* root = scene(terrain);
  Camera* eye = camera(root, Vec3(0, 2, -40), Vec3(0, 2, -80), Vec3(0, 1, 0));
  drawFrame(root);
  EXPECT_EQ(drawn(), 0);
  EXPECT_FALSE(terrain->getQuadTree()->_needDraw);

  eye->setPosition3D(Vec3(0, 2, 0));
  eye->lookAt(Vec3(0, 2, 10));
  nextFrame();
  Terrain::QuadTree* root4 = terrain->getQuadTree();
  for (auto* behind : {root4->_tl, root4->_tr}) {
    EXPECT_FALSE(behind->_needDraw);
    for (auto* leaf : {behind->_tl, behind->_tr, behind->_bl, behind->_br}) EXPECT_FALSE(leaf->_needDraw);
  }
  int flagged = 0;
  for (auto* half : {root4->_bl, root4->_br})
    for (auto* leaf : {half->_tl, half->_tr, half->_bl, half->_br}) flagged += leaf->_needDraw;
  EXPECT_GT(flagged, 0);
  EXPECT_EQ(drawn(), flagged);

  terrain->setIsEnableFrustumCull(false);
  eye->setPosition3D(Vec3(0, 2, -40));
  eye->lookAt(Vec3(0, 2, -80));
  nextFrame();
  EXPECT_EQ(drawn(), 16);
}

// Levels and culling change only when the camera's view does: a terrain
// moving under a still camera refreshes its world boxes and keeps its
// levels; a frame without a visiting camera keeps them too.
TEST_F(TerrainDrawTest, MovingTerrainKeepsLevelsUntilTheCameraMoves) {
  auto d = flat();
  Terrain* terrain = Terrain::create(d, Fix::SKIRT);
  ASSERT_NE(terrain, nullptr);
  Node* root = scene(terrain);
  Camera* eye = overhead(root);
  drawFrame(root);
  const std::vector<int> before = levels(terrain);
  EXPECT_EQ(before[4], 1);  // chunk [1][0], centre (-12, -4)

  terrain->setPosition3D(Vec3(8, 0, 0));
  nextFrame();
  EXPECT_FLOAT_EQ(terrain->getQuadTree()->_worldSpaceAABB._min.x, -8);
  EXPECT_FLOAT_EQ(terrain->getQuadTree()->_tl->_worldSpaceAABB._min.x, -8);
  EXPECT_EQ(levels(terrain), before);

  terrain->onDraw(Mat4::IDENTITY, 0);  // no camera visiting
  EXPECT_EQ(levels(terrain), before);

  eye->setPosition3D(Vec3(0, 30, 0.01f));
  nextFrame();
  EXPECT_EQ(levels(terrain)[4], 0);  // now centred at (-4, -4)
}

// Two cameras in one frame each see a changed view, so each pass chooses
// its own levels and culling: one facing away draws nothing, one overhead
// draws every chunk, frame after frame.
TEST_F(TerrainDrawTest, EachCameraPassRecomputesLevelsAndCulling) {
  auto d = flat();
  Terrain* terrain = Terrain::create(d, Fix::SKIRT);
  ASSERT_NE(terrain, nullptr);
  Node* root = scene(terrain);
  camera(root, Vec3(0, 2, -40), Vec3(0, 2, -80), Vec3(0, 1, 0), 1);
  camera(root, Vec3(0, 30, 0), Vec3(0, 0, 0), Vec3(0, 0, -1), 2);
  drawFrame(root);
  EXPECT_EQ(drawn(), 16);
  nextFrame();
  EXPECT_EQ(drawn(), 16);
  EXPECT_TRUE(pixelIs(32, 32, Pixel{200, 100, 50, 255}, 3));
}

// Under a still camera nothing is uploaded after the first frame, in either
// mode (chunks whose list came from the cache included).
TEST_F(TerrainDrawTest, StillCameraUploadsNothing) {
  for (Fix fix : {Fix::SKIRT, Fix::STITCH}) {
    SCOPED_TRACE(int(fix));
    auto d = flat();
    Terrain* terrain = Terrain::create(d, fix);
    ASSERT_NE(terrain, nullptr);
    terrain->setLODDistance(100, 200, 300);  // one level: the inner chunks share a list
    Node* root = scene(terrain);
    overhead(root);
    drawFrame(root);
    test::GLCallRecorder calls;
    nextFrame();
    EXPECT_EQ(calls.count("glBufferData"), 0);
    EXPECT_EQ(drawn(), 16);
    EXPECT_TRUE(pixelIs(32, 32, Pixel{200, 100, 50, 255}, 3));
  }
}

}  // namespace
}  // namespace kite
