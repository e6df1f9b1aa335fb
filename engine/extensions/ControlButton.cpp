/*
 * Builds a push button on Control. Its title text, title colour, title label node and nine-slice
 * background can each differ by state, and a state without its own entry falls back to NORMAL's.
 * Every setter ends in needsLayout, which hides the current looks, puts the current state's looks
 * into the retained _titleLabel and _backgroundSprite, sizes the background from the title and
 * margins or from a preferred size, and sizes the button to fit both. The touch handlers drive the
 * highlight, a short zoom, and the Control events for touch down, drags and release.
 */
#include "extensions/ControlButton.h"

#include <new>

#include "actions/ActionTransform.h"
#include "extensions/ControlUtils.h"
#include "foundation/Log.h"
#include "foundation/Touch.h"
#include "nodes/LabelProtocol.h"
#include "text/Label.h"
#include "ui/Scale9Sprite.h"

namespace kite::extension {

// Tags the zoom action so setHighlighted can find and stop a zoom still running before it starts
// the next.
const int ControlButton::kZoomActionTag = static_cast<int>(0xCCCB0001u);

namespace {

// The state's value (1, 2 or 4) is the key of every per-state table.
constexpr int key(Control::State state) { return static_cast<int>(state); }

// Returns null for title nodes that are not a Label, which the font getters and setters below
// treat as having no font.
Label* labelOf(Node* node) { return dynamic_cast<Label*>(node); }

// The font-name getters return this by reference, so it has to outlive the call.
const std::string kEmpty;

}  // namespace

ControlButton* ControlButton::create() {
  auto* button = new (std::nothrow) ControlButton();
  return autoreleasedIfInited(button, button && button->init());
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite) {
  auto* button = new (std::nothrow) ControlButton();
  return autoreleasedIfInited(button,
                              button && button->initWithLabelAndBackgroundSprite(label, backgroundSprite));
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
  auto* button = new (std::nothrow) ControlButton();
  return autoreleasedIfInited(
      button, button && button->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize));
}

ControlButton* ControlButton::create(ui::Scale9Sprite* sprite) {
  auto* button = new (std::nothrow) ControlButton();
  return autoreleasedIfInited(button, button && button->initWithBackgroundSprite(sprite));
}

ControlButton::ControlButton() = default;

ControlButton::~ControlButton() {
  KT_SAFE_RELEASE(_titleLabel);
  KT_SAFE_RELEASE(_backgroundSprite);
}

bool ControlButton::init() {
  // The default button has an empty Helvetica 12 title over a new nine-slice;
  // initWithBackgroundSprite uses Arial 30 instead.
  return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Helvetica", 12),
                                          ui::Scale9Sprite::create());
}

bool ControlButton::initWithBackgroundSprite(ui::Scale9Sprite* sprite) {
  return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Arial", 30), sprite);
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize) {
  return initWithLabelAndBackgroundSprite(Label::createWithSystemFont(title, fontName, fontSize),
                                          ui::Scale9Sprite::create());
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* node, ui::Scale9Sprite* backgroundSprite) {
  auto* label = dynamic_cast<LabelProtocol*>(node);
  // Both checks run before Control::init, so a bad title node or a missing sprite fails without
  // initialising the layer.
  if (!label || !backgroundSprite) {
    log("ControlButton: %s", !label ? "the title node has no label text" : "no background sprite");
    return false;
  }
  if (!Control::init()) return false;
  _isPushed = false;
  // needsLayout returns at once unless this flag is set.
  _parentInited = true;
  _doesAdjustBackgroundImage = true;
  needsLayout();
  // A zero size turns on background adjustment, so by default the background is sized from the
  // title plus the margins.
  setPreferredSize(Size::ZERO);
  _zoomOnTouchDown = true;
  _scaleRatio = 1.1f;
  ignoreAnchorPointForPosition(false);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setTitleLabel(node);
  setBackgroundSprite(backgroundSprite);
  setColor(Color3B::WHITE);
  setOpacity(255);
  setOpacityModifyRGB(true);
  // The title node's own text and colour become NORMAL's entries, which every other state falls
  // back to.
  setTitleForState(label->getString(), State::NORMAL);
  setTitleColorForState(node->getColor(), State::NORMAL);
  setTitleLabelForState(node, State::NORMAL);
  setBackgroundSpriteForState(backgroundSprite, State::NORMAL);
  setLabelAnchorPoint(Vec2(0.5f, 0.5f));
  needsLayout();
  return true;
}

// ------------------------------------------------------------ per-state look

