// Where a node's content rectangle lies on the platform view, in that
// view's points: the frame of the platform views laid over the GL drawing.
#pragma once

#include "foundation/Geometry.h"

namespace kite {
class Node;
}

namespace kite::ui {

// Fractional; (0, 0, 0, 0) without a GL view.
Rect platformViewFrameOf(const Node* node);

}  // namespace kite::ui
