/*
 * Implements the edit box on iOS around a host text field. UIEditBoxImplIOS_objc owns that field:
 * hidden at first, added to the EAGL view while the keyboard is open. As the field's delegate it
 * enforces the length limit and passes begin, change and end to EditBoxImplIOS, whose shared half
 * turns them into box events. NativeFieldView, a child of the box drawn above the labels, copies
 * the field's text, colour and font into a clipped label and caret on every visit, and draws only
 * while the field is first responder, shown and in view. EditBoxImplIOS converts frames, fonts and
 * positions between design units, the GL view's scale and the view's content scale.
 */
#include "ui/EditBoxImplIOS.h"

#include <algorithm>

#include "app/Director.h"
#include "foundation/AffineTransform.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"
#include "foundation/StringUtils.h"
#include "foundation/Utils.h"
#include "nodes/ClippingRectangleNode.h"
#include "nodes/Layer.h"
#include "platform/ios/Device.h"
#include "platform/ios/GLView.h"
#include "platform/ios/KTEAGLView.h"
#include "text/Label.h"

namespace kite::ui {

namespace {
// The Unicode object replacement character; it is stripped from every text passed to the box.
constexpr char16_t kObjectReplacement = 0xFFFC;

// Null when there is no director, and then every helper below falls back to a scale of 1.
GLView* glView() { return Director::hasInstance() ? Director::getInstance()->getOpenGLView() : nullptr; }

KTEAGLView* eaglView() {
  GLView* view = glView();
  return view ? static_cast<KTEAGLView*>(view->getEAGLView()) : nullptr;
}

float glScaleX() { return glView() ? glView()->getScaleX() : 1.0f; }
float glScaleY() { return glView() ? glView()->getScaleY() : 1.0f; }
// Gives 1 when there is no view or its factor is not positive, so the divisions by this value
// never see zero.
float viewContentScale() {
  KTEAGLView* view = eaglView();
  return view && view->getContentScaleFactor() > 0 ? view->getContentScaleFactor() : 1.0f;
}

// A UTF-16 unit in this range begins a surrogate pair and must not end a trimmed text.
bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Drawn over the box's own labels.
constexpr int kFieldViewZOrder = 10000;
// The platform's placeholder grey, the mark secure entry shows per character.
const Color4B kPlaceholderGrey(166, 166, 166, 255);
constexpr char kSecureMark[] = "\xe2\x97\x8f";
// Also subtracted from the visible width, so the caret still fits after long text.
constexpr float kCaretWidth = 2.0f;
}  // namespace

std::string editBoxTextOf(const std::u16string& text) {
  std::u16string kept;
  kept.reserve(text.size());
  for (char16_t unit : text)
    if (unit != kObjectReplacement) kept += unit;
  std::string utf8;
  StringUtils::UTF16ToUTF8(kept, utf8);
  return utf8;
}

// Returns a new object as a raw pointer; the box holds its implementation in a unique_ptr.
EditBoxImpl* __createSystemEditBox(EditBox* editBox) { return new EditBoxImplIOS(editBox); }

// ------------------------------------------------------------------ text field

Rect UICustomUITextField::textRectForBounds(const Rect& bounds) const {
  // A 5-unit inset in design units turned into points: with scaleX 2 and a content scale of 2 the
  // inset is 5; with 1.5 and 3 it is 2.5.
  GLView* view = glView();
  const float inset = 5.0f * glScaleX() / (view ? view->getContentScaleFactor() : 1.0f);
  return Rect(bounds.origin.x + inset, bounds.origin.y + inset, bounds.size.width - 2 * inset,
              bounds.size.height - 2 * inset);
}

// ------------------------------------------------------------------ field view

NativeFieldView* NativeFieldView::create(EditBoxImplIOS* impl) {
  return createReadied<NativeFieldView>([impl](NativeFieldView* view) { return view->initWithImpl(impl); });
}

bool NativeFieldView::initWithImpl(EditBoxImplIOS* impl) {
  if (!Node::init()) return false;
  _impl = impl;
  _clip = ClippingRectangleNode::create();
  _text = Label::create();
  _caret = LayerColor::create(Color4B::WHITE);
  // Any part that fails to create fails the whole view.
  if (!_clip || !_text || !_caret) return false;
  _text->setAnchorPoint(Vec2(0, 0.5f));
  // Without this the (0, 0.5) anchor would be ignored; with it, the caret's left edge sits
  // vertically centred on its position.
  _caret->ignoreAnchorPointForPosition(false);
  _caret->setAnchorPoint(Vec2(0, 0.5f));
  _clip->addChild(_text);
  _clip->addChild(_caret);
  addChild(_clip);
  return true;
}

bool NativeFieldView::sync() {
  UIEditBoxImplIOS_objc* control = _impl ? _impl->nativeControl() : nullptr;
  const UICustomUITextField* field = control ? control->textField() : nullptr;
  // Returning false makes visit draw nothing, so the view appears only while its field is first
  // responder, not hidden and in the view.
  if (!field || !field->isFirstResponder() || field->isHidden() || !field->isInView()) return false;

  // The field's inner rectangle in the box, 5 points in from each side.
  const Size& box = _impl->getEditBox()->getContentSize();
  // With a 200-wide box the inner rectangle runs from x 5 with width 190; a box narrower than 10
  // gets width 0.
  const Rect inner(5, 0, std::max(0.0f, box.width - 10), box.height);
  std::string shown = editBoxTextOf(field->utf16Text());
  if (field->secureTextEntry) {
    // Secure text shows one mark per character, not per byte as the inactive label does.
    const long count = std::max(0L, StringUtils::getCharacterCountInUTF8String(shown));
    shown.clear();
    for (long i = 0; i < count; ++i) shown += kSecureMark;
  }
  // An empty field draws its placeholder in grey, and with a text width of 0 the caret sits at the
  // inner left edge.
  const bool placeholder = shown.empty();
  const Color4F& color = field->textColor();
  // Channels from 0..1 to 0..255, truncated: 0.5 becomes 127.
  const Color4B textColor(static_cast<uint8_t>(color.r * 255), static_cast<uint8_t>(color.g * 255),
                          static_cast<uint8_t>(color.b * 255), static_cast<uint8_t>(color.a * 255));
  // The field's point size in design units: 15 points at a content scale of 2 and scaleX 1 gives
  // 30.
  const float fontSize = field->fontSize() * _impl->fieldFontToDesign();
  _text->setSystemFontName(field->fontName());
  if (fontSize > 0) _text->setSystemFontSize(fontSize);
  _text->setTextColor(placeholder ? kPlaceholderGrey : textColor);
  _text->setString(placeholder ? field->placeholder() : shown);

  // The caret follows the text; a longer text slides left behind it.
  const float textWidth = placeholder ? 0.0f : _text->getTextAdvanceWidth();
  // With width 190, text 100 and caret 2, the scroll is 0. With text 250 it is -62: the text
  // starts at -57 and the caret at 193, still inside the right edge at 195.
  const float scroll = std::min(0.0f, inner.size.width - textWidth - kCaretWidth);
  _text->setPosition(inner.origin.x + scroll, box.height / 2);
  _caret->setColor(Color3B(textColor.r, textColor.g, textColor.b));
  _caret->setOpacity(textColor.a);
  _caret->setContentSize(Size(kCaretWidth, std::max(1.0f, fontSize)));
  _caret->setPosition(inner.origin.x + scroll + textWidth, box.height / 2);
  // The clip takes the inner rectangle in world space, so text scrolled past either side is cut
  // off.
  _clip->setClippingRegion(
      RectApplyAffineTransform(inner, _impl->getEditBox()->getNodeToWorldAffineTransform()));
  return true;
}

void NativeFieldView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!sync()) return;
  Node::visit(renderer, parentTransform, parentFlags);
}

