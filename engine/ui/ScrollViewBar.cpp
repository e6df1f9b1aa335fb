/*
 * Draws a scroll view's position indicator from three sprites built from embedded base64 PNG data:
 * a body stretched to the bar's length, and two half-circle caps, the lower one a flipped copy of
 * the upper. The owning scroll view calls onScrolled on each move, which sizes the body from the
 * ratio of view to inner container and places the node along the axis. Horizontal bars reuse the
 * vertical layout by rotating the node 90 degrees. With auto-hide on, each scroll shows the stored
 * opacity and starts a countdown that update turns into a linear fade, paused while a touch is
 * held.
 */
#include "ui/ScrollViewBar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/Base64.h"
#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "nodes/Sprite.h"
#include "renderer/Texture2D.h"
#include "ui/ScrollView.h"

namespace kite::ui {

// Tint given to the node in init; cascading color passes it on to all three sprites.
const Color3B DEFAULT_COLOR(52, 65, 87);

// Written by make_scroll_bar_images.py.
const char* const SCROLL_BAR_HALF_CIRCLE_PNG =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAMAAADAMI+zAAAAFVBMVEX///////////////////////////9nSIHRAAAAB3RSTlMAKCxgw/P/APYt7wAAAC1JREFUeNpFykEOACAMAkFaKP9/srUanRObALQkE0fITTG7PGqXfKn/fhL8wQUhDwEXWAl66gAAAABJRU5ErkJggg==";
const char* const SCROLL_BAR_BODY_PNG = "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAMAAADdNb8LAAAAA1BMVEX///+nxBvIAAAAAXRSTlP/beQ36wAAAAtJREFUeNpjYEACAAANAAGj4vgZAAAAAElFTkSuQmCC";

namespace {

// Decodes the base64 text into PNG bytes, builds an Image, then a Texture2D with alias parameters,
// and wraps that in a sprite. Each failure logs and returns null after freeing the decode buffer
// and releasing the image and texture made so far.
Sprite* createSpriteFromBase64(const char* text) {
  unsigned char* decoded = nullptr;
  const int length = base64Decode(reinterpret_cast<const unsigned char*>(text),
                                  static_cast<unsigned int>(std::strlen(text)), &decoded);
  if (length <= 0 || !decoded) {
    log("ScrollViewBar: built-in image does not decode");
    std::free(decoded);
    return nullptr;
  }
  auto* image = new (std::nothrow) Image();
  const bool loaded = image && image->initWithImageData(decoded, length);
  // The decoded bytes are freed as soon as the image has tried to load them, whether or not that
  // worked.
  std::free(decoded);
  if (!loaded) {
    if (image) image->release();
    log("ScrollViewBar: built-in image is not an image");
    return nullptr;
  }
  auto* texture = new (std::nothrow) Texture2D();
  Sprite* sprite = nullptr;
  if (texture && texture->initWithImage(image)) {
    texture->setAliasTexParameters();
    sprite = Sprite::createWithTexture(texture);
  }
  image->release();
  if (texture) texture->release();
  return sprite;
}

}  // namespace

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollDirection direction) {
  auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
  // A null from the nothrow allocation or a failed init both give null; a half-built bar is
  // deleted rather than autoreleased.
  if (bar && bar->init()) {
    bar->autorelease();
    return bar;
  }
  delete bar;
  return nullptr;
}

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollDirection direction) : _parent(parent), _direction(direction) {
  // Cascading lets the node's color and its shown opacity reach the three child sprites.
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
}

ScrollViewBar::~ScrollViewBar() = default;

bool ScrollViewBar::init() {
  if (!ProtectedNode::init()) return false;
  _upperHalfCircle = createSpriteFromBase64(SCROLL_BAR_HALF_CIRCLE_PNG);
  _body = createSpriteFromBase64(SCROLL_BAR_BODY_PNG);
  // init fails if either embedded image cannot be turned into a sprite.
  if (!_upperHalfCircle || !_body) return false;
  _upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
  addProtectedChild(_upperHalfCircle);

  // Shares the upper cap's texture and rect; scale Y of -1 with a bottom anchor makes it hang
  // below the body's base, mirroring the upper cap.
  _lowerHalfCircle = Sprite::createWithTexture(_upperHalfCircle->getTexture(), _upperHalfCircle->getTextureRect(),
                                               _upperHalfCircle->isTextureRectRotated());
  if (!_lowerHalfCircle) return false;
  _lowerHalfCircle->setScaleY(-1.0f);
  _lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
  addProtectedChild(_lowerHalfCircle);

  _body->setAnchorPoint(Vec2(0.5f, 0.0f));
  addProtectedChild(_body);

  setColor(DEFAULT_COLOR);
  if (_direction == ScrollDirection::HORIZONTAL) setRotation(90.0f);
  // Starts fully transparent under auto-hide, since no scroll has started a countdown yet.
  if (_autoHideEnabled) ProtectedNode::setOpacity(0);
  return true;
}

void ScrollViewBar::onEnter() {
  ProtectedNode::onEnter();
  // Scheduling here means the fade only advances while the bar is in a running scene.
  scheduleUpdate();
}

