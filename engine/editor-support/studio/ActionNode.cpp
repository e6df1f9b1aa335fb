/*
 * Reads one widget's key frames from a JSON dictionary or a binary node tree and sorts them into
 * five lists by kind. It then finds the widget by its action tag under the given root.
 * refreshActionProperty turns each list into a sequence of frame-to-frame actions and joins the
 * lists in one spawn, which playAction wraps and runs on the widget. updateActionToTimeLine
 * instead poses the widget directly for a single time, stepping one frame's action to a fraction
 * of its length. The widget is held weakly, so each step first checks that it still exists.
 */
#include "editor-support/studio/ActionNode.h"

#include <algorithm>
#include <vector>

#include "actions/ActionInterval.h"
#include "editor-support/studio/ActionFrame.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "foundation/Macros.h"
#include "nodes/Node.h"
#include "ui/Helper.h"
#include "ui/Widget.h"

namespace kitestudio {

namespace {

// The list of a frame kind: move, scale, rotation, fade, tint.
int listOf(int frameType) {
  // Gives the slot in _frameLists, or -1 for any other type, which insertFrame then drops.
  switch (frameType) {
    case kKeyframeMove:
      return 0;
    case kKeyframeScale:
      return 1;
    case kKeyframeRotate:
      return 2;
    case kKeyframeFade:
      return 3;
    case kKeyframeTint:
      return 4;
    default:
      return -1;
  }
}

// A new frame with the entry's index, easing and easing parameters.
template <class F>
F* newFrame(int frameIndex, int easingType, std::vector<float>& parameters) {
  auto* frame = new F();
  // The frame is autoreleased, so the caller holds no reference of its own to it.
  frame->autorelease();
  frame->setFrameIndex(frameIndex);
  frame->setEasingType(easingType);
  frame->setEasingParameter(parameters);
  return frame;
}

}  // namespace

ActionNode::~ActionNode() {
  // Only the action and the spawn were retained here; the widget is a weak reference and is not
  // released.
  KT_SAFE_RELEASE(_action);
  KT_SAFE_RELEASE(_actionSpawn);
}

void ActionNode::insertFrame(ActionFrame* frame) {
  // Null frames and frames of an unlisted type are ignored without error.
  int list = frame ? listOf(frame->getFrameType()) : -1;
  if (list >= 0) _frameLists[size_t(list)].pushBack(frame);
}

const kite::Vector<ActionFrame*>& ActionNode::getFrames(int frameType) const {
  int list = listOf(frameType);
  // An unknown type falls back to the move list rather than failing, so callers always get a valid
  // reference.
  return _frameLists[size_t(list >= 0 ? list : 0)];
}

void ActionNode::initWithDictionary(const rapidjson::Value& dic, kite::Ref* root) {
  DictionaryHelper* json = DictionaryHelper::getInstance();
  _actionTag = json->getIntValue_json(dic, "ActionTag");
  // One entry may carry several kinds at once. Every kind present becomes its own frame, and all
  // of them share the entry's index, easing and parameters.
  const int count = json->getArrayCount_json(dic, "actionframelist");
  for (int i = 0; i < count; ++i) {
    const rapidjson::Value& entry = json->getDictionaryFromArray_json(dic, "actionframelist", i);
    const int frameIndex = json->getIntValue_json(entry, "frameid");
    const int easingType = json->getIntValue_json(entry, "tweenType");
    std::vector<float> parameters;
    const int parameterCount = json->getArrayCount_json(entry, "tweenParameter");
    for (int j = 0; j < parameterCount; ++j)
      parameters.push_back(json->getFloatValueFromArray_json(entry, "tweenParameter", j));

    if (json->checkObjectExist_json(entry, "positionx")) {
      auto* frame = newFrame<ActionMoveFrame>(frameIndex, easingType, parameters);
      frame->setPosition(
          kite::Vec2(json->getFloatValue_json(entry, "positionx"), json->getFloatValue_json(entry, "positiony")));
      insertFrame(frame);
    }
    if (json->checkObjectExist_json(entry, "scalex")) {
      auto* frame = newFrame<ActionScaleFrame>(frameIndex, easingType, parameters);
      frame->setScaleX(json->getFloatValue_json(entry, "scalex"));
      frame->setScaleY(json->getFloatValue_json(entry, "scaley"));
      insertFrame(frame);
    }
    if (json->checkObjectExist_json(entry, "rotation")) {
      auto* frame = newFrame<ActionRotationFrame>(frameIndex, easingType, parameters);
      frame->setRotation(json->getFloatValue_json(entry, "rotation"));
      insertFrame(frame);
    }
    if (json->checkObjectExist_json(entry, "opacity")) {
      auto* frame = newFrame<ActionFadeFrame>(frameIndex, easingType, parameters);
      frame->setOpacity(json->getIntValue_json(entry, "opacity"));
      insertFrame(frame);
    }
    if (json->checkObjectExist_json(entry, "colorr")) {
      auto* frame = newFrame<ActionTintFrame>(frameIndex, easingType, parameters);
      frame->setColor(kite::Color3B(static_cast<uint8_t>(json->getIntValue_json(entry, "colorr")),
                                    static_cast<uint8_t>(json->getIntValue_json(entry, "colorg")),
                                    static_cast<uint8_t>(json->getIntValue_json(entry, "colorb"))));
      insertFrame(frame);
    }
  }
  // The widget is looked up only after all frames are read. The spawn is built when setUnitTime
  // next runs with the widget known.
  initActionNodeFromRoot(root);
}

void ActionNode::initWithBinary(KiteLoader* loader, stExpKiteNode* node, kite::Ref* root) {
  // Carried from one entry to the next when an entry lacks them.
  int frameIndex = 0;
  int easingType = 0;
  float positionX = 0;
  float scaleX = 0;
  // Fields are matched by name in stored order. A frame is made only when its closing field is met
  // (positiony, scaley, rotation, opacity, colorr), using the index, easing, parameters and
  // partner values read before it in the same or an earlier entry.
  const int count = binaryChildCount(loader, node);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, node, i);
    const std::string key = binaryName(loader, child);
    if (key == "ActionTag") {
      _actionTag = kite::utils::textToInt32(binaryValue(loader, child));
      continue;
    }
    if (key != "actionframelist") continue;
    const int entries = binaryChildCount(loader, child);
    for (int e = 0; e < entries; ++e) {
      stExpKiteNode* entry = binaryChild(loader, child, e);
      // Parameters and the two colour channels restart with every entry, unlike the index and
      // easing carried above.
      std::vector<float> parameters;
      int colorB = -1;
      int colorG = -1;
      const int fields = binaryChildCount(loader, entry);
      for (int f = 0; f < fields; ++f) {
        stExpKiteNode* field = binaryChild(loader, entry, f);
        const std::string name = binaryName(loader, field);
        const char* text = binaryValue(loader, field);
        if (name == "frameid") {
          frameIndex = kite::utils::textToInt32(text);
        } else if (name == "tweenType") {
          easingType = kite::utils::textToInt32(text);
        } else if (name == "tweenParameter") {
          const int n = binaryChildCount(loader, field);
          for (int j = 0; j < n; ++j) parameters.push_back(textToFloat(binaryValue(loader, binaryChild(loader, field, j))));
        } else if (name == "positionx") {
          positionX = textToFloat(text);
        } else if (name == "positiony") {
          // Example: fields frameid 5, positionx 10, positiony 20 give a move frame at index 5
          // placed at (10, 20).
          auto* frame = newFrame<ActionMoveFrame>(frameIndex, easingType, parameters);
          frame->setPosition(kite::Vec2(positionX, textToFloat(text)));
          insertFrame(frame);
        } else if (name == "scalex") {
          scaleX = textToFloat(text);
        } else if (name == "scaley") {
          auto* frame = newFrame<ActionScaleFrame>(frameIndex, easingType, parameters);
          frame->setScaleX(scaleX);
          frame->setScaleY(textToFloat(text));
          insertFrame(frame);
        } else if (name == "rotation") {
          auto* frame = newFrame<ActionRotationFrame>(frameIndex, easingType, parameters);
          frame->setRotation(textToFloat(text));
          insertFrame(frame);
        } else if (name == "opacity") {
          auto* frame = newFrame<ActionFadeFrame>(frameIndex, easingType, parameters);
          frame->setOpacity(kite::utils::textToInt32(text));
          insertFrame(frame);
        } else if (name == "colorb") {
          colorB = kite::utils::textToInt32(text);
        } else if (name == "colorg") {
          colorG = kite::utils::textToInt32(text);
        } else if (name == "colorr") {
          auto* frame = newFrame<ActionTintFrame>(frameIndex, easingType, parameters);
          frame->setColor(kite::Color3B(static_cast<uint8_t>(kite::utils::textToInt32(text)), static_cast<uint8_t>(colorG),
                                        static_cast<uint8_t>(colorB)));
          insertFrame(frame);
        }
      }
    }
  }
  initActionNodeFromRoot(root);
}

