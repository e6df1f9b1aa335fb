/*
 * Records builder timelines and plays them on nodes. Per node it keeps the sequence properties,
 * base values and retained objects, all keyed by node pointer; moveAnimationsFromNode moves them
 * to another node. Running a sequence stops current actions, snaps or tweens each animated
 * property to its first key frame, chains one action per key frame pair with its easing, resets
 * the properties the sequence leaves alone to their base values, and schedules a completion plus
 * callback and sound timelines on the root. The completion clears the running sequence, starts any
 * chained one, then tells the delegate.
 */
#include "editor-support/builder/KTBAnimationManager.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionTransform.h"
#include "editor-support/builder/KTBActions.h"
#include "editor-support/builder/KTBProtocols.h"
#include "editor-support/builder/KTBReader.h"
#include "editor-support/builder/NodeLoader.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Node.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"

namespace kitebuilder {

KTBAnimationManager::KTBAnimationManager() { init(); }

// The completion action holds the manager, so none of its actions can
// outlive it; the root node may already be gone and is not touched.
KTBAnimationManager::~KTBAnimationManager() {
  _rootNode = nullptr;
  setDelegate(nullptr);
  // Releases every object retained by setObject; the maps are not otherwise touched.
  for (auto& entry : _objects) releaseObjects(entry.second);
}

bool KTBAnimationManager::init() { return true; }

void KTBAnimationManager::releaseObjects(std::unordered_map<std::string, kite::Ref*>& objects) {
  for (auto& entry : objects) KT_SAFE_RELEASE(entry.second);
  objects.clear();
}

void KTBAnimationManager::setRootContainerSize(const kite::Size& size) {
  _rootContainerSize.setSize(size.width, size.height);
}

void KTBAnimationManager::setDelegate(KTBAnimationManagerDelegate* delegate) {
  // Only a delegate that is also a Ref is retained, and the old one is released before the new
  // pointer is stored.
  if (auto* old = dynamic_cast<kite::Ref*>(_delegate)) old->release();
  _delegate = delegate;
  if (auto* held = dynamic_cast<kite::Ref*>(_delegate)) held->retain();
}

void KTBAnimationManager::addDocumentOutletName(std::string name) {
  // Names and nodes go into separate lists in call order; nothing here pairs them.
  _documentOutletNames.push_back(kite::Value(std::move(name)));
}

void KTBAnimationManager::addDocumentOutletNode(kite::Node* node) { _documentOutletNodes.pushBack(node); }

void KTBAnimationManager::addDocumentCallbackName(std::string name) {
  _documentCallbackNames.push_back(kite::Value(std::move(name)));
}

void KTBAnimationManager::addDocumentCallbackNode(kite::Node* node) { _documentCallbackNodes.pushBack(node); }

void KTBAnimationManager::addDocumentCallbackControlEvents(kite::extension::Control::EventType events) {
  _documentCallbackControlEvents.push_back(kite::Value(static_cast<int>(events)));
}

const char* KTBAnimationManager::getRunningSequenceName() const {
  // Null when no sequence is running, including after its completion has run.
  return _runningSequence ? _runningSequence->getName() : nullptr;
}

kite::Size KTBAnimationManager::getContainerSize(kite::Node* node) const {
  // A null node means the root, whose container size is set from outside;
  // getContainerSize(node->getParent()) relies on this for top-level nodes.
  return node ? node->getContentSize() : _rootContainerSize;
}

void KTBAnimationManager::addNode(kite::Node* node, const SequenceProperties& sequences) {
  // Replaces the node's whole sequence map, not single sequences within it.
  _nodeSequences[node] = sequences;
}

void KTBAnimationManager::setBaseValue(const kite::Value& value, kite::Node* node, const std::string& propName) {
  _baseValues[node][propName] = value;
}

void KTBAnimationManager::setObject(kite::Ref* obj, kite::Node* node, const std::string& propName) {
  // The reference creates an empty slot when absent. The new object is retained before the old one
  // is released, so storing the same object again never drops it to zero.
  kite::Ref*& held = _objects[node][propName];
  KT_SAFE_RETAIN(obj);
  KT_SAFE_RELEASE(held);
  held = obj;
}

kite::Ref* KTBAnimationManager::getObject(kite::Node* node, const std::string& propName) const {
  // Looks up without inserting, unlike setObject, so reads leave the maps unchanged.
  auto byNode = _objects.find(node);
  if (byNode == _objects.end()) return nullptr;
  auto it = byNode->second.find(propName);
  return it == byNode->second.end() ? nullptr : it->second;
}

namespace {

// Moves `from`'s entry of a node-keyed map over `to`'s; `drop` disposes of
// the entry it replaces.
template <class M, class Drop>
void moveEntry(M& map, kite::Node* from, kite::Node* to, Drop drop) {
  auto it = map.find(from);
  // Nothing changes when from has no entry, even if to has one.
  if (it == map.end()) return;
  auto moved = std::move(it->second);
  map.erase(it);
  auto old = map.find(to);
  if (old != map.end()) {
    // drop runs on the replaced value before it is overwritten.
    drop(old->second);
    old->second = std::move(moved);
  } else {
    map.emplace(to, std::move(moved));
  }
}

}  // namespace

void KTBAnimationManager::moveAnimationsFromNode(kite::Node* from, kite::Node* to) {
  // Moving a node onto itself leaves everything as it is.
  if (from == to) return;
  moveEntry(_baseValues, from, to, [](kite::ValueMap&) {});
  // Objects replaced on `to` are released, since the map holds one reference to each.
  moveEntry(_objects, from, to, [this](std::unordered_map<std::string, kite::Ref*>& o) { releaseObjects(o); });
  moveEntry(_nodeSequences, from, to, [](SequenceProperties&) {});
}

void KTBAnimationManager::setCallFunc(kite::CallFunc* callFunc, const std::string& identifier) {
  // Erasing first makes the new call func replace any one already under this identifier.
  _keyframeCallFuncs.erase(identifier);
  _keyframeCallFuncs.insert(identifier, callFunc);
}

const KTBAnimationManager::SequenceProperties* KTBAnimationManager::getNodeSequences(kite::Node* node) const {
  auto it = _nodeSequences.find(node);
  // The pointer stays valid until the map changes.
  return it == _nodeSequences.end() ? nullptr : &it->second;
}

const kite::ValueMap* KTBAnimationManager::getBaseValues(kite::Node* node) const {
  auto it = _baseValues.find(node);
  return it == _baseValues.end() ? nullptr : &it->second;
}

const kite::Value* KTBAnimationManager::getBaseValue(kite::Node* node, const std::string& propName) const {
  const kite::ValueMap* values = getBaseValues(node);
  if (!values) return nullptr;
  auto it = values->find(propName);
  return it == values->end() ? nullptr : &it->second;
}

int KTBAnimationManager::getSequenceId(const char* name) const {
  // Linear search; the first sequence with a matching name wins, and null or unknown names give
  // -1.
  if (!name) return -1;
  for (KTBSequence* sequence : _sequences)
    if (std::string(sequence->getName()) == name) return sequence->getSequenceId();
  return -1;
}

KTBSequence* KTBAnimationManager::getSequence(int id) const {
  for (KTBSequence* sequence : _sequences)
    if (sequence->getSequenceId() == id) return sequence;
  return nullptr;
}

float KTBAnimationManager::getSequenceDuration(const char* name) const {
  // Null or unknown names give a duration of 0.
  if (!name) return 0;
  for (KTBSequence* sequence : _sequences)
    if (std::string(sequence->getName()) == name) return sequence->getDuration();
  return 0;
}

namespace {

using kite::Value;

// Holds one reference to a Ref for as long as a function object lives.
std::shared_ptr<kite::Ref> holdRef(kite::Ref* ref) {
  // Retains at once; the deleter releases when the last copy of the shared pointer is gone, so
  // copies of a lambda share one reference.
  ref->retain();
  return std::shared_ptr<kite::Ref>(ref, [](kite::Ref* held) { held->release(); });
}

// Byte, integer, float, double or boolean.
bool isNumber(const Value& v) { return v.getType() >= Value::Type::BYTE && v.getType() <= Value::Type::BOOLEAN; }

bool readPair(const Value& v, float& x, float& y) {
  // Needs a vector whose first two entries are numbers; extra entries are ignored and x, y stay
  // untouched on failure. Example: [10, 20, 1] gives x = 10, y = 20.
  if (v.getType() != Value::Type::VECTOR) return false;
  const kite::ValueVector& list = v.asValueVector();
  if (list.size() < 2 || !isNumber(list[0]) || !isNumber(list[1])) return false;
  x = list[0].asFloat();
  y = list[1].asFloat();
  return true;
}

bool readColor(const Value& v, kite::Color3B& color) {
  // Needs a map with numeric r, g and b entries; each is read as a byte.
  if (v.getType() != Value::Type::MAP) return false;
  const kite::ValueMap& map = v.asValueMap();
  auto r = map.find("r"), g = map.find("g"), b = map.find("b");
  if (r == map.end() || g == map.end() || b == map.end()) return false;
  if (!isNumber(r->second) || !isNumber(g->second) || !isNumber(b->second)) return false;
  color = kite::Color3B(r->second.asByte(), g->second.asByte(), b->second.asByte());
  return true;
}

void badShape(const std::string& propName) {
  kite::log("KTBAnimationManager: the value of property %s has the wrong shape; skipped", propName.c_str());
}

// The number a value's text form reads as.
float numberOfText(const Value& v) { return float(std::atof(v.asString().c_str())); }

}  // namespace

int KTBAnimationManager::baseValueType(kite::Node* node, const std::string& propName) const {
  const Value* base = getBaseValue(node, propName);
  // The type is the third entry of the base vector. Example: base [0.5, 0.5, 1] gives 1; a missing
  // base, a non-vector, fewer than three entries or a non-number third entry give 0.
  if (!base || base->getType() != Value::Type::VECTOR) return 0;
  const kite::ValueVector& list = base->asValueVector();
  return list.size() >= 3 && isNumber(list[2]) ? list[2].asInt() : 0;
}

void KTBAnimationManager::runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration) {
  // An unknown name becomes -1, which the run below logs and ignores.
  runAnimationsForSequenceIdTweenDuration(getSequenceId(name), tweenDuration);
}

