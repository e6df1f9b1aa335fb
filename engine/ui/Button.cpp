/*
 * Implements a push button with three nine-slice image renderers (normal, pressed, disabled) and a
 * title label that is only made when first needed. Loading an image records its unscaled size and
 * sets a loaded flag and an adapt-dirty flag. adaptRenderers then fits each dirty image to the
 * content size through fitImage and stores the fitted scales. The press-state handlers use those
 * scales as the base for the zoom and restore them afterwards. The content size follows the normal
 * image, or with _unifySize the larger of title and image, and cloning copies images, insets,
 * title and zoom settings.
 */
#include "ui/Button.h"

#include <algorithm>
#include <cctype>

#include "actions/ActionTransform.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Utils.h"
#include "nodes/Sprite.h"
#include "text/Label.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
// Registered at static initialisation so the object factory can build a Button by the name
// "Button" through createInstance.
const ObjectFactory::TInfo kButtonType("Button", &Button::createInstance);
// Length in seconds of each ScaleTo run by scaleOverTime.
constexpr float kZoomActionTime = 0.05f;

// Stops what the node runs and sets its scale at once.
void scaleNow(Node* node, float scaleX, float scaleY) {
  // Stopping first keeps an unfinished ScaleTo from overwriting the scale set right after.
  node->stopAllActions();
  node->setScaleX(scaleX);
  node->setScaleY(scaleY);
}

// Stops what the node runs and scales it over the zoom time.
void scaleOverTime(Node* node, float scaleX, float scaleY) {
  // A new zoom replaces any running one instead of competing with it.
  node->stopAllActions();
  node->runAction(ScaleTo::create(kZoomActionTime, scaleX, scaleY));
}
}  // namespace

Button* Button::create() { return createInitialised<Button>(); }

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
  return createInitialised<Button>(normalImage, selectedImage, disableImage, texType);
}

Ref* Button::createInstance() { return create(); }

// Touch is on from construction, so every button takes touches without further setup.
Button::Button() { setTouchEnabled(true); }

bool Button::init() { return Widget::init(); }

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureResType texType) {
  if (!Widget::init()) return false;
  loadTextures(normalImage, selectedImage, disableImage, texType);
  return true;
}

void Button::initRenderer() {
  // All three renderers start with nine-slice off and sit at z -2, below the title added at -1 in
  // titleRenderer.
  for (HeldRenderer<Scale9Sprite>* renderer : {&_buttonNormalRenderer, &_buttonClickedRenderer, &_buttonDisabledRenderer}) {
    *renderer = Scale9Sprite::create();
    (*renderer)->setScale9Enabled(false);
    addProtectedChild(*renderer, -2, -1);
  }
}

// ------------------------------------------------------------------ images

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
  loadTextureNormal(normal, texType);
  loadTexturePressed(selected, texType);
  loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
  // An empty name leaves the current image, its size and its loaded flag as they were, so
  // loadTextures(normal, "", "") keeps the pressed image unloaded.
  if (normal.empty()) return;
  loadImage(_buttonNormalRenderer, normal, texType);
  setupNormalTexture();
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
  if (selected.empty()) return;
  loadImage(_buttonClickedRenderer, selected, texType);
  setupPressedTexture();
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
  if (disabled.empty()) return;
  loadImage(_buttonDisabledRenderer, disabled, texType);
  setupDisabledTexture();
}

void Button::loadTexturePressed(SpriteFrame* frame) {
  _buttonClickedRenderer->initWithSpriteFrame(frame);
  setupPressedTexture();
}

void Button::loadTextureDisabled(SpriteFrame* frame) {
  _buttonDisabledRenderer->initWithSpriteFrame(frame);
  setupDisabledTexture();
}

