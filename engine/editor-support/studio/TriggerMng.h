// The scene triggers: handed to the installed script engine as compact JSON
// text, or, without one, built as trigger objects listening for custom
// events.
#pragma once

#include <rapidjson/fwd.h>

#include <string>
#include <unordered_map>

namespace kite {
class EventDispatcher;
class EventListener;
}  // namespace kite

namespace kitestudio {

class Armature;
class KiteLoader;
class TriggerObj;
struct stExpKiteNode;

// The movement callbacks of one armature on behalf of triggers.
class ArmatureMovementDispatcher {
 public:
  virtual ~ArmatureMovementDispatcher() = default;
};

class TriggerMng {
 public:
  static TriggerMng* getInstance();
  static void destroyInstance();

  virtual ~TriggerMng();

  // The "Triggers" array of a JSON scene's root.
  void parse(const rapidjson::Value& root);
  // The triggers (member 13) of a binary scene's root object.
  void parse(KiteLoader* loader, stExpKiteNode* root);
  // The binary triggers as the JSON array the scripts receive.
  void buildJson(rapidjson::Document& document, KiteLoader* loader, stExpKiteNode* root);

  void removeAll();
  void removeArmatureAllMovementCallBack(Armature* armature);
  void removeAllArmatureMovementCallBack();

  void removeEventListener(kite::EventListener* listener);
  void addEventListenerWithFixedPriority(kite::EventListener* listener, int fixedPriority);

  // The stored trigger of that id, or null.
  TriggerObj* getTriggerObj(unsigned int id) const;
  size_t getTriggerCount() const { return _triggerObjs.size(); }

 private:
  TriggerMng();
  // Stores a new trigger under its id; one whose id is taken is emptied and
  // dropped.
  void store(TriggerObj* trigger);
  // Hands the JSON text to the script engine as studio trigger data.
  static void sendToScripts(const rapidjson::Value& triggers);

  std::unordered_map<unsigned int, TriggerObj*> _triggerObjs;
  std::unordered_map<Armature*, ArmatureMovementDispatcher*>* _movementDispatches;
  kite::EventDispatcher* _eventDispatcher = nullptr;

  static TriggerMng* _sharedTriggerMng;
};

}  // namespace kitestudio
