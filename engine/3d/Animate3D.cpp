/*
 * Plays an Animation3D on a target node by posing its bones, or nodes in its subtree, once per
 * update. The factories and init methods fix the played window in three values: a start fraction
 * of the animation, a length fraction, and the action's duration. startWithTarget binds curves to
 * bones or nodes. It then records the action in three static per-node maps (running, fading in,
 * fading out) and decides whether to take over at once or cross-fade. update advances the fade
 * weights and moves map entries when a fade ends. It then evaluates every bound curve and fires
 * key-frame events for frames passed since the previous update. The maps are shared by all
 * instances, and removal only erases entries that still point to the removing action.
 */
#include "3d/Animate3D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "app/Director.h"
#include "foundation/EventCustom.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "nodes/Node.h"

namespace kite {

// Shared by every instance; startWithTarget treats anything under 0.001 as an instant takeover
// with no cross-fade.
float Animate3D::_transTime = 0.1f;
// At most one action per node in each map; the pointers are not retained, so each action must
// unregister itself before it goes.
std::unordered_map<Node*, Animate3D*> Animate3D::s_runningAnimates;
std::unordered_map<Node*, Animate3D*> Animate3D::s_fadeInAnimates;
std::unordered_map<Node*, Animate3D*> Animate3D::s_fadeOutAnimates;

namespace {

// Null when the node has no entry.
Animate3D* animate3DLookup(const std::unordered_map<Node*, Animate3D*>& map, Node* target) {
  auto it = map.find(target);
  return it == map.end() ? nullptr : it->second;
}

// Erases only when the entry is this very action, so an action registered later on the same node
// keeps its slot.
void animate3DEraseIf(std::unordered_map<Node*, Animate3D*>& map, Node* target, Animate3D* action) {
  auto it = map.find(target);
  if (it != map.end() && it->second == action) map.erase(it);
}

}  // namespace

Animate3D* Animate3D::create(Animation3D* animation) {
  auto* action = new (std::nothrow) Animate3D();
  return finishCreate(action, action->init(animation));
}

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration) {
  auto* action = new (std::nothrow) Animate3D();
  return finishCreate(action, action->init(animation, fromTime, duration));
}

Animate3D* Animate3D::createWithFrames(Animation3D* animation, int startFrame, int endFrame,
                                       float frameRate) {
  auto* action = new (std::nothrow) Animate3D();
  return finishCreate(action, action->initWithFrames(animation, startFrame, endFrame, frameRate));
}

// Starts from the whole animation: start fraction 0, length fraction 1, lasting the animation's
// duration.
bool Animate3D::init(Animation3D* animation) {
  if (!animation) {
    log("Animate3D: no animation");
    return false;
  }
  // Retained before the old one is released, so re-initialising with the same animation never
  // frees it in between.
  animation->retain();
  if (_animation) _animation->release();
  _animation = animation;
  // Quality comes from the program-wide configuration; setQuality can change it later.
  setQuality(Configuration::getInstance()->getAnimate3DQuality());
  const float duration = animation->getDuration();
  initWithDuration(duration);
  _originInterval = duration;
  _start = 0;
  _length = 1;
  return true;
}

bool Animate3D::init(Animation3D* animation, float fromTime, float duration) {
  if (!init(animation)) return false;
  const float full = animation->getDuration();
  // An animation of no length plays whole; a window from its end on plays the end pose.
  if (!(full > 0)) return true;
  // Clipped to what is left after fromTime; e.g. a 2 s animation, fromTime 0.5, duration 3: played
  // 1.5, start 0.25, length 0.75, and the action lasts 1.5 s.
  float played = full - fromTime < duration ? full - fromTime : duration;
  // A fromTime past the end gives 0 here and start clamps to 1, so the window is the last pose.
  if (played < 0) played = 0;
  _start = std::min(fromTime / full, 1.0f);
  _length = played / full;
  initWithDuration(played);
  _originInterval = played;
  return true;
}

bool Animate3D::initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate) {
  if (!(std::isfinite(frameRate) && frameRate > 0)) {
    log("Animate3D: frame rate %g is not a positive number", frameRate);
    return false;
  }
  _frameRate = frameRate;
  // E.g. 30 fps, frames 15 to 45: fromTime 0.5 s, duration 1 s.
  const float perFrame = 1.0f / frameRate;
  // The frame count in double: the ends may be any two ints.
  return init(animation, float(startFrame) * perFrame,
              perFrame * static_cast<float>(double(endFrame) - double(startFrame)));
}