void KTBAnimationManager::runAnimationsForSequenceNamed(const char* name) {
  runAnimationsForSequenceNamedTweenDuration(name, 0);
}

void KTBAnimationManager::runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration) {
  KTBSequence* sequence = getSequence(sequenceId);
  // Both a missing root and an unknown id only log, leaving running actions as they are.
  if (!_rootNode || !sequence) {
    kite::log("KTBAnimationManager: cannot run sequence %d (%s)", sequenceId,
              _rootNode ? "no such sequence" : "no root node");
    return;
  }
  // Stopping actions may drop the last other hold on this manager (a pending
  // completion) or on the root (the action manager's).
  std::shared_ptr<kite::Ref> self = holdRef(this);
  std::shared_ptr<kite::Ref> root = holdRef(_rootNode);
  // Stopping the root also drops the completion and channel timelines of any sequence already
  // running.
  _rootNode->stopAllActions();

  for (auto& entry : _nodeSequences) {
    kite::Node* node = entry.first;
    // Every recorded node is stopped, not only those this sequence animates.
    node->stopAllActions();
    // Properties this sequence drives; the base-value and object resets below skip them.
    std::set<std::string> animated;
    auto properties = entry.second.find(sequenceId);
    if (properties != entry.second.end()) {
      for (auto& named : properties->second) {
        animated.insert(named.first);
        // The first frame is applied before the action is built, so a property with one key frame
        // still takes its value.
        setFirstFrame(node, named.second, tweenDuration);
        runAction(node, named.second, tweenDuration);
      }
    }
    if (const kite::ValueMap* bases = getBaseValues(node)) {
      for (const auto& base : *bases)
        if (!animated.count(base.first)) setAnimatedProperty(base.first, node, base.second, nullptr, tweenDuration);
    }
    auto objects = _objects.find(node);
    if (objects != _objects.end()) {
      for (const auto& object : objects->second)
        if (!animated.count(object.first))
          setAnimatedProperty(object.first, node, Value(), object.second, tweenDuration);
    }
  }

  // The completion holds the manager until it has run or been stopped.
  auto* completion = kite::CallFunc::create([self] { static_cast<KTBAnimationManager*>(self.get())->sequenceCompleted(); });
  // Completion fires after the sequence length plus the tween. Example: duration 2 with tween 0.5
  // fires at 2.5.
  _rootNode->runAction(
      kite::Sequence::createWithTwoActions(kite::DelayTime::create(sequence->getDuration() + tweenDuration), completion));

  if (KTBSequenceProperty* channel = sequence->getCallbackChannel())
    if (kite::Sequence* action = actionForCallbackChannel(channel)) _rootNode->runAction(action);
  if (KTBSequenceProperty* channel = sequence->getSoundChannel())
    if (kite::Sequence* action = actionForSoundChannel(channel)) _rootNode->runAction(action);
  // Set last; sequenceCompleted reads it only after the delay, so the order here is safe.
  _runningSequence = sequence;
}

