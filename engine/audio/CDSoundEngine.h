// The simple audio stack's effects player: one OpenAL device and context, up
// to 32 sources split into groups, and a growable table of whole-file buffers
// addressed by sound id. A play answers the source name or a special result.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/CDSoundSource.h"
#include "foundation/Ref.h"

struct ALCcontext_struct;
typedef struct ALCcontext_struct ALCcontext;

namespace kite {

constexpr int CD_SOURCE_LIMIT = 32;
constexpr int CD_BUFFERS_START = 64;
constexpr int CD_BUFFERS_INCREMENT = 16;
constexpr float CD_SAMPLE_RATE_DEFAULT = 44100.0f;
constexpr uint32_t CDPlayResultMuted = 0xFEEDBAB;
constexpr uint32_t CDPlayResultNoSource = 0xFEEDFAC;

enum CDBufferState { CDBufferStateEmpty = 0, CDBufferStateLoaded = 1, CDBufferStateFailed = 2 };

struct CDBufferLoadRequest {
  std::string filePath;
  int soundId;
};

class CDSoundEngine : public Ref, public CDAudioInterruptProtocol {
 public:
  static void setMixerSampleRate(float rate);

  CDSoundEngine();
  ~CDSoundEngine() override;

  bool loadBuffer(int soundId, const std::string& filePath);
  bool loadBufferFromData(int soundId, const void* data, int format, int size, int freq);
  bool unloadBuffer(int soundId);
  // One thread per call; progress runs to 1.0, then "kCDN_AsynchLoadComplete"
  // is posted from that thread.
  void loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest>& requests);

  bool validateBufferId(int soundId);
  float bufferDurationInSeconds(int soundId);
  int bufferSizeInBytes(int soundId);
  int bufferFrequencyInHertz(int soundId);
  int bufferTotal();

  uint32_t playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
  // Autoreleased, or null.
  CDSoundSource* soundSourceForSound(int soundId, int sourceGroupId);

  void stopSound(uint32_t sourceId);
  void pauseSound(uint32_t sourceId);
  void resumeSound(uint32_t sourceId);
  void stopAllSounds();
  void pauseAllSounds();
  void resumeAllSounds();
  void stopSourceGroup(int sourceGroupId);

  void setSourceGroupNonInterruptible(int sourceGroupId, bool nonInterruptible);
  void setSourceGroupEnabled(int sourceGroupId, bool enabled);
  bool sourceGroupEnabled(int sourceGroupId);
  // False (old groups kept) when the sizes add up to more than sourceTotal.
  bool defineSourceGroups(const std::vector<int>& definitions);

  float masterGain();
  void setMasterGain(float gain);
  bool mute() const override { return _mute; }
  void setMute(bool mute) override;
  bool enabled() const override { return _enabled; }
  void setEnabled(bool enabled) override;

  ALCcontext* openALContext() const { return _context; }
  int lastErrorCode() const { return _lastErrorCode; }
  bool functioning() const { return _functioning; }
  float asynchLoadProgress() const { return _asynchLoadProgress; }
  void setAsynchLoadProgress(float progress) { _asynchLoadProgress = progress; }
  bool getGainWorks() const { return _getGainWorks; }
  int sourceTotal() const { return _sourceTotal; }
  uint64_t sourceGroupTotal() const { return _sourceGroups.size(); }
  // The OpenAL name of source slot `index`, 0 when not generated.
  uint32_t sourceName(int index) const;

  // For sound sources.
  void _lockSource(uint32_t sourceIndex, bool lock);
  bool _soundSourceAttachToBuffer(CDSoundSource* source, int soundId);
  void _soundSourcePreRelease(CDSoundSource* source);
  // A source's own gain; the source plays at it times the master gain.
  void _setSourceGain(uint32_t sourceIndex, float gain);
  float _sourceGain(uint32_t sourceIndex) const;

 private:
  struct BufferInfo {
    uint32_t bufferId = 0;
    int state = CDBufferStateEmpty;
    int format = 0;
    int size = 0;
    int frequency = 0;
  };
  struct SourceInfo {
    bool usable = false;
    uint32_t sourceId = 0;
    uint32_t attachedBufferId = 0;
    float gain = 1.0f;
  };
  struct SourceGroup {
    int startIndex = 0;
    int currentIndex = 0;
    int totalSources = 0;
    bool enabled = false;  // set: switched off
    bool nonInterruptible = false;
    std::vector<int> sourceStatuses;
  };

  bool initOpenAL();
  void generateBuffers(int from, int to);
  int getSourceIndexForSourceGroup(int sourceGroupId);
  bool validGroup(int sourceGroupId) const {
    return sourceGroupId >= 0 && static_cast<size_t>(sourceGroupId) < _sourceGroups.size();
  }
  bool validBufferLocked(int soundId) const;
  bool unloadBufferLocked(int soundId);
  void applyMasterGain();

  // Every buffer record and every source's attached buffer is read and written
  // under this lock: the asynchronous loader grows the table while the main
  // thread plays.
  std::mutex _mutexBufferLoad;
  std::vector<BufferInfo> _buffers;
  SourceInfo _sources[CD_SOURCE_LIMIT];
  std::vector<SourceGroup> _sourceGroups;
  ALCcontext* _context = nullptr;
  float _preMuteGain = 1.0f;
  // The master gain in force (0 while muted). It scales this engine's own
  // sources, not the listener: the id-based engine plays in the same context.
  float _masterGain = 1.0f;
  bool _mute = false;
  bool _enabled = true;
  std::atomic<int> _lastErrorCode{0};
  bool _functioning = false;
  std::atomic<float> _asynchLoadProgress{0.0f};
  bool _getGainWorks = false;
  int _sourceTotal = 0;
  std::mutex _asynchLock;
  std::vector<std::thread> _loaders;
};

}  // namespace kite