// A negative speed plays backwards; e.g. speed -2 on a 1.5 s window gives 0.75 s in reverse.
void Animate3D::setSpeed(float speed) {
  _absSpeed = std::fabs(speed);
  _playReverse = speed < 0;
  _duration = _originInterval / _absSpeed;
}

// Only the magnitude is kept; startWithTarget and a fade overwrite it.
void Animate3D::setWeight(float weight) { _weight = std::fabs(weight); }

// Any quality other than high or low leaves the evaluation types as they were; update poses
// nothing under QUALITY_NONE.
void Animate3D::setQuality(Animate3DQuality quality) {
  _quality = quality;
  if (quality == Animate3DQuality::QUALITY_HIGH) {
    _translateEvaluate = EvaluateType::INT_LINEAR;
    _roteEvaluate = EvaluateType::INT_QUAT_SLERP;
    _scaleEvaluate = EvaluateType::INT_LINEAR;
  } else if (quality == Animate3DQuality::QUALITY_LOW) {
    _translateEvaluate = _roteEvaluate = _scaleEvaluate = EvaluateType::INT_NEAR;
  }
}

// Replaces any info already at that frame; the frame is counted at the action's frame rate, as
// sendFrameEvents compares it.
void Animate3D::setKeyFrameUserInfo(int keyFrame, const ValueMap& userInfo) {
  _keyFrameUserInfos[keyFrame] = userInfo;
}

const ValueMap* Animate3D::getKeyFrameUserInfo(int keyFrame) const {
  auto it = _keyFrameUserInfos.find(keyFrame);
  return it == _keyFrameUserInfos.end() ? nullptr : &it->second;
}

// Zero makes later starts replace the running action at once.
void Animate3D::setTransitionTime(float transTime) {
  if (transTime >= 0) _transTime = transTime;
}

Animate3D* Animate3D::getRunning(Node* target) { return animate3DLookup(s_runningAnimates, target); }
Animate3D* Animate3D::getFadingIn(Node* target) { return animate3DLookup(s_fadeInAnimates, target); }
Animate3D* Animate3D::getFadingOut(Node* target) { return animate3DLookup(s_fadeOutAnimates, target); }

// Without a target the action was never registered.
void Animate3D::removeFromMap() {
  if (!_target) return;
  animate3DEraseIf(s_fadeInAnimates, _target, this);
  animate3DEraseIf(s_fadeOutAnimates, _target, this);
  animate3DEraseIf(s_runningAnimates, _target, this);
}

// Built from the same animation, so init runs again (configured quality, whole window) before the
// timing fields are copied over; key-frame infos and frame rate are not copied. Null when this
// action has no animation.
Animate3D* Animate3D::clone() const {
  Animate3D* copy = Animate3D::create(_animation);
  if (!copy) return nullptr;
  copy->_elapsed = _elapsed;
  copy->_absSpeed = _absSpeed;
  copy->_weight = _weight;
  copy->_start = _start;
  copy->_length = _length;
  copy->_playReverse = _playReverse;
  copy->_duration = _duration;
  copy->_originInterval = _originInterval;
  return copy;
}

// Same window and duration, opposite direction.
Animate3D* Animate3D::reverse() const {
  Animate3D* copy = clone();
  if (copy) copy->_playReverse = !_playReverse;
  return copy;
}

Node* findChildByNameRecursively(Node* node, const std::string& childName) {
  if (!node) return nullptr;
  if (node->getName() == childName) return node;
  for (Node* child : node->getChildren())
    if (Node* found = findChildByNameRecursively(child, childName)) return found;
  return nullptr;
}

// Firing order: ascending frames when playing forward, descending in reverse.
bool cmpEventInfoAsc(const Animate3DDisplayedEventInfo* a, const Animate3DDisplayedEventInfo* b) {
  return a->frame < b->frame;
}

bool cmpEventInfoDes(const Animate3DDisplayedEventInfo* a, const Animate3DDisplayedEventInfo* b) {
  return a->frame > b->frame;
}

