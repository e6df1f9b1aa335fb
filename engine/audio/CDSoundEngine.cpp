/*
 * Runs the effects player on the shared OpenAL context. Construction records a mixer rate,
 * acquires the context, creates the buffer table and up to CD_SOURCE_LIMIT sources, and puts every
 * source in one group. Sounds load into numbered buffer slots, directly or on loader threads,
 * under _mutexBufferLoad, which also guards each source's attached buffer. A play picks a source
 * from its group in turn, attaches the buffer and starts it at the source gain times the master
 * gain. A CDSoundSource keeps its slot out of group selection until released, and the destructor
 * joins loaders before deleting sources and buffers.
 */
#include "audio/CDSoundEngine.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>

#include "audio/CDOpenALSupport.h"
#include "platform/host/AudioOutput.h"
#include "platform/host/NotificationCenter.h"

namespace kite {

namespace {
// The mixer rate is process-wide. If setMixerSampleRate is called before an engine exists,
// initOpenAL keeps that value instead of the default.
std::mutex s_rateMutex;
float s_mixerSampleRate = 0.0f;
bool s_mixerRateSet = false;
}  // namespace

void CDSoundEngine::setMixerSampleRate(float rate) {
  std::lock_guard<std::mutex> lock(s_rateMutex);
  s_mixerSampleRate = rate;
  s_mixerRateSet = true;
}

CDSoundEngine::CDSoundEngine() {
  // The table must be sized before initOpenAL, because generateBuffers indexes into it.
  _buffers.resize(CD_BUFFERS_START);
  if (initOpenAL()) {
    // Every generated source goes into a single group 0 until defineSourceGroups is called again.
    std::vector<int> all{_sourceTotal};
    defineSourceGroups(all);
    _functioning = true;
    _preMuteGain = masterGain();
    // Whether a source's gain reads back as set.
    if (_sourceTotal > 0) {
      // Sets 0 then 0.7 and reads the gain back. _getGainWorks records whether the read returns
      // what was set. The gain is then restored to 1 and any error is cleared.
      alSourcef(_sources[0].sourceId, AL_GAIN, 0.0f);
      alSourcef(_sources[0].sourceId, AL_GAIN, 0.7f);
      float g = 0;
      alGetSourcef(_sources[0].sourceId, AL_GAIN, &g);
      _getGainWorks = g == 0.7f;
      alSourcef(_sources[0].sourceId, AL_GAIN, 1.0f);
      alGetError();
    }
  }
}

bool CDSoundEngine::initOpenAL() {
  {
    // The host mixer has no output-rate call: the rate is only recorded.
    std::lock_guard<std::mutex> lock(s_rateMutex);
    if (!s_mixerRateSet) {
      s_mixerSampleRate = CD_SAMPLE_RATE_DEFAULT;
      s_mixerRateSet = true;
    }
  }
  // The id-based engine may hold the output already: both play through it.
  _context = host::acquireAudioContext();
  if (!_context) return false;
  generateBuffers(0, CD_BUFFERS_START);
  alGetError();
  // Sources are generated until the first failure or the limit. _sourceTotal counts only those
  // created, so it can be fewer than 32.
  for (int i = 0; i < CD_SOURCE_LIMIT; ++i) {
    ALuint name = 0;
    alGenSources(1, &name);
    if (alGetError() != AL_NO_ERROR) break;
    // Each new slot starts with no buffer and unit gain.
    alSourcei(name, AL_BUFFER, 0);
    _sources[i] = {true, name, 0};
    _sourceTotal = i + 1;
  }
  alGetError();
  return true;
}

void CDSoundEngine::generateBuffers(int from, int to) {
  for (int i = from; i < to; ++i) {
    BufferInfo& b = _buffers[i];
    // The record is reset before the name is generated. A slot whose generation fails is marked
    // failed, so it never validates.
    b = BufferInfo{};
    alGenBuffers(1, &b.bufferId);
    if (alGetError() != AL_NO_ERROR) b.state = CDBufferStateFailed;
  }
}

CDSoundEngine::~CDSoundEngine() {
  // Loader threads are joined first so none touches buffers or sources while they are being
  // deleted.
  for (auto& t : _loaders) t.join();
  if (_functioning || _context) {
    stopAllSounds();
    _sourceGroups.clear();
    for (int i = 0; i < _sourceTotal; ++i) {
      // The buffer is detached before the source is deleted. The last error from a deletion is
      // kept in _lastErrorCode.
      alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
      alDeleteSources(1, &_sources[i].sourceId);
      int err = alGetError();
      if (err != AL_NO_ERROR) _lastErrorCode = err;
    }
    for (auto& b : _buffers) alDeleteBuffers(1, &b.bufferId);
    alGetError();
  }
  if (_context) host::releaseAudioContext();
}

uint32_t CDSoundEngine::sourceName(int index) const {
  return index >= 0 && index < _sourceTotal ? _sources[index].sourceId : 0;
}

bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
  const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
  if (path.empty()) return false;
  uint32_t size = 0;
  int format = 0, rate = 0;
  // A null result still goes through loadBufferFromData, which then marks the slot failed.
  void* data = CDGetOpenALAudioData(path, &size, &format, &rate);
  // A file that cannot be read marks its buffer failed.
  const bool ok = loadBufferFromData(soundId, data, format, static_cast<int>(size), rate);
  // alBufferData copies the samples, so the decoded block can be freed right away.
  free(data);
  return ok;
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void* data, int format, int size, int freq) {
  std::lock_guard<std::mutex> lock(_mutexBufferLoad);
  if (!_functioning || soundId < 0) return false;
  const int total = static_cast<int>(_buffers.size());
  if (soundId >= total) {
    // Growth comes in whole increments that reach soundId. With 64 slots, id 64 or 70 grows the
    // table by 16 to 80, and id 95 grows it by 32 to 96.
    const int grow = ((soundId - total) / CD_BUFFERS_INCREMENT + 1) * CD_BUFFERS_INCREMENT;
    _buffers.resize(total + grow);
    generateBuffers(total, total + grow);
  }
  BufferInfo& b = _buffers[soundId];
  if (!data) {
    b.state = CDBufferStateFailed;
    return false;
  }
  // Reloading an occupied or failed slot first clears it to a fresh empty buffer. If that fails,
  // the load fails.
  if (b.state != CDBufferStateEmpty && !unloadBufferLocked(soundId)) return false;
  alGetError();
  alBufferData(b.bufferId, format, data, size, freq);
  const int err = alGetError();
  // Records the result of every upload, including success.
  _lastErrorCode = err;
  if (err != AL_NO_ERROR) {
    b.state = CDBufferStateFailed;
    return false;
  }
  b.format = format;
  b.size = size;
  b.frequency = freq;
  b.state = CDBufferStateLoaded;
  return true;
}

