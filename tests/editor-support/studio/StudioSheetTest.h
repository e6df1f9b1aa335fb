// A GL test with a 2-frame sheet ("hero.plist" with "arm.png" and "leg.png",
// image "hero.png", 8x8) in a temporary folder, and the data manager; the
// frame cache, textures and manager are emptied after each test.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <string>

#include "app/Director.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "nodes/SheetFixtures.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/TextureCache.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace kitestudio {

// A GL render test that builds, in its own temporary folder, a plist sheet with two 4x4 frames and
// an 8x8 image, and hands out the armature data manager; TearDown empties the manager, frame
// cache, texture cache and pool only if SetUp got as far as fetching the manager.
class StudioSheetTest : public kite::test::GLRenderTest {
 protected:
  void SetUp() override {
    kite::test::GLRenderTest::SetUp();
    if (IsSkipped()) return;
    manager = ArmatureDataManager::getInstance();
    using namespace kite::test::plist;
    // Builds one frame entry from its rect string; "arm.png" takes the top-left 4x4 cell of the
    // 8x8 image and "leg.png" the bottom-right one, with no offset or rotation.
    auto frame = [](const char* rect) {
      return dict({{"frame", str(rect)}, {"offset", str("{0,0}")}, {"rotated", boolean(false)},
                   {"sourceSize", str("{4,4}")}});
    };
    sheet = dir.write("hero.plist",
                      document(dict({{"frames", dict({{"arm.png", frame("{{0,0},{4,4}}")},
                                                      {"leg.png", frame("{{4,4},{4,4}}")}})},
                                     {"metadata", dict({{"format", integer(2)}})}})));
    image = dir.path() + "hero.png";
    ASSERT_TRUE(kite::test::writeFile(image, png()));
  }
  void TearDown() override {
    // A skipped SetUp leaves manager null, so there is nothing to tear down and no singleton is
    // created just to be destroyed.
    if (!manager) return;
    ArmatureDataManager::destroyInstance();
    kite::SpriteFrameCache::destroyInstance();
    kite::Director::getInstance()->getTextureCache()->removeAllTextures();
    kite::test::clearPool();
  }
  static kite::test::Bytes png() {
    // 8 x 8 pixels of RGBA at 8 bits each is 8*8*4 = 256 bytes, all set to 0xFF.
    return kite::test::encodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8, kite::test::Bytes(256, 0xFF));
  }
  static kite::SpriteFrame* frame(const char* name) {
    return kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  }

  kite::test::TempDir dir;
  std::string sheet, image;
  ArmatureDataManager* manager = nullptr;
};

}  // namespace kitestudio
