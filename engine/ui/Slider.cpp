/*
 * Implements a horizontal slider widget built from a nine-slice bar, a nine-slice progress image
 * anchored at its left edge, and a ball node that groups normal, pressed and disabled sprites.
 * Texture loads, size changes and nine-slice switches only set dirty flags; adaptRenderers then
 * refits each dirty renderer and calls setPercent, which places the ball at bar length × percent /
 * max and cuts or stretches the progress image to match. A touch is claimed only over the ball.
 * Began, moved, ended and cancelled each report a distinct event type to the typed listener, while
 * the generic widget callback always gets the percentage-changed code.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Touch.h"
#include "foundation/Utils.h"
#include "nodes/Sprite.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
// Registers the "Slider" name with the object factory, so a slider can be created by name through
// createInstance.
const ObjectFactory::TInfo kSliderType("Slider", &Slider::createInstance);
}

Slider* Slider::create() { return createInitialised<Slider>(); }

Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName,
                       TextureResType texType) {
  // Empty texture names are skipped by the loaders, so either image may be left unset.
  Slider* slider = create();
  if (!slider) return nullptr;
  slider->loadBarTexture(barTextureName, texType);
  slider->loadSlidBallTextureNormal(normalBallTextureName, texType);
  return slider;
}

Ref* Slider::createInstance() { return create(); }

// Touch is turned on at construction, so a new slider responds without further setup.
Slider::Slider() { setTouchEnabled(true); }

bool Slider::init() { return Widget::init(); }

void Slider::initRenderer() {
  _barRenderer = Scale9Sprite::create();
  _progressBarRenderer = Scale9Sprite::create();
  _barRenderer->setScale9Enabled(false);
  _progressBarRenderer->setScale9Enabled(false);
  _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
  // Bar and progress sit at local z -2, below the ball's -1, so the ball is always drawn on top.
  addProtectedChild(_barRenderer, -2, -1);
  addProtectedChild(_progressBarRenderer, -2, -1);

  _slidBallNormalRenderer = Sprite::create();
  _slidBallPressedRenderer = Sprite::create();
  // Only one ball sprite is visible at a time; the press-state handlers swap them.
  _slidBallPressedRenderer->setVisible(false);
  _slidBallDisabledRenderer = Sprite::create();
  _slidBallDisabledRenderer->setVisible(false);
  _slidBallRenderer = Node::create();
  _slidBallRenderer->addChild(_slidBallNormalRenderer);
  _slidBallRenderer->addChild(_slidBallPressedRenderer);
  _slidBallRenderer->addChild(_slidBallDisabledRenderer);
  // Cascading lets the slider's color and opacity reach every ball sprite through the grouping
  // node.
  _slidBallRenderer->setCascadeColorEnabled(true);
  _slidBallRenderer->setCascadeOpacityEnabled(true);
  addProtectedChild(_slidBallRenderer, -1, -1);
}

// ------------------------------------------------------------------ images

void Slider::loadBarTexture(const std::string& name, TextureResType texType) {
  // An empty name leaves the current image in place.
  if (name.empty()) return;
  loadImage(_barRenderer, name, texType);
  setupBarTexture();
}

void Slider::setupBarTexture() {
  updateChildrenDisplayedRGBA();
  // Both renderers are marked for refitting because the progress image's layout and percent both
  // depend on the bar.
  _barRendererAdaptDirty = _progressBarRendererDirty = true;
  // The bar's unscaled size becomes the widget's size, where updateContentSizeWithTextureSize
  // allows it, and is kept for later fitting.
  updateContentSizeWithTextureSize(_barRenderer->getContentSize());
  _barTextureSize = _barRenderer->getContentSize();
}

void Slider::loadProgressBarTexture(const std::string& name, TextureResType texType) {
  if (name.empty()) return;
  loadImage(_progressBarRenderer, name, texType);
  setupProgressBarTexture();
}

void Slider::setupProgressBarTexture() {
  updateChildrenDisplayedRGBA();
  // The left-middle anchor is set again after loading, so cutting the width keeps the left end
  // fixed.
  _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
  // The unscaled width kept here is what setPercent cuts from: with width 300 and percent 40 of
  // 100, 120 is shown.
  _progressBarTextureSize = _progressBarRenderer->getContentSize();
  _progressBarRendererDirty = true;
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType texType) {
  loadSlidBallTextureNormal(normal, texType);
  loadSlidBallTexturePressed(pressed, texType);
  loadSlidBallTextureDisabled(disabled, texType);
}

void Slider::loadSlidBallTextureNormal(const std::string& name, TextureResType texType) {
  if (name.empty()) return;
  loadImage(_slidBallNormalRenderer, name, texType);
  updateChildrenDisplayedRGBA();
}

void Slider::loadSlidBallTexturePressed(const std::string& name, TextureResType texType) {
  if (name.empty()) return;
  // With this flag set, pressing swaps to the pressed sprite instead of zooming the normal one.
  _isSliderBallPressedTextureLoaded = true;
  loadImage(_slidBallPressedRenderer, name, texType);
  updateChildrenDisplayedRGBA();
}

void Slider::loadSlidBallTextureDisabled(const std::string& name, TextureResType texType) {
  if (name.empty()) return;
  // With this flag set, disabling shows this sprite instead of graying the normal ball.
  _isSliderBallDisabledTexturedLoaded = true;
  loadImage(_slidBallDisabledRenderer, name, texType);
  updateChildrenDisplayedRGBA();
}

// ------------------------------------------------------ nine-slice and size

void Slider::setScale9Enabled(bool enabled) {
  // Unchanged settings return early; otherwise the stored insets are applied again because the
  // renderers have just switched mode.
  if (_scale9Enabled == enabled) return;
  _barRenderer->setScale9Enabled(enabled);
  _progressBarRenderer->setScale9Enabled(enabled);
  switchScale9(enabled);
  setCapInsetsBarRenderer(_capInsetsBarRenderer);
  setCapInsetProgressBarRebderer(_capInsetsProgressBarRenderer);
  _barRendererAdaptDirty = _progressBarRendererDirty = true;
}

void Slider::setCapInsets(const Rect& capInsets) {
  setCapInsetsBarRenderer(capInsets);
  setCapInsetProgressBarRebderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets) {
  // The insets are limited to the bar's current size and kept even while nine-slice is off, so
  // turning it on later applies them.
  _capInsetsBarRenderer = Helper::restrictCapInsetRect(capInsets, _barRenderer->getContentSize());
  if (_scale9Enabled) _barRenderer->setCapInsets(_capInsetsBarRenderer);
}

void Slider::setCapInsetProgressBarRebderer(const Rect& capInsets) {
  _capInsetsProgressBarRenderer = Helper::restrictCapInsetRect(capInsets, _progressBarRenderer->getContentSize());
  if (_scale9Enabled) _progressBarRenderer->setCapInsets(_capInsetsProgressBarRenderer);
}

Node* Slider::getVirtualRenderer() { return _barRenderer; }

Size Slider::getVirtualRendererSize() const { return _barRenderer->getContentSize(); }

void Slider::onSizeChanged() {
  Widget::onSizeChanged();
  // A new size makes both renderers refit at the next adaptRenderers.
  _barRendererAdaptDirty = _progressBarRendererDirty = true;
}

void Slider::adaptRenderers() {
  // Each renderer is refitted only when dirty, and its flag is cleared afterwards.
  if (_barRendererAdaptDirty) {
    barRendererScaleChangedWithSize();
    _barRendererAdaptDirty = false;
  }
  if (_progressBarRendererDirty) {
    progressBarRendererScaleChangedWithSize();
    _progressBarRendererDirty = false;
  }
}

void Slider::barRendererScaleChangedWithSize() {
  // The bar length equals the widget width; setPercent and the touch mapping both read it.
  _barLength = _contentSize.width;
  // Order matters: unify-size wins, then ignore-size keeps the natural scale, then nine-slice
  // stretches through the preferred size, and only otherwise is the image scaled to fit.
  if (_unifySize) {
    _barRenderer->setPreferredSize(_contentSize);
  } else if (_ignoreSize) {
    _barRenderer->setScale(1.0f);
  } else if (_scale9Enabled) {
    _barRenderer->setPreferredSize(_contentSize);
    _barRenderer->setScale(1.0f);
  } else {
    fitToSize(_barRenderer, _barTextureSize, _contentSize);
  }
  placeAtCentre(_barRenderer, _contentSize);
  // Placing the ball again keeps it in step with the new bar length.
  setPercent(_percent);
}

void Slider::progressBarRendererScaleChangedWithSize() {
  if (_unifySize) {
    _progressBarRenderer->setPreferredSize(_contentSize);
  } else if (_ignoreSize) {
    if (!_scale9Enabled) fitToSize(_progressBarRenderer, _progressBarTextureSize, _contentSize);
  } else if (_scale9Enabled) {
    _progressBarRenderer->setPreferredSize(_contentSize);
    _progressBarRenderer->setScale(1.0f);
  } else if (!fitToSize(_progressBarRenderer, _progressBarTextureSize, _contentSize)) {
    return;
  }
  // Placed at the left edge, halfway up, matching the left-middle anchor.
  _progressBarRenderer->setPosition(Vec2(0.0f, _contentSize.height * 0.5f));
  setPercent(_percent);
}

// ----------------------------------------------------------------- percent

void Slider::setMaxPercent(int percent) {
  // Zero or negative values are rejected, which keeps the division in setPercent away from zero.
  if (percent <= 0) {
    KTLOG("Slider::setMaxPercent: %d refused, the maximum must be above 0", percent);
    return;
  }
  _maxPercent = percent;
}

void Slider::setPercent(int percent) {
  // Example: max 100, bar length 200. Percent 150 clamps to 100 and puts the ball at x 200;
  // percent 25 gives ratio 0.25 and a ball at x 50.
  _percent = std::max(std::min(percent, _maxPercent), 0);
  const float ratio = static_cast<float>(static_cast<double>(_percent) / _maxPercent);
  const float position = _barLength * ratio;
  _slidBallRenderer->setPosition(Vec2(position, _contentSize.height * 0.5f));
  // Nine-slice stretches the progress image to the ball's x; otherwise the image is cut to the
  // same fraction of its texture width.
  if (_scale9Enabled)
    _progressBarRenderer->setPreferredSize(Size(position, _contentSize.height));
  else
    cutImageWidth(_progressBarRenderer, _progressBarTextureSize.width * ratio);
}

int Slider::getPercentWithBallPos(const Vec2& point) const {
  // An empty or unfitted bar maps every point to 0.
  if (_barLength <= 0.0f) return 0;
  Vec3 local;
  // The base hit test is used only for its local point, found through the camera that took the
  // touch.
  Widget::hitTest(point, _hittedByCamera, &local);
  // Example: local x 50 on a 200-long bar with max 100 gives 25. Points left of the bar give
  // negatives, which setPercent then clamps to 0.
  const double percent = static_cast<double>(local.x) / _barLength * _maxPercent;
  if (!std::isfinite(percent)) return 0;
  return utils::truncateToInt32(percent);
}

// ------------------------------------------------------------------- touch

bool Slider::hitTest(const Vec2& point, const Camera* camera, Vec3* /*intersection*/) const {
  // The rect is the normal ball sprite's own bounds, so the bar and progress image never claim a
  // touch; the intersection out-parameter is left unused.
  const Size& ball = _slidBallNormalRenderer->getContentSize();
  const Rect rect(0, 0, ball.width, ball.height);
  return isScreenPointInRect(point, camera, _slidBallNormalRenderer->getWorldToNodeTransform(), rect, nullptr);
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
  KeepAlive hold(this);
  const bool hit = Widget::onTouchBegan(touch, event);
  // On a claimed touch the percent jumps to where the touch began before the down event fires.
  if (_hitted) {
    setPercent(getPercentWithBallPos(_touchBeganPosition));
    percentChangedEvent(EventType::ON_SLIDEBALL_DOWN);
  }
  return hit;
}