bool CDSoundEngine::unloadBuffer(int soundId) {
  std::lock_guard<std::mutex> lock(_mutexBufferLoad);
  if (soundId < 0 || soundId >= static_cast<int>(_buffers.size())) return false;
  return unloadBufferLocked(soundId);
}

bool CDSoundEngine::unloadBufferLocked(int soundId) {
  BufferInfo& b = _buffers[soundId];
  for (int i = 0; i < _sourceTotal; ++i) {
    // A buffer still attached to a source cannot be deleted, so each source holding it is stopped
    // and detached first.
    if (_sources[i].attachedBufferId != b.bufferId) continue;
    alSourceStop(_sources[i].sourceId);
    alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
    int err = alGetError();
    if (err == AL_NO_ERROR)
      _sources[i].attachedBufferId = 0;
    else
      _lastErrorCode = err;
  }
  alDeleteBuffers(1, &b.bufferId);
  if (alGetError() != AL_NO_ERROR) {
    b.state = CDBufferStateFailed;
    return false;
  }
  // A new name is generated so the slot stays usable for a later load. Its buffer id is therefore
  // different from before.
  alGenBuffers(1, &b.bufferId);
  if (alGetError() != AL_NO_ERROR) {
    b.state = CDBufferStateFailed;
    return false;
  }
  b.state = CDBufferStateEmpty;
  b.format = b.size = b.frequency = 0;
  return true;
}

