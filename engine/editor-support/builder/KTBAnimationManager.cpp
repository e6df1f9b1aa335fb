#include "editor-support/builder/KTBAnimationManager.h"

#include <utility>

#include "actions/ActionInstant.h"
#include "foundation/Macros.h"
#include "nodes/Node.h"

namespace kitebuilder {

KTBAnimationManager::KTBAnimationManager() { init(); }

KTBAnimationManager::~KTBAnimationManager() {
  _rootNode = nullptr;
  setDelegate(nullptr);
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
  if (auto* old = dynamic_cast<kite::Ref*>(_delegate)) old->release();
  _delegate = delegate;
  if (auto* held = dynamic_cast<kite::Ref*>(_delegate)) held->retain();
}

void KTBAnimationManager::addDocumentOutletName(std::string name) {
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
  return _runningSequence ? _runningSequence->getName() : nullptr;
}

kite::Size KTBAnimationManager::getContainerSize(kite::Node* node) const {
  return node ? node->getContentSize() : _rootContainerSize;
}

void KTBAnimationManager::addNode(kite::Node* node, const SequenceProperties& sequences) {
  _nodeSequences[node] = sequences;
}

void KTBAnimationManager::setBaseValue(const kite::Value& value, kite::Node* node, const std::string& propName) {
  _baseValues[node][propName] = value;
}

void KTBAnimationManager::setObject(kite::Ref* obj, kite::Node* node, const std::string& propName) {
  kite::Ref*& held = _objects[node][propName];
  KT_SAFE_RETAIN(obj);
  KT_SAFE_RELEASE(held);
  held = obj;
}

kite::Ref* KTBAnimationManager::getObject(kite::Node* node, const std::string& propName) const {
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
  if (it == map.end()) return;
  auto moved = std::move(it->second);
  map.erase(it);
  auto old = map.find(to);
  if (old != map.end()) {
    drop(old->second);
    old->second = std::move(moved);
  } else {
    map.emplace(to, std::move(moved));
  }
}

}  // namespace

void KTBAnimationManager::moveAnimationsFromNode(kite::Node* from, kite::Node* to) {
  if (from == to) return;
  moveEntry(_baseValues, from, to, [](kite::ValueMap&) {});
  moveEntry(_objects, from, to, [this](std::unordered_map<std::string, kite::Ref*>& o) { releaseObjects(o); });
  moveEntry(_nodeSequences, from, to, [](SequenceProperties&) {});
}

void KTBAnimationManager::setCallFunc(kite::CallFunc* callFunc, const std::string& identifier) {
  _keyframeCallFuncs.erase(identifier);
  _keyframeCallFuncs.insert(identifier, callFunc);
}

const KTBAnimationManager::SequenceProperties* KTBAnimationManager::getNodeSequences(kite::Node* node) const {
  auto it = _nodeSequences.find(node);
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
  if (!name) return 0;
  for (KTBSequence* sequence : _sequences)
    if (std::string(sequence->getName()) == name) return sequence->getDuration();
  return 0;
}

}  // namespace kitebuilder
