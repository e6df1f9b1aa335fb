// The text-input widget the engine draws itself: an editable label fed by
// the keyboard through the input-method dispatcher, with a maximum length,
// a password mask and events raised on the frame after the keys came.
#pragma once

#include <functional>
#include <string>

#include "text/TextFieldTTF.h"
#include "ui/Widget.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

// The inner editable label: its own delegate, it records what the keyboard
// did as four flags the widget turns into events.
class UIKTTextField : public TextFieldTTF, public TextFieldDelegate {
 public:
  // The placeholder is applied after initialisation and only when it is not empty.
  static UIKTTextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
  UIKTTextField() = default;
  ~UIKTTextField() override = default;

  // Only installs itself as its delegate.
  void onEnter() override;
  void insertText(const char* text, size_t len) override;
  void deleteBackward() override;

  bool onTextFieldAttachWithIME(TextFieldTTF* sender) override;
  bool onTextFieldDetachWithIME(TextFieldTTF* sender) override;
  // Returns true only when the length limit is on and already reached; the deleted text passed to
  // the delete callback is not used.
  bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t len) override;
  bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* delText, size_t len) override;

  void setMaxLengthEnabled(bool enable) { _maxLengthEnabled = enable; }
  bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
  void setMaxLength(int length) { _maxLength = length; }
  int getMaxLength() const { return _maxLength; }
  void setPasswordEnabled(bool enable) { _passwordEnabled = enable; }
  bool isPasswordEnabled() const { return _passwordEnabled; }
  // One printable ASCII character (33 ... 126); anything else keeps the mask.
  void setPasswordStyleText(const std::string& styleText);
  const std::string& getPasswordStyleText() const { return _passwordStyleText; }
  // Shows the mask once per character of the text; the input stays.
  void setPasswordText(const std::string& text);

  void setAttachWithIME(bool attach) { _attachWithIME = attach; }
  bool getAttachWithIME() const { return _attachWithIME; }
  void setDetachWithIME(bool detach) { _detachWithIME = detach; }
  bool getDetachWithIME() const { return _detachWithIME; }
  void setInsertText(bool insert) { _insertText = insert; }
  bool getInsertText() const { return _insertText; }
  void setDeleteBackward(bool deleteBackward) { _deleteBackward = deleteBackward; }
  bool getDeleteBackward() const { return _deleteBackward; }

  // Aliases for the base attach and detach calls.
  void openIME() { attachWithIME(); }
  void closeIME() { detachWithIME(); }

 protected:
  // Off by default. If it is turned on while the limit is still 0, every insert except a lone
  // newline is refused.
  bool _maxLengthEnabled = false;
  int _maxLength = 0;
  bool _passwordEnabled = false;
  // The default mask character is "*".
  std::string _passwordStyleText = "*";
  // These four flags are set by the delegate callbacks and cleared by the widget's update once it
  // has raised the matching event.
  bool _attachWithIME = false;
  bool _detachWithIME = false;
  bool _insertText = false;
  bool _deleteBackward = false;
};

class TextField : public Widget {
 public:
  // The same values reach the int listener cast to int, e.g. DELETE_BACKWARD arrives as 3.
  enum class EventType : int32_t { ATTACH_WITH_IME = 0, DETACH_WITH_IME = 1, INSERT_TEXT = 2, DELETE_BACKWARD = 3 };
  using ccTextFieldCallback = std::function<void(Ref*, EventType)>;

  static TextField* create();
  static TextField* create(const std::string& placeholder, const std::string& fontName, int fontSize);
  static Ref* createInstance();
  TextField() = default;
  ~TextField() override = default;

  std::string getDescription() const override { return "TextField"; }
  void onEnter() override;
  // Runs every frame once onEnter has scheduled it, turning the inner field's flags into events.
  void update(float dt) override;
  bool init() override;
  // Uses the touch rectangle only while the touch area is enabled; otherwise the widget's own
  // bounds decide.
  bool hitTest(const Vec2& point, const Camera* camera, Vec3* intersection) const override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override;

