/*
 * Implements the Helper functions. The three seek functions share one depth-first walk that tests
 * each node before its children. UTF-8 cutting walks the whole string once, noting byte offsets
 * where the wanted characters begin and end. doLayout obeys a file-wide switch that only
 * changeLayoutSystemActiveState sets. The screen rectangle maps world corners through the view's
 * scale around the centre of the frame.
 */
#include "ui/Helper.h"

#include <functional>

#include "app/Director.h"
#include "nodes/Node.h"
#include "platform/ios/GLView.h"
#include "ui/LayoutComponent.h"
#include "ui/Widget.h"

namespace kite::ui {

namespace {

// Shared by every caller. It starts true; after changeLayoutSystemActiveState(false), doLayout
// returns at once for every root until it is turned back on.
bool _activeLayout = true;

// The first match in child order wins. A child that is not a Widget casts to null, and the null
// guard turns it into a miss, so widgets below a plain node are never reached.
Widget* seek(Widget* root, const std::function<bool(Widget*)>& matches) {
  if (!root) return nullptr;
  if (matches(root)) return root;
  for (auto* child : root->getChildren()) {
    if (Widget* found = seek(dynamic_cast<Widget*>(child), matches)) return found;
  }
  return nullptr;
}

// Bytes of the UTF-8 character led by this byte; 0 for a byte that cannot lead.
size_t leadLength(unsigned char c) {
  // The masks test the top bits: 110xxxxx leads 2 bytes, 1110xxxx leads 3 and 11110xxx leads 4. A
  // continuation byte 10xxxxxx, or any byte from 0xF8 up, matches none of them and gives 0.
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

Widget* Helper::seekWidgetByTag(Widget* root, int tag) {
  return seek(root, [tag](Widget* w) { return w->getTag() == tag; });
}

Widget* Helper::seekWidgetByName(Widget* root, const std::string& name) {
  return seek(root, [&name](Widget* w) { return w->getName() == name; });
}

Widget* Helper::seekActionWidgetByActionTag(Widget* root, int tag) {
  return seek(root, [tag](Widget* w) { return w->getActionTag() == tag; });
}

std::string Helper::getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                             std::string::size_type length) {
  // Zero length returns empty before any check, even for a malformed string or a start past the
  // end.
  if (length == 0) return std::string();
  const bool toEnd = length == std::string::npos;
  const size_t end = toEnd ? std::string::npos : start + length;
  size_t startOffset = std::string::npos;
  size_t endOffset = std::string::npos;
  size_t index = 0;
  size_t offset = 0;
  // The whole string is walked: a malformed character anywhere spoils it.
  while (offset < str.size()) {
    // Offsets are noted before the character is consumed. Example: "aéb" is the bytes 61 C3 A9 62,
    // with start 1 and length 1. At index 1 the offset is 1, which becomes startOffset. The
    // two-byte é moves the offset to 3, so at index 2 endOffset is 3. The result is substr(1, 2),
    // which is "é".
    if (index == start) startOffset = offset;
    if (!toEnd && index == end) endOffset = offset;
    const size_t n = leadLength(static_cast<unsigned char>(str[offset]));
    // A byte that cannot lead, or a character cut short by the end of the string.
    if (n == 0 || n > str.size() - offset) return std::string();
    offset += n;
    ++index;
  }
  // A start at or past the character count is never reached, so the result is empty. An end past
  // the count leaves endOffset unset, and the cut then runs to the end of the string.
  if (startOffset == std::string::npos) return std::string();
  if (endOffset == std::string::npos) endOffset = str.size();
  return str.substr(startOffset, endOffset - startOffset);
}

void Helper::changeLayoutSystemActiveState(bool active) { _activeLayout = active; }

void Helper::doLayout(Node* rootNode) {
  if (!_activeLayout || !rootNode) return;
  for (auto* child : rootNode->getChildren()) {
    auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::NAME));
    if (component && child->getParent()) component->refreshLayout();
  }
}

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize) {
  float x = capInsets.origin.x;
  float y = capInsets.origin.y;
  float width = capInsets.size.width;
  float height = capInsets.size.height;
  // Each axis is judged on its own. A 100x40 texture with 20x60 insets keeps x and width, but y
  // and height become 0.
  if (textureSize.width < width) {
    x = 0.0f;
    width = 0.0f;
  }
  if (textureSize.height < height) {
    y = 0.0f;
    height = 0.0f;
  }
  return Rect(x, y, width, height);
}

Rect Helper::convertBoundingBoxToScreen(Node* node) {
  Director* director = Director::getInstance();
  GLView* view = director->getOpenGLView();
  if (!node || !view) return Rect::ZERO;
  const Size frame = view->getFrameSize();
  const Size win = director->getWinSize();
  const float sx = view->getScaleX();
  const float sy = view->getScaleY();
  const Size& size = node->getContentSize();
  const Vec2 lb = node->convertToWorldSpace(Vec2::ZERO);
  const Vec2 rt = node->convertToWorldSpace(Vec2(size.width, size.height));
  // The left edge's distance from the design centre is scaled to pixels and measured from the
  // frame centre. y uses the top edge and is subtracted, because screen y grows downward. Example:
  // win 960x640, frame 1920x1280, scale 2, lb (480,320), rt (580,420) gives (960, 440, 200, 200).
  return Rect(frame.width / 2 + (lb.x - win.width / 2) * sx, frame.height / 2 - (rt.y - win.height / 2) * sy,
              (rt.x - lb.x) * sx, (rt.y - lb.y) * sy);
}

}  // namespace kite::ui
