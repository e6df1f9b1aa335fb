/*
 * Wraps one OpenAL source for the sound engine. Pitch, pan, looping and the transport calls go
 * straight to OpenAL on the source id, while gain goes through the engine by source index. Every
 * OpenAL call is followed by noError, which stores the result for lastError. Muting keeps the last
 * gain in _preMuteGain and sets the engine gain to 0; while muted, setGain and gain work only on
 * that stored value. The group at the end pushes its mute and enable state to each member when it
 * is added and on every change.
 */
#include "audio/CDSoundSource.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "audio/CDSoundEngine.h"
#include "platform/host/NotificationCenter.h"

namespace kite {

CDSoundSource::CDSoundSource(uint32_t sourceId, uint32_t sourceIndex, CDSoundEngine* engine)
    : _sourceId(sourceId), _sourceIndex(sourceIndex), _engine(engine) {
  // Starts from the engine's current gain for this index, so unmuting before any setGain restores
  // that gain.
  _preMuteGain = engine->_sourceGain(sourceIndex);
}

// Lets the engine drop its hold on the source before this object is gone.
CDSoundSource::~CDSoundSource() { _engine->_soundSourcePreRelease(this); }

bool CDSoundSource::noError() {
  // alGetError also clears the OpenAL error flag, so each check reports only errors raised since
  // the one before.
  _lastError = alGetError();
  return _lastError == AL_NO_ERROR;
}

void CDSoundSource::setPitch(float pitch) {
  alSourcef(_sourceId, AL_PITCH, pitch);
  noError();
}

float CDSoundSource::pitch() {
  float v = 0;
  alGetSourcef(_sourceId, AL_PITCH, &v);
  noError();
  return v;
}

void CDSoundSource::setGain(float gain) {
  if (_mute) {
    _preMuteGain = gain;
  } else {
    _engine->_setSourceGain(_sourceIndex, gain);
  }
  noError();
}

float CDSoundSource::gain() { return _mute ? _preMuteGain : _engine->_sourceGain(_sourceIndex); }

void CDSoundSource::setPan(float pan) {
  // Pan is the x of the source position; y and z are always set to 0, and pan() reads back only x.
  alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
  noError();
}

float CDSoundSource::pan() {
  float x = 0, y = 0, z = 0;
  alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
  noError();
  return x;
}

void CDSoundSource::setLooping(bool looping) {
  alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  noError();
}

bool CDSoundSource::looping() {
  ALint v = 0;
  alGetSourcei(_sourceId, AL_LOOPING, &v);
  noError();
  return v == AL_TRUE;
}

bool CDSoundSource::isPlaying() {
  ALint state = 0;
  alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
  noError();
  return state == AL_PLAYING;
}

void CDSoundSource::setSoundId(int soundId) { _engine->_soundSourceAttachToBuffer(this, soundId); }

float CDSoundSource::durationInSeconds() const { return _engine->bufferDurationInSeconds(_soundId); }

bool CDSoundSource::play() {
  // A disabled source never starts; it returns false without touching OpenAL.
  if (!_enabled) return false;
  alSourcePlay(_sourceId);
  if (noError()) return true;
  // A failure with no current context is also posted as kCDN_BadAlContext; any other failure only
  // returns false.
  if (!alcGetCurrentContext()) host::NotificationCenter::getInstance()->postNotification("kCDN_BadAlContext");
  return false;
}

bool CDSoundSource::pause() {
  alSourcePause(_sourceId);
  return noError();
}

bool CDSoundSource::stop() {
  alSourceStop(_sourceId);
  return noError();
}

bool CDSoundSource::rewind() {
  alSourceRewind(_sourceId);
  return noError();
}

void CDSoundSource::setMute(bool mute) {
  if (mute == _mute) return;
  if (mute) {
    // gain() still reads the engine here, because _mute stays false until after the engine gain is
    // zeroed.
    _preMuteGain = gain();
    _engine->_setSourceGain(_sourceIndex, 0.0f);
    noError();
    _mute = true;
  } else {
    // Cleared before setGain, so the stored gain goes to the engine instead of back into
    // _preMuteGain.
    _mute = false;
    setGain(_preMuteGain);
  }
}

void CDSoundSource::setEnabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  // Disabling also stops playback; enabling again does not restart it.
  if (!enabled) stop();
}

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(CDAudioInterruptProtocol* target) {
  if (!target) return;
  // A new member takes the group's current state at once, before it is listed.
  target->setMute(_mute);
  target->setEnabled(_enabled);
  _children.push_back(target);
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(CDAudioInterruptProtocol* target) {
  // Removes every copy of target; a target not in the list, or null, leaves it unchanged.
  _children.erase(std::remove(_children.begin(), _children.end(), target), _children.end());
}

void CDAudioInterruptTargetGroup::setMute(bool mute) {
  if (mute == _mute) return;
  _mute = mute;
  // An unchanged state returns early above, so members are not called again.
  for (auto* c : _children) c->setMute(mute);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  for (auto* c : _children) c->setEnabled(enabled);
}

}  // namespace kite
