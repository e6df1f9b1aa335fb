/*
 * Holds the scene's triggers as a singleton. A JSON or binary trigger list goes one of two ways:
 * it is written as compact JSON text for the installed script engine or, when no engine is
 * installed, turned into TriggerObj instances stored by id and retained until removeAll. Binary
 * data is walked under a visit budget sized by the loader's node table, and every level of one
 * walk draws on it. The manager retains the director's event dispatcher for its whole lifetime, so
 * triggers add and remove their custom-event listeners through it. It also deletes the
 * per-armature movement dispatchers held in its map.
 */
#include "editor-support/studio/TriggerMng.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

#include "app/Director.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/TriggerObj.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "foundation/Utils.h"

namespace kitestudio {

namespace {

// Visits of one walk over binary trigger data, at most as many as the node
// table has records: child arrays that point back at each other cannot
// multiply the work.
class VisitBudget {
 public:
  // A null loader gives a budget of zero.
  explicit VisitBudget(KiteLoader* loader) : _left(loader ? loader->getNodeRecordCount() : 0) {}
  // Calls `visit` with each child of `node` while visits are left.
  template <class Visit>
  void eachChild(KiteLoader* loader, stExpKiteNode* node, Visit visit) {
    // The count test runs first, so take is charged only for a child that exists; once take fails
    // the loop ends, and later calls visit nothing.
    for (int i = 0; i < binaryChildCount(loader, node) && take(); ++i) visit(binaryChild(loader, node, i));
  }
  // Charges `visits` all at once. A request larger than what is left is refused whole and empties
  // the budget, so every later request in the same walk fails too. The log line is written once
  // per budget.
  bool take(uint32_t visits = 1) {
    if (visits <= _left) {
      _left -= visits;
      return true;
    }
    if (!_logged) kite::log("TriggerMng: trigger data stopped after every record of the node table");
    _logged = true;
    _left = 0;
    return false;
  }

 private:
  uint32_t _left;
  bool _logged = false;
};

// A data item member that is not the key: its text, or the number it reads
// as (an integer when that is what the text says).
rapidjson::Value itemValue(KiteLoader* loader, stExpKiteNode* member, rapidjson::Document::AllocatorType& alloc) {
  const char* text = binaryValue(loader, member);
  // Members of type 5 keep their text as a string; every other member becomes a number.
  if (member->GetType(loader) == 5) return rapidjson::Value(text, alloc);
  // The text is read both as an integer and as a double. When the two agree within 1e-7, as for
  // "3", the integer is stored; otherwise the double is stored.
  const int asInt = kite::utils::textToInt32(text);
  const double asDouble = kite::utils::atof(text);
  if (std::fabs(asInt - asDouble) < 1e-7) return rapidjson::Value(asInt);
  return rapidjson::Value(static_cast<double>(toFloat(asDouble)));
}

rapidjson::Value buildPart(KiteLoader* loader, stExpKiteNode* part, VisitBudget& budget,
                           rapidjson::Document::AllocatorType& alloc) {
  rapidjson::Value out(rapidjson::kObjectType);
  budget.eachChild(loader, part, [&](stExpKiteNode* member) {
    const std::string key = binaryName(loader, member);
    const char* value = binaryValue(loader, member);
    // A class name with no text is left out of the object.
    if (key == "classname" && *value) {
      out.AddMember("classname", rapidjson::Value(value, alloc), alloc);
    } else if (key == "dataitems") {
      rapidjson::Value items(rapidjson::kArrayType);
      // Each data item becomes an object: a field named "key" with non-empty text gives "key", and
      // any other field gives "value".
      budget.eachChild(loader, member, [&](stExpKiteNode* item) {
        rapidjson::Value itemOut(rapidjson::kObjectType);
        budget.eachChild(loader, item, [&](stExpKiteNode* field) {
          const char* text = binaryValue(loader, field);
          if (std::string(binaryName(loader, field)) != "key")
            itemOut.AddMember("value", itemValue(loader, field, alloc), alloc);
          else if (*text)
            itemOut.AddMember("key", rapidjson::Value(text, alloc), alloc);
        });
        items.PushBack(itemOut, alloc);
      });
      out.AddMember("dataitems", items, alloc);
    }
  });
  return out;
}

}  // namespace

TriggerMng* TriggerMng::_sharedTriggerMng = nullptr;

TriggerMng* TriggerMng::getInstance() {
  // Created on first use; after destroyInstance, the next call builds a fresh manager.
  if (!_sharedTriggerMng) _sharedTriggerMng = new TriggerMng();
  return _sharedTriggerMng;
}

void TriggerMng::destroyInstance() {
  delete _sharedTriggerMng;
  _sharedTriggerMng = nullptr;
}

TriggerMng::TriggerMng()
    : _movementDispatches(new std::unordered_map<Armature*, ArmatureMovementDispatcher*>()),
      _eventDispatcher(kite::Director::getInstance()->getEventDispatcher()) {
  // Retained so that the dispatcher is still alive when listeners are removed in the destructor.
  if (_eventDispatcher) _eventDispatcher->retain();
}

TriggerMng::~TriggerMng() {
  // Triggers are emptied first. Their removeAll removes listeners through getInstance(), which
  // still returns this object during destroyInstance, so the dispatcher must not be released yet.
  removeAll();
  removeAllArmatureMovementCallBack();
  delete _movementDispatches;
  if (_eventDispatcher) _eventDispatcher->release();
}

void TriggerMng::sendToScripts(const rapidjson::Value& triggers) {
  kite::ScriptEngineProtocol* engine = kite::ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine) return;
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  triggers.Accept(writer);
  engine->parseConfig(kite::ScriptEngineProtocol::ConfigType::KITESTUDIO, buffer.GetString());
}