void KTBAnimationManager::setFirstFrame(kite::Node* node, KTBSequenceProperty* property, float tweenDuration) {
  const std::string name = property->getName();
  kite::Vector<KTBKeyframe*>& keyframes = property->getKeyframes();
  // With no key frames, the base value and the held object are used; either may be missing.
  if (keyframes.empty()) {
    const Value* base = getBaseValue(node, name);
    setAnimatedProperty(name, node, base ? *base : Value(), getObject(node, name), tweenDuration);
  } else {
    KTBKeyframe* first = keyframes.at(0);
    setAnimatedProperty(name, node, first->getValue(), first->getObject(), tweenDuration);
  }
}

void KTBAnimationManager::runAction(kite::Node* node, KTBSequenceProperty* property, float tweenDuration) {
  kite::Vector<KTBKeyframe*>& keyframes = property->getKeyframes();
  // Fewer than two key frames need no action; setFirstFrame already applied the only one.
  if (keyframes.size() < 2) return;
  const std::string name = property->getName();
  kite::Vector<kite::FiniteTimeAction*> actions;
  // The first segment waits for the first key frame time plus the tween. Example: first key at 1.0
  // with tween 0.5 waits 1.5.
  float startDelay = keyframes.at(0)->getTime() + tweenDuration;
  if (startDelay > 0) actions.pushBack(kite::DelayTime::create(startDelay));
  // One segment per adjacent pair; a null from getAction drops that segment, so later segments
  // start earlier.
  for (ssize_t i = 0; i + 1 < keyframes.size(); ++i) {
    KTBKeyframe* from = keyframes.at(i);
    if (kite::ActionInterval* action = getAction(from, keyframes.at(i + 1), name, node))
      actions.pushBack(getEaseAction(action, from->getEasingType(), from->getEasingOpt()));
  }
  // A property no segment supports runs nothing at all.
  if (actions.empty()) return;
  node->runAction(kite::Sequence::create(actions));
}

