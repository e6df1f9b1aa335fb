#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Director.h"
#include "editor-support/spine/Atlas.h"
#include "editor-support/spine/Skeleton.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "nodes/RenderFixture.h"
#include "nodes/Sprite.h"
#include "renderer/Renderer.h"
#include "support/GLCallRecorder.h"
#include "support/LogCapture.h"
#include "support/ClearPool.h"
#include "support/TempDir.h"

using namespace kite;

namespace {

class SpineRenderer : public test::FrameTest {
 protected:
  spine::SkeletonAnimation* load(const char* json) {
    auto* node = spine::SkeletonAnimation::createWithFile(test::fixturePath(std::string("spine/") + json),
                                                          test::fixturePath("spine/hero.atlas"));
    if (!node) return nullptr;
    node->setPosition(32, 32);
    node->update(0);
    return node;
  }
  // What a premultiplied source of the colour leaves over the background.
  test::Pixel over(const test::Pixel& source, const test::Pixel& background) const {
    test::Pixel out;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(source[i] + background[i] * (255 - source[3]) / 255);
    return out;
  }
};

// Vertex colours follow the node colour and opacity, premultiplied or not.
TEST_F(SpineRenderer, NodeColourAndOpacity) {
  struct Case {
    uint8_t opacity;
    bool premultiplied;
    test::Pixel vertex;
  } cases[] = {{255, true, {255, 128, 0, 255}}, {128, true, {128, 64, 0, 128}}, {128, false, {255, 128, 0, 128}}};
  for (const Case& c : cases) {
    auto* node = load("single.json");
    ASSERT_NE(node, nullptr);
    node->setColor(Color3B(255, 128, 0));
    node->setOpacity(c.opacity);
    node->setOpacityModifyRGB(c.premultiplied);
    drawFrame(node);
    const test::Pixel background = target->pixel(2, 2);
    // The blend is (one, one minus source alpha) either way.
    EXPECT_TRUE(pixelIs(32, 32, over(c.vertex, background))) << int(c.opacity) << " " << c.premultiplied;
  }
}

// An additive slot between two normal ones on one texture: three draw calls; the bounding box
// slot draws nothing.
TEST_F(SpineRenderer, AdditiveSlotSplitsBatch) {
  // Draws of an empty frame, for the baseline.
  drawFrame(Node::create());
  test::GLCallRecorder calls;
  nextFrame();
  const int baseline = calls.count("glDrawElements");
  auto* node = load("hero.json");
  ASSERT_NE(node, nullptr);
  drawFrame(node);
  calls.clear();
  nextFrame();
  EXPECT_EQ(calls.count("glDrawElements") - baseline, 3);
  // Only the back slot covers x 18; the front slot is red at half alpha.
  EXPECT_TRUE(pixelIs(18, 32, {255, 255, 255, 255}));
  const test::Pixel background = target->pixel(2, 2);
  EXPECT_TRUE(pixelIs(45, 32, over({128, 0, 0, 128}, background)));
}

// The box covers the drawn attachments in node space, scaled with the node.
TEST_F(SpineRenderer, BoundingBox) {
  auto* node = load("hero.json");
  ASSERT_NE(node, nullptr);
  Rect box = node->getBoundingBox();
  EXPECT_FLOAT_EQ(box.origin.x, 32 - 16);
  EXPECT_FLOAT_EQ(box.origin.y, 32 - 8);
  EXPECT_FLOAT_EQ(box.size.width, 32);
  EXPECT_FLOAT_EQ(box.size.height, 16);
  node->setScale(2);
  box = node->getBoundingBox();
  EXPECT_FLOAT_EQ(box.origin.x, 32 - 32);
  EXPECT_FLOAT_EQ(box.size.width, 64);
  // All attachments left of the origin: a negative right edge.
  node->getSkeleton()->x = -40;
  node->setScale(1);
  box = node->getBoundingBox();
  EXPECT_LT(box.origin.x + box.size.width - 32, 0);
}

// Debug bones: the root joint is blue, the others green.
TEST_F(SpineRenderer, DebugBones) {
  auto* node = load("hero.json");
  ASSERT_NE(node, nullptr);
  node->setDebugBonesEnabled(true);
  drawFrame(node);
  EXPECT_TRUE(pixelIs(32, 32, {0, 0, 255, 255}, 8));
  EXPECT_TRUE(pixelIs(32, 42, {0, 255, 0, 255}, 8));
}

// Skins by name; unknown names keep the current skin.
TEST_F(SpineRenderer, SetSkin) {
  auto* node = load("hero.json");
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->setSkin("red"));
  spSkin* red = node->getSkeleton()->skin;
  ASSERT_NE(red, nullptr);
  EXPECT_FALSE(node->setSkin("blue"));
  EXPECT_EQ(node->getSkeleton()->skin, red);
  EXPECT_TRUE(node->setSkin(std::string()));
  EXPECT_EQ(node->getSkeleton()->skin, nullptr);
  EXPECT_STREQ(node->getSkeleton()->slots[2]->attachment->name, "redbody");
}

