// The phone half of an edit box: a native text field laid over the box
// while it is edited, placed from the box's transform every 0.1 s.
#pragma once

#include <memory>
#include <string>

#include "platform/host/TextControl.h"
#include "ui/EditBoxImpl.h"

namespace kite {
class ClippingRectangleNode;
class KTEAGLView;
class Label;
class LayerColor;
}

namespace kite::ui {

class EditBoxImplIOS;

// The native text field: text inset by 5 points of the design.
class UICustomUITextField : public host::TextControl {
 public:
  using host::TextControl::TextControl;
  Rect textRectForBounds(const Rect& bounds) const;
  Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
};

// Owns the text field and relays its notices to the implementation.
class UIEditBoxImplIOS_objc : public host::TextControlDelegate {
 public:
  UIEditBoxImplIOS_objc(const Rect& frame, EditBoxImplIOS* editBox);
  ~UIEditBoxImplIOS_objc() override;
  UIEditBoxImplIOS_objc(const UIEditBoxImplIOS_objc&) = delete;
  UIEditBoxImplIOS_objc& operator=(const UIEditBoxImplIOS_objc&) = delete;

  UICustomUITextField* textField() const { return _textField.get(); }
  // Cleared before teardown, so no notice reaches a dying implementation.
  void setEditBox(EditBoxImplIOS* editBox) { _editBox = editBox; }
  bool isEditState() const { return _editState; }

  void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
  void setPosition(const Vec2& pos);
  void setContentSize(const Size& size);
  void openKeyboard();
  void closeKeyboard();

  bool textFieldShouldBeginEditing(host::TextControl* field) override;
  bool textFieldShouldEndEditing(host::TextControl* field) override;
  bool textFieldShouldReturn(host::TextControl* field) override;
  bool shouldChangeCharacters(host::TextControl* field, size_t location, size_t length,
                              const std::u16string& replacement) override;
  void textChanged(host::TextControl* field) override;

 private:
  bool _editState = false;
  std::unique_ptr<UICustomUITextField> _textField;
  EditBoxImplIOS* _editBox;  // not owned
};

// What the native text field shows over the box while it edits, drawn into
// the frame as the phone's field is laid over it: the text (bullets for
// secure entry) in the field's font and colour, or the placeholder in the
// platform's grey, and a caret after the text; a text wider than the field
// scrolls left so the caret stays inside it.
class NativeFieldView : public Node {
 public:
  static NativeFieldView* create(EditBoxImplIOS* impl);
  // Cleared when the implementation goes; the view then shows nothing.
  void setImpl(EditBoxImplIOS* impl) { _impl = impl; }
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  Label* textLabel() const { return _text; }
  LayerColor* caret() const { return _caret; }

 private:
  bool initWithImpl(EditBoxImplIOS* impl);
  // Whether the field shows now; when it does, the nodes show what it holds.
  bool sync();

  EditBoxImplIOS* _impl = nullptr;  // not owned
  ClippingRectangleNode* _clip = nullptr;
  Label* _text = nullptr;
  LayerColor* _caret = nullptr;
};

class EditBoxImplIOS : public EditBoxImplCommon {
 public:
  explicit EditBoxImplIOS(EditBox* editBox) : EditBoxImplCommon(editBox) {}
  ~EditBoxImplIOS() override;

  bool isEditing() override;
  const char* getText() override;
  void doAnimationWhenKeyboardMove(float duration, float distance) override;
  void setPosition(const Vec2& pos) override;
  void setAnchorPoint(const Vec2& anchorPoint) override;
  void updatePosition(float dt) override;

  UIEditBoxImplIOS_objc* nativeControl() const { return _systemControl.get(); }
  NativeFieldView* fieldView() const { return _fieldView; }
  // Design points per point of the field's font sizes.
  float fieldFontToDesign() const;

 protected:
  void createNativeControl(const Rect& frame) override;
  void setNativeFont(const char* fontName, int fontSize) override;
  void setNativeFontColor(const Color4B& color) override;
  void setNativePlaceholderFont(const char* /*fontName*/, int /*fontSize*/) override {}
  void setNativePlaceholderFontColor(const Color4B& /*color*/) override {}
  void setNativeInputMode(EditBox::InputMode inputMode) override;
  void setNativeInputFlag(EditBox::InputFlag inputFlag) override;
  void setNativeReturnType(EditBox::KeyboardReturnType returnType) override;
  void setNativeText(const char* text) override;
  void setNativePlaceHolder(const char* text) override;
  void setNativeVisible(bool visible) override;
  void updateNativeFrame(const Rect& /*rect*/) override {}
  void setNativeContentSize(const Size& size) override;
  const char* getNativeDefaultFontName() override;
  void nativeOpenKeyboard() override;
  void nativeCloseKeyboard() override;

  // The font size the field gets for that size (-1: from its height).
  int constructFontSize(int fontSize) const;
  void adjustTextFieldPosition();

  std::unique_ptr<UIEditBoxImplIOS_objc> _systemControl;
  HeldRenderer<NativeFieldView> _fieldView;
  Vec2 _position;
  Vec2 _anchorPoint = Vec2(0.5f, 0.5f);
  std::string _nativeText;
  std::string _fontName;
};

// The text as UTF-8 without U+FFFC.
std::string editBoxTextOf(const std::u16string& text);

}  // namespace kite::ui