std::string ControlButton::getTitleForState(State state) {
  // Looks up the state, then NORMAL, and otherwise returns empty: a HIGHLIGHTED state with no
  // title of its own shows NORMAL's.
  auto it = _titleDispatchTable.find(key(state));
  if (it != _titleDispatchTable.end()) return it->second;
  it = _titleDispatchTable.find(key(State::NORMAL));
  return it != _titleDispatchTable.end() ? it->second : std::string();
}

void ControlButton::setTitleForState(const std::string& title, State state) {
  // An empty title removes the state's entry instead of storing it, so setting HIGHLIGHTED to ""
  // makes that state fall back to NORMAL's title again.
  _titleDispatchTable.erase(key(state));
  if (!title.empty()) _titleDispatchTable[key(state)] = title;
  if (getState() == state) needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const {
  auto it = _titleColorDispatchTable.find(key(state));
  if (it != _titleColorDispatchTable.end()) return it->second;
  it = _titleColorDispatchTable.find(key(State::NORMAL));
  // A colour entry, unlike a title, cannot be removed; when neither the state nor NORMAL has one,
  // white is used.
  return it != _titleColorDispatchTable.end() ? it->second : Color3B::WHITE;
}

void ControlButton::setTitleColorForState(const Color3B& color, State state) {
  _titleColorDispatchTable[key(state)] = color;
  if (getState() == state) needsLayout();
}

Node* ControlButton::getTitleLabelForState(State state) {
  if (Node* label = _titleLabelDispatchTable.at(key(state))) return label;
  return _titleLabelDispatchTable.at(key(State::NORMAL));
}

template <typename T>
bool ControlButton::replaceLook(Map<int, T*>& table, T* node, State state, int localZOrder) {
  // A node that is not a child of this button and that canAdopt does not accept is refused, and
  // the table is left as it was.
  if (node && node->getParent() != this && !canAdopt(node)) {
    log("ControlButton: refused a look for state %d that cannot be its child", key(state));
    return false;
  }
  T* previous = table.at(key(state));
  // Setting the same node again returns false, so callers skip their set-up and relayout.
  if (previous == node) return false;
  if (previous) {
    // The replaced look leaves both the children and the table. The new look becomes a child only
    // when it has no parent yet, so a node that is already a child keeps its place.
    removeChild(previous, true);
    table.erase(key(state));
  }
  if (node) {
    table.insert(key(state), node);
    if (!node->getParent()) addChild(node, localZOrder);
  }
  return true;
}

void ControlButton::setTitleLabelForState(Node* titleLabel, State state) {
  if (!replaceLook(_titleLabelDispatchTable, titleLabel, state, 1)) return;
  if (titleLabel) {
    // The label stays hidden until needsLayout shows it as the look of the current state.
    titleLabel->setVisible(false);
    titleLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
  }
  if (getState() == state) needsLayout();
}

void ControlButton::setTitleTTFForState(const std::string& fontName, State state) {
  // The new label gets the title this state resolves to, NORMAL's when it has none, at size 12.
  setTitleLabelForState(Label::createWithSystemFont(getTitleForState(state), fontName, 12), state);
}

const std::string& ControlButton::getTitleTTFForState(State state) {
  Label* label = labelOf(getTitleLabelForState(state));
  return label ? label->getSystemFontName() : kEmpty;
}

void ControlButton::setTitleTTFSizeForState(float size, State state) {
  // When the state has no label of its own, the label found is NORMAL's, so this can change
  // NORMAL's font size.
  if (Label* label = labelOf(getTitleLabelForState(state))) label->setSystemFontSize(size);
}

float ControlButton::getTitleTTFSizeForState(State state) {
  Label* label = labelOf(getTitleLabelForState(state));
  return label ? label->getSystemFontSize() : 0.0f;
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, State state) {
  setTitleLabelForState(Label::createWithBMFont(fntFile, getTitleForState(state)), state);
}

const std::string& ControlButton::getTitleBMFontForState(State state) {
  Label* label = labelOf(getTitleLabelForState(state));
  return label ? label->getBMFontFilePath() : kEmpty;
}

ui::Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) {
  if (auto* sprite = _backgroundSpriteDispatchTable.at(key(state))) return sprite;
  return _backgroundSpriteDispatchTable.at(key(State::NORMAL));
}

