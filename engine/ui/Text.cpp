/*
 * Provides a text widget that forwards to one label renderer and keeps the widget's size in step
 * with it. Whether a font name names an existing file decides between TTF and system fonts, and
 * that choice steers how later size and glow calls are applied. Calls that can change the label's
 * extent end with updateContentSizeWithLabel. When the widget is not ignoring its size,
 * adaptRenderers wraps the label to the content size and fits it, saving the resulting scale as
 * the base that press states scale from.
 */
#include "ui/Text.h"

#include "foundation/FileUtils.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Utils.h"
#include "text/Label.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
// Registers the "Text" name with the object factory, so text widgets can be created by name.
const ObjectFactory::TInfo kTextType("Text", &Text::createInstance);
}

Text* Text::create() { return createInitialised<Text>(); }

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
  return createInitialised<Text>(textContent, fontName, fontSize);
}

Ref* Text::createInstance() { return create(); }

bool Text::init() { return Widget::init(); }

bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize) {
  if (!Widget::init()) return false;
  // The name comes before the size so setFontSize already knows whether to use the TTF or the
  // system path.
  setFontName(fontName);
  setFontSize(fontSize);
  setString(textContent);
  return true;
}

void Text::setString(const std::string& text) {
  // An unchanged string returns early and skips the relayout.
  if (text == _labelRenderer->getString()) return;
  _labelRenderer->setString(text);
  updateContentSizeWithLabel();
}

const std::string& Text::getString() const { return _labelRenderer->getString(); }

void Text::setFontName(const std::string& name) {
  // An existing file at that path selects TTF; the stored size is truncated, so 12.7 becomes 12.
  if (FileUtils::getInstance()->isFileExist(name)) {
    TTFConfig config = _labelRenderer->getTTFConfig();
    config.fontFilePath = name;
    config.fontSize = utils::truncateToInt32(_fontSize);
    _labelRenderer->setTTFConfig(config);
    _type = Type::TTF;
  } else {
    _labelRenderer->setSystemFontName(name);
    // Leaving TTF for a system font asks the label to refresh its system font.
    if (_type == Type::TTF) _labelRenderer->requestSystemFontRefresh();
    _type = Type::SYSTEM;
  }
  _fontName = name;
  updateContentSizeWithLabel();
}

void Text::setFontSize(float size) {
  if (_type == Type::TTF) {
    TTFConfig config = _labelRenderer->getTTFConfig();
    // TTF sizes are whole numbers, truncated here; system fonts keep the fractional size.
    config.fontSize = utils::truncateToInt32(size);
    _labelRenderer->setTTFConfig(config);
  } else {
    _labelRenderer->setSystemFontSize(size);
  }
  _fontSize = size;
  updateContentSizeWithLabel();
}

void Text::setTextAreaSize(const Size& size) {
  _labelRenderer->setDimensions(size);
  // The area becomes the custom size only when the widget is not ignoring its size.
  if (!_ignoreSize) _customSize = size;
  updateContentSizeWithLabel();
}

const Size& Text::getTextAreaSize() const { return _labelRenderer->getDimensions(); }

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
  // Only the horizontal alignment changes; the vertical one is passed through as it stands.
  _labelRenderer->setAlignment(alignment, _labelRenderer->getVerticalAlignment());
}

TextHAlignment Text::getTextHorizontalAlignment() const { return _labelRenderer->getHorizontalAlignment(); }

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
  _labelRenderer->setAlignment(_labelRenderer->getHorizontalAlignment(), alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const { return _labelRenderer->getVerticalAlignment(); }

void Text::setTextColor(const Color4B& color) { _labelRenderer->setTextColor(color); }

const Color4B& Text::getTextColor() const { return _labelRenderer->getTextColor(); }

void Text::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
  _labelRenderer->enableShadow(color, offset, blurRadius);
}

void Text::enableOutline(const Color4B& color, int outlineSize) {
  _labelRenderer->enableOutline(color, outlineSize);
  updateContentSizeWithLabel();
}

void Text::enableGlow(const Color4B& color) {
  // Glow is applied only to TTF fonts; with a system font the call does nothing.
  if (_type == Type::TTF) _labelRenderer->enableGlow(color);
}

void Text::disableEffect() {
  _labelRenderer->disableEffect();
  updateContentSizeWithLabel();
}

void Text::disableEffect(LabelEffect effect) {
  _labelRenderer->disableEffect(effect);
  // Of the single effects, only the outline changes the label's extent and so triggers a relayout.
  if (effect == LabelEffect::OUTLINE) updateContentSizeWithLabel();
}

Size Text::getAutoRenderSize() {
  Size size = _labelRenderer->getContentSize();
  if (!_ignoreSize) {
    // The natural size is measured with the wrapping cleared, then the wrapping is restored to the
    // content size.
    _labelRenderer->setDimensions(0, 0);
    size = _labelRenderer->getContentSize();
    _labelRenderer->setDimensions(_contentSize);
  }
  return size;
}

void Text::adaptRenderers() {
  if (!_labelRendererAdaptDirty) return;
  // The flag is cleared first, so each change refits the label only once.
  _labelRendererAdaptDirty = false;
  if (_ignoreSize) {
    // Ignoring size lays the label out unwrapped at scale 1, centred, and resets the base scale to
    // 1.
    _labelRenderer->setDimensions(0, 0);
    _labelRenderer->setScale(1.0f);
    _normalScaleValueX = _normalScaleValueY = 1.0f;
    placeAtCentre(_labelRenderer, _contentSize);
    return;
  }
  _labelRenderer->setDimensions(_contentSize);
  // The base scale is saved only when fitLabel succeeds; otherwise the previous one is kept.
  if (!fitLabel()) return;
  _normalScaleValueX = _labelRenderer->getScaleX();
  _normalScaleValueY = _labelRenderer->getScaleY();
}

void Text::onPressStateChangedToNormal() {
  if (!_touchScaleChangeEnabled) return;
  _labelRenderer->setScaleX(_normalScaleValueX);
  _labelRenderer->setScaleY(_normalScaleValueY);
}

void Text::onPressStateChangedToPressed() {
  if (!_touchScaleChangeEnabled) return;
  // Pressing adds the offset to the base scale on both axes.
  _labelRenderer->setScaleX(_normalScaleValueX + _onSelectedScaleOffset);
  _labelRenderer->setScaleY(_normalScaleValueY + _onSelectedScaleOffset);
}

Widget* Text::createCloneInstance() { return Text::create(); }

void Text::copySpecialProperties(Widget* model) {
  auto* text = dynamic_cast<Text*>(model);
  if (!text) return;
  // The name comes before the size, as in init, so the size takes the TTF or system path that
  // matches.
  setFontName(text->_fontName);
  setFontSize(text->_fontSize);
  setTextColor(text->getTextColor());
  setString(text->getString());
  setTouchScaleChangeEnabled(text->_touchScaleChangeEnabled);
  setTextHorizontalAlignment(text->getTextHorizontalAlignment());
  setTextVerticalAlignment(text->getTextVerticalAlignment());
  setTextAreaSize(text->getTextAreaSize());
  // The content size is copied last so the relayouts from the setters above cannot overwrite it.
  setContentSize(text->getContentSize());
}

}  // namespace kite::ui
