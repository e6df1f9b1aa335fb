/*
 * Builds a trigger from JSON or binary scene data. Conditions and actions are created by class
 * name through the object factory; each is read from its own entry and then initialised. The
 * listed event ids become custom-event listeners registered through TriggerMng. When a listened
 * event arrives, the trigger tests its conditions and runs its actions if one holds; removeAll
 * undoes all of this.
 */
#include "editor-support/studio/TriggerObj.h"

#include <rapidjson/document.h>

#include <climits>
#include <string>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/TriggerMng.h"
#include "foundation/EventCustom.h"
#include "foundation/EventListenerCustom.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "foundation/ObjectFactory.h"

namespace kitestudio {

namespace {

// A JSON event id read without wrapping: out-of-range numbers saturate, a
// missing or non-numeric id is 0.
long long jsonEventId(const rapidjson::Value& event) {
  const rapidjson::Value& id = DictionaryHelper::getInstance()->getSubDictionary_json(event, "id");
  // Int64 values pass through unchanged. A value that fits only as Uint64 is above LLONG_MAX and
  // saturates. NaN and doubles at or below -9e18 give LLONG_MIN, doubles at or above 9e18 give
  // LLONG_MAX, and others truncate (12.7 gives 12). listen then rejects anything out of range.
  if (id.IsInt64()) return id.GetInt64();
  if (id.IsUint64()) return LLONG_MAX;
  if (id.IsDouble()) {
    const double value = id.GetDouble();
    if (!(value > -9e18)) return LLONG_MIN;
    return value < 9e18 ? static_cast<long long>(value) : LLONG_MAX;
  }
  return 0;
}

// A condition or action made by class name: read, initialised and kept when
// it has the base its list asks for; skipped otherwise.
template <class Read>
void adopt(kite::Ref* object, bool condition, kite::Vector<BaseTriggerCondition*>& cons,
           kite::Vector<BaseTriggerAction*>& acts, Read read) {
  // dynamic_cast also yields null for a null object, so an unknown class name, or one with the
  // wrong base, is skipped.
  if (condition) {
    if (auto* part = dynamic_cast<BaseTriggerCondition*>(object)) {
      // The part is read before init, so init sees the serialized data.
      read(part);
      part->init();
      cons.pushBack(part);
    }
  } else if (auto* part = dynamic_cast<BaseTriggerAction*>(object)) {
    read(part);
    part->init();
    acts.pushBack(part);
  }
}

}  // namespace

bool TriggerObj::detect() {
  if (!_enabled || _cons.empty()) return true;
  for (BaseTriggerCondition* condition : _cons)
    if (condition->detect()) return true;
  return false;
}

void TriggerObj::done() {
  if (!_enabled) return;
  for (BaseTriggerAction* action : _acts) action->done();
}

void TriggerObj::removeAll() {
  // Conditions and actions are told to let go before the vectors drop them; listeners leave the
  // dispatcher through the manager.
  for (BaseTriggerCondition* condition : _cons) condition->removeAll();
  for (BaseTriggerAction* action : _acts) action->removeAll();
  for (kite::EventListenerCustom* listener : _listeners) TriggerMng::getInstance()->removeEventListener(listener);
  _cons.clear();
  _acts.clear();
  _listeners.clear();
}

void TriggerObj::listen(long long id) {
  if (id < 0 || id > KT_MAX_EVENT_ID) {
    kite::log("TriggerObj %u: event id %lld skipped (ids run from 0 to %lld)", _id, id, KT_MAX_EVENT_ID);
    return;
  }
  // The event name is the id in decimal; for example, id 42 listens for "42".
  auto* listener = kite::EventListenerCustom::create(std::to_string(id), [this](kite::EventCustom*) {
    // An action may empty the manager, which lets go of this trigger.
    kite::KeepAlive hold(this);
    if (detect()) done();
  });
  if (!listener) return;
  _listeners.pushBack(listener);
  // Every trigger listener gets fixed priority 1.
  TriggerMng::getInstance()->addEventListenerWithFixedPriority(listener, 1);
}

void TriggerObj::serialize(const rapidjson::Value& val) {
  DictionaryHelper* dict = DictionaryHelper::getInstance();
  kite::ObjectFactory* factory = kite::ObjectFactory::getInstance();
  // The JSON id is cast to unsigned, so -1 becomes 0xFFFFFFFF.
  _id = static_cast<unsigned int>(dict->getIntValue_json(val, "id", 0));
  for (const char* kind : {"conditions", "actions"}) {
    // Only "conditions" starts with 'c', so the first pass fills the conditions and the second
    // pass the actions.
    const bool conditions = kind[0] == 'c';
    const int count = dict->getArrayCount_json(val, kind, 0);
    for (int i = 0; i < count; ++i) {
      const rapidjson::Value& entry = dict->getSubDictionary_json(val, kind, i);
      const char* className = dict->getStringValue_json(entry, "classname", nullptr);
      if (!className) continue;
      adopt(factory->createObject(className), conditions, _cons, _acts,
            [&entry](auto* part) { part->serialize(entry); });
    }
  }
  const int events = dict->getArrayCount_json(val, "events", 0);
  for (int i = 0; i < events; ++i) listen(jsonEventId(dict->getSubDictionary_json(val, "events", i)));
}

void TriggerObj::serialize(KiteLoader* loader, stExpKiteNode* trigger) {
  kite::ObjectFactory* factory = kite::ObjectFactory::getInstance();
  for (int i = 0; i < binaryChildCount(loader, trigger); ++i) {
    stExpKiteNode* member = binaryChild(loader, trigger, i);
    const std::string key = binaryName(loader, member);
    if (key == "id") {
      const char* value = binaryValue(loader, member);
      // Without id text, the id keeps its default of 0xFFFFFFFF.
      if (*value) _id = static_cast<unsigned int>(kite::utils::textToInt32(value));
    } else if (key == "conditions" || key == "actions") {
      const bool conditions = key[0] == 'c';
      for (int j = 0; j < binaryChildCount(loader, member); ++j) {
        stExpKiteNode* entry = binaryChild(loader, member, j);
        // Child 0 of each entry holds the class name, and child 1 holds the data the part reads.
        const char* className = binaryValue(loader, binaryChild(loader, entry, 0));
        if (!*className) continue;
        stExpKiteNode* data = binaryChild(loader, entry, 1);
        adopt(factory->createObject(className), conditions, _cons, _acts,
              [loader, data](auto* part) { part->serialize(loader, data); });
      }
    } else if (key == "events") {
      for (int j = 0; j < binaryChildCount(loader, member); ++j) {
        // The first child of an event entry holds the id text; an entry with empty text is
        // skipped.
        const char* value = binaryValue(loader, binaryChild(loader, binaryChild(loader, member, j), 0));
        if (*value) listen(kite::utils::textToInt32(value));
      }
    }
  }
}

}  // namespace kitestudio