void ActionNode::initActionNodeFromRoot(kite::Ref* root) {
  // Only a Widget root is searched. Any other root, or a tag that matches nothing, keeps whatever
  // widget was set before.
  auto* widget = dynamic_cast<kite::ui::Widget*>(root);
  if (!widget) return;
  if (kite::ui::Widget* found = kite::ui::Helper::seekActionWidgetByActionTag(widget, _actionTag))
    _widget = found;
}

void ActionNode::setUnitTime(float unitTime) {
  // Every frame duration depends on the unit time, so the spawn is rebuilt at once.
  _unitTime = unitTime;
  refreshActionProperty();
}

kite::Node* ActionNode::getActionNode() { return _widget.get(); }

kite::Spawn* ActionNode::refreshActionProperty() {
  if (!getActionNode()) return nullptr;
  kite::Vector<kite::FiniteTimeAction*> spawnList;
  for (const kite::Vector<ActionFrame*>& frames : _frameLists) {
    kite::Vector<kite::FiniteTimeAction*> sequenceList;
    // Starts at 1 because each action runs from the previous frame to this one, so a list with
    // fewer than two frames adds nothing. Example: frames at indices 0 and 10 with a unit time of
    // 0.1 give one action of 1 second.
    for (ssize_t i = 1; i < frames.size(); ++i) {
      ActionFrame* frame = frames.at(i);
      float duration = float(frameSpan(frames.at(i - 1)->getFrameIndex(), frame->getFrameIndex()) * _unitTime);
      if (kite::ActionInterval* action = frame->getAction(duration)) sequenceList.pushBack(action);
    }
    if (!sequenceList.empty()) spawnList.pushBack(kite::Sequence::create(sequenceList));
  }
  // The played sequence wraps the old spawn, so both are dropped, and playAction must run again to
  // build a new sequence.
  KT_SAFE_RELEASE_NULL(_action);
  KT_SAFE_RELEASE_NULL(_actionSpawn);
  _actionSpawn = spawnList.empty() ? nullptr : kite::Spawn::create(spawnList);
  KT_SAFE_RETAIN(_actionSpawn);
  return _actionSpawn;
}