kite::ActionInterval* KTBAnimationManager::getAction(KTBKeyframe* from, KTBKeyframe* to, const std::string& propName,
                                                     kite::Node* node) {
  // Without a start key frame, the length is the end key frame's time; setAnimatedProperty uses
  // this for tweens. Example: keys at 0.5 and 1.25 give 0.75.
  const float duration = to->getTime() - (from ? from->getTime() : 0.0f);
  const Value& value = to->getValue();
  // A value the property cannot use keeps its time on the timeline.
  auto skipped = [&]() -> kite::ActionInterval* {
    // A wrong-shaped value still takes its time as a delay, so later segments keep their timing.
    badShape(propName);
    return kite::DelayTime::create(duration);
  };
  auto delayThen = [&](kite::FiniteTimeAction* last) -> kite::ActionInterval* {
    // Discrete changes happen at the end of the segment, after waiting its whole length.
    return kite::Sequence::createWithTwoActions(kite::DelayTime::create(duration), last);
  };

  if (propName == "rotationX" || propName == "rotationY" || propName == "rotation") {
    if (!isNumber(value)) return skipped();
    if (propName == "rotationX") return KTBRotateXTo::create(duration, value.asFloat());
    if (propName == "rotationY") return KTBRotateYTo::create(duration, value.asFloat());
    return KTBRotateTo::create(duration, value.asFloat());
  }
  if (propName == "opacity") {
    if (!isNumber(value)) return skipped();
    return kite::FadeTo::create(duration, value.asByte());
  }
  if (propName == "color") {
    kite::Color3B color;
    if (!readColor(value, color)) return skipped();
    return kite::TintTo::create(duration, color.r, color.g, color.b);
  }
  if (propName == "visible") {
    if (!isNumber(value)) return skipped();
    if (value.asBool()) return delayThen(kite::Show::create());
    return delayThen(kite::Hide::create());
  }
  if (propName == "displayFrame") {
    // A non-frame object becomes a null frame, which the set-frame action passes on as it is.
    return delayThen(KTBSetSpriteFrame::create(dynamic_cast<kite::SpriteFrame*>(to->getObject())));
  }
  float x = 0, y = 0;
  if (propName == "position") {
    if (!readPair(value, x, y)) return skipped();
    // The position type comes from the base value's third entry, and positions are worked out
    // against the parent's size.
    auto type = static_cast<KTBReader::PositionType>(baseValueType(node, propName));
    return kite::MoveTo::create(
        duration, getAbsolutePosition(kite::Vec2(x, y), type, getContainerSize(node->getParent()), propName));
  }
  if (propName == "scale") {
    if (!readPair(value, x, y)) return skipped();
    // In multiply-resolution mode both axes are scaled by the reader's resolution scale. Example:
    // key 2, 2 with scale 2 becomes 4, 4.
    if (baseValueType(node, propName) == int(KTBReader::ScaleType::MULTIPLY_RESOLUTION)) {
      x *= KTBReader::getResolutionScale();
      y *= KTBReader::getResolutionScale();
    }
    return kite::ScaleTo::create(duration, x, y);
  }
  if (propName == "skew") {
    if (!readPair(value, x, y)) return skipped();
    return kite::SkewTo::create(duration, x, y);
  }
  kite::log("KTBReader: Failed to create animation for property: %s", propName.c_str());
  // An unsupported property gives null; runAction then leaves out that segment.
  return nullptr;
}