// ------------------------------------------------------------------ native control

UIEditBoxImplIOS_objc::UIEditBoxImplIOS_objc(const Rect& frame, EditBoxImplIOS* editBox)
    : _textField(std::make_unique<UICustomUITextField>(frame)), _editBox(editBox) {
  // Starts with white text, a system font at two thirds of the frame height, this object as
  // delegate, and the field hidden until a keyboard is opened.
  _textField->setTextColor(Color4F(1, 1, 1, 1));
  _textField->setSystemFont(static_cast<float>(utils::truncateToInt32(frame.size.height * 2 / 3)));
  _textField->setDelegate(this);
  _textField->setHidden(true);
  _textField->returnKeyType = host::TextControl::RETURN_DEFAULT;
}

UIEditBoxImplIOS_objc::~UIEditBoxImplIOS_objc() {
  // Cleared first, so any delegate callback made during teardown finds no implementation and
  // forwards nothing.
  _editBox = nullptr;
  _textField->resignFirstResponder();
  if (KTEAGLView* view = eaglView()) view->removeSubview(_textField.get());
  _textField->removeFromSuperview();
  _textField->setDelegate(nullptr);
}

void UIEditBoxImplIOS_objc::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) {
  if (KTEAGLView* view = eaglView()) view->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
}

void UIEditBoxImplIOS_objc::setPosition(const Vec2& pos) {
  Rect frame = _textField->frame();
  frame.origin = pos;
  _textField->setFrame(frame);
}

