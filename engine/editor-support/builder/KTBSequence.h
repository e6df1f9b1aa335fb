// Timeline records of a builder document: a sequence, an animated property
// (or a sequence's callback or sound channel) and its key frames.
#pragma once

#include <string>

#include "foundation/Ref.h"
#include "foundation/Value.h"
#include "foundation/Vector.h"

namespace kitebuilder {

// A key frame holds a plain value and, separately, one retained object: setObject retains the new
// object before releasing the old, and the destructor releases whatever is still held.
class KTBKeyframe : public kite::Ref {
 public:
  // Easing towards the next key frame; codes 0 to 13.
  enum class EasingType : int {
    INSTANT,
    LINEAR,
    EASE_IN,
    EASE_OUT,
    EASE_INOUT,
    ELASTIC_IN,
    ELASTIC_OUT,
    ELASTIC_INOUT,
    BOUNCE_IN,
    BOUNCE_OUT,
    BOUNCE_INOUT,
    BACK_IN,
    BACK_OUT,
    BACK_INOUT,
  };

  KTBKeyframe() = default;
  ~KTBKeyframe() override;

  const kite::Value& getValue() const { return _value; }
  void setValue(const kite::Value& value) { _value = value; }
  kite::Ref* getObject() const { return _object; }
  void setObject(kite::Ref* object);
  float getTime() const { return _time; }
  void setTime(float time) { _time = time; }
  EasingType getEasingType() const { return _easingType; }
  void setEasingType(EasingType type) { _easingType = type; }
  float getEasingOpt() const { return _easingOpt; }
  void setEasingOpt(float opt) { _easingOpt = opt; }

 private:
  kite::Value _value;
  // Null until setObject; setting the same object again keeps it alive because it is retained
  // before the old one is released.
  kite::Ref* _object = nullptr;
  float _time = 0;
  // Defaults to INSTANT, the first code (0).
  EasingType _easingType = EasingType::INSTANT;
  float _easingOpt = 0;
};

// One named track of key frames. A sequence also uses this type for its callback and sound
// channels, which the reader fills as a count followed by one time and one entry per key frame.
class KTBSequenceProperty : public kite::Ref {
 public:
  KTBSequenceProperty();
  ~KTBSequenceProperty() override;
  virtual bool init();

  // The pointer stays valid only until the next setName or the destruction of this object.
  const char* getName() const { return _name.c_str(); }
  // Null is stored as an empty name, so getName never gives null.
  void setName(const char* name) { _name = name ? name : ""; }
  int getType() const { return _type; }
  void setType(int type) { _type = type; }
  // Returned by reference so that the reader appends key frames in place.
  kite::Vector<KTBKeyframe*>& getKeyframes() { return _keyframes; }

 private:
  std::string _name;
  int _type = 0;
  kite::Vector<KTBKeyframe*> _keyframes;
};

// A sequence holds at most one callback channel and one sound channel. Each is retained through
// its setter and released when the sequence is destroyed.
class KTBSequence : public kite::Ref {
 public:
  KTBSequence() = default;
  ~KTBSequence() override;

  float getDuration() const { return _duration; }
  void setDuration(float duration) { _duration = duration; }
  const char* getName() const { return _name.c_str(); }
  void setName(const char* name) { _name = name ? name : ""; }
  int getSequenceId() const { return _sequenceId; }
  void setSequenceId(int id) { _sequenceId = id; }
  int getChainedSequenceId() const { return _chainedSequenceId; }
  void setChainedSequenceId(int id) { _chainedSequenceId = id; }
  KTBSequenceProperty* getCallbackChannel() const { return _callbackChannel; }
  // Retains the new channel before releasing the old one; passing null releases the current
  // channel.
  void setCallbackChannel(KTBSequenceProperty* channel);
  KTBSequenceProperty* getSoundChannel() const { return _soundChannel; }
  void setSoundChannel(KTBSequenceProperty* channel);

 private:
  float _duration = 0;
  std::string _name;
  int _sequenceId = 0;
  int _chainedSequenceId = 0;
  KTBSequenceProperty* _callbackChannel = nullptr;
  KTBSequenceProperty* _soundChannel = nullptr;
};

}  // namespace kitebuilder
