// The process-wide store of legacy UI actions, by the layout file's name
// (the part of its path after the last "/").
#pragma once

#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

#include "foundation/Ref.h"
#include "foundation/Vector.h"

namespace kite {
class CallFunc;
}

namespace kitestudio {

class ActionObject;
class KiteLoader;
struct stExpKiteNode;

class ActionManagerEx : public kite::Ref {
 public:
  static ActionManagerEx* getInstance();
  // Stops and drops every action, then deletes the instance.
  static void destroyInstance();

  ActionManagerEx() = default;
  ~ActionManagerEx() override = default;

  // Loads a layout's "animation" value for the layout at `jsonName`; the
  // file's earlier actions are stopped and replaced.
  void initWithDictionary(const char* jsonName, const rapidjson::Value& dic, kite::Ref* root);
  void initWithBinary(const char* file, kite::Ref* root, KiteLoader* loader, stExpKiteNode* animationNode);

  // The first action of that name in the file; null when either is not loaded.
  ActionObject* getActionByName(const char* jsonName, const char* actionName);
  ActionObject* playActionByName(const char* jsonName, const char* actionName);
  ActionObject* playActionByName(const char* jsonName, const char* actionName, kite::CallFunc* func);
  ActionObject* stopActionByName(const char* jsonName, const char* actionName);
  // Stops every action, then drops them all.
  void releaseActions();

 private:
  // Stops the file's old actions and stores the new list.
  void replaceActions(const std::string& fileName, const kite::Vector<ActionObject*>& actions);

  std::unordered_map<std::string, kite::Vector<ActionObject*>> _actionDic;
};

}  // namespace kitestudio
