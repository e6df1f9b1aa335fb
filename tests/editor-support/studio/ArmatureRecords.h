// Armature records built in code and registered with the data manager,
// solid-colour sprite frames for the displays, and a fixture holding armatures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/StudioSheetTest.h"
#include "foundation/Image.h"
#include "nodes/SpriteFrame.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/Texture2D.h"
#include "support/ClearPool.h"

namespace kitestudio::test {

class Records {
 public:
  explicit Records(const std::string& name, float version = 0.3f) {
    armature = ArmatureData::create();
    armature->retain();
    armature->name = name;
    armature->dataVersion = version;
    animation = AnimationData::create();
    animation->retain();
    animation->name = name;
  }
  ~Records() {
    armature->release();
    animation->release();
  }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;

  // A bone record at rest at the origin; each display is a sprite frame name,
  // or "@Name" for the armature registered under Name.
  BoneData* bone(const std::string& name, const std::string& parent = "",
                 const std::vector<std::string>& displays = {}) {
    auto* data = BoneData::create();
    data->name = name;
    data->parentName = parent;
    for (const std::string& display : displays) {
      DisplayData* d;
      if (!display.empty() && display[0] == '@') {
        d = ArmatureDisplayData::create();
        d->displayName = display.substr(1);
      } else {
        d = SpriteDisplayData::create();
        d->displayName = display;
      }
      data->addDisplayData(d);
    }
    armature->addBoneData(data);
    return data;
  }
  MovementData* movement(const std::string& name, int duration, int durationTo, bool loop, int durationTween = 0) {
    auto* data = MovementData::create();
    data->name = name;
    data->duration = duration;
    data->durationTo = durationTo;
    data->durationTween = durationTween;
    data->loop = loop;
    animation->addMovement(data);
    return data;
  }
  // The bone's track in the movement, made on first use.
  MovementBoneData* track(MovementData* movement, const std::string& bone) {
    MovementBoneData* data = movement->getMovementBoneData(bone);
    if (data) return data;
    data = MovementBoneData::create();
    data->name = bone;
    data->duration = static_cast<float>(movement->duration);
    movement->addMovementBoneData(data);
    return data;
  }
  // A key frame appended to the bone's track.
  FrameData* key(MovementData* movement, const std::string& bone, int frameIndex, float x, float y = 0,
                 int displayIndex = 0) {
    auto* frame = FrameData::create();
    frame->frameIndex = frameIndex;
    frame->x = x;
    frame->y = y;
    frame->displayIndex = displayIndex;
    track(movement, bone)->addFrameData(frame);
    return frame;
  }
  void add() {
    ArmatureDataManager::getInstance()->addArmatureData(armature->name, armature);
    ArmatureDataManager::getInstance()->addAnimationData(animation->name, animation);
  }

  ArmatureData* armature;
  AnimationData* animation;
};

// A size x size frame of one colour (straight alpha unless `premultiplied`)
// in the frame cache under `name`.
inline void addColourFrame(const std::string& name, const std::array<uint8_t, 4>& rgba, int size = 8,
                           bool premultiplied = false) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < size * size; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
  auto* image = new kite::Image();
  image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), size, size, 8, premultiplied);
  auto* texture = new kite::Texture2D();
  texture->initWithImage(image);
  image->release();
  kite::SpriteFrameCache::getInstance()->addSpriteFrame(
      kite::SpriteFrame::createWithTexture(texture, kite::Rect(0, 0, size, size)), name);
  texture->release();
}

// The sheet test with red.png and blue.png (8x8, opaque) in the frame cache.
class ArmatureTestBase : public StudioSheetTest {
 protected:
  void SetUp() override {
    StudioSheetTest::SetUp();
    if (IsSkipped()) return;
    addColourFrame("red.png", {255, 0, 0, 255});
    addColourFrame("blue.png", {0, 0, 255, 255});
  }
  // Kept alive until the end of the test.
  Armature* make(const std::string& name) {
    Armature* armature = Armature::create(name);
    if (armature) {
      armature->retain();
      held.push_back(armature);
    }
    return armature;
  }
  void TearDown() override {
    for (auto* a : held) a->release();
    held.clear();
    kite::test::clearPool();
    StudioSheetTest::TearDown();
  }
  std::vector<Armature*> held;
};

}  // namespace kitestudio::test
