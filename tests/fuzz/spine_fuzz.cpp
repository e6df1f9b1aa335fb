// Skeleton and atlas readers: the input is read as an atlas text and as a skeleton
// file (over a fixed atlas), and a skeleton read from it is posed and animated.
#include <cstdint>
#include <string>

#include "editor-support/spine/Animation.h"
#include "editor-support/spine/AnimationState.h"
#include "editor-support/spine/Atlas.h"
#include "editor-support/spine/Skeleton.h"
#include "editor-support/spine/SkeletonData.h"
#include "editor-support/spine/SkeletonJson.h"

namespace {

// A fixed atlas of one page and two regions, one rotated, so the skeleton pass resolves
// attachments against known regions.
const char kAtlas[] =
    "page.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "body\n rotate: false\n xy: 0, 0\n size: 16, 16\n orig: 16, 16\n offset: 0, 0\n index: -1\n"
    "glow\n rotate: true\n xy: 16, 0\n size: 8, 16\n orig: 8, 16\n offset: 0, 0\n index: -1\n";

void animate(spSkeletonData* data) {
  spSkeleton* skeleton = spSkeleton_create(data);
  spAnimationStateData* stateData = spAnimationStateData_create(data);
  spAnimationState* state = spAnimationState_create(stateData);
  // At most eight animations, alternating between tracks 0 and 1 and looping every third (indices
  // 0, 3, 6); each gets six steps of 0.37 s, about 2.2 s, posing the skeleton after every step.
  for (int32_t i = 0; i < data->animationsCount && i < 8; ++i) {
    spAnimationState_setAnimation(state, i % 2, data->animations[i], i % 3 == 0);
    for (int step = 0; step < 6; ++step) {
      spAnimationState_update(state, 0.37f);
      spAnimationState_apply(state, skeleton);
      spSkeleton_updateWorldTransform(skeleton);
    }
  }
  // Each skin is set in turn before the setup pose is restored.
  for (int32_t i = 0; i < data->skinsCount; ++i) spSkeleton_setSkin(skeleton, data->skins[i]);
  spSkeleton_setToSetupPose(skeleton);
  // Disposal runs in reverse order of creation.
  spAnimationState_dispose(state);
  spAnimationStateData_dispose(stateData);
  spSkeleton_dispose(skeleton);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  // Inputs above 1 MiB (1048576 bytes) are skipped.
  if (size > (1u << 20)) return 0;
  // The copy gives the skeleton reader a NUL-terminated string through c_str.
  const std::string text(reinterpret_cast<const char*>(bytes), size);

  if (spAtlas* atlas = spAtlas_create(text.data(), static_cast<int32_t>(text.size()), "", nullptr))
    spAtlas_dispose(atlas);

  // The length leaves out the array's terminating NUL.
  spAtlas* atlas = spAtlas_create(kAtlas, sizeof(kAtlas) - 1, "", nullptr);
  spSkeletonJson* json = spSkeletonJson_create(atlas);
  if (spSkeletonData* data = spSkeletonJson_readSkeletonData(json, text.c_str())) {
    animate(data);
    spSkeletonData_dispose(data);
  }
  spSkeletonJson_dispose(json);
  spAtlas_dispose(atlas);
  return 0;
}