void UIEditBoxImplIOS_objc::setContentSize(const Size& size) {
  Rect frame = _textField->frame();
  frame.size = size;
  _textField->setFrame(frame);
}

void UIEditBoxImplIOS_objc::openKeyboard() {
  // The field joins the EAGL view before it becomes first responder; closeKeyboard undoes both in
  // reverse order.
  if (KTEAGLView* view = eaglView()) view->addSubview(_textField.get());
  _textField->becomeFirstResponder();
}

void UIEditBoxImplIOS_objc::closeKeyboard() {
  _textField->resignFirstResponder();
  if (KTEAGLView* view = eaglView()) view->removeSubview(_textField.get());
  _textField->removeFromSuperview();
}

bool UIEditBoxImplIOS_objc::textFieldShouldBeginEditing(host::TextControl* /*field*/) {
  // Set before anything is forwarded, so isEditing already reports true inside the begin
  // callbacks.
  _editState = true;
  KTEAGLView* view = eaglView();
  if (view && view->isKeyboardShown()) {
    // The next turn of the loop; the view is looked up again then.
    Director::getInstance()->getScheduler()->performFunctionInKiteThread([] {
      if (KTEAGLView* current = eaglView()) current->doAnimationWhenAnotherEditBeClicked();
    });
  }
  if (_editBox) _editBox->editBoxEditingDidBegin();
  return true;
}

bool UIEditBoxImplIOS_objc::shouldChangeCharacters(host::TextControl* field, size_t location, size_t length,
                                                   const std::u16string& replacement) {
  // Without an implementation every change is allowed.
  if (!_editBox) return true;
  const int maxLength = _editBox->getMaxLength();
  // A negative limit means no limit.
  if (maxLength < 0) return true;
  const size_t current = field->utf16Text().size();
  // A range past the end is refused, which also keeps current - length from wrapping below zero.
  if (location + length > current) return false;
  // Counted in UTF-16 units. With a limit of 10 and 9 units, replacing 1 unit with 2 gives 10 and
  // is allowed; inserting 2 gives 11 and is refused.
  return current - length + replacement.size() <= static_cast<size_t>(maxLength);
}

void UIEditBoxImplIOS_objc::textChanged(host::TextControl* field) {
  const int maxLength = _editBox ? _editBox->getMaxLength() : -1;
  std::u16string text = field->utf16Text();
  // Trims any text that is still over the limit once it has changed.
  if (maxLength >= 0 && text.size() > static_cast<size_t>(maxLength)) {
    size_t cut = static_cast<size_t>(maxLength);
    // Never half of a surrogate pair.
    if (cut > 0 && isHighSurrogate(text[cut - 1])) --cut;
    text.resize(cut);
    field->setUTF16Text(text);
  }
  // Forwarded on every change, trimmed or not, in its UTF-8 form.
  if (_editBox) _editBox->editBoxEditingChanged(editBoxTextOf(text));
}

bool UIEditBoxImplIOS_objc::textFieldShouldReturn(host::TextControl* field) {
  // Only this control's own field resigns; the end of editing then comes through
  // textFieldShouldEndEditing.
  if (field == _textField.get()) field->resignFirstResponder();
  return false;
}

bool UIEditBoxImplIOS_objc::textFieldShouldEndEditing(host::TextControl* field) {
  _editState = false;
  // Every end of editing forwards the final text; the shared half then fires both "ended" and
  // "return".
  if (_editBox) _editBox->editBoxEditingDidEnd(editBoxTextOf(field->utf16Text()));
  return true;
}

// ------------------------------------------------------------------ implementation

EditBoxImplIOS::~EditBoxImplIOS() {
  // The field view is a child of the box and the control calls back into this object, so both back
  // pointers are cut before the control is freed.
  if (_fieldView) _fieldView->setImpl(nullptr);
  if (_systemControl) _systemControl->setEditBox(nullptr);
  _systemControl.reset();
}

