#include "platform/host/TextControl.h"

#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "platform/host/SystemFont.h"

namespace kite::host {

std::string TextControl::systemFontName() { return SystemFont::DEFAULT_FAMILY; }

TextControl::TextControl(const Rect& frame) : _frame(frame) {}

void TextControl::setFrame(const Rect& frame) {
  if (frame.equals(_frame)) return;
  _frame = frame;
  KTLOG("text field: frame (%g, %g, %g, %g)", frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
}

bool TextControl::setFont(const std::string& family, float size) {
  if (SystemFont::findFontFile(family).empty()) return false;
  _fontName = family;
  _fontSize = size;
  return true;
}

void TextControl::setText(const std::string& utf8) {
  std::u16string text;
  if (!StringUtils::UTF8ToUTF16(utf8, text)) return;
  _text = text;
}

std::string TextControl::text() const {
  std::string utf8;
  StringUtils::UTF16ToUTF8(_text, utf8);
  return utf8;
}

void TextControl::setHidden(bool hidden) {
  if (hidden == _hidden) return;
  _hidden = hidden;
  KTLOG("text field: %s", hidden ? "hidden" : "shown");
}

void TextControl::addToView() { _inView = true; }

void TextControl::removeFromSuperview() { _inView = false; }

namespace {
// Only one field holds the focus; the keyboard stays while it passes on.
TextControl* focusedControl = nullptr;
}  // namespace

TextControl::~TextControl() {
  if (focusedControl == this) focusedControl = nullptr;
}

bool TextControl::becomeFirstResponder() {
  if (_focused) return true;
  if (_delegate && !_delegate->textFieldShouldBeginEditing(this)) return false;
  if (TextControl* previous = focusedControl) {
    auto notify = std::move(previous->onFocusChange);
    previous->onFocusChange = nullptr;
    previous->resignFirstResponder();
    previous->onFocusChange = std::move(notify);
  }
  focusedControl = this;
  _focused = true;
  if (onFocusChange) onFocusChange(true);
  KTLOG("text field: editing at (%g, %g) with %s %g", _frame.origin.x, _frame.origin.y, _fontName.c_str(),
        _fontSize);
  return true;
}

bool TextControl::resignFirstResponder() {
  if (!_focused) return true;
  if (_delegate && !_delegate->textFieldShouldEndEditing(this)) return false;
  _focused = false;
  if (focusedControl == this) focusedControl = nullptr;
  if (onFocusChange) onFocusChange(false);
  return true;
}

bool TextControl::replace(size_t location, size_t length, const std::string& utf8) {
  std::u16string replacement;
  if (!StringUtils::UTF8ToUTF16(utf8, replacement)) return false;
  if (_delegate && !_delegate->shouldChangeCharacters(this, location, length, replacement)) return false;
  if (location > _text.size()) return false;
  _text.replace(location, length, replacement);
  if (_delegate) _delegate->textChanged(this);
  return true;
}

void TextControl::pressReturn() {
  if (_delegate) _delegate->textFieldShouldReturn(this);
}

}  // namespace kite::host