void Button::setupNormalTexture() {
  _normalTextureSize = _buttonNormalRenderer->getContentSize();
  // _customSize is reset to the image size, which is what a unified nine-slice button later takes
  // as its content size.
  _customSize = _normalTextureSize;
  updateChildrenDisplayedRGBA();
  // Without _unifySize the content follows the image; with it and no nine-slice, the larger of
  // title and image; with both, the content size is left alone.
  if (!_unifySize)
    updateContentSizeWithTextureSize(_normalTextureSize);
  else if (!_scale9Enabled)
    updateContentSizeWithTextureSize(getNormalSize());
  _normalTextureLoaded = true;
  // The dirty flag makes the next adaptRenderers refit this image to the content size.
  _normalTextureAdaptDirty = true;
}

void Button::setupPressedTexture() {
  _pressedTextureSize = _buttonClickedRenderer->getContentSize();
  updateChildrenDisplayedRGBA();
  _pressedTextureLoaded = true;
  _pressedTextureAdaptDirty = true;
}

void Button::setupDisabledTexture() {
  _disabledTextureSize = _buttonDisabledRenderer->getContentSize();
  updateChildrenDisplayedRGBA();
  _disabledTextureLoaded = true;
  _disabledTextureAdaptDirty = true;
}

// ------------------------------------------------------ nine-slice and size

void Button::setScale9Enabled(bool enabled) {
  // Returning when nothing changes skips the inset reset and the look refresh below.
  if (_scale9Enabled == enabled) return;
  for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer})
    renderer->setScale9Enabled(enabled);
  switchScale9(enabled);
  // The stored insets are pushed to the renderers again, so insets set while nine-slice was off
  // take effect now.
  setCapInsetsNormalRenderer(_capInsetsNormal);
  setCapInsetsPressedRenderer(_capInsetsPressed);
  setCapInsetsDisabledRenderer(_capInsetsDisabled);
  // Clearing the remembered style first means setBright starts from no style when it reapplies the
  // current brightness.
  _brightStyle = BrightStyle::NONE;
  setBright(_bright);
  _normalTextureAdaptDirty = _pressedTextureAdaptDirty = _disabledTextureAdaptDirty = true;
}

void Button::setCapInsets(const Rect& capInsets) {
  setCapInsetsNormalRenderer(capInsets);
  setCapInsetsPressedRenderer(capInsets);
  setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
  // Clamped against the normal image size and kept even with nine-slice off.
  _capInsetsNormal = Helper::restrictCapInsetRect(capInsets, _normalTextureSize);
  if (_scale9Enabled) _buttonNormalRenderer->setCapInsets(_capInsetsNormal);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
  _capInsetsPressed = Helper::restrictCapInsetRect(capInsets, _pressedTextureSize);
  if (_scale9Enabled) _buttonClickedRenderer->setCapInsets(_capInsetsPressed);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
  _capInsetsDisabled = Helper::restrictCapInsetRect(capInsets, _disabledTextureSize);
  if (_scale9Enabled) _buttonDisabledRenderer->setCapInsets(_capInsetsDisabled);
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
  // With _unifySize the ignore flag is not changed; only the content size is recomputed.
  if (_unifySize) {
    updateContentSize();
    return;
  }
  Scale9Widget::ignoreContentAdaptWithSize(ignore);
}

void Button::updateContentSize() {
  if (_unifySize) {
    // ProtectedNode::setContentSize skips this class's path, so onSizeChanged is called by hand to
    // recentre the title and mark the images for refitting.
    ProtectedNode::setContentSize(_scale9Enabled ? _customSize : getNormalSize());
    onSizeChanged();
    return;
  }
  // Without _unifySize the content changes only while size is ignored, then following
  // getVirtualRendererSize.
  if (_ignoreSize) setContentSize(getVirtualRendererSize());
}

