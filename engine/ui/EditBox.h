// The text-input widget that edits through the platform's own text field:
// a nine-slice background, the settings handed to its platform
// implementation, and the view moved up out of the keyboard's way.
#pragma once

#include <memory>
#include <string>

#include "platform/IMEDelegate.h"
#include "ui/Widget.h"

namespace kite::ui {

class EditBox;
class EditBoxImpl;
class Scale9Sprite;

class EditBoxDelegate {
 public:
  virtual ~EditBoxDelegate() = default;
  virtual void editBoxEditingDidBegin(EditBox* /*editBox*/) {}
  virtual void editBoxEditingDidEnd(EditBox* /*editBox*/) {}
  virtual void editBoxEditingChanged(EditBox* /*editBox*/, const std::string& /*text*/) {}
  virtual void editBoxReturnPressed(EditBox* /*editBox*/) {}
};

class EditBox : public Widget, public IMEDelegate {
 public:
  enum class KeyboardReturnType : int32_t { DEFAULT = 0, DONE = 1, SEND = 2, SEARCH = 3, GO = 4 };
  enum class InputMode : int32_t {
    ANY = 0, EMAIL_ADDRESS = 1, NUMBER = 2, PHONE_NUMBER = 3, URL = 4, DECIMAL_NUMBER = 5, TEXT_LINE = 6
  };
  enum class InputFlag : int32_t {
    PASSWORD = 0, NO_AUTOCORRECTION = 1, CAPITALIZE_WORDS = 2, CAPITALIZE_SENTENCES = 3, CAPITALIZE_ALL = 4
  };

  // Null when the background cannot be made.
  static EditBox* create(const Size& size, const std::string& normalImage,
                         TextureResType texType = TextureResType::LOCAL);
  static EditBox* create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite = nullptr,
                         Scale9Sprite* disabledSprite = nullptr);
  EditBox();
  ~EditBox() override;

  bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                       TextureResType texType = TextureResType::LOCAL);
  bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);

  std::string getDescription() const override { return "EditBox"; }

  // Not owned; the system itself installs none.
  void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
  EditBoxDelegate* getDelegate() const { return _delegate; }

  void registerScriptEditBoxHandler(int handler);
  void unregisterScriptEditBoxHandler();
  int getScriptEditBoxHandler() const { return _scriptEditBoxHandler; }

  void setText(const char* text);
  const char* getText() const;
  void setFont(const char* fontName, int fontSize);
  void setFontName(const char* fontName);
  void setFontSize(int fontSize);
  void setFontColor(const Color3B& color);
  void setFontColor(const Color4B& color);
  void setPlaceholderFont(const char* fontName, int fontSize);
  void setPlaceholderFontName(const char* fontName);
  void setPlaceholderFontSize(int fontSize);
  void setPlaceholderFontColor(const Color3B& color);
  void setPlaceholderFontColor(const Color4B& color);
  void setPlaceHolder(const char* text);
  const char* getPlaceHolder() const { return _placeHolder.c_str(); }
  void setInputMode(InputMode mode);
  void setMaxLength(int maxLength);
  int getMaxLength() const { return _maxLength; }
  void setInputFlag(InputFlag flag);
  void setReturnType(KeyboardReturnType type);

  void setPosition(const Vec2& pos) override;
  using Widget::setPosition;
  void setAnchorPoint(const Vec2& anchor) override;
  void setContentSize(const Size& size) override;
  void setVisible(bool visible) override;
  void onEnter() override;
  void onExit() override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  // Opens the keyboard for a touch that ended on the box.
  void touchDownAction(Ref* sender, TouchEventType type);
  EditBoxImpl* getImpl() const { return _editBoxImpl.get(); }
  Scale9Sprite* getBackground() const { return _backgroundSprite; }
  float getAdjustHeight() const { return _adjustHeight; }

  void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
  void keyboardDidShow(IMEKeyboardNotificationInfo& info) override;
  void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
  void keyboardDidHide(IMEKeyboardNotificationInfo& info) override;

 protected:
  void adaptRenderers() override;
  void updatePosition(float dt);

  std::unique_ptr<EditBoxImpl> _editBoxImpl;
  EditBoxDelegate* _delegate = nullptr;  // not owned
  InputMode _editBoxInputMode = InputMode::TEXT_LINE;
  InputFlag _editBoxInputFlag = InputFlag::CAPITALIZE_ALL;
  KeyboardReturnType _keyboardReturnType = KeyboardReturnType::DEFAULT;
  Scale9Sprite* _backgroundSprite = nullptr;
  std::string _text;
  std::string _placeHolder;
  std::string _fontName;
  std::string _placeholderFontName;
  int _fontSize = -1;
  int _placeholderFontSize = -1;
  Color4B _colText = Color4B::WHITE;
  Color4B _colPlaceHolder = Color4B(166, 166, 166, 255);
  int _maxLength = 0;
  float _adjustHeight = 0.0f;
  int _scriptEditBoxHandler = 0;
  bool _backgroundSizeDirty = true;
};

}  // namespace kite::ui
