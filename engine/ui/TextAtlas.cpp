/*
 * Builds a label widget from a character map with fixed-size cells. setProperty stores every
 * parameter, passes the map and string to the shared label renderer and resizes the widget to the
 * rendered text. The stored fields let a clone replay the same parameters through setProperty,
 * while getString reads the text back from the renderer.
 */
#include "ui/TextAtlas.h"

#include "foundation/ObjectFactory.h"
#include "text/Label.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
// Pairs the name "TextAtlas" with createInstance for the object factory.
const ObjectFactory::TInfo kTextAtlasType("TextAtlas", &TextAtlas::createInstance);
}

TextAtlas* TextAtlas::create() { return createInitialised<TextAtlas>(); }

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap) {
  // The two-step form reuses the plain create, so a failed initialisation returns null before any
  // property is applied.
  TextAtlas* widget = create();
  if (!widget) return nullptr;
  widget->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
  return widget;
}

Ref* TextAtlas::createInstance() { return create(); }

void TextAtlas::initRenderer() {
  LabelWidget::initRenderer();
  // Centring the anchor keeps the glyph row centred on the widget's position.
  _labelRenderer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
  _stringValue = stringValue;
  _charMapFileName = charMapFile;
  _itemWidth = itemWidth;
  _itemHeight = itemHeight;
  _startCharMap = startCharMap;
  // Only the first byte counts, read as unsigned so bytes above 127 give 128 to 255 rather than
  // negative values; for "." the start is 46.
  const int start = startCharMap.empty() ? 0 : static_cast<unsigned char>(startCharMap[0]);
  _labelRenderer->setCharMap(charMapFile, itemWidth, itemHeight, start);
  _labelRenderer->setString(stringValue);
  updateContentSizeWithLabel();
}

void TextAtlas::setString(const std::string& text) {
  // Text equal to the renderer's current string returns early, so neither _stringValue nor the
  // size is touched.
  if (text == _labelRenderer->getString()) return;
  _stringValue = text;
  _labelRenderer->setString(text);
  updateContentSizeWithLabel();
}

const std::string& TextAtlas::getString() const { return _labelRenderer->getString(); }

Widget* TextAtlas::createCloneInstance() { return create(); }

void TextAtlas::copySpecialProperties(Widget* model) {
  auto* source = dynamic_cast<TextAtlas*>(model);
  // A model of another type is ignored, leaving this widget's properties unchanged.
  if (!source) return;
  setProperty(source->_stringValue, source->_charMapFileName, source->_itemWidth, source->_itemHeight,
              source->_startCharMap);
}

}  // namespace kite::ui
