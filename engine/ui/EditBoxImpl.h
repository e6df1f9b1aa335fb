// The platform side of an edit box: the abstract implementation and its
// shared half, which shows the text or placeholder as labels while no one
// types and turns the native field's notices into the box's events.
#pragma once

#include <string>

#include "ui/EditBox.h"
#include "ui/WidgetRenderers.h"

namespace kite {
class Label;
}

namespace kite::ui {

class EditBoxImpl {
 public:
  explicit EditBoxImpl(EditBox* editBox) : _editBox(editBox) {}
  virtual ~EditBoxImpl() = default;

  virtual bool initWithSize(const Size& size) = 0;
  virtual void setFont(const char* fontName, int fontSize) = 0;
  virtual void setFontColor(const Color4B& color) = 0;
  virtual void setPlaceholderFont(const char* fontName, int fontSize) = 0;
  virtual void setPlaceholderFontColor(const Color4B& color) = 0;
  virtual void setInputMode(EditBox::InputMode inputMode) = 0;
  virtual void setInputFlag(EditBox::InputFlag inputFlag) = 0;
  virtual void setMaxLength(int maxLength) = 0;
  virtual int getMaxLength() = 0;
  virtual void setReturnType(EditBox::KeyboardReturnType returnType) = 0;
  virtual bool isEditing() = 0;
  virtual void setText(const char* text) = 0;
  virtual const char* getText() = 0;
  virtual void setPlaceHolder(const char* text) = 0;
  virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
  virtual void openKeyboard() = 0;
  virtual void closeKeyboard() = 0;
  virtual void setPosition(const Vec2& pos) = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setContentSize(const Size& size) = 0;
  virtual void setAnchorPoint(const Vec2& anchorPoint) = 0;
  virtual void updatePosition(float /*dt*/) {}
  virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) = 0;
  virtual void onEnter() = 0;

  EditBox* getEditBox() const { return _editBox; }

 protected:
  EditBox* _editBox;  // owns this
};

class EditBoxImplCommon : public EditBoxImpl {
 public:
  explicit EditBoxImplCommon(EditBox* editBox) : EditBoxImpl(editBox) {}
  ~EditBoxImplCommon() override = default;

  bool initWithSize(const Size& size) override;
  void setFont(const char* fontName, int fontSize) override;
  void setFontColor(const Color4B& color) override;
  void setPlaceholderFont(const char* fontName, int fontSize) override;
  void setPlaceholderFontColor(const Color4B& color) override;
  void setInputMode(EditBox::InputMode inputMode) override;
  void setInputFlag(EditBox::InputFlag inputFlag) override;
  void setMaxLength(int maxLength) override;
  int getMaxLength() override { return _maxLength; }
  void setReturnType(EditBox::KeyboardReturnType returnType) override;
  void setText(const char* text) override;
  const char* getText() override { return _text.c_str(); }
  void setPlaceHolder(const char* text) override;
  void openKeyboard() override;
  void closeKeyboard() override;
  void setPosition(const Vec2& /*pos*/) override {}
  void setVisible(bool visible) override;
  void setContentSize(const Size& size) override;
  void setAnchorPoint(const Vec2& /*anchorPoint*/) override {}
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  void onEnter() override;

  virtual void refreshInactiveText();
  virtual void onEndEditing(const std::string& text);

  // Notices of the native field.
  void editBoxEditingDidBegin();
  void editBoxEditingDidEnd(const std::string& text);
  void editBoxEditingChanged(const std::string& text);

  Label* getTextLabel() const { return _label; }
  Label* getPlaceholderLabel() const { return _labelPlaceHolder; }

 protected:
  virtual void createNativeControl(const Rect& frame) = 0;
  virtual void setNativeFont(const char* fontName, int fontSize) = 0;
  virtual void setNativeFontColor(const Color4B& color) = 0;
  virtual void setNativePlaceholderFont(const char* fontName, int fontSize) = 0;
  virtual void setNativePlaceholderFontColor(const Color4B& color) = 0;
  virtual void setNativeInputMode(EditBox::InputMode inputMode) = 0;
  virtual void setNativeInputFlag(EditBox::InputFlag inputFlag) = 0;
  virtual void setNativeReturnType(EditBox::KeyboardReturnType returnType) = 0;
  virtual void setNativeText(const char* text) = 0;
  virtual void setNativePlaceHolder(const char* text) = 0;
  virtual void setNativeVisible(bool visible) = 0;
  virtual void updateNativeFrame(const Rect& rect) = 0;
  virtual void setNativeContentSize(const Size& size) = 0;
  virtual const char* getNativeDefaultFontName() = 0;
  virtual void nativeOpenKeyboard() = 0;
  virtual void nativeCloseKeyboard() = 0;
  virtual void setNativeMaxLength(int /*maxLength*/) {}

  void initInactiveLabels(const Size& size);
  void setInactiveText(const char* text);
  // The script event of that name to the box's handler, when it has one.
  void sendScriptEvent(const char* name);

  // Children of the box, held: a script may take them away.
  HeldRenderer<Label> _label;
  HeldRenderer<Label> _labelPlaceHolder;
  EditBox::InputMode _editBoxInputMode = EditBox::InputMode::TEXT_LINE;
  EditBox::InputFlag _editBoxInputFlag = EditBox::InputFlag::CAPITALIZE_ALL;
  EditBox::KeyboardReturnType _keyboardReturnType = EditBox::KeyboardReturnType::DEFAULT;
  std::string _text;
  std::string _placeHolder;
  int _maxLength = -1;
  Size _contentSize;
};

// The platform implementation for a box.
EditBoxImpl* __createSystemEditBox(EditBox* editBox);

}  // namespace kite::ui