Size Button::getNormalSize() const {
  Size title = _titleRenderer ? _titleRenderer->getContentSize() : Size::ZERO;
  Size image = _buttonNormalRenderer ? _buttonNormalRenderer->getContentSize() : Size::ZERO;
  // Each axis separately: a title of 80x20 and an image of 60x30 give 80x30.
  return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

Size Button::getVirtualRendererSize() const {
  if (_unifySize) return getNormalSize();
  // A title-only button (no normal image, non-empty text) takes the title's size; otherwise the
  // recorded normal image size, which stays zero until an image loads.
  if (_titleRenderer && !_normalTextureLoaded && !_titleRenderer->getString().empty())
    return _titleRenderer->getContentSize();
  return _normalTextureSize;
}

Node* Button::getVirtualRenderer() {
  // Not bright always means the disabled renderer; any style but NORMAL or HIGHLIGHT gives
  // nullptr.
  if (!_bright) return _buttonDisabledRenderer;
  switch (_brightStyle) {
    case BrightStyle::NORMAL:
      return _buttonNormalRenderer;
    case BrightStyle::HIGHLIGHT:
      return _buttonClickedRenderer;
    default:
      return nullptr;
  }
}

void Button::onSizeChanged() {
  Widget::onSizeChanged();
  if (_titleRenderer) placeAtCentre(_titleRenderer, _contentSize);
  // A new content size makes all three images stale, so each is refitted on the next
  // adaptRenderers.
  _normalTextureAdaptDirty = _pressedTextureAdaptDirty = _disabledTextureAdaptDirty = true;
}

void Button::fitImage(Scale9Sprite* renderer, const Size& textureSize, float* scaleX, float* scaleY) {
  // A null output pointer is skipped, which lets the disabled image be fitted without keeping its
  // scale.
  auto store = [&](float x, float y) {
    if (scaleX) *scaleX = x;
    if (scaleY) *scaleY = y;
  };
  // Ignoring size without _unifySize: a plain image is reset to scale 1, while a nine-slice image
  // keeps its scale and stored values and is only recentred.
  if (_ignoreSize && !_unifySize) {
    if (!_scale9Enabled) {
      renderer->setScale(1.0f);
      store(1.0f, 1.0f);
    }
  } else if (_scale9Enabled) {
    renderer->setPreferredSize(_contentSize);
    renderer->setScale(1.0f);
    store(1.0f, 1.0f);
  } else if (fitToSize(renderer, textureSize, _contentSize)) {
    store(renderer->getScaleX(), renderer->getScaleY());
  } else {
    return;
  }
  placeAtCentre(renderer, _contentSize);
}

void Button::adaptRenderers() {
  // Each image is refitted once per change; the flags are set by image loads, size changes and
  // nine-slice switches.
  if (_normalTextureAdaptDirty) {
    fitImage(_buttonNormalRenderer, _normalTextureSize, &_normalTextureScaleXInSize, &_normalTextureScaleYInSize);
    _normalTextureAdaptDirty = false;
  }
  if (_pressedTextureAdaptDirty) {
    fitImage(_buttonClickedRenderer, _pressedTextureSize, &_pressedTextureScaleXInSize,
             &_pressedTextureScaleYInSize);
    _pressedTextureAdaptDirty = false;
  }
  if (_disabledTextureAdaptDirty) {
    fitImage(_buttonDisabledRenderer, _disabledTextureSize, nullptr, nullptr);
    _disabledTextureAdaptDirty = false;
  }
}

// ------------------------------------------------------------------- looks

void Button::onPressStateChangedToNormal() {
  _buttonNormalRenderer->setVisible(true);
  _buttonClickedRenderer->setVisible(false);
  _buttonDisabledRenderer->setVisible(false);
  _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);
  // With a pressed image and the press action off, scales are left untouched, since the pressed
  // handler did not zoom them either.
  if (_pressedTextureLoaded) {
    if (!_pressedActionEnabled) return;
    scaleNow(_buttonNormalRenderer, _normalTextureScaleXInSize, _normalTextureScaleYInSize);
    scaleNow(_buttonClickedRenderer, _pressedTextureScaleXInSize, _pressedTextureScaleYInSize);
    if (_titleRenderer) {
      // A unified title eases back to scale 1 over the zoom time; otherwise it snaps back.
      if (_unifySize)
        scaleOverTime(_titleRenderer, 1.0f, 1.0f);
      else
        scaleNow(_titleRenderer, 1.0f, 1.0f);
    }
    return;
  }
  // Without a pressed image, the normal image and title always snap back, undoing the zoom applied
  // on press regardless of _pressedActionEnabled.
  scaleNow(_buttonNormalRenderer, _normalTextureScaleXInSize, _normalTextureScaleYInSize);
  if (_titleRenderer) scaleNow(_titleRenderer, 1.0f, 1.0f);
}

