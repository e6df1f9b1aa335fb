// A scene file drawn headless: the render components' nodes (sprite, tile
// map, UI panel) land where their game objects put them.
#include <gtest/gtest.h>

#include <string>

#include "editor-support/studio/SceneFixtures.h"

namespace kitestudio {
namespace {

using test::componentJson;
using test::gameObject;
using test::sceneRoot;

class SceneFrameTest : public test::SceneTest {};

// A sheet sprite centred on its game object, a two-tile map at the origin
// and a UI panel from its lower left corner, in both forms and both attach
// modes.
TEST_F(SceneFrameTest, SpriteMapAndPanel) {
  const std::string scene =
      sceneRoot({}, {gameObject({"\"x\":16", "\"y\":40"}, {}, {componentJson({"KTSprite", "green.png", 1, "", sheet})}),
                     gameObject({}, {}, {componentJson({"KTTMXTiledMap", map})}),
                     gameObject({"\"x\":44", "\"y\":44"}, {}, {componentJson({"GUIComponent", panel})})});
  for (const bool binary : {false, true}) {
    for (const auto mode : {SceneReader::ATTACH_EMPTY_NODE, SceneReader::ATTACH_RENDER_NODE}) {
      SCOPED_TRACE(std::string(binary ? "binary " : "json ") + (mode ? "render node" : "empty node"));
      kite::Node* root = load("drawn", scene, binary, mode);
      ASSERT_NE(root, nullptr);
      drawFrame(root);
      expectPixels({
          {16, 40, {0, 255, 0, 255}, "sprite: the green frame"},
          {2, 34, {0, 255, 0, 255}, "sprite: its lower left corner"},
          {16, 8, {0, 0, 255, 255}, "map: gid 3, the blue tile"},
          {48, 8, {255, 0, 0, 255}, "map: gid 1, the red tile"},
          {48, 30, {0, 0, 0, 255}, "nothing right of the sprite"},
          {46, 46, {255, 255, 0, 255}, "panel: its lower left corner"},
          {58, 58, {255, 255, 0, 255}, "panel: its upper right part"},
          {42, 52, {0, 0, 0, 255}, "left of the panel"},
      });
    }
  }
}

}  // namespace
}  // namespace kitestudio