void CDSoundEngine::loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest>& requests) {
  std::lock_guard<std::mutex> lock(_asynchLock);
  _asynchLoadProgress = 0.0f;
  // The requests are copied into the thread, so the caller's vector may change afterwards.
  // _asynchLock guards _loaders against concurrent calls.
  _loaders.emplace_back([this, requests] {
    _asynchLoadProgress = 0.0f;
    // With 4 requests each load adds 0.25 to progress, whether or not it succeeds. The value is
    // set to exactly 1 at the end.
    const float step = requests.empty() ? 0.0f : 1.0f / requests.size();
    for (const auto& r : requests) {
      loadBuffer(r.soundId, r.filePath);
      _asynchLoadProgress = _asynchLoadProgress + step;
    }
    _asynchLoadProgress = 1.0f;
    host::NotificationCenter::getInstance()->postNotification("kCDN_AsynchLoadComplete");
  });
}

bool CDSoundEngine::validBufferLocked(int soundId) const {
  return soundId >= 0 && soundId < static_cast<int>(_buffers.size()) &&
         _buffers[soundId].state == CDBufferStateLoaded;
}

bool CDSoundEngine::validateBufferId(int soundId) {
  std::lock_guard<std::mutex> lock(_mutexBufferLoad);
  return validBufferLocked(soundId);
}

float CDSoundEngine::bufferDurationInSeconds(int soundId) {
  std::lock_guard<std::mutex> lock(_mutexBufferLoad);
  if (!validBufferLocked(soundId)) return -1.0f;
  const BufferInfo& b = _buffers[soundId];
  float factor = 0.0f;
  switch (b.format) {
    case AL_FORMAT_MONO8: factor = 1.0f; break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8: factor = 0.5f; break;
    case AL_FORMAT_STEREO16: factor = 0.25f; break;
    default: break;
  }
  // The byte count divided by the rate, scaled by 1 over the bytes per frame. For example, 88200
  // bytes of stereo 16-bit at 44100 Hz gives 88200 / 44100 × 0.25 = 0.5 s. Unknown formats give 0.
  return b.frequency > 0 ? static_cast<float>(b.size) / b.frequency * factor : 0.0f;
}

int CDSoundEngine::bufferSizeInBytes(int soundId) {
  std::lock_guard<std::mutex> lock(_mutexBufferLoad);
  return validBufferLocked(soundId) ? _buffers[soundId].size : -1;
}

int CDSoundEngine::bufferFrequencyInHertz(int soundId) {
  std::lock_guard<std::mutex> lock(_mutexBufferLoad);
  return validBufferLocked(soundId) ? _buffers[soundId].frequency : -1;
}

int CDSoundEngine::bufferTotal() {
  std::lock_guard<std::mutex> lock(_mutexBufferLoad);
  return static_cast<int>(_buffers.size());
}

int CDSoundEngine::getSourceIndexForSourceGroup(int sourceGroupId) {
  if (!validGroup(sourceGroupId)) return -1;
  SourceGroup& g = _sourceGroups[sourceGroupId];
  if (g.totalSources <= 0) return -1;
  int chosen = -1;
  // Each status holds the source index shifted left by one, with a lock bit in bit 0. The scan
  // starts where the last pick stopped and goes once round the group.
  g.currentIndex = g.startIndex;
  do {
    const int status = g.sourceStatuses[g.currentIndex];
    if ((status & 1) == 0) {
      const int index = status >> 1;
      bool take = true;
      // A non-interruptible group passes over sources that are still playing. Otherwise a playing
      // source may be taken and is stopped by the caller.
      if (g.nonInterruptible) {
        ALint state = 0;
        alGetSourcei(_sources[index].sourceId, AL_SOURCE_STATE, &state);
        take = state != AL_PLAYING;
      }
      if (take) {
        chosen = index;
        // The next search starts after the chosen slot. In a group of 3, picking slot 2 sets this
        // to 3, which wraps to 0 below.
        g.startIndex = g.currentIndex + 1;
        break;
      }
    }
    if (++g.currentIndex >= g.totalSources) g.currentIndex = 0;
  } while (g.currentIndex != g.startIndex);
  if (g.startIndex >= g.totalSources) g.startIndex = 0;
  return chosen;
}

