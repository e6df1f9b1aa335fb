#include "ui/RichText.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "foundation/Utils.h"
#include "nodes/Sprite.h"
#include "text/Label.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

bool RichElement::init(int tag, const Color3B& color, uint8_t opacity) {
  _tag = tag;
  _color = color;
  _opacity = opacity;
  return true;
}

namespace {
// A TrueType label when the font name is a file, else a system font.
Label* makeRichLabel(const std::string& text, const std::string& fontName, float fontSize) {
  if (FileUtils::getInstance()->isFileExist(fontName))
    return Label::createWithTTF(text, fontName, fontSize, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
  return Label::createWithSystemFont(text, fontName, fontSize, Size::ZERO, TextHAlignment::LEFT,
                                     TextVAlignment::TOP);
}
}  // namespace

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize) {
  return createInitialised<RichElementText>(tag, color, opacity, text, fontName, fontSize);
}

bool RichElementText::init(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                           const std::string& fontName, float fontSize) {
  RichElement::init(tag, color, opacity);
  _text = text;
  _fontName = fontName;
  _fontSize = fontSize;
  return true;
}

RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity,
                                           const std::string& filePath) {
  return createInitialised<RichElementImage>(tag, color, opacity, filePath);
}

bool RichElementImage::init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath) {
  RichElement::init(tag, color, opacity);
  _filePath = filePath;
  return true;
}

RichElementCustomNode::~RichElementCustomNode() {
  if (_customNode) _customNode->release();
}

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, uint8_t opacity,
                                                     Node* customNode) {
  return createInitialised<RichElementCustomNode>(tag, color, opacity, customNode);
}

bool RichElementCustomNode::init(int tag, const Color3B& color, uint8_t opacity, Node* customNode) {
  RichElement::init(tag, color, opacity);
  if (customNode) customNode->retain();
  if (_customNode) _customNode->release();
  _customNode = customNode;
  return true;
}

RichText* RichText::create() { return createInitialised<RichText>(); }

RichText::~RichText() { _richElements.clear(); }

bool RichText::init() { return Widget::init(); }

namespace {

// A text run takes its whole advance, trailing spaces included; other nodes
// their content width.
float placedWidth(Node* renderer, RichElement* element) {
  if (element->_type == RichElement::Type::TEXT) return static_cast<Label*>(renderer)->getTextAdvanceWidth();
  return renderer->getContentSize().width;
}

// An element is laid out by its kind: one whose class is not that kind's
// (a bare RichElement) has no kind.
bool richElementHasKind(RichElement* element, const char* caller) {
  bool kind = false;
  switch (element->_type) {
    case RichElement::Type::TEXT: kind = dynamic_cast<RichElementText*>(element) != nullptr; break;
    case RichElement::Type::IMAGE: kind = dynamic_cast<RichElementImage*>(element) != nullptr; break;
    case RichElement::Type::CUSTOM: kind = dynamic_cast<RichElementCustomNode*>(element) != nullptr; break;
  }
  if (!kind) KTLOG("RichText::%s: an element without a kind refused", caller);
  return kind;
}

}  // namespace

void RichText::insertElement(RichElement* element, int index) {
  if (!element || index < 0 || index > static_cast<int>(_richElements.size())) {
    KTLOG("RichText::insertElement: index %d outside 0 ... %zd refused", index, _richElements.size());
    return;
  }
  if (!richElementHasKind(element, "insertElement")) return;
  _richElements.insert(index, element);
  _formatTextDirty = true;
}

void RichText::pushBackElement(RichElement* element) {
  if (!element || !richElementHasKind(element, "pushBackElement")) return;
  _richElements.pushBack(element);
  _formatTextDirty = true;
}

void RichText::removeElement(int index) {
  if (index < 0 || index >= static_cast<int>(_richElements.size())) {
    KTLOG("RichText::removeElement: index %d outside the %zd elements refused", index, _richElements.size());
    return;
  }
  _richElements.erase(index);
  _formatTextDirty = true;
}

void RichText::removeElement(RichElement* element) {
  if (_richElements.getIndex(element) < 0) return;
  _richElements.eraseObject(element);
  _formatTextDirty = true;
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
  if (_ignoreSize == ignore) return;
  _formatTextDirty = true;
  Widget::ignoreContentAdaptWithSize(ignore);
}

void RichText::formatText() {
  if (!_formatTextDirty) return;
  removeAllProtectedChildren();
  _elementRenders.clear();
  addNewLine();
  for (RichElement* element : _richElements) {
    if (_ignoreSize) {
      Node* renderer = nullptr;
      switch (element->_type) {
        case RichElement::Type::TEXT: {
          auto* text = static_cast<RichElementText*>(element);
          renderer = makeRichLabel(text->_text, text->_fontName, text->_fontSize);
          break;
        }
        case RichElement::Type::IMAGE:
          renderer = Sprite::create(static_cast<RichElementImage*>(element)->_filePath);
          break;
        case RichElement::Type::CUSTOM:
          renderer = static_cast<RichElementCustomNode*>(element)->_customNode;
          break;
      }
      if (!renderer) continue;
      renderer->setColor(element->_color);
      renderer->setOpacity(element->_opacity);
      pushToContainer(renderer, placedWidth(renderer, element));
    } else {
      switch (element->_type) {
        case RichElement::Type::TEXT: {
          auto* text = static_cast<RichElementText*>(element);
          handleTextRenderer(text->_text, text->_fontName, text->_fontSize, text->_color, text->_opacity);
          break;
        }
        case RichElement::Type::IMAGE:
          if (Sprite* image = Sprite::create(static_cast<RichElementImage*>(element)->_filePath))
            handleCustomRenderer(image);
          break;
        case RichElement::Type::CUSTOM:
          if (Node* node = static_cast<RichElementCustomNode*>(element)->_customNode) handleCustomRenderer(node);
          break;
      }
    }
  }
  formarRenderers();
  _formatTextDirty = false;
}

