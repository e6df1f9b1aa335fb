/*
 * Edit box widget that draws a nine-slice background and hands text input to a platform object
 * made by __createSystemEditBox. Every setter caches its value in a field and forwards it to that
 * object when present, and position, anchor, size, visibility, draw and scene entry are forwarded
 * the same way. A finished touch opens the keyboard, and keyboard show and hide notifications
 * shift the platform object by how far the keyboard covers the box.
 */
#include "ui/EditBox.h"

#include "foundation/AffineTransform.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "ui/EditBoxImpl.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
// The margin kept between the keyboard and the box.
constexpr float kKeyboardMargin = 4.0f;
}  // namespace

// LOCAL loads the image from a file; any other type treats the name as a sprite frame name.
EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureResType texType) {
  return createReadied<EditBox>(
      [&](EditBox* box) { return box->initWithSizeAndBackgroundSprite(size, normalImage, texType); });
}

// Only the normal sprite becomes the background; the pressed and disabled sprites are unused.
EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* /*pressedSprite*/,
                         Scale9Sprite* /*disabledSprite*/) {
  return createReadied<EditBox>([&](EditBox* box) { return box->initWithSizeAndBackgroundSprite(size, normalSprite); });
}

EditBox::EditBox() = default;

EditBox::~EditBox() {
  // The platform object is released before the script handler is removed.
  _editBoxImpl.reset();
  unregisterScriptEditBoxHandler();
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                              TextureResType texType) {
  Scale9Sprite* background = texType == TextureResType::LOCAL ? Scale9Sprite::create(normalImage)
                                                              : Scale9Sprite::createWithSpriteFrameName(normalImage);
  return initWithSizeAndBackgroundSprite(size, background);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite) {
  // A background without an inner sprite makes creation fail before Widget::init runs.
  if (!normalSprite || !normalSprite->getSprite()) {
    KTLOG("EditBox: no background, the box is not made");
    return false;
  }
  if (!Widget::init()) return false;
  // Made after Widget::init; the setters below each check for a null platform object.
  _editBoxImpl.reset(__createSystemEditBox(this));
  _editBoxImpl->initWithSize(size);
  _editBoxImpl->setInputMode(InputMode::ANY);
  _backgroundSprite = normalSprite;
  setContentSize(size);
  // Goes through this class's setPosition, so the platform object is placed too.
  setPosition(Vec2(0, 0));
  _backgroundSprite->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
  _backgroundSprite->setContentSize(size);
  addProtectedChild(_backgroundSprite);
  setTouchEnabled(true);
  // Touches reach touchDownAction through this listener.
  addTouchEventListener([this](Ref* sender, TouchEventType type) { touchDownAction(sender, type); });
  return true;
}

void EditBox::touchDownAction(Ref* /*sender*/, TouchEventType type) {
  // Only a finished touch opens the keyboard; press, move and cancel do nothing.
  if (type == TouchEventType::ENDED && _editBoxImpl) _editBoxImpl->openKeyboard();
}

void EditBox::registerScriptEditBoxHandler(int handler) {
  // A replaced handler is removed from the script engine first.
  unregisterScriptEditBoxHandler();
  _scriptEditBoxHandler = handler;
}

void EditBox::unregisterScriptEditBoxHandler() {
  // Zero means no handler is held.
  if (_scriptEditBoxHandler == 0) return;
  if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
    engine->removeScriptHandler(_scriptEditBoxHandler);
  _scriptEditBoxHandler = 0;
}

void EditBox::setText(const char* text) {
  // A null text is ignored and the cached text stays as it was.
  if (!text) return;
  _text = text;
  if (_editBoxImpl) _editBoxImpl->setText(text);
}

const char* EditBox::getText() const {
  // Reads the platform object's text, not the cached _text; empty when there is no object or it
  // returns null.
  if (!_editBoxImpl) return "";
  const char* text = _editBoxImpl->getText();
  return text ? text : "";
}

void EditBox::setFont(const char* fontName, int fontSize) {
  // A null name is cached as empty and the platform object is not called, though the size is still
  // stored.
  _fontName = fontName ? fontName : "";
  _fontSize = fontSize;
  if (fontName && _editBoxImpl) _editBoxImpl->setFont(fontName, fontSize);
}

void EditBox::setFontName(const char* fontName) {
  _fontName = fontName ? fontName : "";
  // Forwards even an empty name, together with the cached size.
  if (_editBoxImpl) _editBoxImpl->setFont(_fontName.c_str(), _fontSize);
}

void EditBox::setFontSize(int fontSize) {
  _fontSize = fontSize;
  if (_editBoxImpl) _editBoxImpl->setFont(_fontName.c_str(), _fontSize);
}

// The three-channel colour becomes fully opaque.
void EditBox::setFontColor(const Color3B& color) { setFontColor(Color4B(color.r, color.g, color.b, 255)); }

