// The node tree as the event dispatcher walks it.
#pragma once

#include "foundation/EventNodeTree.h"

namespace kite {

const EventNodeTree* nodeEventTree();

}  // namespace kite
