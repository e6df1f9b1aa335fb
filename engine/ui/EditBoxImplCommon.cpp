/*
 * Holds the half of the edit box that every platform shares. initWithSize makes the native control
 * first, then two labels that become children of the box, then sizes everything. While no one
 * types, those labels show the text (masked for a password) or the placeholder. openKeyboard hides
 * both labels and hands over to the native field. The field's notices come back through
 * editBoxEditingDidBegin, editBoxEditingChanged and editBoxEditingDidEnd, which store the text,
 * call the delegate and the script handler, and on end restore the labels. draw keeps the native
 * frame on the box's screen rectangle.
 */
#include "app/Director.h"
#include "foundation/ScriptSupport.h"
#include "foundation/Utils.h"
#include "platform/ios/GLView.h"
#include "text/Label.h"
#include "ui/EditBoxImpl.h"
#include "ui/Helper.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
// The mark shown once per byte of a password (U+25CF).
constexpr char kPasswordMark[] = "\xe2\x97\x8f";
// Puts the labels above the box's other children; the iOS field view sits one higher at 10000.
constexpr int kLabelZOrder = 9999;

// Falls back to a scale of (1, 1) when there is no director or view, so sizes then pass through
// unscaled.
Vec2 glViewScale() {
  GLView* view = Director::hasInstance() ? Director::getInstance()->getOpenGLView() : nullptr;
  return view ? Vec2(view->getScaleX(), view->getScaleY()) : Vec2(1, 1);
}
}  // namespace

bool EditBoxImplCommon::initWithSize(const Size& size) {
  // The native control must exist before the labels, because initInactiveLabels asks it for its
  // default font name.
  createNativeControl(Rect(0, 0, size.width, size.height));
  initInactiveLabels(size);
  setContentSize(size);
  return true;
}

void EditBoxImplCommon::initInactiveLabels(const Size& size) {
  const char* fontName = getNativeDefaultFontName();
  _label = Label::create();
  _label->setAnchorPoint(Vec2(0, 0.5f));
  _label->setColor(Color3B::WHITE);
  _label->setVisible(false);
  _editBox->addChild(_label, kLabelZOrder);

  _labelPlaceHolder = Label::create();
  _labelPlaceHolder->setAnchorPoint(Vec2(0, 0.5f));
  _labelPlaceHolder->setColor(Color3B(166, 166, 166));
  _editBox->addChild(_labelPlaceHolder, kLabelZOrder);

  // Two thirds of the box height, truncated: a height of 40 gives 26.
  const int fontSize = utils::truncateToInt32(size.height * 2 / 3);
  setFont(fontName, fontSize);
  setPlaceholderFont(fontName, fontSize);
}

