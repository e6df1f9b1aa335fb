/*
 * Presents a system-font label as a node that owns one Label child and forwards its text, font,
 * alignment, dimensions and effect settings to that child. Each setter that can change the child's
 * size sets _contentDirty. visit then copies the child's content size onto this node before
 * drawing. getContentSize and getBoundingBox copy the size on every call, so they reflect the
 * child even between frames. The factories allocate with nothrow, return null only when allocation
 * fails, and autorelease what they return.
 */
#include "text/LabelTTF.h"

#include <new>

#include "foundation/StringUtils.h"
#include "foundation/Utils.h"
#include "text/Label.h"

namespace kite {

// Performs no init, so the result holds the constructor's empty child label.
LabelTTF* LabelTTF::create() {
  auto* label = new (std::nothrow) LabelTTF();
  if (label) label->autorelease();
  return label;
}

// Returns null only when allocation fails, since initWithString always returns true.
LabelTTF* LabelTTF::create(const std::string& string, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
  auto* label = new (std::nothrow) LabelTTF();
  if (!label) return nullptr;
  label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
  label->autorelease();
  return label;
}

LabelTTF* LabelTTF::createWithFontDefinition(const std::string& string, FontDefinition& textDefinition) {
  auto* label = new (std::nothrow) LabelTTF();
  if (!label) return nullptr;
  label->initWithStringAndTextDefinition(string, textDefinition);
  label->autorelease();
  return label;
}

// The child is anchored bottom-left and added at once, so every LabelTTF has it from construction.
// Cascading makes colour and opacity set on this node reach the child.
LabelTTF::LabelTTF() {
  _renderLabel = Label::create();
  _renderLabel->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  addChild(_renderLabel);
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  _cascadeColorEnabled = true;
  _cascadeOpacityEnabled = true;
}

LabelTTF::~LabelTTF() = default;

bool LabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
  _renderLabel->setString(string);
  _renderLabel->setSystemFontSize(fontSize);
  _renderLabel->setDimensions(dimensions.width, dimensions.height);
  _renderLabel->setAlignment(hAlignment, vAlignment);
  _renderLabel->setSystemFontName(fontName);
  // The size copy waits for the next visit or size query.
  _contentDirty = true;
  return true;
}

bool LabelTTF::initWithStringAndTextDefinition(const std::string& string, FontDefinition& textDefinition) {
  _renderLabel->setFontDefinition(textDefinition);
  _renderLabel->setString(string);
  _contentDirty = true;
  return true;
}

void LabelTTF::setString(const std::string& string) {
  _renderLabel->setString(string);
  _contentDirty = true;
}

// The reference belongs to the child label.
const std::string& LabelTTF::getString() const { return _renderLabel->getString(); }

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment) {
  _renderLabel->setAlignment(alignment, _renderLabel->getVerticalAlignment());
  _contentDirty = true;
}

TextHAlignment LabelTTF::getHorizontalAlignment() const { return _renderLabel->getHorizontalAlignment(); }

void LabelTTF::setVerticalAlignment(TextVAlignment verticalAlignment) {
  _renderLabel->setAlignment(_renderLabel->getHorizontalAlignment(), verticalAlignment);
  _contentDirty = true;
}

TextVAlignment LabelTTF::getVerticalAlignment() const { return _renderLabel->getVerticalAlignment(); }

void LabelTTF::setDimensions(const Size& dim) {
  _renderLabel->setDimensions(dim.width, dim.height);
  _contentDirty = true;
}

const Size& LabelTTF::getDimensions() const { return _renderLabel->getDimensions(); }

void LabelTTF::setFontSize(float fontSize) {
  _renderLabel->setSystemFontSize(fontSize);
  _contentDirty = true;
}

float LabelTTF::getFontSize() const { return _renderLabel->getSystemFontSize(); }

void LabelTTF::setFontName(const std::string& fontName) {
  _renderLabel->setSystemFontName(fontName);
  _contentDirty = true;
}

const std::string& LabelTTF::getFontName() const { return _renderLabel->getSystemFontName(); }

// The shadow is black, with alpha set to opacity × 255 truncated; for example, 0.5 gives 127. The
// blur is also truncated to an int.
void LabelTTF::enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur,
                            bool /*mustUpdateTexture*/) {
  _renderLabel->enableShadow(Color4B(0, 0, 0, utils::truncateTo<uint8_t>(shadowOpacity * 255)), shadowOffset,
                             utils::truncateTo<int>(shadowBlur));
  _contentDirty = true;
}

// Shares one child call with disableStroke, so either one clears whatever disableEffect clears.
void LabelTTF::disableShadow(bool /*mustUpdateTexture*/) {
  _renderLabel->disableEffect();
  _contentDirty = true;
}

void LabelTTF::enableStroke(const Color3B& strokeColor, float strokeSize, bool /*mustUpdateTexture*/) {
  _renderLabel->enableOutline(Color4B(strokeColor), utils::truncateTo<int>(strokeSize));
  _contentDirty = true;
}

void LabelTTF::disableStroke(bool /*mustUpdateTexture*/) {
  _renderLabel->disableEffect();
  _contentDirty = true;
}

// Only the colour changes, so _contentDirty is left as it is.
void LabelTTF::setFontFillColor(const Color3B& tintColor, bool /*mustUpdateTexture*/) {
  _renderLabel->setTextColor(Color4B(tintColor));
}

void LabelTTF::setTextDefinition(const FontDefinition& theDefinition) {
  _renderLabel->setFontDefinition(theDefinition);
  _contentDirty = true;
}

// Refreshes _fontDef from the child and returns a reference to it. The next call overwrites what
// an earlier caller holds.
const FontDefinition& LabelTTF::getTextDefinition() {
  _fontDef = _renderLabel->getFontDefinition();
  return _fontDef;
}

void LabelTTF::setBlendFunc(const BlendFunc& blendFunc) { _renderLabel->setBlendFunc(blendFunc); }

const BlendFunc& LabelTTF::getBlendFunc() const { return _renderLabel->getBlendFunc(); }

// Flipping sets the child's scale to ±1, replacing any other x scale given to the child.
void LabelTTF::setFlippedX(bool flippedX) { _renderLabel->setScaleX(flippedX ? -1.0f : 1.0f); }

void LabelTTF::setFlippedY(bool flippedY) { _renderLabel->setScaleY(flippedY ? -1.0f : 1.0f); }

// A const method that still writes the size, through const_cast. It calls Node::setContentSize
// explicitly, so the node's own stored size is set directly.
void LabelTTF::copyLabelSize() const {
  const_cast<LabelTTF*>(this)->Node::setContentSize(_renderLabel->getContentSize());
}

void LabelTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (_contentDirty) {
    copyLabelSize();
    _contentDirty = false;
  }
  Node::visit(renderer, parentTransform, parentFlags);
}

// Copies on every call, not only when dirty, so changes made straight on getLabel()'s child show
// up as well.
const Size& LabelTTF::getContentSize() const {
  copyLabelSize();
  return _contentSize;
}

Rect LabelTTF::getBoundingBox() const {
  copyLabelSize();
  return Node::getBoundingBox();
}

std::string LabelTTF::getDescription() const {
  return StringUtils::format("<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>",
                             _renderLabel->getSystemFontName().c_str(), _renderLabel->getSystemFontSize(),
                             _renderLabel->getString().c_str());
}

}  // namespace kite
