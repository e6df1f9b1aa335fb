// What a builder document says about animation: its sequences, the animated
// properties of its nodes per sequence, their base values and objects, and
// the document's outlets and callbacks. One manager per document read.
#pragma once

#include <string>
#include <unordered_map>

#include "editor-support/builder/KTBSequence.h"
#include "extensions/Control.h"
#include "foundation/Geometry.h"
#include "foundation/Map.h"
#include "foundation/Ref.h"
#include "foundation/Value.h"
#include "foundation/Vector.h"

namespace kite {
class ActionInterval;
class CallFunc;
class FiniteTimeAction;
class Node;
class Sequence;
}  // namespace kite

namespace kitebuilder {

class KTBAnimationManagerDelegate {
 public:
  virtual ~KTBAnimationManagerDelegate() = default;
  virtual void onSequenceCompleted(const char* name) = 0;
};

class KTBAnimationManager : public kite::Ref {
 public:
  // A node's animated properties: sequence id → properties by name.
  using SequenceProperties = std::unordered_map<int, kite::Map<std::string, KTBSequenceProperty*>>;

  KTBAnimationManager();
  ~KTBAnimationManager() override;
  virtual bool init();

  bool _jsControlled = false;
  kite::Ref* _owner = nullptr;  // not retained

  kite::Vector<KTBSequence*>& getSequences() { return _sequences; }
  void setSequences(const kite::Vector<KTBSequence*>& sequences) { _sequences = sequences; }
  int getAutoPlaySequenceId() const { return _autoPlaySequenceId; }
  void setAutoPlaySequenceId(int id) { _autoPlaySequenceId = id; }
  kite::Node* getRootNode() const { return _rootNode; }
  void setRootNode(kite::Node* node) { _rootNode = node; }
  const kite::Size& getRootContainerSize() const { return _rootContainerSize; }
  void setRootContainerSize(const kite::Size& size);
  KTBAnimationManagerDelegate* getDelegate() const { return _delegate; }
  void setDelegate(KTBAnimationManagerDelegate* delegate);
  const std::string& getDocumentControllerName() const { return _documentControllerName; }
  void setDocumentControllerName(const std::string& name) { _documentControllerName = name; }
  std::string getLastCompletedSequenceName() const { return _lastCompletedSequenceName; }

  void addDocumentOutletName(std::string name);
  void addDocumentOutletNode(kite::Node* node);
  void addDocumentCallbackName(std::string name);
  void addDocumentCallbackNode(kite::Node* node);
  void addDocumentCallbackControlEvents(kite::extension::Control::EventType events);
  kite::ValueVector& getDocumentOutletNames() { return _documentOutletNames; }
  kite::Vector<kite::Node*>& getDocumentOutletNodes() { return _documentOutletNodes; }
  kite::ValueVector& getDocumentCallbackNames() { return _documentCallbackNames; }
  kite::Vector<kite::Node*>& getDocumentCallbackNodes() { return _documentCallbackNodes; }
  kite::ValueVector& getDocumentCallbackControlEvents() { return _documentCallbackControlEvents; }
  kite::ValueVector& getKeyframeCallbacks() { return _keyframeCallbacks; }

  // The running sequence's name, or null when none runs.
  const char* getRunningSequenceName() const;
  // The node's content size; the root container size for a null node.
  kite::Size getContainerSize(kite::Node* node) const;
  void debug() {}

  // Recording while a document is read.
  void addNode(kite::Node* node, const SequenceProperties& sequences);
  void setBaseValue(const kite::Value& value, kite::Node* node, const std::string& propName);
  void setObject(kite::Ref* obj, kite::Node* node, const std::string& propName);
  kite::Ref* getObject(kite::Node* node, const std::string& propName) const;
  // Moves base values, objects and sequences of `from` to `to`.
  void moveAnimationsFromNode(kite::Node* from, kite::Node* to);
  void setCallFunc(kite::CallFunc* callFunc, const std::string& identifier);
  kite::CallFunc* getCallFunc(const std::string& identifier) const { return _keyframeCallFuncs.at(identifier); }

  // Read access to the recorded animation (null when the node has none).
  const SequenceProperties* getNodeSequences(kite::Node* node) const;
  const kite::ValueMap* getBaseValues(kite::Node* node) const;
  const kite::Value* getBaseValue(kite::Node* node, const std::string& propName) const;

  // Lookups: the first sequence in document order.
  int getSequenceId(const char* name) const;
  KTBSequence* getSequence(int id) const;
  float getSequenceDuration(const char* name) const;

  // Running: stops what runs on the root and the animated nodes, sets every
  // animated property to its first key frame (or base value), starts the
  // key-frame, callback and sound actions and the completion after
  // duration + tween. An unknown id, or no root node, runs nothing (logged).
  void runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration);
  void runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration);
  void runAnimationsForSequenceNamed(const char* name);
  // A channel's timeline, or null when it has no actions.
  kite::Sequence* actionForCallbackChannel(KTBSequenceProperty* channel);
  kite::Sequence* actionForSoundChannel(KTBSequenceProperty* channel);

 private:
  void setFirstFrame(kite::Node* node, KTBSequenceProperty* property, float tweenDuration);
  void runAction(kite::Node* node, KTBSequenceProperty* property, float tweenDuration);
  kite::ActionInterval* getAction(KTBKeyframe* from, KTBKeyframe* to, const std::string& propName, kite::Node* node);
  kite::ActionInterval* getEaseAction(kite::ActionInterval* action, KTBKeyframe::EasingType easingType,
                                      float easingOpt);
  void setAnimatedProperty(const std::string& propName, kite::Node* node, const kite::Value& value, kite::Ref* obj,
                           float tweenDuration);
  void sequenceCompleted();
  // The position or scale type kept in the base value's third element (0 without one).
  int baseValueType(kite::Node* node, const std::string& propName) const;
  void releaseObjects(std::unordered_map<std::string, kite::Ref*>& objects);

  kite::Vector<KTBSequence*> _sequences;
  std::unordered_map<kite::Node*, SequenceProperties> _nodeSequences;
  std::unordered_map<kite::Node*, kite::ValueMap> _baseValues;
  std::unordered_map<kite::Node*, std::unordered_map<std::string, kite::Ref*>> _objects;  // retained
  int _autoPlaySequenceId = 0;
  kite::Node* _rootNode = nullptr;
  kite::Size _rootContainerSize;
  KTBAnimationManagerDelegate* _delegate = nullptr;
  KTBSequence* _runningSequence = nullptr;
  kite::ValueVector _documentOutletNames;
  kite::Vector<kite::Node*> _documentOutletNodes;
  kite::ValueVector _documentCallbackNames;
  kite::Vector<kite::Node*> _documentCallbackNodes;
  kite::ValueVector _documentCallbackControlEvents;
  kite::ValueVector _keyframeCallbacks;
  kite::Map<std::string, kite::CallFunc*> _keyframeCallFuncs;
  std::string _documentControllerName;
  std::string _lastCompletedSequenceName;
};

}  // namespace kitebuilder
