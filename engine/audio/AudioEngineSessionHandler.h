// Suspends the OpenAL context while the audio session is interrupted and
// restores it when the interruption ends with the application active (or,
// ended in the background, when it becomes active).
#pragma once

#include <cstdint>

#include "foundation/Ref.h"
#include "platform/host/AudioSession.h"

namespace kite {
namespace experimental {

class AudioEngineSessionHandler : public Ref {
 public:
  AudioEngineSessionHandler();
  // Stops observing the session.
  ~AudioEngineSessionHandler() override;

  void handleInterruption(host::AudioSession::Interruption type);
  void handleBecameActive();
  // The older session service's interruption listener.
  static void interruptionListener(void* userData, uint32_t state);

  static bool isResumeWhenActive() { return s_resumeWhenActive; }

 private:
  int _interruptionToken = 0;
  int _becameActiveToken = 0;
  static bool s_resumeWhenActive;
};

}  // namespace experimental
}  // namespace kite