void Slider::onTouchMoved(Touch* touch, Event* /*event*/) {
  // Moves are not hit-tested again; every move sets the percent from the new location.
  _touchMovePosition = touch->getLocation();
  setPercent(getPercentWithBallPos(_touchMovePosition));
  percentChangedEvent(EventType::ON_PERCENTAGE_CHANGED);
}

void Slider::onTouchEnded(Touch* touch, Event* event) {
  KeepAlive hold(this);
  Widget::onTouchEnded(touch, event);
  // The up event fires after the base class has handled the release.
  percentChangedEvent(EventType::ON_SLIDEBALL_UP);
}

void Slider::onTouchCancelled(Touch* touch, Event* event) {
  KeepAlive hold(this);
  Widget::onTouchCancelled(touch, event);
  percentChangedEvent(EventType::ON_SLIDEBALL_CANCEL);
}

void Slider::percentChangedEvent(EventType type) {
  KeepAlive hold(this);
  // The typed listener gets the real event type; the generic callback gets the percentage-changed
  // code for all four.
  if (_eventCallbackSlider) _eventCallbackSlider(this, type);
  if (_eventCallback) _eventCallback(this, static_cast<int>(EventType::ON_PERCENTAGE_CHANGED));
}

// ------------------------------------------------------------------- looks

