/*
 * Loads one named action and its per-widget nodes from JSON or a binary tree, keeps their unit
 * time in step, and plays them together. play stops any earlier run, poses every widget at time 0,
 * starts each node's action and schedules simulationActionUpdate. That check waits until every
 * node reports done, then runs the callback and either restarts or unschedules itself.
 */
#include "editor-support/studio/ActionObject.h"

#include <algorithm>

#include "actions/ActionInstant.h"
#include "app/Director.h"
#include "editor-support/studio/ActionNode.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "foundation/KeepAlive.h"
#include "foundation/Macros.h"
#include "foundation/Scheduler.h"

namespace kitestudio {

ActionObject::ActionObject() : _scheduler(kite::Director::getInstance()->getScheduler()) {
  // Retained so the destructor can still unschedule from it.
  KT_SAFE_RETAIN(_scheduler);
}

ActionObject::~ActionObject() {
  if (_scheduler) _scheduler->unschedule(KT_SCHEDULE_SELECTOR(ActionObject::simulationActionUpdate), this);
  _actionNodeList.clear();
  KT_SAFE_RELEASE(_scheduler);
  KT_SAFE_RELEASE(_callback);
}

void ActionObject::setUnitTime(float unitTime) {
  _unitTime = unitTime;
  for (ActionNode* node : _actionNodeList) node->setUnitTime(_unitTime);
}

void ActionObject::computeTotalTime() {
  // The longest span between any node's first and last frame, in seconds. Example: nodes spanning
  // frames 0-20 and 5-30 give 25 frames, which at 0.1 s per frame make 2.5 s.
  double span = 0;
  for (ActionNode* node : _actionNodeList)
    span = std::max(span, frameSpan(node->getFirstFrameIndex(), node->getLastFrameIndex()));
  _totalTime = float(span) * _unitTime;
}

void ActionObject::initWithDictionary(const rapidjson::Value& dic, kite::Ref* root) {
  DictionaryHelper* json = DictionaryHelper::getInstance();
  setName(json->getStringValue_json(dic, "name"));
  setLoop(json->getBooleanValue_json(dic, "loop"));
  setUnitTime(json->getFloatValue_json(dic, "unittime"));
  const int count = json->getArrayCount_json(dic, "actionnodelist");
  for (int i = 0; i < count; ++i) {
    auto* node = new ActionNode();
    node->autorelease();
    node->initWithDictionary(json->getDictionaryFromArray_json(dic, "actionnodelist", i), root);
    addActionNode(node);
  }
  computeTotalTime();
}

void ActionObject::initWithBinary(KiteLoader* loader, stExpKiteNode* node, kite::Ref* root) {
  const int count = binaryChildCount(loader, node);
  // An empty node sets nothing, not even the name.
  if (count == 0) return;
  // Looked up by name, so the unit time is known before the nodes are made.
  stExpKiteNode* nodeList = nullptr;
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, node, i);
    const std::string key = binaryName(loader, child);
    if (key == "name") setName(binaryValue(loader, child));
    if (key == "loop") setLoop(textToBool(binaryValue(loader, child)));
    if (key == "unittime") setUnitTime(textToFloat(binaryValue(loader, child)));
    // Only the first actionnodelist is kept.
    if (key == "actionnodelist" && !nodeList) nodeList = child;
  }
  if (!nodeList) return;
  const int nodes = binaryChildCount(loader, nodeList);
  for (int i = 0; i < nodes; ++i) {
    auto* actionNode = new ActionNode();
    actionNode->autorelease();
    actionNode->initWithBinary(loader, binaryChild(loader, nodeList, i), root);
    addActionNode(actionNode);
  }
  computeTotalTime();
}

void ActionObject::addActionNode(ActionNode* node) {
  if (!node) return;
  _actionNodeList.pushBack(node);
  // The unit time is set after the node is loaded, which makes the node build its spawn now that
  // it may know its widget.
  node->setUnitTime(_unitTime);
}

void ActionObject::removeActionNode(ActionNode* node) {
  if (node) _actionNodeList.eraseObject(node);
}

void ActionObject::play() {
  // Stopping first removes any earlier check, so play never schedules it twice.
  stop();
  updateToFrameByTime(0);
  for (ActionNode* node : _actionNodeList) node->playAction();
  _playing = true;
  // An interval of 0 runs the check on every frame.
  if (_loop)
    _scheduler->schedule(KT_SCHEDULE_SELECTOR(ActionObject::simulationActionUpdate), this, 0.0f,
                         kite::KT_REPEAT_FOREVER, 0.0f, false);
  else
    _scheduler->schedule(KT_SCHEDULE_SELECTOR(ActionObject::simulationActionUpdate), this, 0.0f, false);
}

void ActionObject::play(kite::CallFunc* func) {
  play();
  // Retained before the old callback is released, so passing the callback already held still
  // works. It is set after play(), so it also survives the restarts of a looping run.
  KT_SAFE_RETAIN(func);
  KT_SAFE_RELEASE(_callback);
  _callback = func;
}

void ActionObject::stop() {
  for (ActionNode* node : _actionNodeList) node->stopAction();
  _playing = false;
  _scheduler->unschedule(KT_SCHEDULE_SELECTOR(ActionObject::simulationActionUpdate), this);
  _pause = false;
}

void ActionObject::pause() {
  _pause = true;
  _playing = false;
}

void ActionObject::updateToFrameByTime(float time) {
  _currentTime = time;
  for (ActionNode* node : _actionNodeList) node->updateActionToTimeLine(time);
}

void ActionObject::simulationActionUpdate(float) {
  // Any node still running puts off the end to a later frame.
  for (ActionNode* node : _actionNodeList)
    if (!node->isActionDoneOnce()) return;
  // The callback may release this action.
  kite::KeepAlive hold(this);
  if (_callback) _callback->execute();
  if (_loop) {
    // Looping calls play() again, which keeps the callback.
    play();
  } else {
    _playing = false;
    _scheduler->unschedule(KT_SCHEDULE_SELECTOR(ActionObject::simulationActionUpdate), this);
  }
}

}  // namespace kitestudio