  // Only records the size; hitTest uses it only after setTouchAreaEnabled(true).
  void setTouchSize(const Size& size);
  Size getTouchSize() const { return Size(_touchWidth, _touchHeight); }
  void setTouchAreaEnabled(bool enable) { _useTouchArea = enable; }

  void setPlaceHolder(const std::string& value);
  const std::string& getPlaceHolder() const;
  const Color4B& getPlaceHolderColor() const;
  void setPlaceHolderColor(const Color3B& color);
  void setPlaceHolderColor(const Color4B& color);
  const Color4B& getTextColor() const;
  void setTextColor(const Color4B& textColor);
  void setFontSize(int size);
  int getFontSize() const { return _fontSize; }
  void setFontName(const std::string& name);
  const std::string& getFontName() const { return _fontName; }

  // Called when a touch misses the field; by default it detaches the IME.
  virtual void didNotSelectSelf();

  void setString(const std::string& text);
  const std::string& getString() const;
  int getStringLength() const;

  void setMaxLengthEnabled(bool enable);
  bool isMaxLengthEnabled() const;
  void setMaxLength(int length);
  int getMaxLength() const;
  void setPasswordEnabled(bool enable);
  bool isPasswordEnabled() const;
  void setPasswordStyleText(const char* styleText);
  // Returns the widget's own copy of the style, even when the inner field refused it.
  const char* getPasswordStyleText() const { return _passwordStyleText.c_str(); }

  bool getAttachWithIME() const;
  void setAttachWithIME(bool attach);
  bool getDetachWithIME() const;
  void setDetachWithIME(bool detach);
  bool getInsertText() const;
  void setInsertText(bool insertText);
  bool getDeleteBackward() const;
  void setDeleteBackward(bool deleteBackward);

  // Keeps a single listener, replacing any earlier one; the int listener used in raise is
  // separate.
  void addEventListener(const ccTextFieldCallback& callback) { _textFieldEventCallback = callback; }

  virtual Size getAutoRenderSize();
  void attachWithIME();
  // Only sets the content size; the renderer takes that size as its dimensions unless the widget
  // ignores size.
  void setTextAreaSize(const Size& size) { setContentSize(size); }
  void setTextHorizontalAlignment(TextHAlignment alignment);
  TextHAlignment getTextHorizontalAlignment() const;
  void setTextVerticalAlignment(TextVAlignment alignment);
  TextVAlignment getTextVerticalAlignment() const;

  UIKTTextField* getTextFieldRenderer() const { return _textFieldRenderer; }

  // Public so events can be raised directly; each one goes through raise and reaches both
  // listeners.
  void attachWithIMEEvent();
  void detachWithIMEEvent();
  void insertTextEvent();
  void deleteBackwardEvent();

 protected:
  void onSizeChanged() override;
  void initRenderer() override;
  void adaptRenderers() override;
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;
  void textfieldRendererScaleChangedWithSize();
  void refreshSize();
  void raise(EventType type);

  HeldRenderer<UIKTTextField> _textFieldRenderer;
  // The touch size starts at zero, so an enabled touch area without a size set covers nothing.
  float _touchWidth = 0.0f;
  float _touchHeight = 0.0f;
  bool _useTouchArea = false;
  ccTextFieldCallback _textFieldEventCallback;
  // Starts dirty so the first adaptRenderers lays the renderer out.
  bool _textFieldRendererAdaptDirty = true;
  std::string _passwordStyleText;
  std::string _fontName = "Thonburi";
  // The default font size 10 is used when setFontName builds a TTF config before any size is set.
  int _fontSize = 10;
  enum class FontType { SYSTEM, TTF };
  // setFontName decides this type, and setFontSize reads it to choose its path.
  FontType _fontType = FontType::SYSTEM;
};

}  // namespace kite::ui