void ControlButton::setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state) {
  if (!sprite) {
    log("ControlButton: no background sprite for state %d", key(state));
    return;
  }
  const Size oldPreferredSize = _preferredSize;
  if (!replaceLook(_backgroundSpriteDispatchTable, sprite, state, sprite->getLocalZOrder())) return;
  sprite->setVisible(false);
  sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
  // A zero preferred size leaves the sprite to needsLayout's sizing. A set size is pushed to the
  // sprite: 100x40 is applied as 101x41 and then as 100x40.
  if (_preferredSize.width != 0 || _preferredSize.height != 0) {
    // The detour makes the nine-slice lay out again even at the same size.
    if (oldPreferredSize.equals(_preferredSize))
      sprite->setPreferredSize(Size(oldPreferredSize.width + 1, oldPreferredSize.height + 1));
    sprite->setPreferredSize(_preferredSize);
  }
  if (getState() == state) needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state) {
  // A null frame and a failed nine-slice both lead to the same log line, and nothing changes.
  auto* sprite = spriteFrame ? ui::Scale9Sprite::createWithSpriteFrame(spriteFrame) : nullptr;
  if (!sprite) {
    log("ControlButton: no nine-slice from the sprite frame for state %d", key(state));
    return;
  }
  setBackgroundSpriteForState(sprite, state);
}

// ------------------------------------------------------------ settings

void ControlButton::setMargins(int marginH, int marginV) {
  // Margins count only while the background adjusts to the title: with a title of 80x20 and
  // margins of 10 and 5, the background becomes 100x30.
  _marginV = marginV;
  _marginH = marginH;
  needsLayout();
}

// This is the retained current title. needsLayout points it at the current state's label, and the
// destructor releases it.
void ControlButton::setTitleLabel(Node* label) { replaceRetained(_titleLabel, label); }

void ControlButton::setBackgroundSprite(ui::Scale9Sprite* sprite) {
  replaceRetained(_backgroundSprite, sprite);
}

void ControlButton::setPreferredSize(const Size& size) {
  // Zero by zero means the background is sized from the title. Any other size goes to every
  // background look already set and turns adjustment off.
  if (size.width == 0 && size.height == 0) {
    _doesAdjustBackgroundImage = true;
  } else {
    _doesAdjustBackgroundImage = false;
    for (const auto& entry : _backgroundSpriteDispatchTable) entry.second->setPreferredSize(size);
  }
  _preferredSize = size;
  needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& point) {
  _labelAnchorPoint = point;
  // Only the current label gets the anchor now; needsLayout applies it again to whichever label
  // becomes current.
  if (_titleLabel) _titleLabel->setAnchorPoint(point);
}

void ControlButton::setAdjustBackgroundImage(bool adjust) {
  _doesAdjustBackgroundImage = adjust;
  needsLayout();
}

template <typename F>
void ControlButton::forEachLook(F f) {
  // Only the looks still its children: one a script moved above the button
  // would pass the colour back down to it.
  for (const auto& entry : _backgroundSpriteDispatchTable)
    if (entry.second->getParent() == this) f(entry.second);
  for (const auto& entry : _titleLabelDispatchTable)
    if (entry.second->getParent() == this) f(entry.second);
}

void ControlButton::setOpacity(uint8_t opacity) {
  Control::setOpacity(opacity);
  forEachLook([opacity](Node* node) { node->setOpacity(opacity); });
}

void ControlButton::updateDisplayedOpacity(uint8_t parentOpacity) {
  Control::updateDisplayedOpacity(parentOpacity);
  forEachLook([parentOpacity](Node* node) { node->updateDisplayedOpacity(parentOpacity); });
}

void ControlButton::setColor(const Color3B& color) {
  Control::setColor(color);
  forEachLook([&color](Node* node) { node->setColor(color); });
}

void ControlButton::updateDisplayedColor(const Color3B& parentColor) {
  Control::updateDisplayedColor(parentColor);
  forEachLook([&parentColor](Node* node) { node->updateDisplayedColor(parentColor); });
}

// ------------------------------------------------------------ states and layout

void ControlButton::setEnabled(bool enabled) {
  // Control::setEnabled sets the state to NORMAL or DISABLED, so enabling also clears a
  // HIGHLIGHTED state.
  Control::setEnabled(enabled);
  needsLayout();
}

