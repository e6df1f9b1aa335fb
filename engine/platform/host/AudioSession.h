// The host's audio session: the shared session's category and activation, the
// interruption and became-active notifications, the application's active
// state, and the older session service with its interruption listener. There
// is no other audio client here, so interruptions only come from
// postInterruption (the host or a test).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kite {
namespace host {

class AudioSession {
 public:
  // The values of the interruption notification's type.
  enum class Interruption { ENDED = 0, BEGAN = 1 };
  // The older service's listener states.
  static constexpr uint32_t LEGACY_BEGIN_INTERRUPTION = 1;
  static constexpr uint32_t LEGACY_END_INTERRUPTION = 0;

  using InterruptionObserver = std::function<void(Interruption)>;
  using BecameActiveObserver = std::function<void()>;
  using LegacyListener = void (*)(void* userData, uint32_t state);

  static AudioSession* getInstance();

  // The system version the host reports (its major number).
  static int systemMajorVersion() { return 10; }

  bool setCategory(const std::string& category);
  const std::string& getCategory() const { return _category; }
  bool setActive(bool active);
  bool isActive() const { return _active; }

  // The session's properties: whether another application plays audio, and the
  // output route ("" when there is none).
  bool isOtherAudioPlaying() const { return _otherAudioPlaying; }
  void setOtherAudioPlaying(bool playing) { _otherAudioPlaying = playing; }
  const std::string& getAudioRoute() const { return _route; }
  void setAudioRoute(const std::string& route) { _route = route; }

  bool isApplicationActive() const { return _applicationActive; }
  void setApplicationActive(bool active) { _applicationActive = active; }

  // Observers are called on the thread that posts; the token removes them.
  int addInterruptionObserver(InterruptionObserver observer);
  int addBecameActiveObserver(BecameActiveObserver observer);
  void removeObserver(int token);

  void postInterruption(Interruption type);
  // Makes the application active, then notifies.
  void postBecameActive();

  // The older service.
  bool initializeLegacy(LegacyListener listener, void* userData);
  // 0 on success, else the error code.
  int setActiveLegacy(bool active);
  void postLegacyInterruption(uint32_t state);

  // What the next calls answer (tests): failures of setCategory / setActive.
  void setFailures(bool category, bool activation) {
    _failCategory = category;
    _failActivation = activation;
  }
  // Back to the state at start-up: no observers, active application.
  void reset();

 private:
  struct Observer {
    int token;
    InterruptionObserver interruption;
    BecameActiveObserver becameActive;
  };
  std::vector<Observer> _observers;
  int _nextToken = 1;
  std::string _category = "AVAudioSessionCategorySoloAmbient";
  bool _active = false;
  bool _applicationActive = true;
  bool _otherAudioPlaying = false;
  std::string _route = "speaker";
  bool _failCategory = false;
  bool _failActivation = false;
  LegacyListener _legacyListener = nullptr;
  void* _legacyUserData = nullptr;
};

}  // namespace host
}  // namespace kite
