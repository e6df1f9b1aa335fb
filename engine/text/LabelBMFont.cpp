/*
 * Wraps a Label set up for a bitmap font in a node that forwards text, alignment, width, colour,
 * blend and letter calls to that child. After each call that can change the layout, copyLabelSize
 * copies the child's content size onto this node, and getContentSize recopies it on every read, so
 * this node's size follows the label even though the label rebuilds lazily. The constructor
 * creates and retains the child, so _label stays usable for the wrapper's whole life even after it
 * leaves the child list, and the destructor drops that hold.
 */
#include "text/LabelBMFont.h"

#include <new>

#include "foundation/StringUtils.h"
#include "text/Label.h"

namespace kite {

// Returns a wrapper whose label has no font yet; initWithString or setFntFile must give it one
// before it shows text.
LabelBMFont* LabelBMFont::create() {
  auto* label = new (std::nothrow) LabelBMFont();
  if (label) label->autorelease();
  return label;
}

// On a failed init the wrapper is deleted outright, not autoreleased, and null is returned.
LabelBMFont* LabelBMFont::create(const std::string& str, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset) {
  auto* label = new (std::nothrow) LabelBMFont();
  if (label && label->initWithString(str, fntFile, width, alignment, imageOffset)) {
    label->autorelease();
    return label;
  }
  delete label;
  return nullptr;
}

LabelBMFont::LabelBMFont() {
  _label = Label::create();
  // Held: a script may take the child away (removeAllChildren).
  _label->retain();
  // The child is anchored at its bottom-left corner, while the wrapper itself is anchored at its
  // middle.
  _label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  addChild(_label);
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  // Cascading makes opacity set on the wrapper reach the label child.
  _cascadeOpacityEnabled = true;
}

// Balances the retain in the constructor; removing the child from the node tree is separate from
// this.
LabelBMFont::~LabelBMFont() { _label->release(); }

bool LabelBMFont::initWithString(const std::string& str, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset) {
  // The font is loaded first: on failure nothing else is recorded or set, and create deletes the
  // wrapper.
  if (!_label->setBMFontFilePath(fntFile, imageOffset)) return false;
  _fntFile = fntFile;
  _label->setMaxLineWidth(width);
  // Only the horizontal alignment changes; the label's current vertical alignment is passed back
  // unchanged.
  _label->setAlignment(alignment, _label->getVerticalAlignment());
  _label->setString(str);
  // Reading the label's content size measures it, which rebuilds a dirty label, so the copied size
  // already reflects the new string.
  copyLabelSize();
  return true;
}

// Calls Node's setter directly, so only this node's cached _contentSize changes.
void LabelBMFont::copyLabelSize() { Node::setContentSize(_label->getContentSize()); }

void LabelBMFont::setString(const std::string& newString) {
  _label->setString(newString);
  copyLabelSize();
}

const std::string& LabelBMFont::getString() const { return _label->getString(); }

void LabelBMFont::setAlignment(TextHAlignment alignment) {
  _label->setAlignment(alignment, _label->getVerticalAlignment());
  copyLabelSize();
}

void LabelBMFont::setWidth(float width) {
  // The width becomes the label's max line width; alignText wraps by word only when it is above 0
  // and breaking without spaces is off.
  _label->setMaxLineWidth(width);
  copyLabelSize();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
  _label->setLineBreakWithoutSpace(breakWithoutSpace);
  copyLabelSize();
}

void LabelBMFont::setFntFile(const std::string& fntFile, const Vec2& imageOffset) {
  // An unchanged path returns early, so a new imageOffset alone does not reload the font; no size
  // copy happens here, but the next getContentSize recopies it.
  if (fntFile == _fntFile) return;
  _fntFile = fntFile;
  _label->setBMFontFilePath(fntFile, imageOffset);
}

void LabelBMFont::setOpacityModifyRGB(bool isOpacityModifyRGB) {
  _label->setOpacityModifyRGB(isOpacityModifyRGB);
  // _children holds _label while it is still a child, so every child the wrapper has receives the
  // flag, the label included.
  for (Node* child : _children) child->setOpacityModifyRGB(isOpacityModifyRGB);
}

bool LabelBMFont::isOpacityModifyRGB() const { return _label->isOpacityModifyRGB(); }

// The colour goes only to the label; the wrapper's own colour stays as it was.
void LabelBMFont::setColor(const Color3B& color) { _label->setColor(color); }

Sprite* LabelBMFont::getLetter(int index) { return _label->getLetter(index); }

// Tags are read as letter indices, so other children cannot be found by tag through this call.
Node* LabelBMFont::getChildByTag(int tag) const { return _label->getLetter(tag); }

void LabelBMFont::setBlendFunc(const BlendFunc& blendFunc) { _label->setBlendFunc(blendFunc); }

const BlendFunc& LabelBMFont::getBlendFunc() const { return _label->getBlendFunc(); }

const Size& LabelBMFont::getContentSize() const {
  // const_cast lets every read refresh the cached size from the label, including reads made
  // through a const wrapper.
  const_cast<LabelBMFont*>(this)->copyLabelSize();
  return _contentSize;
}

// Uses Node's bounding box, built from the wrapper's own transform and content size rather than
// from Label's override.
Rect LabelBMFont::getBoundingBox() const { return Node::getBoundingBox(); }

std::string LabelBMFont::getDescription() const {
  return StringUtils::format("<LabelBMFont | Tag = %d, Label = '%s'>", _tag, _label->getString().c_str());
}

}  // namespace kite