void ControlButton::setSelected(bool selected) {
  Control::setSelected(selected);
  needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
  // The state is set before Control::setHighlighted because the needsLayout that call triggers
  // reads _state.
  _state = highlighted ? State::HIGHLIGHTED : State::NORMAL;
  Control::setHighlighted(highlighted);
  // A zoom still running is stopped so that two ScaleTo actions never fight over the scale.
  if (getActionByTag(kZoomActionTag)) stopActionByTag(kZoomActionTag);
  needsLayout();
  if (_zoomOnTouchDown) {
    // The button grows to _scaleRatio (1.1 after init) only when it is highlighted, enabled and
    // unselected; in every other case it zooms back to 1 over 0.05 seconds.
    const float scale = (isHighlighted() && isEnabled() && !isSelected()) ? _scaleRatio : 1.0f;
    Action* zoom = ScaleTo::create(0.05f, scale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
  }
}

void ControlButton::needsLayout() {
  if (!_parentInited) return;
  // The previous state's looks are hidden first, and only the current ones are shown again at the
  // end.
  if (_titleLabel) _titleLabel->setVisible(false);
  if (_backgroundSprite) _backgroundSprite->setVisible(false);
  setLabelAnchorPoint(_labelAnchorPoint);

  _currentTitle = getTitleForState(_state);
  _currentTitleColor = getTitleColorForState(_state);
  setTitleLabel(getTitleLabelForState(_state));

  auto* label = dynamic_cast<LabelProtocol*>(_titleLabel);
  // An empty title leaves the label's own text as it is.
  if (label && !_currentTitle.empty()) label->setString(_currentTitle);
  const Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
  if (_titleLabel) {
    _titleLabel->setColor(_currentTitleColor);
    // Both looks are placed at the same point before their boxes are measured, so the union below
    // takes the larger width and the larger height of the two.
    _titleLabel->setPosition(centre);
  }

  setBackgroundSprite(getBackgroundSpriteForState(_state));
  if (_backgroundSprite) _backgroundSprite->setPosition(centre);

  const Size titleSize = _titleLabel ? _titleLabel->getBoundingBox().size : Size::ZERO;
  if (_backgroundSprite) {
    if (_doesAdjustBackgroundImage) {
      _backgroundSprite->setContentSize(
          Size(titleSize.width + _marginH * 2.0f, titleSize.height + _marginV * 2.0f));
    } else {
      Size size = _backgroundSprite->getPreferredSize();
      // With a preferred size, a width or height of zero or less takes the title's, so a preferred
      // 0x40 with an 80x20 title gives 80x40.
      if (size.width <= 0) size.width = titleSize.width;
      if (size.height <= 0) size.height = titleSize.height;
      _backgroundSprite->setContentSize(size);
    }
  }

  const Rect titleBox = _titleLabel ? _titleLabel->getBoundingBox() : Rect::ZERO;
  const Rect backgroundBox = _backgroundSprite ? _backgroundSprite->getBoundingBox() : Rect::ZERO;
  // With an 80x20 title and a 100x30 background centred on one point, the button becomes 100x30,
  // and both looks then move to its centre (50, 15).
  setContentSize(ControlUtils::RectUnion(titleBox, backgroundBox).size);

  const Vec2 newCentre(getContentSize().width / 2, getContentSize().height / 2);
  if (_titleLabel) {
    _titleLabel->setPosition(newCentre);
    _titleLabel->setVisible(true);
  }
  if (_backgroundSprite) {
    _backgroundSprite->setPosition(newCentre);
    _backgroundSprite->setVisible(true);
  }
}

// ------------------------------------------------------------ touches

bool ControlButton::onTouchBegan(Touch* touch, Event* /*event*/) {
  // Returning false leaves the touch to other listeners; a hidden ancestor counts as invisible
  // even when the button itself is visible.
  if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) return false;
  _isPushed = true;
  setHighlighted(true);
  sendActionsForControlEvents(EventType::TOUCH_DOWN);
  return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event* /*event*/) {
  // A button that is not pushed, is disabled or is selected only loses its highlight and sends no
  // drag event.
  if (!isEnabled() || !isPushed() || isSelected()) {
    if (isHighlighted()) setHighlighted(false);
    return;
  }
  const bool inside = isTouchInside(touch);
  // The highlight records whether the previous position was inside: entering sends DRAG_ENTER,
  // staying inside sends DRAG_INSIDE, leaving sends DRAG_EXIT and staying out sends DRAG_OUTSIDE.
  if (inside && !isHighlighted()) {
    setHighlighted(true);
    sendActionsForControlEvents(EventType::DRAG_ENTER);
  } else if (inside) {
    sendActionsForControlEvents(EventType::DRAG_INSIDE);
  } else if (isHighlighted()) {
    setHighlighted(false);
    sendActionsForControlEvents(EventType::DRAG_EXIT);
  } else {
    sendActionsForControlEvents(EventType::DRAG_OUTSIDE);
  }
}

void ControlButton::onTouchEnded(Touch* touch, Event* /*event*/) {
  _isPushed = false;
  // The highlight drops before the event, so handlers see the button in its normal state; inside
  // or outside is judged at the end location.
  setHighlighted(false);
  sendActionsForControlEvents(isTouchInside(touch) ? EventType::TOUCH_UP_INSIDE
                                                   : EventType::TOUCH_UP_OUTSIDE);
}

void ControlButton::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
  _isPushed = false;
  setHighlighted(false);
  // A cancel sends TOUCH_CANCEL without testing the touch position.
  sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

}  // namespace kite::extension
