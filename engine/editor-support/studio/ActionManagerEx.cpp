/*
 * Keeps the legacy UI actions of each layout file in a lazily created singleton, keyed by file
 * name. initWithDictionary and initWithBinary build one autoreleased ActionObject per entry of the
 * layout's "actionlist". replaceActions then stops any actions already stored under that name
 * before swapping in the new list. Lookup, play and stop all go through getActionByName on the
 * same map, and releaseActions and destroyInstance stop every action before dropping it.
 */
#include "editor-support/studio/ActionManagerEx.h"

#include "editor-support/studio/ActionObject.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"

namespace kitestudio {

namespace {

ActionManagerEx* sSharedActionManager = nullptr;

// Only the part after the last slash is kept, so "ui/main.json" and "main.json" share one entry; a
// null path gives an empty name.
std::string fileNameOf(const char* path) {
  std::string name = path ? path : "";
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

ActionObject* newActionObject() {
  auto* action = new ActionObject();
  action->autorelease();
  return action;
}

}  // namespace

ActionManagerEx* ActionManagerEx::getInstance() {
  if (!sSharedActionManager) sSharedActionManager = new ActionManagerEx();
  return sSharedActionManager;
}

void ActionManagerEx::destroyInstance() {
  // The actions are stopped first, and the pointer is cleared before release so a later
  // getInstance creates a new instance.
  if (!sSharedActionManager) return;
  sSharedActionManager->releaseActions();
  ActionManagerEx* instance = sSharedActionManager;
  sSharedActionManager = nullptr;
  instance->release();
}

void ActionManagerEx::replaceActions(const std::string& fileName, const kite::Vector<ActionObject*>& actions) {
  // The old actions' per-frame checks must not outlive them.
  auto old = _actionDic.find(fileName);
  if (old != _actionDic.end())
    for (ActionObject* action : old->second) action->stop();
  // The whole list is replaced, even by an empty one.
  _actionDic[fileName] = actions;
}

void ActionManagerEx::initWithDictionary(const char* jsonName, const rapidjson::Value& dic, kite::Ref* root) {
  DictionaryHelper* json = DictionaryHelper::getInstance();
  kite::Vector<ActionObject*> actions;
  // Each element of the "actionlist" array becomes one action, in array order.
  const int count = json->getArrayCount_json(dic, "actionlist");
  for (int i = 0; i < count; ++i) {
    ActionObject* action = newActionObject();
    action->initWithDictionary(json->getDictionaryFromArray_json(dic, "actionlist", i), root);
    actions.pushBack(action);
  }
  replaceActions(fileNameOf(jsonName), actions);
}

void ActionManagerEx::initWithBinary(const char* file, kite::Ref* root, KiteLoader* loader,
                                     stExpKiteNode* animationNode) {
  kite::Vector<ActionObject*> actions;
  const int count = binaryChildCount(loader, animationNode);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, animationNode, i);
    // Only the first child named "actionlist" is read. If there is none, an empty list is stored,
    // which still stops the file's old actions.
    if (std::string(binaryName(loader, child)) != "actionlist") continue;
    const int objects = binaryChildCount(loader, child);
    for (int j = 0; j < objects; ++j) {
      ActionObject* action = newActionObject();
      action->initWithBinary(loader, binaryChild(loader, child, j), root);
      actions.pushBack(action);
    }
    break;
  }
  replaceActions(fileNameOf(file), actions);
}

ActionObject* ActionManagerEx::getActionByName(const char* jsonName, const char* actionName) {
  auto it = _actionDic.find(fileNameOf(jsonName));
  // A file name and an action name are both needed. The search is linear and returns the first
  // action whose name matches.
  if (it == _actionDic.end() || !actionName) return nullptr;
  for (ActionObject* action : it->second)
    if (std::string(action->getName()) == actionName) return action;
  return nullptr;
}

ActionObject* ActionManagerEx::playActionByName(const char* jsonName, const char* actionName) {
  ActionObject* action = getActionByName(jsonName, actionName);
  // Null comes back when nothing matches, and then nothing is played.
  if (action) action->play();
  return action;
}

ActionObject* ActionManagerEx::playActionByName(const char* jsonName, const char* actionName, kite::CallFunc* func) {
  ActionObject* action = getActionByName(jsonName, actionName);
  if (action) action->play(func);
  return action;
}

ActionObject* ActionManagerEx::stopActionByName(const char* jsonName, const char* actionName) {
  ActionObject* action = getActionByName(jsonName, actionName);
  if (action) action->stop();
  return action;
}

void ActionManagerEx::releaseActions() {
  for (auto& entry : _actionDic)
    for (ActionObject* action : entry.second) action->stop();
  _actionDic.clear();
}

}  // namespace kitestudio
