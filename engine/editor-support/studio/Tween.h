// Plays one bone's track of a movement: finds the key frames around the
// current frame, eases between them and writes the pose into the bone's tween data.
#pragma once

#include "editor-support/studio/ProcessBase.h"

namespace kitestudio {

class ArmatureAnimation;
class Bone;
class FrameData;
class MovementBoneData;

class Tween : public ProcessBase {
 public:
  static Tween* create(Bone* bone);

  Tween() = default;
  ~Tween() override;

  virtual bool init(Bone* bone);

  using ProcessBase::play;
  virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                    int tweenEasing);
  virtual void gotoAndPlay(int frameIndex);
  virtual void gotoAndPause(int frameIndex);

  virtual void setMovementBoneData(MovementBoneData* data) { _movementBoneData = data; }
  virtual MovementBoneData* getMovementBoneData() const { return _movementBoneData; }
  // The animation that gets the key-frame events; set when the bone joins an armature.
  void setAnimation(ArmatureAnimation* animation) { _animation = animation; }
  ArmatureAnimation* getAnimation() const { return _animation; }

 protected:
  void updateHandler() override;

  // Finds the key frame range of a pass percentage; returns the eased progress in it.
  virtual float updateFrameData(float currentPercent);
  virtual void setBetween(FrameData* from, FrameData* to, bool limit = true);
  // Writes from + percent x between into `node` (the tween data when null).
  virtual FrameData* tweenNodeTo(float percent, FrameData* node = nullptr);
  virtual void tweenColorTo(float percent, FrameData* node);
  virtual void arriveKeyFrame(FrameData* keyFrame);

  void resetRange();

  MovementBoneData* _movementBoneData = nullptr;
  FrameData* _tweenData = nullptr;
  FrameData* _from = nullptr;
  FrameData* _to = nullptr;
  FrameData* _between = nullptr;
  Bone* _bone = nullptr;
  int _frameTweenEasing = 0;
  int _betweenDuration = 0;
  int _totalDuration = 0;
  int _fromIndex = 0;
  int _toIndex = 0;
  ArmatureAnimation* _animation = nullptr;
  bool _passLastFrame = false;
};

}  // namespace kitestudio