float EditBoxImplIOS::fieldFontToDesign() const {
  const float scaleX = glScaleX();
  // The inverse of constructFontSize's scaling: a content scale of 2 with scaleX 1 gives 2; a
  // scaleX of 0 or less gives 1.
  return scaleX > 0 ? viewContentScale() / scaleX : 1.0f;
}

void EditBoxImplIOS::createNativeControl(const Rect& frame) {
  const float scale = Director::hasInstance() && Director::getInstance()->getContentScaleFactor() > 0
                          ? Director::getInstance()->getContentScaleFactor()
                          : 1.0f;
  // Design size to points: a 200 x 40 box at GL scale 2 and director content scale 2 gives 200 x
  // 40.
  const Rect rect(0, 0, frame.size.width * glScaleX() / scale, frame.size.height * glScaleY() / scale);
  _systemControl = std::make_unique<UIEditBoxImplIOS_objc>(rect, this);
  _fieldView = NativeFieldView::create(this);
  // Drawn above the labels at 9999; a failed create leaves the box without the live text view.
  if (_fieldView) _editBox->addChild(_fieldView, kFieldViewZOrder);
}

bool EditBoxImplIOS::isEditing() { return _systemControl && _systemControl->isEditState(); }

const char* EditBoxImplIOS::getText() {
  // Reads the native field on each call and keeps the result in _nativeText, so the pointer holds
  // until the next call; with no control it is empty.
  _nativeText = _systemControl ? editBoxTextOf(_systemControl->textField()->utf16Text()) : std::string();
  return _nativeText.c_str();
}

void EditBoxImplIOS::doAnimationWhenKeyboardMove(float duration, float distance) {
  // Runs while editing, and also when the distance is negative even if not editing.
  if (_systemControl && (_systemControl->isEditState() || distance < 0.0f))
    _systemControl->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
}

void EditBoxImplIOS::setPosition(const Vec2& pos) {
  _position = pos;
  adjustTextFieldPosition();
}

void EditBoxImplIOS::setAnchorPoint(const Vec2& anchorPoint) {
  _anchorPoint = anchorPoint;
  // adjustTextFieldPosition reads the box's transform, not _position, so this recomputes the
  // placement from the box.
  setPosition(_position);
}

void EditBoxImplIOS::updatePosition(float /*dt*/) {
  if (_systemControl) adjustTextFieldPosition();
}

void EditBoxImplIOS::adjustTextFieldPosition() {
  GLView* view = glView();
  KTEAGLView* eagl = eaglView();
  if (!_systemControl || !view || !eagl) return;
  const Size& size = _editBox->getContentSize();
  const Rect rect = RectApplyAffineTransform(Rect(0, 0, size.width, size.height),
                                             _editBox->getNodeToWorldAffineTransform());
  const Rect& viewport = view->getViewPortRect();
  // The box's world rectangle goes to view pixels, and the top edge is flipped from bottom-up to
  // top-down. For example: view height 960, viewport origin 0, scaleY 2, a box at y 100 with
  // height 40 gives glY 280 and y 680; at a content scale of 2 that is 340 points.
  const float x = rect.origin.x * view->getScaleX() + viewport.origin.x;
  const float glY = (rect.origin.y + rect.size.height) * view->getScaleY() + viewport.origin.y;
  const float y = static_cast<float>(eagl->getHeight()) - glY;
  const float scale = viewContentScale();
  _systemControl->setPosition(Vec2(x / scale, y / scale));
}

int EditBoxImplIOS::constructFontSize(int fontSize) const {
  // -1 means unset: two thirds of the field's height, so 30 gives 20. Otherwise design size times
  // scaleX over the content scale, so 24 at 1 and 2 gives 12.
  if (fontSize == -1) return utils::truncateToInt32(_systemControl->textField()->frame().size.height * 2 / 3);
  return utils::truncateToInt32(static_cast<float>(fontSize) * glScaleX() / viewContentScale());
}

void EditBoxImplIOS::setNativeFont(const char* fontName, int fontSize) {
  if (!_systemControl) return;
  host::TextControl* field = _systemControl->textField();
  const float size = static_cast<float>(constructFontSize(fontSize));
  const std::string name = fontName ? fontName : "";
  // The field takes the font as the box's labels draw it: the name, or the
  // font a file names, else the system font; always at the size set.
  if (!name.empty() && (field->setFont(name, size) || field->setFont(Device::fontNameOf(name), size))) return;
  if (!name.empty())
    log("EditBox: no font \"%s\" here; the box edits and shows its text in the system font", name.c_str());
  field->setSystemFont(size);
}

