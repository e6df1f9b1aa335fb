// The id-based audio interface: play a file by path, get an instance id, name
// the id in every later call. All static, main thread only.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <unordered_map>

namespace kite {
namespace experimental {

class AudioEngineImpl;

struct AudioProfile {
  std::string name;
  // Most live instances at once; 0: no limit.
  unsigned int maxInstances = 0;
  // Least seconds between two plays; 0.0001 or less: no rule.
  double minDelay = 0.0;
};

class AudioEngine {
 public:
  // Error only answers getState for an id that does not exist.
  enum AudioInstanceState : int { Error = -1, Initializing = 0, Playing = 1, Paused = 2 };

  static const int INVALID_AUDIO_ID;
  static const float TIME_UNKNOWN;

  class AudioEngineThreadPool;

  static bool lazyInit();
  static void end();

  static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                    const AudioProfile* profile = nullptr);

  static void setLoop(int audioID, bool loop);
  static bool isLoop(int audioID);
  static void setVolume(int audioID, float volume);
  static float getVolume(int audioID);
  static void pause(int audioID);
  static void pauseAll();
  static void resume(int audioID);
  static void resumeAll();
  static void stop(int audioID);
  static void stopAll();
  static bool setCurrentTime(int audioID, float sec);
  static float getCurrentTime(int audioID);
  static float getDuration(int audioID);
  static int getState(int audioID);
  static void setFinishCallback(int audioID,
                                const std::function<void(int, const std::string&)>& callback);

  static int getMaxAudioInstance();
  static bool setMaxAudioInstance(int maxInstances);

  static void uncache(const std::string& filePath);
  static void uncacheAll();

  static AudioProfile* getProfile(int audioID);
  static AudioProfile* getProfile(const std::string& profileName);
  static AudioProfile* getDefaultProfile();

  static void preload(const std::string& filePath) { preload(filePath, nullptr); }
  static void preload(const std::string& filePath, std::function<void(bool)> callback);

  static void addTask(const std::function<void()>& task);

  // Takes the id out of the bookkeeping (the implementation calls it).
  static void remove(int audioID);

  // The implementation, or null before lazyInit (tests look at its sources).
  static AudioEngineImpl* getImpl() { return _audioEngineImpl; }

 protected:
  friend class AudioEngineImpl;

  struct ProfileHelper {
    AudioProfile profile;
    std::list<int> audioIDs;
    double lastPlayTime = 0.0;
  };

  struct AudioInfo {
    const std::string* filePath = nullptr;
    ProfileHelper* profileHelper = nullptr;
    float volume = 1.0f;
    bool loop = false;
    float duration = -1.0f;
    AudioInstanceState state = Initializing;
  };

  // Pauses a playing instance or resumes a paused one (every instance for
  // INVALID_AUDIO_ID); the stored state follows whatever the implementation reports.
  static void switchPlayback(int audioID, AudioInstanceState to);
  // Sets the state of an instance still known (the implementation's posted call).
  static void setState(int audioID, AudioInstanceState state);

  static std::unordered_map<int, AudioInfo> _audioIDInfoMap;
  static std::unordered_map<std::string, std::list<int>> _audioPathIDMap;
  static std::unordered_map<std::string, ProfileHelper> _audioPathProfileHelperMap;
  static unsigned int _maxInstances;
  static ProfileHelper* _defaultProfileHelper;
  static AudioEngineImpl* _audioEngineImpl;
  static AudioEngineThreadPool* s_threadPool;
};

}  // namespace experimental
}  // namespace kite
