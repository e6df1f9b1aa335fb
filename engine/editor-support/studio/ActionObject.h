// One named action of a legacy UI layout: the nodes of the widgets it
// animates, a loop flag and the seconds per frame. Playing starts every
// node's action and checks once per frame whether all have finished, to
// call back and stop or start again.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "foundation/Ref.h"
#include "foundation/Vector.h"

namespace kite {
class CallFunc;
class Scheduler;
}  // namespace kite

namespace kitestudio {

class ActionNode;
class KiteLoader;
struct stExpKiteNode;

class ActionObject : public kite::Ref {
 public:
  ActionObject();
  // Unschedules the per-frame check.
  ~ActionObject() override;

  void setName(const char* name) { _name = name ? name : ""; }
  const char* getName() const { return _name.c_str(); }
  void setLoop(bool loop) { _loop = loop; }
  bool getLoop() const { return _loop; }
  // Gives every node the unit time (each rebuilds its timeline).
  void setUnitTime(float unitTime);
  float getUnitTime() const { return _unitTime; }
  void setCurrentTime(float time) { _currentTime = time; }
  float getCurrentTime() const { return _currentTime; }
  float getTotalTime() const { return _totalTime; }
  bool isPlaying() const { return _playing; }
  const kite::Vector<ActionNode*>& getActionNodes() const { return _actionNodeList; }

  void initWithDictionary(const rapidjson::Value& dic, kite::Ref* root);
  void initWithBinary(KiteLoader* loader, stExpKiteNode* node, kite::Ref* root);
  // Null is ignored; the node gets this action's unit time.
  void addActionNode(ActionNode* node);
  void removeActionNode(ActionNode* node);

  // Stops, shows time 0, starts every node and checks each frame for the end.
  void play();
  // The same; the call function runs at every end, also of later plays.
  void play(kite::CallFunc* func);
  void stop();
  // Marks the action paused; nothing reads the mark and nothing halts.
  void pause();
  void updateToFrameByTime(float time);
  // The per-frame check.
  void simulationActionUpdate(float dt);

 private:
  void computeTotalTime();

  kite::Vector<ActionNode*> _actionNodeList;
  std::string _name;
  bool _loop = false;
  bool _pause = false;
  bool _playing = false;
  float _unitTime = 0.1f;
  float _currentTime = 0;
  kite::Scheduler* _scheduler = nullptr;
  kite::CallFunc* _callback = nullptr;
  float _totalTime = 0;
};

}  // namespace kitestudio
