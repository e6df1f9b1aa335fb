/*
 * Implements a keyboard-driven text-input widget around an inner editable label. The inner field
 * cuts typed text to the maximum length, redraws the password mask and sets four flags from its
 * own delegate callbacks. The widget's update, scheduled in onEnter, polls those flags every
 * frame, refreshes the size, raises an event to both listeners and clears each flag. Font, size,
 * placeholder, length and mask settings go to the inner field and are followed by a size refresh.
 * The length and mask setters also re-apply the current string, so a new limit or mask takes
 * effect on text already entered.
 */
#include "ui/TextField.h"

#include "foundation/FileUtils.h"
#include "foundation/ObjectFactory.h"
#include "foundation/StringUtils.h"
#include "ui/Helper.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
const ObjectFactory::TInfo kTextFieldType("TextField", &TextField::createInstance);

// Counts UTF-8 characters, not bytes: "héllo" is six bytes but five characters, and every length
// limit here works in characters.
long characterCount(const std::string& text) { return StringUtils::getCharacterCountInUTF8String(text); }
}  // namespace

// ------------------------------------------------------------------ inner field

UIKTTextField* UIKTTextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
  // Allocation failure gives null and a failed init deletes the object before autorelease, so
  // either way the caller gets null and nothing is left behind.
  auto* field = new (std::nothrow) UIKTTextField();
  if (!field || !field->initWithPlaceHolder("", fontName, fontSize)) {
    delete field;
    return nullptr;
  }
  field->autorelease();
  // The field is initialised with an empty placeholder, and an empty argument keeps it that way.
  if (!placeholder.empty()) field->setPlaceHolder(placeholder);
  return field;
}

void UIKTTextField::onEnter() { setDelegate(this); }

void UIKTTextField::insertText(const char* text, size_t len) {
  if (!text) return;
  std::string insert(text, len);
  // A lone newline bypasses the limit. Otherwise, at or past the limit nothing is inserted and
  // only the mask is redrawn; below it the offered text is cut to the room left, e.g. limit 5,
  // three characters held, "abcd" offered gives "ab".
  if (insert != "\n" && _maxLengthEnabled) {
    const long current = characterCount(_inputText);
    if (current >= _maxLength) {
      if (_passwordEnabled) setPasswordText(_inputText);
      return;
    }
    const long offered = characterCount(insert);
    if (current + offered > _maxLength) {
      insert = Helper::getSubStringOfUTF8String(insert, 0, static_cast<size_t>(_maxLength - current));
    }
  }
  // The possibly shortened text goes through the base insertion, which updates _inputText before
  // the mask is redrawn from it.
  TextFieldTTF::insertText(insert.c_str(), insert.size());
  if (_passwordEnabled && TextFieldTTF::getCharCount() > 0) setPasswordText(_inputText);
}

void UIKTTextField::deleteBackward() {
  TextFieldTTF::deleteBackward();
  // The mask is redrawn from the remaining input only while at least one character is left.
  if (TextFieldTTF::getCharCount() > 0 && _passwordEnabled) setPasswordText(_inputText);
}

bool UIKTTextField::onTextFieldAttachWithIME(TextFieldTTF*) {
  // Only records the attach; the widget raises the event on its next update.
  _attachWithIME = true;
  return false;
}

bool UIKTTextField::onTextFieldDetachWithIME(TextFieldTTF*) {
  _detachWithIME = true;
  return false;
}

bool UIKTTextField::onTextFieldInsertText(TextFieldTTF*, const char* text, size_t len) {
  // A single newline returns before the flag is set, so Enter alone raises no INSERT_TEXT event.
  if (len == 1 && text && text[0] == '\n') return false;
  _insertText = true;
  // True only when the limit is on and the held text already reaches it.
  return _maxLengthEnabled && characterCount(_inputText) >= _maxLength;
}

bool UIKTTextField::onTextFieldDeleteBackward(TextFieldTTF*, const char*, size_t) {
  _deleteBackward = true;
  return false;
}

void UIKTTextField::setPasswordStyleText(const std::string& styleText) {
  // A non-ASCII character fails the size check because UTF-8 stores it in more than one byte.
  if (styleText.empty() || styleText.size() > 1) return;
  const unsigned char c = static_cast<unsigned char>(styleText[0]);
  if (c < 33 || c > 126) return;
  _passwordStyleText = styleText;
}