void Slider::onPressStateChangedToNormal() {
  _slidBallNormalRenderer->setVisible(true);
  _slidBallPressedRenderer->setVisible(false);
  _slidBallDisabledRenderer->setVisible(false);
  // Returning to normal undoes both the press zoom and any gray shader.
  _slidBallNormalRenderer->setGLProgramState(getNormalGLProgramState());
  _slidBallNormalRenderer->setScaleX(_sliderBallNormalTextureScaleX);
  _slidBallNormalRenderer->setScaleY(_sliderBallNormalTextureScaleY);
}

void Slider::onPressStateChangedToPressed() {
  _slidBallNormalRenderer->setGLProgramState(getNormalGLProgramState());
  if (_isSliderBallPressedTextureLoaded) {
    _slidBallNormalRenderer->setVisible(false);
    _slidBallPressedRenderer->setVisible(true);
    _slidBallDisabledRenderer->setVisible(false);
  } else {
    // Without a pressed texture the ball grows by the zoom scale: base 1.0 plus 0.1 gives 1.1.
    _slidBallNormalRenderer->setScaleX(_sliderBallNormalTextureScaleX + _zoomScale);
    _slidBallNormalRenderer->setScaleY(_sliderBallNormalTextureScaleY + _zoomScale);
  }
}