kite::ActionInterval* KTBAnimationManager::getEaseAction(kite::ActionInterval* action,
                                                         KTBKeyframe::EasingType easingType, float easingOpt) {
  // Sequences made by delayThen are never eased, so their change stays at the end of the segment.
  if (dynamic_cast<kite::Sequence*>(action)) return action;
  using E = KTBKeyframe::EasingType;
  switch (easingType) {
    case E::INSTANT:
      // Instant easing shows the segment's end state from its first tick.
      return KTBEaseInstant::create(action);
    case E::LINEAR:
      return action;
    case E::EASE_IN:
      return kite::EaseIn::create(action, easingOpt);
    case E::EASE_OUT:
      return kite::EaseOut::create(action, easingOpt);
    case E::EASE_INOUT:
      return kite::EaseInOut::create(action, easingOpt);
    case E::ELASTIC_IN:
      return kite::EaseElasticIn::create(action, easingOpt);
    case E::ELASTIC_OUT:
      return kite::EaseElasticOut::create(action, easingOpt);
    case E::ELASTIC_INOUT:
      return kite::EaseElasticInOut::create(action, easingOpt);
    case E::BOUNCE_IN:
      return kite::EaseBounceIn::create(action);
    case E::BOUNCE_OUT:
      return kite::EaseBounceOut::create(action);
    case E::BOUNCE_INOUT:
      return kite::EaseBounceInOut::create(action);
    case E::BACK_IN:
      return kite::EaseBackIn::create(action);
    case E::BACK_OUT:
      return kite::EaseBackOut::create(action);
    case E::BACK_INOUT:
      return kite::EaseBackInOut::create(action);
  }
  // Reached only for values outside the listed cases; the action is returned uneased.
  kite::log("KTBReader: Unknown easing type %d", static_cast<int>(easingType));
  return action;
}