// Files that cannot be loaded give no node.
TEST_F(SpineRenderer, MissingFiles) {
  test::LogCapture log;
  EXPECT_EQ(spine::SkeletonAnimation::createWithFile(test::fixturePath("spine/hero.json"), "/nonexistent.atlas"),
            nullptr);
  EXPECT_EQ(spine::SkeletonRenderer::createWithFile("/nonexistent.json", test::fixturePath("spine/hero.atlas")),
            nullptr);
  EXPECT_TRUE(log.contains("Spine: skeleton not loaded: Unable to read skeleton file: /nonexistent.json"));
}

// Listeners: start, end, complete with loop counts and events; unknown names are logged.
TEST_F(SpineRenderer, AnimationListeners) {
  auto* node = load("hero.json");
  ASSERT_NE(node, nullptr);
  std::vector<std::string> seen;
  node->setStartListener([&](int track) { seen.push_back("start " + std::to_string(track)); });
  node->setEndListener([&](int track) { seen.push_back("end " + std::to_string(track)); });
  node->setCompleteListener(
      [&](int track, int loops) { seen.push_back("complete " + std::to_string(track) + " " + std::to_string(loops)); });
  node->setEventListener([&](int, spEvent* event) { seen.push_back(std::string("event ") + event->data->name); });

  test::LogCapture log;
  EXPECT_EQ(node->setAnimation(0, "nope", true), nullptr);
  EXPECT_TRUE(log.contains("Spine: Animation not found: nope"));
  EXPECT_TRUE(seen.empty());

  ASSERT_NE(node->setAnimation(0, "walk", true), nullptr);
  node->setTimeScale(2);
  for (int i = 0; i < 5; ++i) node->update(0.3f);
  node->setAnimation(0, "jump", false);
  // Each update advances 0.6 s: keys at 0 and 0.5 in a looping second.
  const std::vector<std::string> want = {
      "start 0",    "event step",   "event step", "event shout", "event step", "complete 0 1",
      "event step", "event shout",  "event step", "complete 0 2", "event step", "event shout",
      "event step", "complete 0 3", "end 0",      "start 0"};
  EXPECT_EQ(seen, want);
  EXPECT_NEAR(node->getCurrent(0)->time, 0, 1e-6);
  node->update(0.1f);
  EXPECT_NEAR(node->getCurrent(0)->time, 0.2f, 1e-6);
}

// Listeners run inside the node's calls into its state: one may replace itself,
// reset the node (refused) or take the node away, and the call still ends on held state.
TEST_F(SpineRenderer, ListenersChangingTheirNode) {
  kite::Node* parent = kite::Node::create();
  parent->retain();
  auto* node = load("hero.json");
  ASSERT_NE(node, nullptr);
  parent->addChild(node);
  std::vector<std::string> seen;
  const std::string name(64, 'n');
  node->setStartListener([&seen, name, node](int) {
    node->setStartListener(nullptr);
    seen.push_back(name.substr(0, 1));
    node->initialize();
  });
  node->setEndListener([node](int) { node->removeFromParent(); });
  test::clearPool();
  test::LogCapture log;
  ASSERT_NE(node->setAnimation(0, "walk", true), nullptr);
  EXPECT_EQ(seen, std::vector<std::string>{"n"});
  EXPECT_TRUE(log.contains("initialize refused"));
  EXPECT_NE(node->getCurrent(0), nullptr);
  node->clearTrack(0);
  EXPECT_TRUE(parent->getChildren().empty());
  parent->release();
}

