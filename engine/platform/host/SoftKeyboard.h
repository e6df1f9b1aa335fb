// The phone keyboard's stand-in: it has no keys (text comes from the input
// source) but it "slides in" from the bottom of the view and out again, so
// the view can post the same show and hide notifications the phone does.
#pragma once

#include "foundation/Geometry.h"

namespace kite::host {

struct SoftKeyboard {
  static constexpr float HEIGHT = 216.0f;              // points
  static constexpr float ANIMATION_DURATION = 0.25f;   // seconds

  // Frames in the view's points, origin top left, for a view of that size.
  static Rect hiddenFrame(const Size& view) { return Rect(0, view.height, view.width, HEIGHT); }
  static Rect shownFrame(const Size& view) {
    return Rect(0, view.height - HEIGHT, view.width, HEIGHT);
  }
};

}  // namespace kite::host