void KTBAnimationManager::setAnimatedProperty(const std::string& propName, kite::Node* node, const Value& value,
                                              kite::Ref* obj, float tweenDuration) {
  // With a tween, a linear key frame at time tweenDuration is built, and getAction with no start
  // moves the property from its current value to the target over the tween.
  if (tweenDuration > 0) {
    auto* keyframe = new KTBKeyframe();
    keyframe->autorelease();
    keyframe->setObject(obj);
    keyframe->setValue(value);
    keyframe->setTime(tweenDuration);
    keyframe->setEasingType(KTBKeyframe::EasingType::LINEAR);
    if (kite::ActionInterval* action = getAction(nullptr, keyframe, propName, node)) node->runAction(action);
    return;
  }

  // Without a tween, the value is applied at once.
  float x = 0, y = 0;
  kite::Color3B color;
  if (propName == "position") {
    if (!readPair(value, x, y)) return badShape(propName);
    auto type = static_cast<KTBReader::PositionType>(baseValueType(node, propName));
    node->setPosition(getAbsolutePosition(kite::Vec2(x, y), type, getContainerSize(node->getParent()), propName));
  } else if (propName == "scale") {
    if (!readPair(value, x, y)) return badShape(propName);
    // The base value's third entry picks the scale type for setRelativeScale.
    setRelativeScale(node, x, y, static_cast<KTBReader::ScaleType>(baseValueType(node, propName)), propName);
  } else if (propName == "skew") {
    if (!readPair(value, x, y)) return badShape(propName);
    node->setSkewX(x);
    node->setSkewY(y);
  } else if (propName == "rotation" || propName == "rotationX" || propName == "rotationY" || propName == "opacity" ||
             propName == "visible") {
    // One number check covers all five properties before the matching setter runs.
    if (!isNumber(value)) return badShape(propName);
    if (propName == "rotation") node->setRotation(value.asFloat());
    if (propName == "rotationX") node->setRotationSkewX(value.asFloat());
    if (propName == "rotationY") node->setRotationSkewY(value.asFloat());
    // Opacity is read as a byte.
    if (propName == "opacity") node->setOpacity(value.asByte());
    if (propName == "visible") node->setVisible(value.asBool());
  } else if (propName == "displayFrame") {
    auto* sprite = dynamic_cast<kite::Sprite*>(node);
    auto* frame = dynamic_cast<kite::SpriteFrame*>(obj);
    // Needs both a sprite node and a sprite frame object; a reset with no object only logs here.
    if (!sprite || !frame) {
      kite::log("KTBAnimationManager: displayFrame needs a sprite and a sprite frame; skipped");
      return;
    }
    sprite->setSpriteFrame(frame);
  } else if (propName == "color") {
    if (!readColor(value, color)) return badShape(propName);
    node->setColor(color);
  } else {
    // Unknown properties are logged and left unchanged.
    kite::log("unsupported property name is %s", propName.c_str());
  }
}