void Slider::onPressStateChangedToDisabled() {
  if (_isSliderBallDisabledTexturedLoaded) {
    _slidBallNormalRenderer->setVisible(false);
    _slidBallDisabledRenderer->setVisible(true);
  } else {
    // Without a disabled texture the normal ball stays shown with the gray shader.
    _slidBallNormalRenderer->setGLProgramState(getGrayGLProgramState());
    _slidBallNormalRenderer->setVisible(true);
  }
  _slidBallNormalRenderer->setScaleX(_sliderBallNormalTextureScaleX);
  _slidBallNormalRenderer->setScaleY(_sliderBallNormalTextureScaleY);
  _slidBallPressedRenderer->setVisible(false);
}

// ----------------------------------------------------------------- cloning

Widget* Slider::createCloneInstance() { return create(); }

void Slider::copySpecialProperties(Widget* model) {
  auto* source = dynamic_cast<Slider*>(model);
  if (!source) return;
  // Nine-slice is copied first so the texture setup below runs in the right mode.
  copyScale9(source);
  // Setup runs only when copyImage reports that an image was copied.
  if (copyImage(_barRenderer, source->_barRenderer)) setupBarTexture();
  if (copyImage(_progressBarRenderer, source->_progressBarRenderer)) setupProgressBarTexture();
  const std::pair<Sprite*, Sprite*> balls[] = {{_slidBallNormalRenderer, source->_slidBallNormalRenderer},
                                               {_slidBallPressedRenderer, source->_slidBallPressedRenderer},
                                               {_slidBallDisabledRenderer, source->_slidBallDisabledRenderer}};
  for (const auto& [mine, theirs] : balls) {
    // A ball whose source sprite has no sprite frame keeps its own image.
    if (SpriteFrame* frame = theirs->getSpriteFrame()) mine->setSpriteFrame(frame);
    updateChildrenDisplayedRGBA();
  }
  setPercent(source->_percent);
  _maxPercent = source->_maxPercent;
  _isSliderBallPressedTextureLoaded = source->_isSliderBallPressedTextureLoaded;
  _isSliderBallDisabledTexturedLoaded = source->_isSliderBallDisabledTexturedLoaded;
  // Both listeners are copied, so the clone reports to the same callbacks as its source.
  _eventCallbackSlider = source->_eventCallbackSlider;
  _eventCallback = source->_eventCallback;
}

}  // namespace kite::ui
