// One scene trigger: when one of its custom events arrives and one of its
// conditions holds, its actions run. Conditions and actions are classes a
// game registers with the object factory by name.
#pragma once

#include <rapidjson/fwd.h>

#include <new>

#include "foundation/EventListenerCustom.h"
#include "foundation/Macros.h"
#include "foundation/Ref.h"
#include "foundation/Vector.h"

namespace kitestudio {

class KiteLoader;
struct stExpKiteNode;

class BaseTriggerCondition : public kite::Ref {
 public:
  ~BaseTriggerCondition() override = default;
  virtual bool init() { return true; }
  virtual bool detect() { return true; }
  virtual void serialize(const rapidjson::Value& /*val*/) {}
  virtual void serialize(KiteLoader* /*loader*/, stExpKiteNode* /*node*/) {}
  virtual void removeAll() {}
};

class BaseTriggerAction : public kite::Ref {
 public:
  ~BaseTriggerAction() override = default;
  virtual bool init() { return true; }
  virtual void done() {}
  virtual void serialize(const rapidjson::Value& /*val*/) {}
  virtual void serialize(KiteLoader* /*loader*/, stExpKiteNode* /*node*/) {}
  virtual void removeAll() {}
};

class TriggerObj : public kite::Ref {
 public:
  KT_CREATE_FUNC(TriggerObj)

  TriggerObj() = default;
  ~TriggerObj() override = default;

  virtual bool init() { return true; }
  // True when disabled or without conditions, else whether one holds (the
  // first that holds ends the test).
  virtual bool detect();
  // Every action, when enabled.
  virtual void done();
  // Conditions, actions and listeners let go; the listeners leave the
  // dispatcher.
  virtual void removeAll();
  virtual void serialize(const rapidjson::Value& val);
  // `trigger` is the trigger's object node.
  virtual void serialize(KiteLoader* loader, stExpKiteNode* trigger);

  unsigned int getId() const { return _id; }
  void setEnabled(bool enabled) { _enabled = enabled; }
  bool isEnabled() const { return _enabled; }
  size_t getListenerCount() const { return _listeners.size(); }

  // Event ids run from 0 to 999,999,999 (at most nine digits).
  static constexpr long long KT_MAX_EVENT_ID = 999999999;

 private:
  // Listens for the custom event named by `id` in decimal; ids out of range
  // are skipped with a log line.
  void listen(long long id);

  kite::Vector<BaseTriggerCondition*> _cons;
  kite::Vector<BaseTriggerAction*> _acts;
  unsigned int _id = 0xFFFFFFFFu;
  bool _enabled = true;
  kite::Vector<kite::EventListenerCustom*> _listeners;
};

}  // namespace kitestudio
