// A layer that scripts use to read builder documents: readers on the shared
// loader library, documents read with the proxy as their owner, the Lua type
// name of a loaded node, and Lua functions attached to menu items and controls.
#pragma once

#include "nodes/Layer.h"

namespace kitebuilder {
class KTBReader;
}

class KTBProxy : public kite::Layer {
 public:
  static KTBProxy* create();
  ~KTBProxy() override;

  // A new reader (autoreleased) on the shared loader library.
  kitebuilder::KTBReader* createKTBReader();
  // Null for a null reader or a null or empty name; with setOwner the proxy
  // owns the document's owner-bound variables and callbacks.
  kite::Node* readKTBFromFile(const char* file, kitebuilder::KTBReader* reader, bool setOwner);
  // The Lua type of the node's most specific known class, "No Support" for
  // other nodes; null for a null node.
  const char* getNodeTypeName(kite::Node* node);
  // A menu item's tap handler, or a control's handler for each event bit
  // set in controlEvents; other nodes get nothing. True when it was recorded.
  bool setCallback(kite::Node* node, int handler, int controlEvents);
};