void EditBoxImplCommon::setFont(const char* fontName, int fontSize) {
  setNativeFont(fontName, fontSize);
  // A null or empty name, or a size of zero or less, leaves the label's font as it was, though the
  // native side still gets the call.
  if (fontName && fontName[0]) _label->setSystemFontName(fontName);
  if (fontSize > 0) _label->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplCommon::setPlaceholderFont(const char* fontName, int fontSize) {
  setNativePlaceholderFont(fontName, fontSize);
  if (fontName && fontName[0]) _labelPlaceHolder->setSystemFontName(fontName);
  if (fontSize > 0) _labelPlaceHolder->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplCommon::setFontColor(const Color4B& color) {
  setNativeFontColor(color);
  _label->setTextColor(color);
}

void EditBoxImplCommon::setPlaceholderFontColor(const Color4B& color) {
  setNativePlaceholderFontColor(color);
  _labelPlaceHolder->setTextColor(color);
}

void EditBoxImplCommon::setInputMode(EditBox::InputMode inputMode) {
  _editBoxInputMode = inputMode;
  setNativeInputMode(inputMode);
}

void EditBoxImplCommon::setInputFlag(EditBox::InputFlag inputFlag) {
  _editBoxInputFlag = inputFlag;
  setNativeInputFlag(inputFlag);
}

void EditBoxImplCommon::setMaxLength(int maxLength) {
  _maxLength = maxLength;
  setNativeMaxLength(maxLength);
}

void EditBoxImplCommon::setReturnType(EditBox::KeyboardReturnType returnType) {
  _keyboardReturnType = returnType;
  setNativeReturnType(returnType);
}

void EditBoxImplCommon::setText(const char* text) {
  // A null text changes nothing, neither the stored text nor the native field.
  if (!text) return;
  setNativeText(text);
  _text = text;
  refreshInactiveText();
}

void EditBoxImplCommon::setPlaceHolder(const char* text) {
  if (!text) return;
  _placeHolder = text;
  // Only shows the placeholder label when there is no text; it never hides it.
  if (!_placeHolder.empty() && _text.empty()) _labelPlaceHolder->setVisible(true);
  _labelPlaceHolder->setString(_placeHolder);
  setNativePlaceHolder(text);
}

void EditBoxImplCommon::setVisible(bool visible) { setNativeVisible(visible); }

void EditBoxImplCommon::setContentSize(const Size& size) {
  _contentSize = size;
  // With the labels anchored left and middle, each one starts 5 units in and is centred
  // vertically.
  _label->setPosition(Vec2(5, size.height / 2));
  _labelPlaceHolder->setPosition(Vec2(5, size.height / 2));
  const Vec2 scale = glViewScale();
  // The native side gets the size in view pixels: a 200 x 40 box at a scale of 2 gives 400 x 80.
  setNativeContentSize(Size(size.width * scale.x, size.height * scale.y));
}

void EditBoxImplCommon::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t flags) {
  // Moves the native frame to the box's screen bounding box only when the draw flags are nonzero.
  if (flags) updateNativeFrame(Helper::convertBoundingBoxToScreen(_editBox));
}

void EditBoxImplCommon::onEnter() {
  const char* text = getText();
  // getText is virtual; on iOS it reads the native field rather than _text.
  if (text && text[0]) setInactiveText(text);
}

void EditBoxImplCommon::setInactiveText(const char* text) {
  const std::string value = text ? text : "";
  if (_editBoxInputFlag == EditBox::InputFlag::PASSWORD) {
    std::string mask;
    // Marks are counted in bytes, so the 2-byte "é" in "é1" yields 3 marks.
    for (size_t i = 0; i < value.size(); ++i) mask += kPasswordMark;
    _label->setString(mask);
  } else {
    _label->setString(value);
  }
  const Size& labelSize = _label->getContentSize();
  // When the rendered text is wider or taller than the box, the label's dimensions are set to the
  // box's size.
  if (labelSize.width > _contentSize.width || labelSize.height > _contentSize.height)
    _label->setDimensions(_contentSize.width, _contentSize.height);
}

void EditBoxImplCommon::refreshInactiveText() {
  setInactiveText(_text.c_str());
  _label->setVisible(!_text.empty());
  _labelPlaceHolder->setVisible(_text.empty());
}

void EditBoxImplCommon::openKeyboard() {
  // The native field shows the text while editing, so both labels hide.
  _label->setVisible(false);
  _labelPlaceHolder->setVisible(false);
  nativeOpenKeyboard();
}

void EditBoxImplCommon::closeKeyboard() { nativeCloseKeyboard(); }

void EditBoxImplCommon::onEndEditing(const std::string& text) {
  setNativeVisible(false);
  if (!text.empty()) {
    setInactiveText(text.c_str());
    _label->setVisible(true);
    _labelPlaceHolder->setVisible(false);
  } else {
    _label->setVisible(false);
    _labelPlaceHolder->setVisible(true);
  }
}

void EditBoxImplCommon::sendScriptEvent(const char* name) {
  const int handler = _editBox->getScriptEditBoxHandler();
  // A handler of 0 means none is registered; with no script engine, nothing is sent either.
  if (handler == 0) return;
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine) return;
  ScriptNamedEventData data(handler, name, _editBox);
  ScriptEvent event(kCommonEvent, &data);
  engine->sendEvent(&event);
}

void EditBoxImplCommon::editBoxEditingDidBegin() {
  KeepAlive keep(_editBox);
  if (EditBoxDelegate* delegate = _editBox->getDelegate()) delegate->editBoxEditingDidBegin(_editBox);
  sendScriptEvent("began");
}

void EditBoxImplCommon::editBoxEditingChanged(const std::string& text) {
  KeepAlive keep(_editBox);
  // Stored before the callbacks, so they see the new value through _text.
  _text = text;
  if (EditBoxDelegate* delegate = _editBox->getDelegate()) delegate->editBoxEditingChanged(_editBox, text);
  sendScriptEvent("changed");
}

void EditBoxImplCommon::editBoxEditingDidEnd(const std::string& text) {
  KeepAlive keep(_editBox);
  _text = text;
  // The labels are rebuilt before the delegate and scripts hear that editing has ended.
  refreshInactiveText();
  if (EditBoxDelegate* delegate = _editBox->getDelegate()) {
    delegate->editBoxEditingDidEnd(_editBox);
    // editBoxReturnPressed always follows editBoxEditingDidEnd, whether or not editing ended on
    // the return key.
    delegate->editBoxReturnPressed(_editBox);
  }
  sendScriptEvent("ended");
  sendScriptEvent("return");
  // Reads _text after the callbacks, so a setText made inside one of them is the text that stays
  // shown.
  onEndEditing(_text);
}

}  // namespace kite::ui