void UIKTTextField::setPasswordText(const std::string& text) {
  long count = characterCount(text);
  // The mask never exceeds the limit: with a limit of 4, a six-character text shows four mask
  // characters.
  if (_maxLengthEnabled && count > _maxLength) count = _maxLength;
  std::string mask;
  for (long i = 0; i < count; ++i) mask += _passwordStyleText;
  // Calls Label::setString directly, so only the displayed string becomes the mask.
  Label::setString(mask);
}

// ------------------------------------------------------------------ widget

TextField* TextField::create() { return createInitialised<TextField>(); }

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, int fontSize) {
  TextField* field = create();
  if (!field) return nullptr;
  // The name goes first because it decides the font type, which chooses the path setFontSize
  // takes; setFontName alone would still build the TTF config from the default size 10.
  field->setFontName(fontName);
  field->setFontSize(fontSize);
  field->setPlaceHolder(placeholder);
  return field;
}

Ref* TextField::createInstance() { return create(); }

bool TextField::init() {
  if (!Widget::init()) return false;
  // Touch must be on for onTouchBegan to run, and that is where a tap opens the IME.
  setTouchEnabled(true);
  return true;
}

void TextField::initRenderer() {
  // Placeholder, font and size here are defaults until the widget's own setters replace them.
  _textFieldRenderer = UIKTTextField::create("input words here", "Thonburi", 20);
  addProtectedChild(_textFieldRenderer, -1, -1);
}

void TextField::onEnter() {
  Widget::onEnter();
  // Without the update schedule the inner field's flags would never be polled and no events would
  // be raised.
  scheduleUpdate();
}

void TextField::setTouchSize(const Size& size) {
  _touchWidth = size.width;
  _touchHeight = size.height;
}

bool TextField::hitTest(const Vec2& point, const Camera* camera, Vec3* intersection) const {
  if (!_useTouchArea) return Widget::hitTest(point, camera, intersection);
  // The touch rectangle is centred by the anchor: content 200x50, touch 100x30 and anchor (0.5,
  // 0.5) give a rectangle at (50, 10) of 100x30.
  const Rect area((_contentSize.width - _touchWidth) * _anchorPoint.x,
                  (_contentSize.height - _touchHeight) * _anchorPoint.y, _touchWidth, _touchHeight);
  return isScreenPointInRect(point, camera, getWorldToNodeTransform(), area, intersection);
}

bool TextField::onTouchBegan(Touch* touch, Event* event) {
  const bool claimed = Widget::onTouchBegan(touch, event);
  // _hitted comes from the base touch handling; a touch that misses the field detaches the IME, so
  // tapping elsewhere ends input.
  if (_hitted)
    _textFieldRenderer->attachWithIME();
  else
    didNotSelectSelf();
  return claimed;
}

void TextField::didNotSelectSelf() { _textFieldRenderer->detachWithIME(); }

void TextField::attachWithIME() { _textFieldRenderer->attachWithIME(); }

void TextField::refreshSize() {
  // The dirty flag makes the next adaptRenderers re-lay the renderer, and the widget's size then
  // follows the renderer's content size.
  _textFieldRendererAdaptDirty = true;
  updateContentSizeWithTextureSize(_textFieldRenderer->getContentSize());
}

void TextField::setPlaceHolder(const std::string& value) {
  _textFieldRenderer->setPlaceHolder(value);
  refreshSize();
}

const std::string& TextField::getPlaceHolder() const { return _textFieldRenderer->getPlaceHolder(); }

const Color4B& TextField::getPlaceHolderColor() const { return _textFieldRenderer->getColorSpaceHolder(); }

void TextField::setPlaceHolderColor(const Color3B& color) { _textFieldRenderer->setColorSpaceHolder(color); }

void TextField::setPlaceHolderColor(const Color4B& color) { _textFieldRenderer->setColorSpaceHolder(color); }

const Color4B& TextField::getTextColor() const { return _textFieldRenderer->getTextColor(); }

void TextField::setTextColor(const Color4B& textColor) { _textFieldRenderer->setTextColor(textColor); }