namespace {

// A channel's key frames as one sequence: the delay up to each key frame,
// then what `append` makes of its value list (at least `size` entries, else
// only the delay, logged). Null when nothing was appended.
kite::Sequence* channelTimeline(KTBSequenceProperty* channel, size_t size, const char* what,
                                const std::function<void(const kite::ValueVector&,
                                                         kite::Vector<kite::FiniteTimeAction*>&)>& append) {
  if (!channel) return nullptr;
  kite::Vector<kite::FiniteTimeAction*> actions;
  float lastTime = 0;
  for (KTBKeyframe* keyframe : channel->getKeyframes()) {
    // Delays are measured from the previous key frame. Example: keys at 0.5, 0.5 and 2 give delay
    // 0.5, action, action, delay 1.5, action.
    float delay = keyframe->getTime() - lastTime;
    if (delay > 0) actions.pushBack(kite::DelayTime::create(delay));
    lastTime = keyframe->getTime();
    const Value& value = keyframe->getValue();
    // A wrong-shaped key frame keeps its delay but adds no action.
    if (value.getType() != Value::Type::VECTOR || value.asValueVector().size() < size) {
      badShape(what);
      continue;
    }
    append(value.asValueVector(), actions);
  }
  // Null when the channel yields neither delays nor actions.
  return actions.empty() ? nullptr : kite::Sequence::create(actions);
}

}  // namespace

kite::Sequence* KTBAnimationManager::actionForCallbackChannel(KTBSequenceProperty* channel) {
  return channelTimeline(channel, 2, "callback", [this](const kite::ValueVector& entry, auto& actions) {
    // Each entry is the handler name and then the target type.
    const std::string name = entry[0].asString();
    const int targetType = entry[1].asInt();
    if (_jsControlled) {
      // Script-driven documents look up the identifier as target type, a colon and the name.
      // Example: type 1 and "onHit" give "1:onHit". The registered call func is cloned.
      std::string identifier = std::to_string(targetType) + ":" + name;
      if (kite::CallFunc* registered = _keyframeCallFuncs.at(identifier))
        if (kite::CallFunc* copy = registered->clone()) actions.pushBack(copy);
      return;
    }
    kite::Ref* target = nullptr;
    // Only the document root and the owner can be targets; other types leave target null, and
    // nothing is added.
    if (targetType == int(KTBReader::TargetType::DOCUMENT_ROOT)) target = _rootNode;
    if (targetType == int(KTBReader::TargetType::OWNER)) target = _owner;
    auto* resolver = dynamic_cast<KTBSelectorResolver*>(target);
    // An empty name or a target without a selector resolver adds nothing, though the delay before
    // it stays.
    if (!resolver || name.empty()) return;
    CallFuncNHandler handler = resolver->resolveCallFuncSelector(target, name.c_str());
    if (!handler) return;
    // The target is held for as long as the call action lives, so the handler never runs on a
    // released target.
    std::shared_ptr<kite::Ref> held = holdRef(target);
    actions.pushBack(kite::CallFuncN::create([held, handler](kite::Node* node) { (held.get()->*handler)(node); }));
  });
}

kite::Sequence* KTBAnimationManager::actionForSoundChannel(KTBSequenceProperty* channel) {
  return channelTimeline(channel, 4, "sound", [](const kite::ValueVector& sound, auto& actions) {
    // The entries are file, pitch, pan and gain; the last three are read from their text. Example:
    // "0.8" gives 0.8, and text that is not a number gives 0.
    actions.pushBack(KTBSoundEffect::actionWithSoundFile(sound[0].asString(), numberOfText(sound[1]),
                                                         numberOfText(sound[2]), numberOfText(sound[3])));
  });
}

void KTBAnimationManager::sequenceCompleted() {
  if (!_runningSequence) return;
  // The name is copied before a chained run replaces _runningSequence.
  std::string name = _runningSequence->getName();
  int chained = _runningSequence->getChainedSequenceId();
  // Cleared first, so the chained run starts afresh and a repeated completion does nothing.
  _runningSequence = nullptr;
  _lastCompletedSequenceName = name;
  // -1 means no chain; the chained sequence starts with no tween, before the delegate is told.
  if (chained != -1) runAnimationsForSequenceIdTweenDuration(chained, 0);
  if (_delegate) _delegate->onSequenceCompleted(name.c_str());
}

}  // namespace kitebuilder
