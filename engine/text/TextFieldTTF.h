// An editable one-line label fed by the soft keyboard. While it holds the
// keyboard, typed text is appended and backspace removes the last UTF-8
// character; an empty field shows its placeholder in the placeholder colour,
// and secure entry shows one bullet per byte of the input.
#pragma once

#include <cstddef>
#include <string>

#include "platform/IMEDelegate.h"
#include "text/Label.h"

namespace kite {

class Renderer;
class TextFieldTTF;

// Optional hooks of a text field; each answers true to take over (refuse).
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;

  // True refuses attaching to the keyboard.
  virtual bool onTextFieldAttachWithIME(TextFieldTTF* /*sender*/) { return false; }
  // True refuses detaching from the keyboard.
  virtual bool onTextFieldDetachWithIME(TextFieldTTF* /*sender*/) { return false; }
  // True refuses the text, or takes over the newline ("\n", 1).
  virtual bool onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*len*/) {
    return false;
  }
  // True refuses deleting those bytes (the last character).
  virtual bool onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*delText*/, size_t /*len*/) {
    return false;
  }
  // True when the delegate has drawn the field itself.
  virtual bool onVisit(TextFieldTTF* /*sender*/, Renderer* /*renderer*/, const Mat4& /*transform*/,
                       uint32_t /*flags*/) {
    return false;
  }
};

class TextFieldTTF : public Label, public IMEDelegate {
 public:
  // Made with `new`, then initWithPlaceHolder; there is no create.
  TextFieldTTF();
  ~TextFieldTTF() override;

  // The placeholder shown in the placeholder colour, drawn with that system font.
  bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

  TextFieldDelegate* getDelegate() const { return _delegate; }
  void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
  // UTF-8 characters in the input text.
  int getCharCount() const { return _charCount; }

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  // Sets the input text; the empty string shows the placeholder.
  void setString(const std::string& text) override;
  // The input text, never the placeholder or the bullets.
  const std::string& getString() const override { return _inputText; }
  // The colour of the input text (not of the placeholder).
  void setTextColor(const Color4B& color) override;

  // Ask for the keyboard and give it back; the GL view shows and hides it.
  bool attachWithIME() override;
  bool detachWithIME() override;

  virtual const Color4B& getColorSpaceHolder() const { return _colorSpaceHolder; }
  virtual void setColorSpaceHolder(const Color3B& color);
  virtual void setColorSpaceHolder(const Color4B& color);
  virtual void setPlaceHolder(const std::string& text);
  virtual const std::string& getPlaceHolder() const { return _placeHolder; }
  virtual void setSecureTextEntry(bool value);
  virtual bool isSecureTextEntry() const { return _secureTextEntry; }

  bool canAttachWithIME() override;
  bool canDetachWithIME() override;
  void insertText(const char* text, size_t len) override;
  void deleteBackward() override;
  const std::string& getContentText() override { return _inputText; }

 protected:
  // The label shows the placeholder in the placeholder colour.
  void showPlaceHolder();

  TextFieldDelegate* _delegate = nullptr;
  int _charCount = 0;
  std::string _inputText;
  std::string _placeHolder;
  Color4B _colorSpaceHolder = Color4B(127, 127, 127, 255);
  Color4B _colorText = Color4B::WHITE;
  bool _secureTextEntry = false;

 private:
  KT_DISALLOW_COPY_AND_ASSIGN(TextFieldTTF);
};

}  // namespace kite