// Bones take curves first; the rest go to named nodes. A non-sprite target sends every curve to
// nodes, and a sprite without a skeleton binds nothing.
void Animate3D::bindCurves(Node* target) {
  _boneCurves.clear();
  _nodeCurves.clear();
  if (!target || !_animation) return;  // a bare Animate3D has no curves
  Skeleton3D* skeleton = nullptr;
  if (auto* sprite = dynamic_cast<Sprite3D*>(target)) {
    skeleton = sprite->getSkeleton();
    if (!skeleton) return;
  }
  const auto& curves = _animation->getBoneCurves();
  _boneCurves.reserve(curves.size());
  if (skeleton) {
    // Each bone asks for its name once; the first bone of a name takes the curve.
    for (ssize_t i = 0; i < skeleton->getBoneCount(); ++i) {
      Bone3D* bone = skeleton->getBoneByIndex(unsigned(i));
      Animation3D::Curve* curve = _animation->getBoneCurveByName(bone->getName());
      if (!curve) continue;
      const bool taken = std::any_of(_boneCurves.begin(), _boneCurves.end(),
                                     [curve](const auto& entry) { return entry.second == curve; });
      if (!taken) _boneCurves.emplace_back(bone, curve);
    }
    // Every curve went to a bone, so no node search is needed.
    if (_boneCurves.size() == curves.size()) return;
  }
  // The curves no bone took move nodes of the subtree.
  for (const auto& entry : curves) {
    const std::string& name = entry.first;
    // Names held by a bone were handled in the bone pass, even when another bone of the same name
    // already took that curve.
    if (skeleton && skeleton->getBoneByName(name)) continue;
    // The target itself wins over any descendant of the same name.
    Node* node = target->getName() == name ? target : findChildByNameRecursively(target, name);
    if (node && entry.second) _nodeCurves.emplace_back(node, entry.second);
  }
}

void Animate3D::startWithTarget(Node* target) {
  // Compared before the base call sets the new target, so restarting on the same node keeps the
  // existing bindings.
  const bool changed = target != _target;
  ActionInterval::startWithTarget(target);
  if (changed) bindCurves(target);
  // Faded out under a holder that cannot stop it: it stays out.
  if (_fadedOut) return;

  auto running = s_runningAnimates.find(target);
  if (running != s_runningAnimates.end()) {
    Animate3D* other = running->second;
    // Restarting the running action leaves its state and weight unchanged.
    if (other == this) return;
    if (_transTime < 0.001f) {
      // Instant takeover: the old action only loses its map slot and is not stopped or told.
      running->second = this;
      _state = Animate3DState::Running;
      _weight = 1;
    } else {
      // Cross-fade: the old action goes from weight 1 to 0 and this one from 0 to 1, both over the
      // transition time. A fade-out entry already on the node is overwritten.
      s_fadeOutAnimates[target] = other;
      other->_state = Animate3DState::FadeOut;
      other->_accTransTime = 0;
      other->_weight = 1;
      // Zero makes the next update only record its time, so the fade starts counting from that
      // update.
      other->_lastTime = 0;
      s_fadeInAnimates[target] = this;
      _accTransTime = 0;
      _state = Animate3DState::FadeIn;
      _weight = 0;
      _lastTime = 0;
    }
  } else {
    // No action is running, so a fade-in left on this node is dropped and this action runs at full
    // weight.
    s_fadeInAnimates.erase(target);
    s_runningAnimates[target] = this;
    _state = Animate3DState::Running;
    _weight = 1;
  }
}

void Animate3D::stop() {
  // Unregistered before the base stop so the maps never hold a stopped action.
  removeFromMap();
  ActionInterval::stop();
}

