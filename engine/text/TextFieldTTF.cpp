/*
 * Keeps an editable label's input text apart from what the label draws. Keyboard input arrives
 * through insertText and deleteBackward, and each lets the delegate refuse before the text
 * changes. Accepted input then goes through setString, which stores the input, picks the displayed
 * string (the input, one bullet per byte, or the placeholder) and recounts the characters. Label's
 * own setters are called directly, so the placeholder and the bullets never enter _inputText.
 * Attaching and detaching also switch the GL view's keyboard when a Director exists.
 */
#include "text/TextFieldTTF.h"

#include "app/Director.h"
#include "platform/ios/GLView.h"

namespace kite {

namespace {

// U+2022, shown once per input byte in secure mode.
constexpr char kBullet[] = "\xe2\x80\xa2";

// Bytes of the form 10xxxxxx continue a UTF-8 sequence; "é" is C3 A9, and only A9 continues.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters as the field counts them: bytes that do not continue a sequence.
int countCharacters(const std::string& text) {
  int count = 0;
  for (char c : text) {
    if (!isContinuationByte(c)) ++count;
  }
  return count;
}

// Null before a Director exists; attach and detach then still report their result without touching
// the keyboard.
GLView* currentGLView() {
  return Director::hasInstance() ? Director::getInstance()->getOpenGLView() : nullptr;
}

}  // namespace

TextFieldTTF::TextFieldTTF() = default;

TextFieldTTF::~TextFieldTTF() = default;

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                       float fontSize) {
  _placeHolder = placeholder;
  setSystemFontName(fontName);
  setSystemFontSize(fontSize);
  showPlaceHolder();
  return true;
}

void TextFieldTTF::showPlaceHolder() {
  // Label's setters are called, not this class's overrides, so the placeholder is drawn without
  // becoming the input text.
  Label::setTextColor(_colorSpaceHolder);
  Label::setString(_placeHolder);
}

// ------------------------------------------------------------------ keyboard

bool TextFieldTTF::attachWithIME() {
  const bool attached = IMEDelegate::attachWithIME();
  if (attached) {
    if (GLView* view = currentGLView()) view->setIMEKeyboardState(true);
  }
  return attached;
}

bool TextFieldTTF::detachWithIME() {
  const bool detached = IMEDelegate::detachWithIME();
  if (detached) {
    if (GLView* view = currentGLView()) view->setIMEKeyboardState(false);
  }
  return detached;
}

// The delegate's true means refusal, so its answer is inverted; with no delegate, attaching is
// allowed.
bool TextFieldTTF::canAttachWithIME() { return _delegate ? !_delegate->onTextFieldAttachWithIME(this) : true; }

bool TextFieldTTF::canDetachWithIME() { return _delegate ? !_delegate->onTextFieldDetachWithIME(this) : true; }

void TextFieldTTF::insertText(const char* text, size_t len) {
  if (!text || len == 0) return;
  std::string insert(text, len);
  // Only the text before the first newline is kept: "ab\ncd" appends "ab", drops "cd", then
  // handles the newline.
  const size_t newline = insert.find('\n');
  const bool newlineCame = newline != std::string::npos;
  if (newlineCame) insert.resize(newline);

  if (!insert.empty()) {
    // A refusal returns here, before the newline is looked at, so the field keeps the keyboard.
    if (_delegate && _delegate->onTextFieldInsertText(this, insert.c_str(), insert.size())) return;
    setString(_inputText + insert);
  }
  if (!newlineCame) return;
  if (_delegate && _delegate->onTextFieldInsertText(this, "\n", 1)) return;
  // The newline ends the input and hides the keyboard.
  detachWithIME();
}

void TextFieldTTF::deleteBackward() {
  const size_t length = _inputText.size();
  if (length == 0) return;
  // The last character: its continuation bytes and the byte before them,
  // never more than the text (stray continuation bytes at its start).
  size_t deleteLength = 1;
  while (deleteLength < length && isContinuationByte(_inputText[length - deleteLength])) ++deleteLength;

  if (_delegate &&
      _delegate->onTextFieldDeleteBackward(this, _inputText.c_str() + length - deleteLength, deleteLength)) {
    return;
  }
  // Deleting everything clears the input and the count directly and shows the placeholder.
  if (deleteLength == length) {
    _inputText.clear();
    _charCount = 0;
    showPlaceHolder();
    return;
  }
  setString(_inputText.substr(0, length - deleteLength));
}

// ------------------------------------------------------------------ display

void TextFieldTTF::setString(const std::string& text) {
  std::string display;
  if (!text.empty()) {
    _inputText = text;
    if (_secureTextEntry) {
      // Secure entry draws one three-byte bullet per input byte, so "é" shows two bullets while
      // the count is 1.
      display.reserve(_inputText.size() * (sizeof(kBullet) - 1));
      for (size_t i = 0; i < _inputText.size(); ++i) display += kBullet;
    } else {
      display = _inputText;
    }
  } else {
    _inputText.clear();
  }

  if (_inputText.empty()) {
    showPlaceHolder();
  } else {
    Label::setTextColor(_colorText);
    Label::setString(display);
  }
  // Counted from the input, never from the displayed bullets or placeholder.
  _charCount = countCharacters(_inputText);
}

void TextFieldTTF::setTextColor(const Color4B& color) {
  _colorText = color;
  // The colour is always stored but applied only while input is shown; the placeholder keeps its
  // own colour.
  if (!_inputText.empty()) Label::setTextColor(_colorText);
}

void TextFieldTTF::setPlaceHolder(const std::string& text) {
  _placeHolder = text;
  if (_inputText.empty()) showPlaceHolder();
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color) {
  // A three-component colour gets full alpha.
  _colorSpaceHolder = Color4B(color.r, color.g, color.b, 255);
  if (_inputText.empty()) Label::setTextColor(_colorSpaceHolder);
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color) {
  _colorSpaceHolder = color;
  if (_inputText.empty()) Label::setTextColor(_colorSpaceHolder);
}

void TextFieldTTF::setSecureTextEntry(bool value) {
  if (_secureTextEntry == value) return;
  _secureTextEntry = value;
  // Redisplays the current input so the bullets appear or go at once.
  setString(_inputText);
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // A delegate that draws the field itself suppresses the label's own drawing.
  if (_delegate && _delegate->onVisit(this, renderer, parentTransform, parentFlags)) return;
  Label::visit(renderer, parentTransform, parentFlags);
}

}  // namespace kite
