/*
 * Keeps an in-process audio session: its category and active flag, observers of interruptions and
 * of the application becoming active, and one legacy listener. The setters fail only while
 * _failCategory or _failActivation is set. reset clears the observers and restores the starting
 * category, route and flags.
 */
#include "platform/host/AudioSession.h"

namespace kite {
namespace host {

// Never destroyed, like the notification centre: exit-time destructors
// remove their observers from it.
AudioSession* AudioSession::getInstance() {
  static AudioSession* const s_session = new AudioSession();
  return s_session;
}

bool AudioSession::setCategory(const std::string& category) {
  if (_failCategory) return false;
  _category = category;
  return true;
}

bool AudioSession::setActive(bool active) {
  if (_failActivation) return false;
  _active = active;
  return true;
}

int AudioSession::addInterruptionObserver(InterruptionObserver observer) {
  // Each entry holds exactly one of the two callbacks, and the other stays null.
  _observers.push_back({_nextToken, std::move(observer), nullptr});
  // Tokens count up and are never reused, not even after reset.
  return _nextToken++;
}

int AudioSession::addBecameActiveObserver(BecameActiveObserver observer) {
  _observers.push_back({_nextToken, nullptr, std::move(observer)});
  return _nextToken++;
}

// Unknown tokens are ignored, and at most one entry is removed.
void AudioSession::removeObserver(int token) {
  for (auto it = _observers.begin(); it != _observers.end(); ++it) {
    if (it->token == token) {
      _observers.erase(it);
      return;
    }
  }
}

void AudioSession::postInterruption(Interruption type) {
  auto observers = _observers;  // an observer may remove itself
  for (auto& o : observers)
    if (o.interruption) o.interruption(type);
}

void AudioSession::postBecameActive() {
  _applicationActive = true;
  // Copied again, so observers added during the post are not called this time.
  auto observers = _observers;
  for (auto& o : observers)
    if (o.becameActive) o.becameActive();
}

bool AudioSession::initializeLegacy(LegacyListener listener, void* userData) {
  _legacyListener = listener;
  _legacyUserData = userData;
  return true;
}

// 0 on success and -1 on failure.
int AudioSession::setActiveLegacy(bool active) { return setActive(active) ? 0 : -1; }

// Without a listener nothing is told.
void AudioSession::postLegacyInterruption(uint32_t state) {
  if (_legacyListener) _legacyListener(_legacyUserData, state);
}

void AudioSession::reset() {
  _observers.clear();
  _category = "AVAudioSessionCategorySoloAmbient";
  _active = false;
  _applicationActive = true;
  _otherAudioPlaying = false;
  _route = "speaker";
  _failCategory = _failActivation = false;
  _legacyListener = nullptr;
  _legacyUserData = nullptr;
}

}  // namespace host
}  // namespace kite