// t is the progress from 0 to 1 over the action's duration.
void Animate3D::update(float t) {
  if (!_target || _fadedOut) return;
  // The share of the transition done; all of it when there is none.
  auto faded = [this] { return _transTime > 0 ? _accTransTime / _transTime : 1.0f; };
  if (_state == Animate3DState::FadeIn && _lastTime > 0) {
    // Progress times duration gives seconds; e.g. duration 2 and t from 0.10 to 0.15 adds 0.1 s,
    // which ends a 0.1 s fade.
    _accTransTime += (t - _lastTime) * _duration;
    _weight = faded();
    if (_weight >= 1) {
      _accTransTime = _transTime;
      _weight = 1;
      _state = Animate3DState::Running;
      // The fade-in is done and this action becomes the node's running one.
      s_fadeInAnimates.erase(_target);
      s_runningAnimates[_target] = this;
    }
  } else if (_state == Animate3DState::FadeOut && _lastTime > 0) {
    _accTransTime += (t - _lastTime) * _duration;
    _weight = 1 - faded();
    if (_weight <= 0) {
      _accTransTime = _transTime;
      _weight = 0;
      s_fadeOutAnimates.erase(_target);
      // Later updates and starts return early, so a holder such as a repeat cannot bring the
      // action back.
      _fadedOut = true;
      // May release this action: nothing after it.
      _target->stopAction(this);
      return;
    }
  }
  // The previous progress marks the start of the span checked for key-frame events.
  const float previous = _lastTime;
  _lastTime = t;
  // The time is still recorded, so a fade resumes correctly once the weight is above zero.
  if (_quality == Animate3DQuality::QUALITY_NONE || _weight <= 0) return;

  // Maps progress into the window; e.g. start 0.25 and length 0.75 at t 0.2 give 0.4, or 0.85 in
  // reverse.
  const float curveTime = _start + (_playReverse ? 1 - t : t) * _length;
  for (const auto& entry : _boneCurves) {
    const Animation3D::Curve* curve = entry.second;
    // Each array is only read when its channel exists; a missing channel passes null to the bone.
    float translate[3], rotate[4], scale[3];
    if (curve->translateCurve) curve->translateCurve->evaluate(curveTime, translate, _translateEvaluate);
    if (curve->rotCurve) curve->rotCurve->evaluate(curveTime, rotate, _roteEvaluate);
    if (curve->scaleCurve) curve->scaleCurve->evaluate(curveTime, scale, _scaleEvaluate);
    // The bone blends this action's pose by weight, keyed by the action, so two fading actions can
    // mix.
    entry.first->setAnimationValue(curve->translateCurve ? translate : nullptr,
                                   curve->rotCurve ? rotate : nullptr,
                                   curve->scaleCurve ? scale : nullptr, this, _weight);
  }
  for (const auto& entry : _nodeCurves) {
    const Animation3D::Curve* curve = entry.second;
    // Built from identity as translate, then rotate, then scale, and it replaces the node's
    // additional transform; node curves ignore the weight.
    Mat4 transform;
    float value[4];
    if (curve->translateCurve) {
      curve->translateCurve->evaluate(curveTime, value, _translateEvaluate);
      transform.translate(value[0], value[1], value[2]);
    }
    if (curve->rotCurve) {
      curve->rotCurve->evaluate(curveTime, value, _roteEvaluate);
      transform.rotate(Quaternion(value[0], value[1], value[2], value[3]));
    }
    if (curve->scaleCurve) {
      curve->scaleCurve->evaluate(curveTime, value, _scaleEvaluate);
      transform.scale(value[0], value[1], value[2]);
    }
    entry.first->setAdditionalTransform(&transform);
  }
  if (!_keyFrameUserInfos.empty()) sendFrameEvents(previous, curveTime);
}

void Animate3D::sendFrameEvents(float previous, float curveTime) {
  // The previous progress mapped into the window in the same way as curveTime.
  const float before = _start + (_playReverse ? 1 - previous : previous) * _length;
  // Window fractions become frames; e.g. duration 1 s at 30 fps with positions 0.5 and 0.6 gives
  // frames 15 to 18.
  const float scale = _duration * _frameRate;
  const float from = before * scale;
  const float to = curveTime * scale;
  _firing.clear();
  for (auto& entry : _keyFrameUserInfos) {
    const float frame = float(entry.first);
    // Half-open, so a frame on a boundary fires in exactly one of two consecutive updates; in the
    // example 15 fires and 18 waits.
    const bool fires = _playReverse ? (to <= frame && frame < from) : (from <= frame && frame < to);
    if (!fires) continue;
    // Infos are kept per frame in a member map, so the pointers handed to listeners stay valid
    // after this call.
    Animate3DDisplayedEventInfo& info = _displayedEventInfo[entry.first];
    info.target = _target;
    info.frame = entry.first;
    info.userInfo = &entry.second;
    _firing.push_back(&info);
  }
  if (_firing.empty()) return;
  // Listeners see the frames in play order.
  std::sort(_firing.begin(), _firing.end(), _playReverse ? cmpEventInfoDes : cmpEventInfoAsc);
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  for (Animate3DDisplayedEventInfo* info : _firing) {
    // One event per frame, made on first use and reused; the destructor releases them.
    EventCustom*& event = _keyFrameEvent[info->frame];
    if (!event) event = new EventCustom(kDisplayedNotification);
    event->setUserData(info);
  }
  // Every event gets its user data before any listener runs.
  for (Animate3DDisplayedEventInfo* info : _firing) dispatcher->dispatchEvent(_keyFrameEvent[info->frame]);
}

Animate3D::~Animate3D() {
  // Unregisters first so no map keeps a pointer to this action.
  removeFromMap();
  for (auto& entry : _keyFrameEvent) entry.second->release();
  if (_animation) _animation->release();
}

}  // namespace kite
