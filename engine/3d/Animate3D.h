// Plays an Animation3D on a node: the bones of a 3D sprite's skeleton, and
// nodes of the target's subtree named like a curve through their additional
// transform. A second Animate3D started on a node that runs one cross-fades
// with it over the program-wide transition time.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "3d/Animation3D.h"
#include "actions/ActionInterval.h"
#include "foundation/Value.h"
#include "renderer/Configuration.h"

namespace kite {

class Bone3D;
class EventCustom;
class Node;

struct Animate3DDisplayedEventInfo {
  int frame = 0;
  Node* target = nullptr;
  const ValueMap* userInfo = nullptr;
};

class Animate3D : public ActionInterval {
 public:
  static constexpr const char* kDisplayedNotification = "KTAnimate3DDisplayedNotification";

  static Animate3D* create(Animation3D* animation);
  static Animate3D* create(Animation3D* animation, float fromTime, float duration);
  // Null, logged, for a frame rate that is not a positive number.
  static Animate3D* createWithFrames(Animation3D* animation, int startFrame, int endFrame,
                                     float frameRate = 30);

  bool init(Animation3D* animation);
  bool init(Animation3D* animation, float fromTime, float duration);
  bool initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate);

  void setSpeed(float speed);
  float getSpeed() const { return _playReverse ? -_absSpeed : _absSpeed; }
  void setWeight(float weight);
  float getWeight() const { return _weight; }
  void setOriginInterval(float interval) { _originInterval = interval; }
  float getOriginInterval() const { return _originInterval; }
  void setQuality(Animate3DQuality quality);
  Animate3DQuality getQuality() const { return _quality; }
  void setKeyFrameUserInfo(int keyFrame, const ValueMap& userInfo);
  const ValueMap* getKeyFrameUserInfo(int keyFrame) const;
  float getFrameRate() const { return _frameRate; }
  Animation3D* getAnimation() const { return _animation; }

  // Program-wide; a negative time is ignored.
  static void setTransitionTime(float transTime);
  static float getTransitionTime() { return _transTime; }
  // The action running on (or fading in, out on) a target, if any.
  static Animate3D* getRunning(Node* target);
  static Animate3D* getFadingIn(Node* target);
  static Animate3D* getFadingOut(Node* target);

  void removeFromMap();

  Animate3D* clone() const override;
  Animate3D* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

  ~Animate3D() override;

 protected:
  enum class Animate3DState { FadeIn = 0, FadeOut = 1, Running = 2 };

  Animate3D() = default;
  void bindCurves(Node* target);
  void sendFrameEvents(float previous, float current);
  std::vector<Animate3DDisplayedEventInfo*> _firing;  // scratch, kept to spare allocations

  Animate3DState _state = Animate3DState::Running;
  Animation3D* _animation = nullptr;
  float _absSpeed = 1;
  float _weight = 1;
  float _start = 0;
  float _length = 1;  // the played fraction of the animation
  bool _playReverse = false;
  bool _fadedOut = false;  // faded out but still held, e.g. by a repeat: inert
  float _accTransTime = 0;
  float _lastTime = 0;
  float _originInterval = 0;
  float _frameRate = 30;
  EvaluateType _translateEvaluate = EvaluateType::INT_LINEAR;
  EvaluateType _roteEvaluate = EvaluateType::INT_QUAT_SLERP;
  EvaluateType _scaleEvaluate = EvaluateType::INT_LINEAR;
  Animate3DQuality _quality = Animate3DQuality::QUALITY_HIGH;
  // One entry per curve name, so bones and nodes appear once each.
  std::vector<std::pair<Bone3D*, Animation3D::Curve*>> _boneCurves;
  std::vector<std::pair<Node*, Animation3D::Curve*>> _nodeCurves;
  std::unordered_map<int, ValueMap> _keyFrameUserInfos;
  std::unordered_map<int, EventCustom*> _keyFrameEvent;
  std::unordered_map<int, Animate3DDisplayedEventInfo> _displayedEventInfo;

  static float _transTime;
  static std::unordered_map<Node*, Animate3D*> s_runningAnimates;
  static std::unordered_map<Node*, Animate3D*> s_fadeInAnimates;
  static std::unordered_map<Node*, Animate3D*> s_fadeOutAnimates;
};

// The node itself when named so, else the first match depth-first in child order.
Node* findChildByNameRecursively(Node* node, const std::string& childName);

bool cmpEventInfoAsc(const Animate3DDisplayedEventInfo* a, const Animate3DDisplayedEventInfo* b);
bool cmpEventInfoDes(const Animate3DDisplayedEventInfo* a, const Animate3DDisplayedEventInfo* b);

}  // namespace kite