void TriggerMng::parse(const rapidjson::Value& root) {
  DictionaryHelper* dict = DictionaryHelper::getInstance();
  const int count = dict->getArrayCount_json(root, "Triggers", 0);
  // With a script engine installed, the whole array goes to the scripts and no trigger object is
  // built; an empty array sends nothing.
  if (kite::ScriptEngineManager::getInstance()->getScriptEngine()) {
    if (count > 0) sendToScripts(dict->getSubDictionary_json(root, "Triggers"));
    return;
  }
  for (int i = 0; i < count; ++i) {
    TriggerObj* trigger = TriggerObj::create();
    if (!trigger) continue;
    trigger->serialize(dict->getSubDictionary_json(root, "Triggers", i));
    store(trigger);
  }
}

void TriggerMng::parse(KiteLoader* loader, stExpKiteNode* root) {
  // Member 13 of the root holds the trigger entries.
  stExpKiteNode* triggers = binaryChild(loader, root, 13);
  const int count = binaryChildCount(loader, triggers);
  if (kite::ScriptEngineManager::getInstance()->getScriptEngine()) {
    if (count == 0) return;
    rapidjson::Document document;
    buildJson(document, loader, root);
    sendToScripts(document);
    return;
  }
  VisitBudget budget(loader);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* entry = binaryChild(loader, triggers, i);
    // The visits for one entry are counted ahead: 1 for the entry, plus 1 and its child count for
    // each member. For example, members with 2, 0 and 4 children need 1 + 3 + 1 + 5 = 10. An entry
    // the budget cannot cover ends the whole loop.
    uint32_t visits = 1;
    for (int j = 0; j < binaryChildCount(loader, entry); ++j)
      visits += 1 + static_cast<uint32_t>(binaryChildCount(loader, binaryChild(loader, entry, j)));
    if (!budget.take(visits)) break;
    TriggerObj* trigger = TriggerObj::create();
    if (!trigger) continue;
    trigger->serialize(loader, entry);
    store(trigger);
  }
}

