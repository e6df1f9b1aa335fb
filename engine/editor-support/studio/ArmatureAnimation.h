// Plays the movements of one armature: hands each bone's track to its tween,
// follows the movement as a whole, and delivers key-frame and movement events
// after every tween of the armature has stepped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor-support/studio/ProcessBase.h"
#include "foundation/Vector.h"

namespace kitestudio {

class AnimationData;
class Armature;
class Bone;
class MovementData;
class Tween;

enum MovementEventType {
  START = 0,
  COMPLETE = 1,
  LOOP_COMPLETE = 2,
};

class ArmatureAnimation : public ProcessBase {
 public:
  using MovementListener = std::function<void(Armature*, MovementEventType, const std::string&)>;
  using FrameListener = std::function<void(Bone*, const std::string&, int, int)>;

  static ArmatureAnimation* create(Armature* armature);

  ArmatureAnimation() = default;
  ~ArmatureAnimation() override;

  void pause() override;
  void resume() override;
  void stop() override;
  void update(float dt) override;

  // A null armature detaches the animation.
  virtual bool init(Armature* armature);
  virtual void setAnimationScale(float scale) { setSpeedScale(scale); }
  virtual float getAnimationScale() const { return getSpeedScale(); }
  // The armature's tweens and the armatures its bones show follow the new speed.
  virtual void setSpeedScale(float speedScale);
  virtual float getSpeedScale() const { return _speedScale; }
  // The data's frames stay 1/60 s long.
  virtual void setAnimationInternal(float /*interval*/) {}
  // durationTo -1 and a negative loop take the movement's own values.
  using ProcessBase::play;
  virtual void play(const std::string& animationName, int durationTo = -1, int loop = -1);
  virtual void playByIndex(int animationIndex, int durationTo = -1, int loop = -1);
  virtual void playWithIndex(int animationIndex, int durationTo = -1, int loop = -1);
  virtual void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1, bool loop = true);
  virtual void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1, bool loop = true);
  // Outside 0 .. duration - 1, or with no movement, nothing happens.
  virtual void gotoAndPlay(int frameIndex);
  virtual void gotoAndPause(int frameIndex);
  virtual void setAnimationData(AnimationData* data);
  virtual AnimationData* getAnimationData() const { return _animationData; }
  virtual kite::Ref* getUserObject() { return _userObject; }
  virtual const kite::Ref* getUserObject() const { return _userObject; }
  virtual void setUserObject(kite::Ref* userObject);

  ssize_t getMovementCount() const;
  // Empty while complete.
  std::string getCurrentMovementID() const;
  Armature* getArmature() const { return _armature; }
  bool isIgnoreFrameEvent() const { return _ignoreFrameEvent; }

  // An empty function switches the events off.
  void setMovementEventCallFunc(const MovementListener& listener);
  void setFrameEventCallFunc(const FrameListener& listener);

  // Queued only while a listener is set; delivered at the end of the update.
  void frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex, int currentFrameIndex);
  void movementEvent(Armature* armature, MovementEventType type, const std::string& movementID);

  // Plays the next name of the movement list.
  void updateMovementList();

 protected:
  void updateHandler() override;
  void deliverEvents();

  struct FrameEvent {
    Bone* bone;  // retained until delivered
    std::string name;
    int originFrameIndex;
    int currentFrameIndex;
  };
  struct MovementEvent {
    Armature* armature;
    MovementEventType type;
    std::string movementID;
  };

  AnimationData* _animationData = nullptr;
  float _speedScale = 1;
  MovementData* _movementData = nullptr;
  Armature* _armature = nullptr;
  std::string _movementID;
  int _toIndex = 0;
  kite::Vector<Tween*> _tweenList;
  bool _ignoreFrameEvent = false;
  // First in, first out: the next record is at the head index.
  std::vector<FrameEvent> _frameEvents;
  size_t _frameHead = 0;
  std::vector<MovementEvent> _movementEvents;
  size_t _movementHead = 0;
  std::vector<std::string> _movementList;
  bool _onMovementList = false;
  bool _movementListLoop = false;
  unsigned int _movementIndex = 0;
  int _movementListDurationTo = -1;
  kite::Ref* _userObject = nullptr;
  // Shared, so a listener that replaces itself finishes its call.
  std::shared_ptr<MovementListener> _movementListener;
  std::shared_ptr<FrameListener> _frameListener;
};

}  // namespace kitestudio
