/*
 * Implements the progress bar: a Scale9Sprite kept as a protected child, anchored at the middle of
 * its left or right edge, shows part of one texture. Loading an image records the texture size and
 * then reapplies the direction, cap insets, colour, scaling and content size. A percent becomes a
 * width in one of two ways: a sliced renderer gets a preferred width that share of _totalLength,
 * and an unsliced image is cut to that share of the texture width. Size changes only set
 * _barRendererAdaptDirty; adaptRenderers then recomputes _totalLength and the edge position once.
 */
#include "ui/LoadingBar.h"

#include "foundation/ObjectFactory.h"
#include "foundation/Utils.h"
#include "nodes/Sprite.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
// Registers the "LoadingBar" name with the object factory, so createInstance can build the bar by
// name.
const ObjectFactory::TInfo kLoadingBarType("LoadingBar", &LoadingBar::createInstance);
}

LoadingBar* LoadingBar::create() { return createInitialised<LoadingBar>(); }

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage) {
  return create(textureName, TextureResType::LOCAL, percentage);
}

// A failed create() yields null; an empty texture name loads nothing, but the percent is still
// set.
LoadingBar* LoadingBar::create(const std::string& textureName, TextureResType texType, float percentage) {
  LoadingBar* bar = create();
  if (!bar) return nullptr;
  bar->loadTexture(textureName, texType);
  bar->setPercent(percentage);
  return bar;
}

Ref* LoadingBar::createInstance() { return create(); }

bool LoadingBar::init() { return Widget::init(); }

void LoadingBar::initRenderer() {
  _barRenderer = Scale9Sprite::create();
  // The renderer starts unsliced; anchor x 0 keeps the left edge fixed while the width changes.
  _barRenderer->setScale9Enabled(false);
  addProtectedChild(_barRenderer, -1, -1);
  _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType) {
  if (texture.empty()) return;
  loadImage(_barRenderer, texture, texType);
  setupTexture();
}

void LoadingBar::setupTexture() {
  _barRendererTextureSize = _barRenderer->getContentSize();
  applyDirection();
  _barRenderer->setCapInsets(_capInsets);
  updateChildrenDisplayedRGBA();
  barRendererScaleChangedWithSize();
  updateContentSizeWithTextureSize(_barRendererTextureSize);
  updateProgressBar();
  // The flag is left set so that the next adaptRenderers call scales the renderer again against
  // the current size.
  _barRendererAdaptDirty = true;
}

void LoadingBar::applyDirection() {
  const bool right = _direction == Direction::RIGHT;
  // Only LEFT and RIGHT are handled; any other value leaves the anchor and flip as they are.
  if (!right && _direction != Direction::LEFT) return;
  _barRenderer->setAnchorPoint(Vec2(right ? 1.0f : 0.0f, 0.5f));
  // Only an unsliced image is flipped: mirrored for RIGHT, unmirrored for LEFT.
  if (!_scale9Enabled)
    if (Sprite* image = _barRenderer->getSprite()) image->setFlippedX(right);
}

void LoadingBar::placeAtEdge() {
  // The anchor sits at x 0 for LEFT and at x _totalLength for RIGHT, centred vertically in both
  // cases.
  if (_direction == Direction::LEFT)
    _barRenderer->setPosition(Vec2(0.0f, _contentSize.height * 0.5f));
  else if (_direction == Direction::RIGHT)
    _barRenderer->setPosition(Vec2(_totalLength, _contentSize.height * 0.5f));
}

void LoadingBar::setDirection(Direction direction) {
  if (_direction == direction) return;
  _direction = direction;
  applyDirection();
  placeAtEdge();
}

void LoadingBar::setScale9Enabled(bool enabled) {
  if (_scale9Enabled == enabled) return;
  _barRenderer->setScale9Enabled(enabled);
  switchScale9(enabled);
  // Reapplying the stored insets hands them to the renderer when slicing has just been enabled.
  setCapInsets(_capInsets);
  updateProgressBar();
  _barRendererAdaptDirty = true;
}

void LoadingBar::setCapInsets(const Rect& capInsets) {
  // Insets are clamped to the texture size and kept even while slicing is off.
  _capInsets = Helper::restrictCapInsetRect(capInsets, _barRendererTextureSize);
  if (_scale9Enabled) _barRenderer->setCapInsets(_capInsets);
}

void LoadingBar::setPercent(float percent) {
  // NaN keeps the percentage.
  percent = utils::clampNumber(percent, 0.0f, 100.0f, _percent);
  // Clamping happens first, so 150 becomes 100 and -5 becomes 0; an unchanged value does no work.
  if (percent == _percent) return;
  _percent = percent;
  // A zero length means no size has been worked out yet; the next scaling pass draws the bar.
  if (_totalLength > 0.0f) updateProgressBar();
}

void LoadingBar::updateProgressBar() {
  // At 40 percent with _totalLength 200, a sliced bar is 80 wide; an unsliced image with texture
  // width 120 is cut to 48.
  const float ratio = _percent / 100.0f;
  if (_scale9Enabled)
    _barRenderer->setPreferredSize(Size(ratio * _totalLength, _contentSize.height));
  else
    cutImageWidth(_barRenderer, ratio * _barRendererTextureSize.width);
}

Node* LoadingBar::getVirtualRenderer() { return _barRenderer; }

void LoadingBar::onSizeChanged() {
  Widget::onSizeChanged();
  _barRendererAdaptDirty = true;
}

void LoadingBar::adaptRenderers() {
  if (!_barRendererAdaptDirty) return;
  barRendererScaleChangedWithSize();
  _barRendererAdaptDirty = false;
}

void LoadingBar::barRendererScaleChangedWithSize() {
  // Unified size follows the content width. Ignored size uses the texture width, but only when
  // unsliced. Otherwise the width comes from the content: a sliced renderer is resized, while an
  // unsliced one is scaled by fitToSize.
  if (_unifySize) {
    _totalLength = _contentSize.width;
    updateProgressBar();
  } else if (_ignoreSize) {
    if (!_scale9Enabled) {
      _totalLength = _barRendererTextureSize.width;
      _barRenderer->setScale(1.0f);
    }
  } else {
    _totalLength = _contentSize.width;
    if (_scale9Enabled) {
      updateProgressBar();
      _barRenderer->setScale(1.0f);
    } else if (!fitToSize(_barRenderer, _barRendererTextureSize, _contentSize)) {
      // If fitToSize fails, the bar is not moved to its edge.
      return;
    }
  }
  placeAtEdge();
}

Widget* LoadingBar::createCloneInstance() { return create(); }

void LoadingBar::copySpecialProperties(Widget* model) {
  auto* source = dynamic_cast<LoadingBar*>(model);
  if (!source) return;
  copyScale9(source);
  // setupTexture runs only when copyImage reports that an image was copied, so that the texture
  // size is refreshed.
  if (copyImage(_barRenderer, source->_barRenderer)) setupTexture();
  // The insets are copied after the image so they are clamped against the new texture; the
  // direction is applied last.
  setCapInsets(source->_capInsets);
  setPercent(source->_percent);
  setDirection(source->_direction);
}

}  // namespace kite::ui