void Button::onPressStateChangedToPressed() {
  _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);
  if (_pressedTextureLoaded) {
    _buttonNormalRenderer->setVisible(false);
    _buttonClickedRenderer->setVisible(true);
    _buttonDisabledRenderer->setVisible(false);
    if (!_pressedActionEnabled) return;
    // The zoom is added to the fitted scale, not multiplied: a fitted 1.0 with a zoom of 0.1 gives
    // 1.1 on both axes.
    const float zoomX = _pressedTextureScaleXInSize + _zoomScale;
    const float zoomY = _pressedTextureScaleYInSize + _zoomScale;
    // The hidden normal image is stopped and set to the zoom at once, while the visible pressed
    // image animates to it.
    _buttonNormalRenderer->stopAllActions();
    scaleOverTime(_buttonClickedRenderer, zoomX, zoomY);
    _buttonNormalRenderer->setScaleX(zoomX);
    _buttonNormalRenderer->setScaleY(zoomY);
    if (_titleRenderer) scaleOverTime(_titleRenderer, 1.0f + _zoomScale, 1.0f + _zoomScale);
    return;
  }
  // Without a pressed image the normal image zooms immediately whether or not the press action is
  // on: a fitted 0.5 with zoom 0.1 becomes 0.6.
  _buttonNormalRenderer->setVisible(true);
  _buttonClickedRenderer->setVisible(true);
  _buttonDisabledRenderer->setVisible(false);
  scaleNow(_buttonNormalRenderer, _normalTextureScaleXInSize + _zoomScale, _normalTextureScaleYInSize + _zoomScale);
  if (_titleRenderer) scaleNow(_titleRenderer, 1.0f + _zoomScale, 1.0f + _zoomScale);
}

void Button::onPressStateChangedToDisabled() {
  // The disabled image is shown if loaded; otherwise a loaded normal image is drawn gray, and with
  // neither the normal renderer's visibility stays as it was.
  if (_disabledTextureLoaded) {
    _buttonNormalRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(true);
  } else if (_normalTextureLoaded) {
    _buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
  }
  _buttonClickedRenderer->setVisible(false);
  // Normal and pressed images go back to their fitted scales, dropping any zoom.
  _buttonNormalRenderer->setScaleX(_normalTextureScaleXInSize);
  _buttonNormalRenderer->setScaleY(_normalTextureScaleYInSize);
  _buttonClickedRenderer->setScaleX(_pressedTextureScaleXInSize);
  _buttonClickedRenderer->setScaleY(_pressedTextureScaleYInSize);
}

// ------------------------------------------------------------------- title

Label* Button::titleRenderer() {
  if (!_titleRenderer) {
    // Centre-anchored so placeAtCentre puts its middle at the button's centre, at z -1 above the
    // images.
    _titleRenderer = Label::create();
    _titleRenderer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    addProtectedChild(_titleRenderer, -1, -1);
  }
  return _titleRenderer;
}

void Button::setTitleText(const std::string& text) {
  // An unchanged text returns early; an empty text on a button with no title also matches "" and
  // makes no label.
  if (text == getTitleText()) return;
  titleRenderer()->setString(text);
  // Reapplies the stored size (10 by default) so a newly made label matches the button's font
  // size.
  setTitleFontSize(static_cast<float>(_fontSize));
  updateContentSize();
}

std::string Button::getTitleText() const { return _titleRenderer ? _titleRenderer->getString() : std::string(); }

void Button::setTitleColor(const Color3B& color) { titleRenderer()->setTextColor(Color4B(color)); }

Color3B Button::getTitleColor() const {
  return _titleRenderer ? Color3B(_titleRenderer->getTextColor()) : Color3B::WHITE;
}

