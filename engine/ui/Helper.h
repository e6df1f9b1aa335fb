// Class-wide widget functions: tree searches, UTF-8 cutting, the switch of
// the layout-component system, cap-inset clamping and screen rectangles.
#pragma once

#include <string>

#include "foundation/Geometry.h"

namespace kite {

class Node;

namespace ui {

class Widget;

class Helper {
 public:
  // Depth first from root itself, through widget children only; null when
  // nothing matches.
  static Widget* seekWidgetByTag(Widget* root, int tag);
  static Widget* seekWidgetByName(Widget* root, const std::string& name);
  static Widget* seekActionWidgetByActionTag(Widget* root, int tag);

  // Characters start to start + length - 1; std::string::npos as the length
  // means to the end. A malformed character gives the empty string.
  static std::string getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                              std::string::size_type length);

  static void changeLayoutSystemActiveState(bool active);
  // Refreshes the layout component of each child that has one; its refresh
  // goes on down that child's branch.
  static void doLayout(Node* rootNode);

  // Drops the insets on an axis where they are wider than the texture.
  static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);

  // The node's content rectangle in pixels of the GL view's frame, origin top-left.
  static Rect convertBoundingBoxToScreen(Node* node);

 private:
  Helper() = delete;
};

}  // namespace ui
}  // namespace kite
