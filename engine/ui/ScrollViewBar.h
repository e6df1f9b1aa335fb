// The scroll indicator of a scroll view: a rounded bar along one axis whose
// length shows the visible part of the inner container and whose place shows
// where the view is; it fades out after the last move while auto-hiding.
#pragma once

#include "nodes/ProtectedNode.h"
#include "ui/ScrollViewDirection.h"

namespace kite {

class Sprite;

namespace ui {

class ScrollView;

extern const Color3B DEFAULT_COLOR;

// The bar's built-in images as base64 PNG text (made by make_scroll_bar_images.py).
extern const char* const SCROLL_BAR_HALF_CIRCLE_PNG;
extern const char* const SCROLL_BAR_BODY_PNG;

class ScrollViewBar : public ProtectedNode {
 public:
  // The parent is not retained (it holds the bar as a protected child).
  static ScrollViewBar* create(ScrollView* parent, ScrollDirection direction);

  ScrollViewBar(ScrollView* parent, ScrollDirection direction);
  ~ScrollViewBar() override;

  void onEnter() override;
  void update(float dt) override;
  uint8_t getOpacity() const override { return _opacity; }
  // Stored only; shown at the next scroll, auto-hide switch or fade step.
  void setOpacity(uint8_t opacity) override { _opacity = opacity; }
  bool init() override;
  // Called by the scroll view at every container move.
  virtual void onScrolled(const Vec2& outOfBoundary);

  // Vertical: (margin from boundary, margin for length); horizontal: swapped.
  void setPositionFromCorner(const Vec2& positionFromCorner);
  Vec2 getPositionFromCorner() const;
  void setWidth(float width);
  float getWidth() const;
  void setAutoHideEnabled(bool autoHideEnabled);
  bool isAutoHideEnabled() const { return _autoHideEnabled; }
  void setAutoHideTime(float autoHideTime) { _autoHideTime = autoHideTime; }
  float getAutoHideTime() const { return _autoHideTime; }
  void onTouchBegan();
  void onTouchEnded();

 private:
  void processAutoHide(float dt);

  ScrollView* _parent;  // not owned
  ScrollDirection _direction;
  Sprite* _upperHalfCircle = nullptr;
  Sprite* _lowerHalfCircle = nullptr;
  Sprite* _body = nullptr;
  uint8_t _opacity = 102;
  float _marginFromBoundary = 20.0f;
  float _marginForLength = 20.0f;
  bool _touching = false;
  bool _autoHideEnabled = true;
  float _autoHideTime = 0.2f;
  float _autoHideRemainingTime = 0.0f;
};

}  // namespace ui
}  // namespace kite
