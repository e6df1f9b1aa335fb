// A kept handle on one source of the sound engine, and a group that passes
// mute and enable on to its members.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Ref.h"

namespace kite {

class CDSoundEngine;

class CDAudioInterruptProtocol {
 public:
  virtual ~CDAudioInterruptProtocol() = default;
  virtual bool mute() const = 0;
  virtual void setMute(bool mute) = 0;
  virtual bool enabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
};

class CDAudioTransportProtocol {
 public:
  virtual ~CDAudioTransportProtocol() = default;
  virtual bool play() = 0;
  virtual bool pause() = 0;
  virtual bool stop() = 0;
  virtual bool rewind() = 0;
};

// Locks its source in the engine's group while it lives; the engine outlives it.
class CDSoundSource : public Ref, public CDAudioInterruptProtocol, public CDAudioTransportProtocol {
 public:
  CDSoundSource(uint32_t sourceId, uint32_t sourceIndex, CDSoundEngine* engine);
  ~CDSoundSource() override;

  void setPitch(float pitch);
  float pitch();
  void setGain(float gain);
  float gain();
  void setPan(float pan);
  float pan();
  void setLooping(bool looping);
  bool looping();
  bool isPlaying();

  void setSoundId(int soundId);
  int soundId() const { return _soundId; }
  float durationInSeconds() const;
  int lastError() const { return _lastError; }
  uint32_t sourceId() const { return _sourceId; }
  uint32_t sourceIndex() const { return _sourceIndex; }

  bool play() override;
  bool pause() override;
  bool stop() override;
  bool rewind() override;

  bool mute() const override { return _mute; }
  void setMute(bool mute) override;
  bool enabled() const override { return _enabled; }
  void setEnabled(bool enabled) override;

 private:
  friend class CDSoundEngine;
  bool noError();

  int _lastError = 0;
  uint32_t _sourceId;
  uint32_t _sourceIndex;
  CDSoundEngine* _engine;
  int _soundId = -1;
  float _preMuteGain = 1.0f;
  bool _enabled = true;
  bool _mute = false;
};

// Targets are not retained; they must outlive the group or leave it.
class CDAudioInterruptTargetGroup : public Ref, public CDAudioInterruptProtocol {
 public:
  CDAudioInterruptTargetGroup() { _children.reserve(32); }

  void addAudioInterruptTarget(CDAudioInterruptProtocol* target);
  void removeAudioInterruptTarget(CDAudioInterruptProtocol* target);

  bool mute() const override { return _mute; }
  void setMute(bool mute) override;
  bool enabled() const override { return _enabled; }
  void setEnabled(bool enabled) override;

 private:
  bool _mute = false;
  bool _enabled = true;
  std::vector<CDAudioInterruptProtocol*> _children;
};

}  // namespace kite
