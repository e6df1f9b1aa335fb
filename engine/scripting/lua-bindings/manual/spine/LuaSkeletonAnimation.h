// The skeleton animation node scripts create: its Lua handlers go with it.
#pragma once

#include "editor-support/spine/SkeletonAnimation.h"

namespace kite {

class LuaSkeletonAnimation : public spine::SkeletonAnimation {
 public:
  // Null (with a log line) when the atlas or the skeleton cannot be loaded.
  static LuaSkeletonAnimation* createWithFile(const char* skeletonDataFile, const char* atlasFile, float scale);

  LuaSkeletonAnimation(const char* skeletonDataFile, const char* atlasFile, float scale);
  ~LuaSkeletonAnimation() override;
};

// Hands a Spine notification of node to the Lua handler as an event table; the
// handler's result, 0 when nothing was called.
int executeSpineEvent(spine::SkeletonAnimation* node, int handler, spEventType type, int trackIndex, int loopCount,
                      spEvent* event);

}  // namespace kite
