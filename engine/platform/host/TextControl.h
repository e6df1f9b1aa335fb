// The phone's native text field: a state object with the same settings
// (frame, font, colours, keyboard traits, text, focus, place in the view)
// that logs what it would show. The user's typing, pasting and return key
// are calls a test or the host input makes; the delegate answers them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "foundation/Geometry.h"
#include "foundation/Types.h"

namespace kite::host {

class TextControl;

class TextControlDelegate {
 public:
  virtual ~TextControlDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextControl* /*field*/) { return true; }
  virtual bool textFieldShouldEndEditing(TextControl* /*field*/) { return true; }
  virtual bool textFieldShouldReturn(TextControl* /*field*/) { return true; }
  // Range and replacement in UTF-16 units of the current text.
  virtual bool shouldChangeCharacters(TextControl* /*field*/, size_t /*location*/, size_t /*length*/,
                                      const std::u16string& /*replacement*/) {
    return true;
  }
  // The editing-changed event.
  virtual void textChanged(TextControl* /*field*/) {}
};

class TextControl {
 public:
  // Keyboard types, traits and return keys as the phone numbers them.
  enum KeyboardType { KEYBOARD_DEFAULT = 0, KEYBOARD_URL = 3, KEYBOARD_PHONE_PAD = 5, KEYBOARD_EMAIL = 7,
                      KEYBOARD_DECIMAL_PAD = 8 };
  enum ReturnKey { RETURN_DEFAULT = 0, RETURN_GO = 1, RETURN_SEARCH = 6, RETURN_SEND = 7, RETURN_DONE = 9 };
  enum Autocorrection { AUTOCORRECTION_DEFAULT = 0, AUTOCORRECTION_NO = 1 };
  enum Autocapitalization { CAPITALIZE_NONE = 0, CAPITALIZE_WORDS = 1, CAPITALIZE_SENTENCES = 2,
                            CAPITALIZE_ALL = 3 };

  // The family the system font stands for.
  static std::string systemFontName();

  explicit TextControl(const Rect& frame);
  ~TextControl();
  TextControl(const TextControl&) = delete;
  TextControl& operator=(const TextControl&) = delete;

  void setDelegate(TextControlDelegate* delegate) { _delegate = delegate; }
  TextControlDelegate* delegate() const { return _delegate; }

  const Rect& frame() const { return _frame; }
  void setFrame(const Rect& frame);
  // False (font unchanged) for a family fontconfig does not know.
  bool setFont(const std::string& family, float size);
  void setSystemFont(float size) { setFont(systemFontName(), size); }
  const std::string& fontName() const { return _fontName; }
  float fontSize() const { return _fontSize; }
  void setTextColor(const Color4F& color) { _textColor = color; }
  const Color4F& textColor() const { return _textColor; }

  int keyboardType = KEYBOARD_DEFAULT;
  int returnKeyType = RETURN_DEFAULT;
  int autocorrectionType = AUTOCORRECTION_DEFAULT;
  int autocapitalizationType = CAPITALIZE_NONE;
  bool secureTextEntry = false;

  void setText(const std::string& utf8);
  std::string text() const;
  const std::u16string& utf16Text() const { return _text; }
  void setUTF16Text(const std::u16string& text) { _text = text; }
  void setPlaceholder(const std::string& text) { _placeholder = text; }
  const std::string& placeholder() const { return _placeholder; }
  void setHidden(bool hidden);
  bool isHidden() const { return _hidden; }

  // A subview of the GL drawing view while added.
  void addToView();
  void removeFromSuperview();
  bool isInView() const { return _inView; }

  // Focus: asks the delegate; the keyboard follows the focus.
  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const { return _focused; }
  // Told of every change of focus (the view it lies in shows the keyboard).
  std::function<void(bool focused)> onFocusChange;

  // The user: replaces a range (UTF-16 units) when the delegate allows it,
  // then sends the editing-changed event. Typing and pasting append.
  bool replace(size_t location, size_t length, const std::string& utf8);
  bool type(const std::string& utf8) { return replace(_text.size(), 0, utf8); }
  // The return key: only asks the delegate.
  void pressReturn();

  // The field holding the focus, which the keyboard types into; null when none.
  static TextControl* firstResponder();
  // Keys typed on the keyboard: text is typed, "\n" presses return. Stops
  // when the field loses the focus (or is destroyed) on the way.
  void typeKeys(const std::string& utf8);
  // The backspace key: removes the character before the end of the text.
  void deleteBackward();

 private:
  TextControlDelegate* _delegate = nullptr;  // not owned
  Rect _frame;
  std::string _fontName;
  float _fontSize = 0.0f;
  Color4F _textColor;
  std::u16string _text;
  std::string _placeholder;
  bool _hidden = false;
  bool _inView = false;
  bool _focused = false;
};

}  // namespace kite::host