void EditBox::setFontColor(const Color4B& color) {
  _colText = color;
  if (_editBoxImpl) _editBoxImpl->setFontColor(color);
}

void EditBox::setPlaceholderFont(const char* fontName, int fontSize) {
  _placeholderFontName = fontName ? fontName : "";
  _placeholderFontSize = fontSize;
  if (fontName && _editBoxImpl) _editBoxImpl->setPlaceholderFont(fontName, fontSize);
}

void EditBox::setPlaceholderFontName(const char* fontName) {
  _placeholderFontName = fontName ? fontName : "";
  if (_editBoxImpl) _editBoxImpl->setPlaceholderFont(_placeholderFontName.c_str(), _placeholderFontSize);
}

void EditBox::setPlaceholderFontSize(int fontSize) {
  _placeholderFontSize = fontSize;
  if (_editBoxImpl) _editBoxImpl->setPlaceholderFont(_placeholderFontName.c_str(), _placeholderFontSize);
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
  setPlaceholderFontColor(Color4B(color.r, color.g, color.b, 255));
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
  _colPlaceHolder = color;
  if (_editBoxImpl) _editBoxImpl->setPlaceholderFontColor(color);
}

void EditBox::setPlaceHolder(const char* text) {
  if (!text) return;
  _placeHolder = text;
  if (_editBoxImpl) _editBoxImpl->setPlaceHolder(text);
}

void EditBox::setInputMode(InputMode mode) {
  _editBoxInputMode = mode;
  if (_editBoxImpl) _editBoxImpl->setInputMode(mode);
}

void EditBox::setMaxLength(int maxLength) {
  _maxLength = maxLength;
  if (_editBoxImpl) _editBoxImpl->setMaxLength(maxLength);
}

void EditBox::setInputFlag(InputFlag flag) {
  _editBoxInputFlag = flag;
  if (_editBoxImpl) _editBoxImpl->setInputFlag(flag);
}

void EditBox::setReturnType(KeyboardReturnType type) {
  // The return type is not cached.
  if (_editBoxImpl) _editBoxImpl->setReturnType(type);
}

void EditBox::setPosition(const Vec2& pos) {
  Widget::setPosition(pos);
  if (_editBoxImpl) _editBoxImpl->setPosition(pos);
}

void EditBox::setAnchorPoint(const Vec2& anchor) {
  Widget::setAnchorPoint(anchor);
  if (_editBoxImpl) _editBoxImpl->setAnchorPoint(anchor);
}

void EditBox::setContentSize(const Size& size) {
  Widget::setContentSize(size);
  // The background resize waits for adaptRenderers.
  _backgroundSizeDirty = true;
  if (_editBoxImpl) _editBoxImpl->setContentSize(size);
}

void EditBox::setVisible(bool visible) {
  Widget::setVisible(visible);
  if (_editBoxImpl) _editBoxImpl->setVisible(visible);
}

void EditBox::adaptRenderers() {
  if (!_backgroundSizeDirty || !_backgroundSprite) return;
  _backgroundSprite->setContentSize(_contentSize);
  _backgroundSprite->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
  _backgroundSizeDirty = false;
}

void EditBox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Widget::draw(renderer, transform, flags);
  // Only the transform-dirty bit of the flags reaches the platform object.
  if (_editBoxImpl) _editBoxImpl->draw(renderer, transform, flags & FLAGS_TRANSFORM_DIRTY);
}

void EditBox::onEnter() {
  Widget::onEnter();
  if (_editBoxImpl) _editBoxImpl->onEnter();
  // Refreshes the platform object's position every 0.1 seconds while in the scene.
  schedule(KT_SCHEDULE_SELECTOR(EditBox::updatePosition), 0.1f);
}

void EditBox::updatePosition(float dt) {
  if (_editBoxImpl) _editBoxImpl->updatePosition(dt);
}

void EditBox::onExit() {
  Widget::onExit();
  // Leaving the scene closes the keyboard.
  if (_editBoxImpl) _editBoxImpl->closeKeyboard();
}

void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo& info) {
  Rect rect(0, 0, _contentSize.width, _contentSize.height);
  // The box's rectangle in world space, lowered by the margin before the overlap test.
  rect = RectApplyTransform(rect, getNodeToWorldTransform());
  rect.origin.y -= kKeyboardMargin;
  if (!rect.intersectsRect(info.end)) return;
  // Height of the overlap: with the box bottom at 250 (246 after the margin) and the keyboard top
  // at 300, the box is moved by 54.
  _adjustHeight = info.end.getMaxY() - rect.getMinY();
  if (_editBoxImpl) _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, _adjustHeight);
}

void EditBox::keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}

void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo& info) {
  // Moves back by the height stored on show.
  if (_editBoxImpl) _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, -_adjustHeight);
}

void EditBox::keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}

}  // namespace kite::ui
