/*
 * Keeps one sprite per Image slot and draws the widget from them. Loading an image marks its slot
 * dirty. adaptRenderers later fits each dirty sprite to the content size, or to scale 1 when the
 * size is ignored. The background's fitted scale is stored so the press-state callbacks can zoom
 * the box and restore it. Those callbacks switch which sprites are visible, based on the selected
 * flag and on which optional textures have been loaded.
 */
#include "ui/AbstractCheckButton.h"

#include "nodes/Sprite.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

AbstractCheckButton::AbstractCheckButton() { setTouchEnabled(true); }

bool AbstractCheckButton::init() {
  if (!Widget::init()) return false;
  // _isSelected starts true, so this call gets past setSelected's early return and really hides
  // the cross.
  setSelected(false);
  return true;
}

bool AbstractCheckButton::init(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled, TextureResType texType) {
  // The qualified call runs this class's init() even when a subclass overrides it.
  if (!AbstractCheckButton::init()) return false;
  loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
  return true;
}

void AbstractCheckButton::initRenderer() {
  // All five sprites are created up front, so every _renderers slot is non-null after this.
  for (HeldRenderer<Sprite>& renderer : _renderers) {
    renderer = Sprite::create();
    addProtectedChild(renderer, -1, -1);
  }
}

void AbstractCheckButton::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                                       const std::string& cross, const std::string& backGroundDisabled,
                                       const std::string& frontCrossDisabled, TextureResType texType) {
  loadTextureBackGround(backGround, texType);
  loadTextureBackGroundSelected(backGroundSelected, texType);
  loadTextureFrontCross(cross, texType);
  loadTextureBackGroundDisabled(backGroundDisabled, texType);
  loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

void AbstractCheckButton::loadTextureBackGround(const std::string& backGround, TextureResType texType) {
  // An empty name keeps the current texture and the current content size.
  if (backGround.empty()) return;
  loadImage(_renderers[BACKGROUND], backGround, texType);
  updateChildrenDisplayedRGBA();
  // Only the background sets the widget's content size; the other four images are later fitted to
  // that size.
  updateContentSizeWithTextureSize(_renderers[BACKGROUND]->getContentSize());
  _adaptDirty[BACKGROUND] = true;
}

void AbstractCheckButton::loadTextureBackGround(SpriteFrame* frame) {
  _renderers[BACKGROUND]->setSpriteFrame(frame);
  updateChildrenDisplayedRGBA();
  updateContentSizeWithTextureSize(_renderers[BACKGROUND]->getContentSize());
  _adaptDirty[BACKGROUND] = true;
}

void AbstractCheckButton::loadSecondaryImage(Image image, const std::string& name, TextureResType texType) {
  if (name.empty()) return;
  loadImage(_renderers[image], name, texType);
  updateChildrenDisplayedRGBA();
  _adaptDirty[image] = true;
  // These flags turn on the image-swap paths in the pressed and disabled states. FRONT_CROSS needs
  // no flag because its visibility follows _isSelected.
  if (image == BACKGROUND_SELECTED) _isBackgroundSelectedTextureLoaded = true;
  if (image == BACKGROUND_DISABLED) _isBackgroundDisabledTextureLoaded = true;
  if (image == FRONT_CROSS_DISABLED) _isFrontCrossDisabledTextureLoaded = true;
}

void AbstractCheckButton::loadTextureBackGroundSelected(const std::string& name, TextureResType texType) {
  loadSecondaryImage(BACKGROUND_SELECTED, name, texType);
}

void AbstractCheckButton::loadTextureFrontCross(const std::string& name, TextureResType texType) {
  loadSecondaryImage(FRONT_CROSS, name, texType);
}

void AbstractCheckButton::loadTextureBackGroundDisabled(const std::string& name, TextureResType texType) {
  loadSecondaryImage(BACKGROUND_DISABLED, name, texType);
}

void AbstractCheckButton::loadTextureFrontCrossDisabled(const std::string& name, TextureResType texType) {
  loadSecondaryImage(FRONT_CROSS_DISABLED, name, texType);
}

void AbstractCheckButton::setSelected(bool selected) {
  // An unchanged value does nothing. No select-changed event is dispatched from here.
  if (selected == _isSelected) return;
  _isSelected = selected;
  _renderers[FRONT_CROSS]->setVisible(selected);
}

Node* AbstractCheckButton::getVirtualRenderer() { return _renderers[BACKGROUND]; }

Size AbstractCheckButton::getVirtualRendererSize() const { return _renderers[BACKGROUND]->getContentSize(); }

void AbstractCheckButton::onSizeChanged() {
  Widget::onSizeChanged();
  // Every sprite is fitted to _contentSize, so a resize invalidates all five.
  for (bool& dirty : _adaptDirty) dirty = true;
}

void AbstractCheckButton::fitImage(Image image) {
  Sprite* renderer = _renderers[image];
  const bool background = image == BACKGROUND;
  // The scale read back from the background here is what scaleBox restores or zooms from in the
  // press states. When fitToSize fails, the sprite is not centred and the stored scale falls back
  // to 1.
  if (_ignoreSize) {
    renderer->setScale(1.0f);
    if (background) _backgroundTextureScaleX = _backgroundTextureScaleY = 1.0f;
  } else if (!fitToSize(renderer, renderer->getContentSize(), _contentSize)) {
    if (background) _backgroundTextureScaleX = _backgroundTextureScaleY = 1.0f;
    return;
  } else if (background) {
    _backgroundTextureScaleX = renderer->getScaleX();
    _backgroundTextureScaleY = renderer->getScaleY();
  }
  placeAtCentre(renderer, _contentSize);
}

void AbstractCheckButton::adaptRenderers() {
  for (int image = 0; image < IMAGE_COUNT; ++image) {
    if (!_adaptDirty[image]) continue;
    fitImage(static_cast<Image>(image));
    // Cleared after fitting, so later passes skip this image until a load, resize or state change
    // marks it again.
    _adaptDirty[image] = false;
  }
}

void AbstractCheckButton::setBoxProgram(bool gray) {
  GLProgramState* state = gray ? getGrayGLProgramState() : getNormalGLProgramState();
  _renderers[BACKGROUND]->setGLProgramState(state);
  _renderers[FRONT_CROSS]->setGLProgramState(state);
}

void AbstractCheckButton::scaleBox(float scaleX, float scaleY) {
  for (Sprite* renderer : {getRendererBackground(), getRendererFrontCross()}) {
    renderer->setScaleX(scaleX);
    renderer->setScaleY(scaleY);
  }
}

void AbstractCheckButton::onPressStateChangedToNormal() {
  _renderers[BACKGROUND]->setVisible(true);
  _renderers[BACKGROUND_SELECTED]->setVisible(false);
  _renderers[BACKGROUND_DISABLED]->setVisible(false);
  _renderers[FRONT_CROSS_DISABLED]->setVisible(false);
  setBoxProgram(false);
  // Undoes any zoom from the pressed state, because scaleBox gave the cross the background's
  // scale.
  scaleBox(_backgroundTextureScaleX, _backgroundTextureScaleY);
  if (_isSelected) {
    _renderers[FRONT_CROSS]->setVisible(true);
    // scaleBox gave the cross the background's scale, so the cross is marked for refitting against
    // its own texture.
    _adaptDirty[FRONT_CROSS] = true;
  }
}

void AbstractCheckButton::onPressStateChangedToPressed() {
  setBoxProgram(false);
  if (!_isBackgroundSelectedTextureLoaded) {
    // Zoom is additive: a background scale of 1.5 with _zoomScale 0.1 makes both box sprites 1.6.
    // Visibility is left as it was.
    scaleBox(_backgroundTextureScaleX + _zoomScale, _backgroundTextureScaleY + _zoomScale);
    return;
  }
  _renderers[BACKGROUND]->setVisible(false);
  _renderers[BACKGROUND_SELECTED]->setVisible(true);
  _renderers[BACKGROUND_DISABLED]->setVisible(false);
  _renderers[FRONT_CROSS_DISABLED]->setVisible(false);
}

void AbstractCheckButton::onPressStateChangedToDisabled() {
  // The disabled images replace the normal ones only when both are loaded. Otherwise the box keeps
  // its current visibility and is drawn gray.
  if (_isBackgroundDisabledTextureLoaded && _isFrontCrossDisabledTextureLoaded) {
    _renderers[BACKGROUND]->setVisible(false);
    _renderers[BACKGROUND_DISABLED]->setVisible(true);
  } else {
    setBoxProgram(true);
  }
  // The normal cross is always hidden while disabled. A selected widget shows FRONT_CROSS_DISABLED
  // instead, whether or not that texture was loaded.
  _renderers[BACKGROUND_SELECTED]->setVisible(false);
  _renderers[FRONT_CROSS]->setVisible(false);
  scaleBox(_backgroundTextureScaleX, _backgroundTextureScaleY);
  if (_isSelected) {
    _renderers[FRONT_CROSS_DISABLED]->setVisible(true);
    _adaptDirty[FRONT_CROSS_DISABLED] = true;
  }
}

void AbstractCheckButton::copySpecialProperties(Widget* model) {
  auto* source = dynamic_cast<AbstractCheckButton*>(model);
  // A model that is not a check button is ignored.
  if (!source) return;
  // Uses the frame overload so the content size follows the copied background.
  if (SpriteFrame* frame = source->_renderers[BACKGROUND]->getSpriteFrame()) loadTextureBackGround(frame);
  for (int image = BACKGROUND_SELECTED; image < IMAGE_COUNT; ++image) {
    // A source slot with no frame leaves this widget's sprite unchanged, but the slot is still
    // marked for refitting.
    if (SpriteFrame* frame = source->_renderers[image]->getSpriteFrame()) _renderers[image]->setSpriteFrame(frame);
    updateChildrenDisplayedRGBA();
    _adaptDirty[image] = true;
  }
  setSelected(source->_isSelected);
  _zoomScale = source->_zoomScale;
  _backgroundTextureScaleX = source->_backgroundTextureScaleX;
  _backgroundTextureScaleY = source->_backgroundTextureScaleY;
  // The loaded flags are copied after the frames so the press states choose the same paths as the
  // source.
  _isBackgroundSelectedTextureLoaded = source->_isBackgroundSelectedTextureLoaded;
  _isBackgroundDisabledTextureLoaded = source->_isBackgroundDisabledTextureLoaded;
  _isFrontCrossDisabledTextureLoaded = source->_isFrontCrossDisabledTextureLoaded;
}

}  // namespace kite::ui
