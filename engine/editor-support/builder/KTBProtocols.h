// What a natively wired builder document calls back while it is read: the
// outlet and custom-property assigner, the selector resolver and the
// node-loaded listener. An object takes part when its dynamic type
// implements the interface.
#pragma once

#include "extensions/Control.h"
#include "foundation/Ref.h"
#include "foundation/Value.h"

namespace kite {
class Node;
}

namespace kitebuilder {

class NodeLoader;

// Handlers a resolver hands out: methods of the target.
using MenuHandler = void (kite::Ref::*)(kite::Ref* sender);
using CallFuncNHandler = void (kite::Ref::*)(kite::Node* node);
using ControlHandler = kite::extension::Control::Handler;

class KTBMemberVariableAssigner {
 public:
  virtual ~KTBMemberVariableAssigner() = default;
  // True when the target took the node.
  virtual bool assignMemberVariable(kite::Ref* target, const char* memberVariableName, kite::Node* node) = 0;
  // True when the property was taken.
  virtual bool assignCustomProperty(kite::Ref* target, const char* memberVariableName, const kite::Value& value) {
    (void)target;
    (void)memberVariableName;
    (void)value;
    return false;
  }
};

class KTBSelectorResolver {
 public:
  virtual ~KTBSelectorResolver() = default;
  virtual MenuHandler resolveMenuItemSelector(kite::Ref* target, const char* selectorName) = 0;
  virtual CallFuncNHandler resolveCallFuncSelector(kite::Ref* target, const char* selectorName) {
    (void)target;
    (void)selectorName;
    return nullptr;
  }
  virtual ControlHandler resolveControlSelector(kite::Ref* target, const char* selectorName) = 0;
};

class NodeLoaderListener {
 public:
  virtual ~NodeLoaderListener() = default;
  virtual void nodeLoaded(kite::Node* node, NodeLoader* nodeLoader) = 0;
};

}  // namespace kitebuilder
