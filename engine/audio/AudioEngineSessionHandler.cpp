/*
 * Keeps the OpenAL context in step with audio-session interruptions. On systems below major
 * version 6 it registers a static listener with the older session service; otherwise it adds two
 * observers, whose tokens the destructor removes. When an interruption starts, the current context
 * is cleared. When it ends with the application active, the engine's shared context is restored at
 * once; when it ends in the background, a static flag defers the restore to the next became-active
 * notice, which first sets the Ambient category and reactivates the session.
 */
#include "audio/AudioEngineSessionHandler.h"

#include <AL/alc.h>

#include "audio/AudioEngineImpl.h"
#include "audio/AudioPrint.h"

namespace kite {
namespace experimental {

// Static, so every handler shares this one flag; only an interruption that ends while the
// application is inactive sets it.
bool AudioEngineSessionHandler::s_resumeWhenActive = false;

namespace {
void restoreContext() { alcMakeContextCurrent(static_cast<ALCcontext*>(AudioEngineImpl::getContext())); }
}  // namespace

AudioEngineSessionHandler::AudioEngineSessionHandler() {
  auto* session = host::AudioSession::getInstance();
  if (host::AudioSession::systemMajorVersion() < 6) {
    // The legacy path stores no tokens, so both stay 0 and the destructor removes nothing.
    session->initializeLegacy(&AudioEngineSessionHandler::interruptionListener, this);
    return;
  }
  _interruptionToken = session->addInterruptionObserver(
      [this](host::AudioSession::Interruption type) { handleInterruption(type); });
  _becameActiveToken = session->addBecameActiveObserver([this] { handleBecameActive(); });
}

AudioEngineSessionHandler::~AudioEngineSessionHandler() {
  auto* session = host::AudioSession::getInstance();
  // A token of 0 means the observer was never added.
  if (_interruptionToken) session->removeObserver(_interruptionToken);
  if (_becameActiveToken) session->removeObserver(_becameActiveToken);
}

void AudioEngineSessionHandler::handleInterruption(host::AudioSession::Interruption type) {
  auto* session = host::AudioSession::getInstance();
  if (type == host::AudioSession::Interruption::BEGAN) {
    // Only the context binding is dropped; the engine's context object is kept so it can be made
    // current again.
    alcMakeContextCurrent(nullptr);
  } else if (!session->isApplicationActive()) {
    s_resumeWhenActive = true;
  } else {
    session->setActive(true);
    restoreContext();
  }
}

void AudioEngineSessionHandler::handleBecameActive() {
  if (!s_resumeWhenActive) return;
  // Cleared before the work, so a failed category change is not retried on a later activation.
  s_resumeWhenActive = false;
  auto* session = host::AudioSession::getInstance();
  if (session->setCategory("AVAudioSessionCategoryAmbient")) {
    session->setActive(true);
    restoreContext();
  } else {
    audioPrint("Fail to set audio session.\n");
  }
}

void AudioEngineSessionHandler::interruptionListener(void* /*userData*/, uint32_t state) {
  if (state == host::AudioSession::LEGACY_BEGIN_INTERRUPTION) {
    alcMakeContextCurrent(nullptr);
  } else if (state == host::AudioSession::LEGACY_END_INTERRUPTION) {
    // A nonzero status is only logged; the context is restored either way.
    int error = host::AudioSession::getInstance()->setActiveLegacy(true);
    if (error != 0) audioPrint("Error setting audio session active! %d\n", error);
    restoreContext();
  }
}

}  // namespace experimental
}  // namespace kite
