/*
 * A host text field kept as plain state: setters store frame, font, text and visibility and log
 * the visible changes. Focus is one static pointer shared by every field, so a field taking the
 * focus first makes the previous holder resign. Edits go through replace, which converts UTF-8 to
 * UTF-16, asks the delegate, changes the text and reports the change. typeKeys splits keyboard
 * input at newlines into typed runs and return presses, and stops as soon as this field no longer
 * holds the focus.
 */
#include "platform/host/TextControl.h"

#include <algorithm>

#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "platform/host/SystemFont.h"

namespace kite::host {

std::string TextControl::systemFontName() { return SystemFont::DEFAULT_FAMILY; }

TextControl::TextControl(const Rect& frame) : _frame(frame) {}

void TextControl::setFrame(const Rect& frame) {
  // An unchanged frame is neither stored again nor logged.
  if (frame.equals(_frame)) return;
  _frame = frame;
  KTLOG("text field: frame (%g, %g, %g, %g)", frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
}

bool TextControl::setFont(const std::string& family, float size) {
  // An unknown family leaves both the name and the size as they were.
  if (SystemFont::findFontFile(family).empty()) return false;
  _fontName = family;
  _fontSize = size;
  return true;
}

void TextControl::setText(const std::string& utf8) {
  std::u16string text;
  // Text that is not valid UTF-8 leaves the current text unchanged.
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
  // Clears the shared pointer so that firstResponder does not hand out a destroyed field.
  if (focusedControl == this) focusedControl = nullptr;
}

bool TextControl::becomeFirstResponder() {
  // Already focused: true, without asking the delegate or calling onFocusChange again.
  if (_focused) return true;
  if (_delegate && !_delegate->textFieldShouldBeginEditing(this)) return false;
  if (TextControl* previous = focusedControl) {
    // The previous field's callback is held aside while it resigns, so its view is not told that
    // the focus ended and the keyboard stays up through the handover; the callback is then put
    // back.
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
  // Only clears the shared pointer when it still points here.
  if (focusedControl == this) focusedControl = nullptr;
  if (onFocusChange) onFocusChange(false);
  return true;
}

bool TextControl::replace(size_t location, size_t length, const std::string& utf8) {
  std::u16string replacement;
  if (!StringUtils::UTF8ToUTF16(utf8, replacement)) return false;
  // The delegate is asked before the range is checked.
  if (_delegate && !_delegate->shouldChangeCharacters(this, location, length, replacement)) return false;
  // A location past the end is refused; a length running past the end is cut short by
  // std::u16string::replace, so for "ab", replace(1, 5, "x") gives "ax".
  if (location > _text.size()) return false;
  _text.replace(location, length, replacement);
  if (_delegate) _delegate->textChanged(this);
  return true;
}

void TextControl::pressReturn() {
  if (_delegate) _delegate->textFieldShouldReturn(this);
}

TextControl* TextControl::firstResponder() { return focusedControl; }

void TextControl::typeKeys(const std::string& utf8) {
  // Delegates run scripts that may end the editing or destroy this field:
  // after each call only the focus pointer is compared, never this read.
  const TextControl* self = this;
  size_t begin = 0;
  // For "ab\ncd": "ab" is typed, return is pressed, and begin becomes 3; then "cd" is typed and
  // the end is reached. For "ab\n", the last pass finds an empty run at the end and returns.
  while (begin <= utf8.size() && focusedControl == self) {
    const size_t end = std::min(utf8.find('\n', begin), utf8.size());
    if (end > begin) type(utf8.substr(begin, end - begin));
    if (end == utf8.size() || focusedControl != self) return;
    pressReturn();
    begin = end + 1;
  }
}

void TextControl::deleteBackward() {
  if (_text.empty()) return;
  size_t count = 1;
  // A surrogate pair is one character.
  const size_t n = _text.size();
  // A high surrogate (D800–DBFF) followed by a final low surrogate (DC00–DFFF) encodes one
  // character such as an emoji, so both units are removed.
  if (n >= 2 && _text[n - 1] >= 0xDC00 && _text[n - 1] <= 0xDFFF && _text[n - 2] >= 0xD800 && _text[n - 2] <= 0xDBFF)
    count = 2;
  // Goes through replace so that the delegate can refuse the deletion and textChanged fires.
  replace(n - count, count, "");
}

}  // namespace kite::host