void ActionNode::playAction() {
  // Nothing runs until refreshActionProperty has built a spawn while the widget is present.
  if (!getActionNode() || !_actionSpawn) return;
  KT_SAFE_RELEASE_NULL(_action);
  // A fresh sequence is built on each play, so isActionDoneOnce reports on this run and not on an
  // earlier one.
  _action = kite::Sequence::create(_actionSpawn, nullptr);
  KT_SAFE_RETAIN(_action);
  runAction();
}

void ActionNode::runAction() {
  kite::Node* node = getActionNode();
  if (node && _action) node->runAction(_action);
}

void ActionNode::stopAction() {
  kite::Node* node = getActionNode();
  if (node && _action) node->stopAction(_action);
}

bool ActionNode::isActionDoneOnce() {
  // A destroyed widget leaves its action unstepped for good: nothing is left to wait for.
  if (!_action || !getActionNode()) return true;
  return _action->isDone();
}

int ActionNode::getFirstFrameIndex() {
  bool found = false;
  int first = 0;
  for (const kite::Vector<ActionFrame*>& frames : _frameLists) {
    if (frames.empty()) continue;
    // Takes each list's first frame as its earliest, so this relies on frames being stored in
    // ascending index order. With no frames at all the result is 0.
    int index = frames.at(0)->getFrameIndex();
    first = found ? std::min(first, index) : index;
    found = true;
  }
  return first;
}

int ActionNode::getLastFrameIndex() {
  bool found = false;
  int last = 0;
  for (const kite::Vector<ActionFrame*>& frames : _frameLists) {
    if (frames.empty()) continue;
    // The mirror of getFirstFrameIndex: each list's last frame is read, the largest wins, and the
    // result is 0 when every list is empty.
    int index = frames.back()->getFrameIndex();
    last = found ? std::max(last, index) : index;
    found = true;
  }
  return last;
}

bool ActionNode::updateActionToTimeLine(float time) {
  bool result = false;
  // Each list is searched separately for its first frame at or after the time. A list whose frames
  // all lie before it leaves the widget and the result untouched.
  for (const kite::Vector<ActionFrame*>& frames : _frameLists) {
    for (ssize_t i = 0; i < frames.size(); ++i) {
      ActionFrame* frame = frames.at(i);
      const float frameTime = float(frame->getFrameIndex()) * _unitTime;
      if (frameTime == time) {
        // An exact hit applies the frame's action fully, at progress 1, with no source frame.
        easingToFrame(1.0f, 1.0f, nullptr, frame);
        result = true;
        break;
      }
      if (frameTime > time) {
        // Before the first frame, that frame is applied fully but the result reports false.
        if (i == 0) {
          easingToFrame(1.0f, 1.0f, nullptr, frame);
          result = false;
        } else {
          ActionFrame* previous = frames.at(i - 1);
          const float previousTime = float(previous->getFrameIndex()) * _unitTime;
          const float duration = float(frameSpan(previous->getFrameIndex(), frame->getFrameIndex()) * _unitTime);
          // The previous frame is applied in full first, so the next step eases from its state.
          // Example: unit time 0.1, frames at indices 2 and 6, time 0.4 give previous time 0.2,
          // duration 0.4 and progress (0.4 - 0.2) / 0.4 = 0.5.
          easingToFrame(duration, 1.0f, nullptr, previous);
          easingToFrame(duration, (time - previousTime) / duration, previous, frame);
          result = true;
        }
        break;
      }
    }
  }
  return result;
}

void ActionNode::easingToFrame(float duration, float delayTime, ActionFrame* srcFrame, ActionFrame* destFrame) {
  // The destination frame builds an action that starts from the source frame's values when one is
  // given. The action is started on the widget and jumped to delayTime, read as progress from 0 to
  // 1, without being scheduled.
  kite::ActionInterval* action = destFrame ? destFrame->getAction(duration, srcFrame) : nullptr;
  kite::Node* node = getActionNode();
  if (!action || !node) return;
  action->startWithTarget(node);
  action->update(delayTime);
}

}  // namespace kitestudio
