// Timeline part of a layout buffer: build the action (the buffer is verified
// first), clone it and walk every timeline over the whole duration.
#include <cstdint>
#include <cstdlib>

#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "foundation/AutoreleasePool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kite::Data buffer;
  buffer.copy(data, static_cast<int64_t>(size));
  kitestudio::timeline::ActionTimelineCache cache;
  kitestudio::timeline::ActionTimeline* action = cache.createActionWithDataBuffer(buffer, "fuzz");
  if (action) {
    kitestudio::timeline::ActionTimeline* copy = action->clone();
    if (!copy || copy->getTimelines().size() != action->getTimelines().size()) abort();
    const int end = action->getDuration() < 0 ? 0 : (action->getDuration() > 600 ? 600 : action->getDuration());
    for (kitestudio::timeline::Timeline* timeline : copy->getTimelines()) {
      for (int frame = 0; frame <= end; frame += 7) timeline->stepToFrame(frame);
      timeline->gotoFrame(end / 2);
    }
  }
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  return 0;
}