void TextField::setFontSize(int size) {
  // A system font changes size directly, while a TTF font rebuilds its config with the new size.
  if (_fontType == FontType::SYSTEM) {
    _textFieldRenderer->setSystemFontSize(static_cast<float>(size));
  } else {
    TTFConfig config = _textFieldRenderer->getTTFConfig();
    config.fontSize = size;
    _textFieldRenderer->setTTFConfig(config);
  }
  // The size is stored for setFontName, which rebuilds a TTF config from it.
  _fontSize = size;
  refreshSize();
}

void TextField::setFontName(const std::string& name) {
  // Any name that exists as a file is loaded as a TrueType font at the stored size; any other name
  // is treated as a system font name.
  if (FileUtils::getInstance()->isFileExist(name)) {
    TTFConfig config = _textFieldRenderer->getTTFConfig();
    config.fontFilePath = name;
    config.fontSize = _fontSize;
    _textFieldRenderer->setTTFConfig(config);
    _fontType = FontType::TTF;
  } else {
    _textFieldRenderer->setSystemFontName(name);
    // Switching from TTF back to a system font asks the renderer to refresh so the system font
    // replaces the TTF one.
    if (_fontType == FontType::TTF) _textFieldRenderer->requestSystemFontRefresh();
    _fontType = FontType::SYSTEM;
  }
  _fontName = name;
  refreshSize();
}

void TextField::setString(const std::string& text) {
  std::string value = text;
  // The cut is by characters: with a limit of 3, "abcdef" becomes "abc".
  if (isMaxLengthEnabled() && characterCount(value) > getMaxLength())
    value = Helper::getSubStringOfUTF8String(value, 0, static_cast<size_t>(getMaxLength()));
  if (isPasswordEnabled()) {
    _textFieldRenderer->setPasswordText(value);
    _textFieldRenderer->setString("");
    // In password mode the text is cleared and put back through the inner insertText, so its
    // length check and mask redraw apply as they do for typed keys.
    _textFieldRenderer->insertText(value.c_str(), value.size());
  } else {
    _textFieldRenderer->setString(value);
  }
  refreshSize();
}

const std::string& TextField::getString() const { return _textFieldRenderer->getString(); }

int TextField::getStringLength() const { return _textFieldRenderer->getStringLength(); }

void TextField::setMaxLengthEnabled(bool enable) { _textFieldRenderer->setMaxLengthEnabled(enable); }
bool TextField::isMaxLengthEnabled() const { return _textFieldRenderer->isMaxLengthEnabled(); }

void TextField::setMaxLength(int length) {
  _textFieldRenderer->setMaxLength(length);
  // Re-applying the current string cuts any text beyond the new limit at once.
  setString(getString());
}

int TextField::getMaxLength() const { return _textFieldRenderer->getMaxLength(); }

void TextField::setPasswordEnabled(bool enable) { _textFieldRenderer->setPasswordEnabled(enable); }
bool TextField::isPasswordEnabled() const { return _textFieldRenderer->isPasswordEnabled(); }

void TextField::setPasswordStyleText(const char* styleText) {
  // A null pointer becomes an empty string, which the inner field refuses, leaving its mask as it
  // was.
  const std::string style = styleText ? styleText : "";
  _textFieldRenderer->setPasswordStyleText(style);
  _passwordStyleText = style;
  // Re-applying the string redraws any password mask with the new style.
  setString(getString());
}

bool TextField::getAttachWithIME() const { return _textFieldRenderer->getAttachWithIME(); }
void TextField::setAttachWithIME(bool attach) { _textFieldRenderer->setAttachWithIME(attach); }
bool TextField::getDetachWithIME() const { return _textFieldRenderer->getDetachWithIME(); }
void TextField::setDetachWithIME(bool detach) { _textFieldRenderer->setDetachWithIME(detach); }
bool TextField::getInsertText() const { return _textFieldRenderer->getInsertText(); }
void TextField::setInsertText(bool insertText) { _textFieldRenderer->setInsertText(insertText); }
bool TextField::getDeleteBackward() const { return _textFieldRenderer->getDeleteBackward(); }
void TextField::setDeleteBackward(bool deleteBackward) { _textFieldRenderer->setDeleteBackward(deleteBackward); }

