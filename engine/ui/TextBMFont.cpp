/*
 * Builds a label widget drawn with a bitmap font file. setFntFile loads the font into the shared
 * label renderer and sets _fntFileHasInit, and setString resizes the widget only once that flag is
 * set. Both create and cloning apply the font before the text, so the text is measured with the
 * loaded font.
 */
#include "ui/TextBMFont.h"

#include "foundation/ObjectFactory.h"
#include "text/Label.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
const ObjectFactory::TInfo kTextBMFontType("TextBMFont", &TextBMFont::createInstance);
}

TextBMFont* TextBMFont::create() { return createInitialised<TextBMFont>(); }

TextBMFont* TextBMFont::create(const std::string& text, const std::string& filename) {
  TextBMFont* widget = create();
  if (!widget) return nullptr;
  widget->setFntFile(filename);
  widget->setString(text);
  return widget;
}

Ref* TextBMFont::createInstance() { return create(); }

void TextBMFont::setFntFile(const std::string& filename) {
  // An empty name returns before anything changes, so _fntFileHasInit and the size stay as they
  // were.
  if (filename.empty()) return;
  _fntFileName = filename;
  _labelRenderer->setBMFontFilePath(filename, Vec2::ZERO);
  _fntFileHasInit = true;
  updateContentSizeWithLabel();
}

void TextBMFont::setString(const std::string& text) {
  // Text equal to the renderer's string returns early, leaving _stringValue unchanged.
  if (text == _labelRenderer->getString()) return;
  _stringValue = text;
  _labelRenderer->setString(text);
  if (_fntFileHasInit) updateContentSizeWithLabel();
}

Widget* TextBMFont::createCloneInstance() { return create(); }

void TextBMFont::copySpecialProperties(Widget* model) {
  auto* source = dynamic_cast<TextBMFont*>(model);
  // A model of another type is ignored.
  if (!source) return;
  setFntFile(source->_fntFileName);
  setString(source->_stringValue);
}

}  // namespace kite::ui