void ScrollViewBar::update(float dt) { processAutoHide(dt); }

void ScrollViewBar::setPositionFromCorner(const Vec2& positionFromCorner) {
  // Example, vertical: (5, 30) puts the bar 5 in from the right edge and keeps 30 free at each end
  // of its travel.
  if (_direction == ScrollDirection::VERTICAL) {
    _marginFromBoundary = positionFromCorner.x;
    _marginForLength = positionFromCorner.y;
  } else {
    _marginForLength = positionFromCorner.x;
    _marginFromBoundary = positionFromCorner.y;
  }
}

Vec2 ScrollViewBar::getPositionFromCorner() const {
  if (_direction == ScrollDirection::VERTICAL) return Vec2(_marginFromBoundary, _marginForLength);
  return Vec2(_marginForLength, _marginFromBoundary);
}

void ScrollViewBar::setWidth(float width) {
  // Scale is relative to the body's unscaled content width, so a width twice that gives 2. The
  // lower cap's negative scale on both axes keeps it upside down.
  const float scale = width / _body->getContentSize().width;
  _body->setScaleX(scale);
  _upperHalfCircle->setScale(scale);
  _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const { return _body->getBoundingBox().size.width; }

void ScrollViewBar::setAutoHideEnabled(bool autoHideEnabled) {
  _autoHideEnabled = autoHideEnabled;
  ProtectedNode::setOpacity(_opacity);
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundary) {
  if (_autoHideEnabled) {
    _autoHideRemainingTime = _autoHideTime;
    ProtectedNode::setOpacity(_opacity);
  }
  // Example, vertical: inner height 1000, view height 400, margins 20, inner Y -300. Length =
  // 400/1000 × 360 = 144; position 300 over a range of 600 gives ratio 0.5; along = 20 + 0.5 ×
  // (400 − 144 − 40) = 128.
  Layout* inner = _parent->getInnerContainer();
  const bool vertical = _direction == ScrollDirection::VERTICAL;
  const float innerMeasure = vertical ? inner->getContentSize().height : inner->getContentSize().width;
  const float viewMeasure = vertical ? _parent->getContentSize().height : _parent->getContentSize().width;
  const float outValue = vertical ? outOfBoundary.y : outOfBoundary.x;
  const float position = -(vertical ? inner->getPositionY() : inner->getPositionX());

  // The bar shortens quickly while the content is out of bounds.
  float denominator = innerMeasure;
  // With 10 out of bounds the denominator grows by 200 to 1200, so the example's length drops to
  // 120.
  if (outValue != 0.0f) denominator += std::fabs(outValue) * 20.0f;
  const float length = (viewMeasure / denominator) * std::fabs(viewMeasure - 2 * _marginForLength);

  // The travel range also grows by the overshoot; a zero range pins the bar at ratio 0 instead of
  // dividing by zero.
  denominator = innerMeasure - viewMeasure;
  if (outValue != 0.0f) denominator += std::fabs(outValue);
  const float ratio = denominator != 0.0f ? std::clamp(position / denominator, 0.0f, 1.0f) : 0.0f;
  const float along = _marginForLength + ratio * (viewMeasure - length - 2 * _marginForLength);

  _body->setScaleY(length / _body->getTextureRect().size.height);
  // The upper cap moves to the body's top so the two caps frame the stretched body.
  _upperHalfCircle->setPositionY(_body->getPositionY() + length);
  // Vertical bars sit inset from the right edge by the boundary margin; horizontal bars sit that
  // far above the bottom.
  if (vertical)
    setPosition(_parent->getContentSize().width - _marginFromBoundary, along);
  else
    setPosition(along, _marginFromBoundary);
}

void ScrollViewBar::processAutoHide(float dt) {
  // Counts down only while auto-hide is on, a fade is pending and no touch is held.
  if (!_autoHideEnabled || _autoHideRemainingTime <= 0.0f || _touching) return;
  _autoHideRemainingTime -= dt;
  // Opacity is the stored opacity times the remaining fraction: 102 with 0.1 of 0.2 s left gives
  // 51. While the remaining time exceeds a hide time shortened mid-fade, the opacity is left as it
  // is.
  if (_autoHideRemainingTime <= _autoHideTime) {
    _autoHideRemainingTime = std::max(0.0f, _autoHideRemainingTime);
    // A hide time set to 0 or less while fading hides the bar at once.
    const float opacity = _autoHideTime > 0 ? _opacity * _autoHideRemainingTime / _autoHideTime : 0;
    ProtectedNode::setOpacity(utils::truncateTo<uint8_t>(opacity));
  }
}

void ScrollViewBar::onTouchBegan() {
  // Touches are recorded only under auto-hide, where they pause the fade.
  if (_autoHideEnabled) _touching = true;
}

void ScrollViewBar::onTouchEnded() {
  if (!_autoHideEnabled) return;
  _touching = false;
  // A bar that has already faded out stays hidden; otherwise the full hide time starts again from
  // the release.
  if (_autoHideRemainingTime <= 0.0f) return;
  _autoHideRemainingTime = _autoHideTime;
}

}  // namespace kite::ui