void Button::setTitleFontSize(float size) {
  Label* title = titleRenderer();
  // Stored as an integer, so getTitleFontSize returns the truncated value.
  _fontSize = utils::truncateToInt32(size);
  if (_type == FontType::TTF) {
    TTFConfig config = title->getTTFConfig();
    config.fontSize = _fontSize;
    title->setTTFConfig(config);
  } else if (_type == FontType::SYSTEM) {
    title->setSystemFontSize(static_cast<float>(_fontSize));
  }
  // A bitmap font gets neither the size nor a content-size update.
  if (_type != FontType::BMFONT) updateContentSize();
}

void Button::setTitleFontName(const std::string& fontName) {
  Label* title = titleRenderer();
  // Whether the file exists decides between a font file and a system font name.
  if (FileUtils::getInstance()->isFileExist(fontName)) {
    std::string lower = fontName;
    // Lower-cased copy so ".FNT" also matches; the match is anywhere in the name, so "a.fnt.ttf"
    // counts as a bitmap font.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find(".fnt") != std::string::npos) {
      title->setBMFontFilePath(fontName, Vec2::ZERO);
      _type = FontType::BMFONT;
    } else {
      TTFConfig config = title->getTTFConfig();
      config.fontFilePath = fontName;
      config.fontSize = _fontSize;
      title->setTTFConfig(config);
      _type = FontType::TTF;
    }
  } else {
    title->setSystemFontName(fontName);
    // A system font refresh is requested only when leaving a TrueType font.
    if (_type == FontType::TTF) title->requestSystemFontRefresh();
    title->setSystemFontSize(static_cast<float>(_fontSize));
    _type = FontType::SYSTEM;
  }
  updateContentSize();
}

std::string Button::getTitleFontName() const {
  // Empty when the button has no title.
  if (!_titleRenderer) return "";
  switch (_type) {
    case FontType::TTF:
      return _titleRenderer->getTTFConfig().fontFilePath;
    case FontType::BMFONT:
      return _titleRenderer->getBMFontFilePath();
    default:
      return _titleRenderer->getSystemFontName();
  }
}

void Button::setTitleAlignment(TextHAlignment hAlignment) {
  Label* title = titleRenderer();
  // Keeps the label's current vertical alignment.
  title->setAlignment(hAlignment, title->getVerticalAlignment());
}

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
  titleRenderer()->setAlignment(hAlignment, vAlignment);
}

// ----------------------------------------------------------------- cloning

Widget* Button::createCloneInstance() { return create(); }

void Button::copySpecialProperties(Widget* model) {
  // A model that is not a Button is ignored.
  auto* source = dynamic_cast<Button*>(model);
  if (!source) return;
  // Nine-slice state is copied before the images and insets that depend on it.
  copyScale9(source);
  // The normal image runs through setupNormalTexture only when copyImage reports that it copied
  // one.
  if (copyImage(_buttonNormalRenderer, source->_buttonNormalRenderer)) setupNormalTexture();
  if (Sprite* image = source->_buttonClickedRenderer->getSprite()) loadTexturePressed(image->getSpriteFrame());
  if (Sprite* image = source->_buttonDisabledRenderer->getSprite()) loadTextureDisabled(image->getSpriteFrame());
  // Insets are copied after the images so they are clamped against the new image sizes.
  setCapInsetsNormalRenderer(source->_capInsetsNormal);
  setCapInsetsPressedRenderer(source->_capInsetsPressed);
  setCapInsetsDisabledRenderer(source->_capInsetsDisabled);
  if (source->_titleRenderer) {
    setTitleText(source->getTitleText());
    // Font name before size: setTitleFontName uses this button's current size, which the next line
    // then replaces.
    setTitleFontName(source->getTitleFontName());
    setTitleFontSize(source->getTitleFontSize());
    setTitleColor(source->getTitleColor());
  }
  setPressedActionEnabled(source->_pressedActionEnabled);
  setZoomScale(source->_zoomScale);
}

}  // namespace kite::ui