void TriggerMng::buildJson(rapidjson::Document& document, KiteLoader* loader, stExpKiteNode* root) {
  // SetArray discards whatever the document held. One budget serves the whole walk, so nested
  // levels draw from the same pool.
  document.SetArray();
  rapidjson::Document::AllocatorType& alloc = document.GetAllocator();
  VisitBudget budget(loader);
  budget.eachChild(loader, binaryChild(loader, root, 13), [&](stExpKiteNode* trigger) {
    rapidjson::Value out(rapidjson::kObjectType);
    budget.eachChild(loader, trigger, [&](stExpKiteNode* member) {
      const std::string key = binaryName(loader, member);
      const char* value = binaryValue(loader, member);
      if (key == "id" && *value) {
        // An id is added only when its text is non-empty.
        out.AddMember("id", kite::utils::textToInt32(value), alloc);
      } else if (key == "conditions" || key == "actions") {
        rapidjson::Value parts(rapidjson::kArrayType);
        budget.eachChild(loader, member,
                         [&](stExpKiteNode* part) { parts.PushBack(buildPart(loader, part, budget, alloc), alloc); });
        // The member name is copied with the allocator because `key` is a local string.
        out.AddMember(rapidjson::Value(key.c_str(), alloc), parts, alloc);
      } else if (key == "events") {
        rapidjson::Value events(rapidjson::kArrayType);
        budget.eachChild(loader, member, [&](stExpKiteNode* entry) {
          stExpKiteNode* id = binaryChild(loader, entry, 0);
          const char* text = binaryValue(loader, id);
          // An event entry counts only when its first child is named "id" and has text; any other
          // entry is dropped.
          if (!id || std::string(binaryName(loader, id)) != "id" || !*text) return;
          rapidjson::Value event(rapidjson::kObjectType);
          event.AddMember("id", kite::utils::textToInt32(text), alloc);
          events.PushBack(event, alloc);
        });
        out.AddMember("events", events, alloc);
      }
    });
    document.PushBack(out, alloc);
  });
}

void TriggerMng::store(TriggerObj* trigger) {
  // The first trigger stored under an id is kept; a later one with the same id is emptied and
  // never retained.
  if (_triggerObjs.count(trigger->getId())) {
    // Its listeners would call it after the pool frees it.
    kite::log("TriggerMng: a second trigger of id %u is not stored", trigger->getId());
    trigger->removeAll();
    return;
  }
  // This is the map's reference, given back in removeAll.
  trigger->retain();
  _triggerObjs.emplace(trigger->getId(), trigger);
}

TriggerObj* TriggerMng::getTriggerObj(unsigned int id) const {
  auto it = _triggerObjs.find(id);
  return it == _triggerObjs.end() ? nullptr : it->second;
}

void TriggerMng::removeAll() {
  // The map is moved out and cleared before any trigger is emptied or released, so code that runs
  // meanwhile sees an empty manager.
  auto triggers = std::move(_triggerObjs);
  _triggerObjs.clear();
  for (auto& entry : triggers) {
    entry.second->removeAll();
    entry.second->release();
  }
}

void TriggerMng::removeArmatureAllMovementCallBack(Armature* armature) {
  if (!armature) return;
  auto it = _movementDispatches->find(armature);
  if (it == _movementDispatches->end()) return;
  // Dispatchers belong to the map and are deleted with their entry; a null or unknown armature is
  // ignored.
  delete it->second;
  _movementDispatches->erase(it);
}

void TriggerMng::removeAllArmatureMovementCallBack() {
  for (auto& entry : *_movementDispatches) delete entry.second;
  _movementDispatches->clear();
}

void TriggerMng::removeEventListener(kite::EventListener* listener) {
  if (_eventDispatcher) _eventDispatcher->removeEventListener(listener);
}

void TriggerMng::addEventListenerWithFixedPriority(kite::EventListener* listener, int fixedPriority) {
  if (_eventDispatcher) _eventDispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
}

}  // namespace kitestudio