uint32_t CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain,
                                  bool loop) {
  if (!_enabled || !_functioning) return CDPlayResultMuted;
  // The group is checked before any of its fields is read.
  if (!validGroup(sourceGroupId)) return CDPlayResultNoSource;
  // A group with this flag set is switched off (see SourceGroup), so the play is refused as muted.
  if (_sourceGroups[sourceGroupId].enabled) return CDPlayResultMuted;
  uint32_t bufferId = 0;
  {
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    // Only the buffer name is read under the lock. The OpenAL calls below run without it.
    if (!validBufferLocked(soundId)) return CDPlayResultMuted;
    bufferId = _buffers[soundId].bufferId;
  }
  const int index = getSourceIndexForSourceGroup(sourceGroupId);
  if (index < 0) return CDPlayResultNoSource;
  const ALuint source = _sources[index].sourceId;
  alGetError();
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) alSourceStop(source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(bufferId));
  alSourcef(source, AL_PITCH, pitch);
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  _sources[index].gain = gain;
  // The source's own gain is stored so that master gain changes can rescale it later.
  alSourcef(source, AL_GAIN, gain * _masterGain);
  // Pan is applied as an x position, with the listener at the origin.
  alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
  alGetError();
  alSourcePlay(source);
  const int err = alGetError();
  _lastErrorCode = err;
  if (err == AL_NO_ERROR) {
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    _sources[index].attachedBufferId = bufferId;
    // On success the OpenAL source name is returned. It differs from the two special results.
    return source;
  }
  // A failed play with no current context posts "kCDN_BadAlContext" so that listeners can recreate
  // it.
  if (!alcGetCurrentContext()) host::NotificationCenter::getInstance()->postNotification("kCDN_BadAlContext");
  return CDPlayResultNoSource;
}

CDSoundSource* CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
  if (!_functioning) return nullptr;
  const int index = getSourceIndexForSourceGroup(sourceGroupId);
  if (index < 0) return nullptr;
  auto* source = new CDSoundSource(_sources[index].sourceId, index, this);
  // The slot is locked before attaching, so group selection skips it while the CDSoundSource holds
  // it.
  _lockSource(index, true);
  if (!_soundSourceAttachToBuffer(source, soundId)) {
    // Releasing the object unlocks the slot through _soundSourcePreRelease.
    source->release();  // unlocks the source
    return nullptr;
  }
  // A reused source may still hold another sound's settings, so the defaults are reset here.
  source->setPitch(1.0f);
  source->setPan(0.0f);
  source->setGain(1.0f);
  source->setLooping(false);
  source->autorelease();
  return source;
}

void CDSoundEngine::_lockSource(uint32_t sourceIndex, bool lock) {
  for (auto& g : _sourceGroups)
    for (int& status : g.sourceStatuses)
      if (static_cast<uint32_t>(status >> 1) == sourceIndex) {
        status = lock ? (status | 1) : (status & ~1);
        return;
      }
}

bool CDSoundEngine::_soundSourceAttachToBuffer(CDSoundSource* source, int soundId) {
  uint32_t bufferId = 0;
  {
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    if (!validBufferLocked(soundId)) return false;
    bufferId = _buffers[soundId].bufferId;
  }
  ALint state = 0;
  alGetSourcei(source->_sourceId, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) alSourceStop(source->_sourceId);
  alGetError();
  alSourcei(source->_sourceId, AL_BUFFER, static_cast<ALint>(bufferId));
  source->_lastError = alGetError();
  if (source->_lastError != AL_NO_ERROR) return false;
  std::lock_guard<std::mutex> lock(_mutexBufferLoad);
  // The slot's attached buffer is recorded under the lock so that unloading that buffer detaches
  // this source.
  _sources[source->_sourceIndex].attachedBufferId = bufferId;
  source->_soundId = soundId;
  return true;
}

void CDSoundEngine::_soundSourcePreRelease(CDSoundSource* source) { _lockSource(source->_sourceIndex, false); }

void CDSoundEngine::stopSound(uint32_t sourceId) {
  if (!_functioning) return;
  alSourceStop(sourceId);
  alGetError();
}

void CDSoundEngine::pauseSound(uint32_t sourceId) {
  if (!_functioning) return;
  alSourcePause(sourceId);
  alGetError();
}

void CDSoundEngine::resumeSound(uint32_t sourceId) {
  if (!_functioning) return;
  ALint state = 0;
  alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
  // Only paused sources are restarted. Stopped ones stay silent.
  if (state == AL_PAUSED) alSourcePlay(sourceId);
  alGetError();
}