void TextField::setTextHorizontalAlignment(TextHAlignment alignment) {
  _textFieldRenderer->setHorizontalAlignment(alignment);
}
TextHAlignment TextField::getTextHorizontalAlignment() const {
  return _textFieldRenderer->getHorizontalAlignment();
}
void TextField::setTextVerticalAlignment(TextVAlignment alignment) {
  _textFieldRenderer->setVerticalAlignment(alignment);
}
TextVAlignment TextField::getTextVerticalAlignment() const { return _textFieldRenderer->getVerticalAlignment(); }

// Holds the field over its listeners, which may remove it.
void TextField::update(float /*dt*/) {
  KeepAlive hold(this);
  // Flags are handled in a fixed order: detach, attach, delete, insert. Each flag is cleared after
  // its event, so one setting raises at most one event, and delete and insert refresh the size
  // first so listeners see the new size.
  if (getDetachWithIME()) {
    detachWithIMEEvent();
    setDetachWithIME(false);
  }
  if (getAttachWithIME()) {
    attachWithIMEEvent();
    setAttachWithIME(false);
  }
  if (getDeleteBackward()) {
    refreshSize();
    deleteBackwardEvent();
    setDeleteBackward(false);
  }
  if (getInsertText()) {
    refreshSize();
    insertTextEvent();
    setInsertText(false);
  }
}

void TextField::raise(EventType type) {
  // Held here too, because the public event methods can call this outside update; the typed
  // listener runs before the int one.
  KeepAlive keep(this);
  if (_textFieldEventCallback) _textFieldEventCallback(this, type);
  if (_eventCallback) _eventCallback(this, static_cast<int>(type));
}

void TextField::attachWithIMEEvent() { raise(EventType::ATTACH_WITH_IME); }
void TextField::detachWithIMEEvent() { raise(EventType::DETACH_WITH_IME); }
void TextField::insertTextEvent() { raise(EventType::INSERT_TEXT); }
void TextField::deleteBackwardEvent() { raise(EventType::DELETE_BACKWARD); }

void TextField::onSizeChanged() {
  Widget::onSizeChanged();
  _textFieldRendererAdaptDirty = true;
}

void TextField::adaptRenderers() {
  // Re-lays the renderer only after a size or content change has set the dirty flag.
  if (!_textFieldRendererAdaptDirty) return;
  textfieldRendererScaleChangedWithSize();
  _textFieldRendererAdaptDirty = false;
}

void TextField::textfieldRendererScaleChangedWithSize() {
  // With _ignoreSize set the renderer keeps its own dimensions; otherwise it wraps to the widget's
  // size, and in both cases it is centred.
  if (!_ignoreSize) _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
  _textFieldRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

Size TextField::getAutoRenderSize() {
  Size size = _textFieldRenderer->getContentSize();
  if (!_ignoreSize) {
    // Clearing the dimensions lets the renderer measure its unconstrained size, and the widget's
    // dimensions are put back before returning.
    _textFieldRenderer->setDimensions(0, 0);
    size = _textFieldRenderer->getContentSize();
    _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
  }
  return size;
}

Node* TextField::getVirtualRenderer() { return _textFieldRenderer; }

Size TextField::getVirtualRendererSize() const { return _textFieldRenderer->getContentSize(); }

Widget* TextField::createCloneInstance() { return TextField::create(); }

void TextField::copySpecialProperties(Widget* widget) {
  auto* model = dynamic_cast<TextField*>(widget);
  if (!model) return;
  // The string is set before the limit and mask. setMaxLength and setPasswordStyleText both
  // re-apply it, so the copied text ends up cut to the model's limit and masked with its style.
  setString(model->getString());
  setPlaceHolder(model->getPlaceHolder());
  setFontSize(model->_fontSize);
  setFontName(model->_fontName);
  setMaxLengthEnabled(model->isMaxLengthEnabled());
  setMaxLength(model->getMaxLength());
  setPasswordEnabled(model->isPasswordEnabled());
  setPasswordStyleText(model->_passwordStyleText.c_str());
  setAttachWithIME(model->getAttachWithIME());
  setDetachWithIME(model->getDetachWithIME());
  setInsertText(model->getInsertText());
  setDeleteBackward(model->getDeleteBackward());
  // Both listeners are copied, so the clone reports to the same callbacks as the model.
  _textFieldEventCallback = model->_textFieldEventCallback;
  _eventCallback = model->_eventCallback;
}

}  // namespace kite::ui