// A mesh larger than the shared vertex buffer is skipped with one log line; the rest draws.
TEST_F(SpineRenderer, OversizeMeshSkipped) {
  std::string vertices, uvs;
  for (int i = 0; i < 600; ++i) {
    vertices += std::string(i ? "," : "") + std::to_string(i % 8) + "," + std::to_string(i / 8 % 8);
    uvs += std::string(i ? "," : "") + "0.5,0.5";
  }
  test::TempDir dir;
  const std::string json = dir.write("big.json", R"({"bones":[{"name":"root"}],
      "slots":[{"name":"big","bone":"root","attachment":"m"},{"name":"s","bone":"root","attachment":"body"}],
      "skins":{"default":{"big":{"m":{"type":"mesh","path":"body","vertices":[)" + vertices + R"(],"uvs":[)" + uvs +
                                                  R"(],"triangles":[0,1,599]}},
                          "s":{"body":{"x":-12,"width":8,"height":8}}}}})");
  auto* node = spine::SkeletonAnimation::createWithFile(json, test::fixturePath("spine/hero.atlas"));
  ASSERT_NE(node, nullptr);
  node->setPosition(32, 32);
  node->update(0);
  test::LogCapture log;
  drawFrame(node);
  nextFrame();
  EXPECT_TRUE(log.contains("Spine: attachment m has 600 vertices, more than the 500 drawn; it is skipped"));
  size_t mentions = 0;
  for (const std::string& line : log.lines()) mentions += line.find("attachment m") != std::string::npos;
  EXPECT_EQ(mentions, 1u);
  EXPECT_TRUE(pixelIs(20, 32, {255, 255, 255, 255}));
}

// Meshes and skinned meshes draw their triangles; an animation left out is logged.
TEST_F(SpineRenderer, MeshesDraw) {
  test::TempDir dir;
  const std::string json = dir.write("mesh.json", R"({"bones":[{"name":"root"},{"name":"up","parent":"root","y":10}],
      "slots":[{"name":"m","bone":"root","attachment":"m"},{"name":"w","bone":"root","attachment":"w"}],
      "skins":{"default":{
        "m":{"m":{"type":"mesh","path":"body","vertices":[-20,-4,-12,-4,-12,4,-20,4],"uvs":[0,1,1,1,1,0,0,0],
                  "triangles":[0,1,2,2,3,0]}},
        "w":{"w":{"type":"skinnedmesh","path":"body","uvs":[0,1,1,1,1,0,0,0],"triangles":[0,1,2,2,3,0],
                  "vertices":[1,0,10,-4,1, 1,0,18,-4,1, 1,1,18,-6,1, 1,1,10,-6,1]}}}},
      "animations":{"bad":{"bones":{"ghost":{}}}}})");
  test::LogCapture log;
  auto* node = spine::SkeletonAnimation::createWithFile(json, test::fixturePath("spine/hero.atlas"));
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(log.contains("Spine: " + json + ": Bone not found: ghost"));
  node->setPosition(32, 32);
  node->update(0);
  drawFrame(node);
  const test::Pixel background = target->pixel(2, 2);
  EXPECT_TRUE(pixelIs(16, 32, {255, 255, 255, 255}));
  EXPECT_TRUE(pixelIs(46, 32, {255, 255, 255, 255}));
  EXPECT_TRUE(pixelIs(32, 32, background));
}

// Sprites batched by the renderer still draw after a skeleton in the same frame.
TEST_F(SpineRenderer, SpriteAfterSkeleton) {
  auto* root = Node::create();
  auto* node = load("single.json");
  ASSERT_NE(node, nullptr);
  root->addChild(node);
  auto* sprite = Sprite::create(test::fixturePath("spine/hero.png"));
  ASSERT_NE(sprite, nullptr);
  sprite->setColor(Color3B(0, 255, 0));
  sprite->setPosition(56, 56);
  root->addChild(sprite, 1);
  drawFrame(root);
  nextFrame();
  EXPECT_TRUE(pixelIs(32, 32, {255, 255, 255, 255}));
  EXPECT_TRUE(pixelIs(56, 56, {0, 255, 0, 255}));
}

// A loaded page image replaces the size line's numbers with its own.
TEST_F(SpineRenderer, PageSizeFromTexture) {
  std::ifstream in(test::fixturePath("spine/hero.png"), std::ios::binary);
  std::stringstream png;
  png << in.rdbuf();
  test::TempDir dir;
  dir.write("pages/hero.png", png.str());
  const std::string path = dir.write(
      "pages/big.atlas", "hero.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                         "r\n rotate: false\n xy: 16, 16\n size: 16, 16\n orig: 16, 16\n offset: 0, 0\n index: -1\n");
  spAtlas* atlas = spAtlas_createFromFile(path.c_str(), nullptr);
  ASSERT_NE(atlas, nullptr);
  EXPECT_NE(atlas->pages->rendererObject, nullptr);
  EXPECT_EQ(atlas->pages->width, 32);
  EXPECT_FLOAT_EQ(atlas->regions->u2, 1);
  spAtlas_dispose(atlas);
}

// An additive slot adds to what is under it (destination factor one); a normal one covers it.
TEST_F(SpineRenderer, AdditiveSlotAdds) {
  test::TempDir dir;
  for (bool additive : {true, false}) {
    const std::string json = dir.write("add.json", std::string(R"({"bones":[{"name":"root"}],
        "slots":[{"name":"under","bone":"root","attachment":"body","color":"008000FF"},
                 {"name":"over","bone":"root","attachment":"body","color":"800000FF","additive":)") +
                                                       (additive ? "true" : "false") + R"(}],
        "skins":{"default":{"under":{"body":{"width":16,"height":16}},"over":{"body":{"width":16,"height":16}}}}})");
    auto* node = spine::SkeletonAnimation::createWithFile(json, test::fixturePath("spine/hero.atlas"));
    ASSERT_NE(node, nullptr);
    node->setPosition(32, 32);
    node->update(0);
    drawFrame(node);
    if (additive)
      EXPECT_TRUE(pixelIs(32, 32, {128, 128, 0, 255}));
    else
      EXPECT_TRUE(pixelIs(32, 32, {128, 0, 0, 255}));
  }
}

}  // namespace