void CDSoundEngine::stopAllSounds() {
  for (int i = 0; i < _sourceTotal; ++i) stopSound(_sources[i].sourceId);
}

void CDSoundEngine::pauseAllSounds() {
  for (int i = 0; i < _sourceTotal; ++i) pauseSound(_sources[i].sourceId);
}

void CDSoundEngine::resumeAllSounds() {
  for (int i = 0; i < _sourceTotal; ++i) resumeSound(_sources[i].sourceId);
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
  if (!_functioning || !validGroup(sourceGroupId)) return;
  // Each status shifted right by one gives the source index, whatever its lock bit.
  for (int status : _sourceGroups[sourceGroupId].sourceStatuses) stopSound(_sources[status >> 1].sourceId);
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool nonInterruptible) {
  if (validGroup(sourceGroupId)) _sourceGroups[sourceGroupId].nonInterruptible = nonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
  if (!validGroup(sourceGroupId)) return;
  _sourceGroups[sourceGroupId].enabled = enabled;
  // Setting the flag switches the group off, so its playing sounds are stopped at once.
  if (enabled) stopSourceGroup(sourceGroupId);
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) {
  return validGroup(sourceGroupId) && _sourceGroups[sourceGroupId].enabled;
}

bool CDSoundEngine::defineSourceGroups(const std::vector<int>& definitions) {
  int sum = 0;
  for (int d : definitions) {
    // Every size is checked before anything changes, so a failing call leaves the old groups in
    // place.
    if (d < 0) return false;
    sum += d;
    if (sum > _sourceTotal) return false;
  }
  if (!_sourceGroups.empty()) {
    stopAllSounds();
    _sourceGroups.clear();
  }
  int running = 0;
  for (int d : definitions) {
    SourceGroup g;
    g.totalSources = d;
    // Groups take consecutive sources with the lock bit clear. With sizes {8, 24}, group 0 holds
    // sources 0 to 7 (statuses 0, 2, … 14) and group 1 holds 8 to 31.
    for (int j = 0; j < d; ++j) g.sourceStatuses.push_back((running + j) << 1);
    running += d;
    _sourceGroups.push_back(std::move(g));
  }
  return true;
}

// While muted, the gain to be restored is reported, not the zero in force.
float CDSoundEngine::masterGain() { return _mute ? _preMuteGain : _masterGain; }

void CDSoundEngine::setMasterGain(float gain) {
  if (_mute) {
    // While muted, a new gain is only stored, so it takes effect when the engine is unmuted.
    _preMuteGain = gain;
    return;
  }
  _masterGain = gain;
  applyMasterGain();
}

void CDSoundEngine::setMute(bool mute) {
  if (mute == _mute) return;
  if (mute) {
    // For example, with gain 0.8, muting stores 0.8 and plays at 0. Unmuting restores 0.8 to every
    // source.
    _preMuteGain = masterGain();
    _masterGain = 0.0f;
  } else {
    _masterGain = _preMuteGain;
  }
  _mute = mute;
  applyMasterGain();
}

void CDSoundEngine::applyMasterGain() {
  // Each source plays at its own gain times the master gain. For example, 0.5 × 0.8 = 0.4.
  for (int i = 0; i < _sourceTotal; ++i) alSourcef(_sources[i].sourceId, AL_GAIN, _sources[i].gain * _masterGain);
  alGetError();
}

void CDSoundEngine::_setSourceGain(uint32_t sourceIndex, float gain) {
  if (sourceIndex >= static_cast<uint32_t>(_sourceTotal)) return;
  _sources[sourceIndex].gain = gain;
  alSourcef(_sources[sourceIndex].sourceId, AL_GAIN, gain * _masterGain);
}

float CDSoundEngine::_sourceGain(uint32_t sourceIndex) const {
  return sourceIndex < static_cast<uint32_t>(_sourceTotal) ? _sources[sourceIndex].gain : 0.0f;
}

void CDSoundEngine::setEnabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  // While disabled, playSound refuses every play, and anything already sounding is stopped here.
  if (!enabled) stopAllSounds();
}

}  // namespace kite