void EditBoxImplIOS::setNativeFontColor(const Color4B& color) {
  _systemControl->textField()->setTextColor(
      Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f));
}

void EditBoxImplIOS::setNativeInputMode(EditBox::InputMode inputMode) {
  // ANY and TEXT_LINE keep the default keyboard; NUMBER and DECIMAL_NUMBER share the decimal pad.
  int type = host::TextControl::KEYBOARD_DEFAULT;
  switch (inputMode) {
    case EditBox::InputMode::EMAIL_ADDRESS: type = host::TextControl::KEYBOARD_EMAIL; break;
    case EditBox::InputMode::NUMBER: type = host::TextControl::KEYBOARD_DECIMAL_PAD; break;
    case EditBox::InputMode::PHONE_NUMBER: type = host::TextControl::KEYBOARD_PHONE_PAD; break;
    case EditBox::InputMode::URL: type = host::TextControl::KEYBOARD_URL; break;
    case EditBox::InputMode::DECIMAL_NUMBER: type = host::TextControl::KEYBOARD_DECIMAL_PAD; break;
    default: break;
  }
  _systemControl->textField()->keyboardType = type;
}

void EditBoxImplIOS::setNativeInputFlag(EditBox::InputFlag inputFlag) {
  host::TextControl* field = _systemControl->textField();
  // Each call applies one flag and clears nothing an earlier call set; secureTextEntry stays true
  // once PASSWORD is applied.
  switch (inputFlag) {
    case EditBox::InputFlag::PASSWORD: field->secureTextEntry = true; break;
    case EditBox::InputFlag::NO_AUTOCORRECTION: field->autocorrectionType = host::TextControl::AUTOCORRECTION_NO; break;
    case EditBox::InputFlag::CAPITALIZE_WORDS: field->autocapitalizationType = host::TextControl::CAPITALIZE_WORDS; break;
    case EditBox::InputFlag::CAPITALIZE_SENTENCES:
      field->autocapitalizationType = host::TextControl::CAPITALIZE_SENTENCES;
      break;
    case EditBox::InputFlag::CAPITALIZE_ALL: field->autocapitalizationType = host::TextControl::CAPITALIZE_ALL; break;
    default: break;
  }
}

void EditBoxImplIOS::setNativeReturnType(EditBox::KeyboardReturnType returnType) {
  int key = host::TextControl::RETURN_DEFAULT;
  switch (returnType) {
    case EditBox::KeyboardReturnType::DONE: key = host::TextControl::RETURN_DONE; break;
    case EditBox::KeyboardReturnType::SEND: key = host::TextControl::RETURN_SEND; break;
    case EditBox::KeyboardReturnType::SEARCH: key = host::TextControl::RETURN_SEARCH; break;
    case EditBox::KeyboardReturnType::GO: key = host::TextControl::RETURN_GO; break;
    default: break;
  }
  _systemControl->textField()->returnKeyType = key;
}

void EditBoxImplIOS::setNativeText(const char* text) {
  const std::string value = text ? text : "";
  // The field is rewritten only when the text differs.
  if (value != _systemControl->textField()->text()) _systemControl->textField()->setText(value);
}

void EditBoxImplIOS::setNativePlaceHolder(const char* text) {
  _systemControl->textField()->setPlaceholder(text ? text : "");
}

void EditBoxImplIOS::setNativeVisible(bool visible) { _systemControl->textField()->setHidden(!visible); }

void EditBoxImplIOS::setNativeContentSize(const Size& size) {
  const float scale = viewContentScale();
  // The shared half passes view pixels; dividing by the content scale gives the field's size in
  // points.
  _systemControl->setContentSize(Size(size.width / scale, size.height / scale));
}

const char* EditBoxImplIOS::getNativeDefaultFontName() {
  // Kept in a member so the returned pointer outlives this call.
  _fontName = _systemControl->textField()->fontName();
  return _fontName.c_str();
}

void EditBoxImplIOS::nativeOpenKeyboard() {
  // Unhidden first, so the field is showing when it becomes first responder.
  _systemControl->textField()->setHidden(false);
  _systemControl->openKeyboard();
}

void EditBoxImplIOS::nativeCloseKeyboard() { _systemControl->closeKeyboard(); }

}  // namespace kite::ui