// A run overflowing the line keeps the share of its characters that fits and
// goes on with the rest on the next line. One label measures the whole run;
// after a cut the rest's width is that width less the part placed, and a
// label of the rest is made only when the rest looks short enough to fit, so
// the lines cost work in proportion to their characters. A run fits by its
// glyphs' width; what follows it starts after its advance.
void RichText::handleTextRenderer(const std::string& text, const std::string& fontName, float fontSize,
                                  const Color3B& color, uint8_t opacity) {
  auto place = [&](Label* label) {
    label->setColor(color);
    label->setOpacity(opacity);
    const float advance = label->getTextAdvanceWidth();
    pushToContainer(label, advance);
    _leftSpaceWidth -= advance - label->getContentSize().width;
  };
  Label* restLabel = makeRichLabel(text, fontName, fontSize);
  if (!restLabel) return;
  float width = restLabel->getContentSize().width;
  // Byte offsets of the characters; the last entry ends the run. An ill-formed
  // run counts no characters and is never cut.
  const long count = StringUtils::getCharacterCountInUTF8String(text);
  std::vector<size_t> starts;
  starts.reserve(static_cast<size_t>(count) + 1);
  for (size_t at = 0; starts.size() < static_cast<size_t>(count);
       at += static_cast<size_t>(getUTF8SequenceLength(static_cast<unsigned char>(text[at]))))
    starts.push_back(at);
  starts.push_back(text.size());
  long first = 0;  // the first character not placed yet
  for (;;) {
    const long rest = count - first;
    if (!restLabel && (rest == 0 || width <= 0.0f || width <= _leftSpaceWidth)) {
      restLabel = makeRichLabel(text.substr(starts[first]), fontName, fontSize);
      if (!restLabel) return;
      width = restLabel->getContentSize().width;
    }
    const bool lineWasEmpty = _elementRenders.back().nodes.empty();
    _leftSpaceWidth -= width;
    if (_leftSpaceWidth >= 0.0f) {
      place(restLabel);
      return;
    }
    if (width <= 0.0f || rest == 0) {
      // Takes no room or cannot be cut, but the line is already full: it opens
      // the next line.
      addNewLine();
      place(restLabel);
      return;
    }
    const float overstep = -_leftSpaceWidth / width;
    long leftLength = utils::truncateToInt32(static_cast<float>(rest) * (1.0f - overstep));
    // At least one character stays; on an empty line (a line narrower than
    // nothing) carrying the run whole would never end.
    if (leftLength == 0 || (leftLength < 0 && lineWasEmpty)) leftLength = 1;
    leftLength = std::min(leftLength, rest);
    if (leftLength >= 1) {
      const size_t from = starts[first], to = starts[first + leftLength];
      if (Label* part = makeRichLabel(text.substr(from, to - from), fontName, fontSize)) {
        place(part);
        width -= part->getContentSize().width;
      } else {
        width -= width * static_cast<float>(leftLength) / static_cast<float>(rest);
      }
      first += leftLength;
      restLabel = nullptr;
    }
    addNewLine();
  }
}

void RichText::handleCustomRenderer(Node* renderer) {
  const float width = renderer->getContentSize().width;
  _leftSpaceWidth -= width;
  if (_leftSpaceWidth < 0.0f) {
    addNewLine();
    pushToContainer(renderer, width);
    _leftSpaceWidth -= width;
  } else {
    pushToContainer(renderer, width);
  }
}

void RichText::addNewLine() {
  _leftSpaceWidth = _customSize.width;
  _elementRenders.emplace_back();
}

void RichText::pushToContainer(Node* renderer, float width) {
  if (_elementRenders.empty()) return;
  _elementRenders.back().nodes.pushBack(renderer);
  _elementRenders.back().widths.push_back(width);
}

void RichText::formarRenderers() {
  if (_ignoreSize) {
    // As wide as the placed runs and nodes, or a last glyph reaching past them.
    float x = 0.0f, right = 0.0f, height = 0.0f;
    const RenderLine& line = _elementRenders.front();
    for (ssize_t i = 0; i < line.nodes.size(); ++i) {
      Node* node = line.nodes.at(i);
      node->setAnchorPoint(Vec2::ZERO);
      node->setPosition(x, 0.0f);
      addProtectedChild(node, 1);
      const Size& size = node->getContentSize();
      right = std::max(right, x + size.width);
      x += line.widths[static_cast<size_t>(i)];
      height = std::max(height, size.height);
    }
    _elementRenders.clear();
    updateContentSizeWithTextureSize(Size(std::max(x, right), height));
    return;
  }
  float y = _customSize.height;
  for (const RenderLine& line : _elementRenders) {
    float lineHeight = 0.0f;
    for (Node* node : line.nodes) lineHeight = std::max(lineHeight, node->getContentSize().height);
    y -= lineHeight + _verticalSpace;
    float x = 0.0f;
    for (ssize_t i = 0; i < line.nodes.size(); ++i) {
      Node* node = line.nodes.at(i);
      node->setAnchorPoint(Vec2::ZERO);
      node->setPosition(x, y);
      addProtectedChild(node, 1);
      x += line.widths[static_cast<size_t>(i)];
    }
  }
  _elementRenders.clear();
  updateContentSizeWithTextureSize(_customSize);
}

}  // namespace kite::ui
