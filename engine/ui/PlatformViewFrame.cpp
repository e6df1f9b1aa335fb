/*
 * Maps a node's content rectangle from world space into the platform view's points, measured from
 * the view's top left.
 */
#include "ui/PlatformViewFrame.h"

#include "app/Director.h"
#include "nodes/Node.h"
#include "platform/ios/GLView.h"
#include "platform/ios/KTEAGLView.h"

namespace kite::ui {

Rect platformViewFrameOf(const Node* node) {
  if (!Director::hasInstance()) return Rect::ZERO;
  Director* director = Director::getInstance();
  GLView* view = director->getOpenGLView();
  if (!view) return Rect::ZERO;
  auto* eagl = static_cast<KTEAGLView*>(view->getEAGLView());
  const float c = eagl && eagl->getContentScaleFactor() > 0 ? eagl->getContentScaleFactor() : 1.0f;
  const Size& frameSize = view->getFrameSize();
  const Size& winSize = director->getWinSize();
  const float sx = view->getScaleX(), sy = view->getScaleY();
  const Size& size = node->getContentSize();
  const Vec2 lower = node->convertToWorldSpace(Vec2(0, 0));
  const Vec2 upper = node->convertToWorldSpace(Vec2(size.width, size.height));
  // Offsets from the window centre are scaled to frame pixels and divided by the content scale; y
  // comes from the upper corner, counted downward. E.g. frame width 960, window width 480, sx 2, c
  // 2, x 240 gives (480 + 0) / 2 = 240.
  return Rect((frameSize.width / 2 + (lower.x - winSize.width / 2) * sx) / c,
              (frameSize.height / 2 - (upper.y - winSize.height / 2) * sy) / c, (upper.x - lower.x) * sx / c,
              (upper.y - lower.y) * sy / c);
}

}  // namespace kite::ui
