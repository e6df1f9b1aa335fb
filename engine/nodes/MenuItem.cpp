/*
 * Implements the menu item family: a plain item that runs a callback and a script event when
 * activated, and label, sprite, image and toggle items that change how selection and enabling
 * look. Every factory goes through finishItem, which autoreleases the item when init succeeds and
 * deletes it otherwise. Menu drives items through selected, unselected and activate. Each subclass
 * adds its own effect (a zoom, a visible image or a current sub-item) around the MenuItem version,
 * which keeps _selected and runs the callback.
 */
#include "nodes/MenuItem.h"

#include <new>

#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "nodes/Action.h"
#include "nodes/NodeUtils.h"
#include "nodes/Sprite.h"

#include "nodes/LabelProtocol.h"

namespace kite {

namespace {

// Child tags for the three sprite images, so each state's image is a separately tagged child.
constexpr int kNormalTag = 1;
constexpr int kSelectedTag = 2;
constexpr int kDisabledTag = 3;

// Shared by every label item; while it is null, labels select and unselect without any zoom.
MenuItemLabel::ZoomActionMaker s_zoomActionMaker = nullptr;

template <typename T, typename Init>
T* finishItem(T* item, Init&& init) {
  if (item && init(item)) {
    item->autorelease();
    return item;
  }
  delete item;
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ MenuItem

MenuItem* MenuItem::create() { return create(ktMenuCallback()); }

MenuItem* MenuItem::create(const ktMenuCallback& callback) {
  return finishItem(new (std::nothrow) MenuItem(), [&](MenuItem* i) { return i->initWithCallback(callback); });
}

MenuItem::~MenuItem() = default;

// Always succeeds. The anchor is centred, which the toggle relies on when it places a sub-item at
// half its size.
bool MenuItem::initWithCallback(const ktMenuCallback& callback) {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  _callback = callback;
  _enabled = true;
  _selected = false;
  return true;
}

void MenuItem::activate() {
  // A disabled item ignores activation completely, including the script event.
  if (!_enabled) return;
  KeepAlive hold(this);  // the callback may remove the item or replace itself
  if (_callback) {
    // Calls a copy, so a callback that replaces _callback does not destroy the function while it
    // is running.
    const ktMenuCallback callback = _callback;
    callback(this);
  }
  // The script notification follows the native callback and is sent only for items whose script
  // type is not 0.
  if (_scriptType != 0) {
    if (auto* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
      ScriptPairData data(this, nullptr);
      ScriptEvent event(kMenuClickedEvent, &data);
      engine->sendEvent(&event);
    }
  }
}

void MenuItem::selected() { _selected = true; }

void MenuItem::unselected() { _selected = false; }

// Builds a box in parent space from position, size and anchor: position (100, 50), size 40 by 20
// and anchor (0.5, 0.5) give x 80, y 40 and a size of 40 by 20.
Rect MenuItem::rect() const {
  return Rect(_position.x - _contentSize.width * _anchorPoint.x, _position.y - _contentSize.height * _anchorPoint.y,
              _contentSize.width, _contentSize.height);
}

std::string MenuItem::getDescription() const {
  char text[64];
  snprintf(text, sizeof(text), "<MenuItem | tag = %d>", _tag);
  return text;
}

// ------------------------------------------------------------- MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label, const ktMenuCallback& callback) {
  return finishItem(new (std::nothrow) MenuItemLabel(),
                [&](MenuItemLabel* i) { return i->initWithLabel(label, callback); });
}

MenuItemLabel* MenuItemLabel::create(Node* label) { return create(label, ktMenuCallback()); }

MenuItemLabel::~MenuItemLabel() = default;

bool MenuItemLabel::initWithLabel(Node* label, const ktMenuCallback& callback) {
  // The result is not checked, as initWithCallback always returns true; grey 126, 126, 126 is the
  // colour a disabled label takes.
  initWithCallback(callback);
  _originalScale = 1.0f;
  _colorBackup = Color3B::WHITE;
  _disabledColor = Color3B(126, 126, 126);
  setLabel(label);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

void MenuItemLabel::setLabel(Node* label) {
  if (label) {
    // The label is pinned at its bottom-left and the item takes its size; a null label removes the
    // old one but leaves the content size as it was.
    label->setAnchorPoint(Vec2(0, 0));
    setContentSize(label->getContentSize());
    addChild(label);
  }
  if (_label) removeChild(_label, true);
  _label = label;
}

void MenuItemLabel::setString(const std::string& text) {
  if (auto* protocol = dynamic_cast<LabelProtocol*>(_label.get())) {
    protocol->setString(text);
    // Changing the text may resize the label, so the item's size is refreshed from it.
    setContentSize(_label->getContentSize());
    return;
  }
  (void)text;
  // A label that does not implement LabelProtocol ignores the text and only logs.
  log("MenuItemLabel::setString: the label does not hold text");
}

std::string MenuItemLabel::getString() const {
  // Returns an empty string when the label holds no text.
  if (auto* protocol = dynamic_cast<const LabelProtocol*>(_label.get())) return protocol->getString();
  return std::string();
}

void MenuItemLabel::activate() {
  if (!_enabled) return;
  // Ends any zoom and snaps back to the pre-press scale before the callback runs.
  stopAllActions();
  setScale(_originalScale);
  MenuItem::activate();
}

void MenuItemLabel::selected() {
  if (!_enabled) return;
  MenuItem::selected();
  // If a zoom is still running, _originalScale is kept, since the current scale is mid-zoom;
  // otherwise the current scale becomes the one to return to. From a scale of 1, the item zooms to
  // 1.2.
  if (getActionByTag(kZoomActionTag))
    stopActionByTag(kZoomActionTag);
  else
    _originalScale = getScale();
  runZoom(_originalScale * 1.2f);
}

void MenuItemLabel::unselected() {
  if (!_enabled) return;
  MenuItem::unselected();
  // Stops the outward zoom and zooms back to the saved scale.
  stopActionByTag(kZoomActionTag);
  runZoom(_originalScale);
}

void MenuItemLabel::setZoomActionMaker(ZoomActionMaker maker) { s_zoomActionMaker = maker; }

void MenuItemLabel::runZoom(float scale) {
  // Without a maker, no action runs and the scale stays unchanged; a maker may also return null to
  // skip the zoom.
  if (!s_zoomActionMaker) return;
  if (Action* zoom = s_zoomActionMaker(0.1f, scale)) {
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
  }
}

void MenuItemLabel::setEnabled(bool enabled) {
  // Colours swap only on a real change, so disabling twice does not back up the grey as the colour
  // to restore.
  if (_enabled != enabled) {
    if (!enabled) {
      _colorBackup = getColor();
      setColor(_disabledColor);
    } else {
      setColor(_colorBackup);
    }
  }
  MenuItem::setEnabled(enabled);
}

// ------------------------------------------------------------ MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite) {
  return create(normalSprite, selectedSprite, disabledSprite, ktMenuCallback());
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, const ktMenuCallback& callback) {
  return create(normalSprite, selectedSprite, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const ktMenuCallback& callback) {
  return finishItem(new (std::nothrow) MenuItemSprite(), [&](MenuItemSprite* i) {
    return i->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback);
  });
}

MenuItemSprite::~MenuItemSprite() = default;

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const ktMenuCallback& callback) {
  initWithCallback(callback);
  setNormalImage(normalSprite);
  setSelectedImage(selectedSprite);
  setDisabledImage(disabledSprite);
  if (_normalImage) setContentSize(_normalImage->getContentSize());
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

void MenuItemSprite::replaceImage(WeakRef<Node>& current, Node* image, int tag) {
  // Passing the same node does nothing; otherwise the new image is added with its tag before the
  // old one is removed with cleanup.
  if (image == current) return;
  if (image) {
    addChild(image, 0, tag);
    // Anchored at bottom-left so that the image fills the item's box from (0, 0).
    image->setAnchorPoint(Vec2(0, 0));
  }
  if (current) removeChild(current, true);
  current = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
  if (image == _normalImage) return;
  replaceImage(_normalImage, image, kNormalTag);
  // Without a new image the content size stays.
  if (_normalImage) setContentSize(_normalImage->getContentSize());
  updateImagesVisibility();
}

// Each state's setter ignores the image it already holds.
void MenuItemSprite::setSelectedImage(Node* image) {
  if (image == _selectedImage) return;
  replaceImage(_selectedImage, image, kSelectedTag);
  updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
  if (image == _disabledImage) return;
  replaceImage(_disabledImage, image, kDisabledTag);
  updateImagesVisibility();
}

void MenuItemSprite::selected() {
  MenuItem::selected();
  // Without a normal image, only _selected changes and the other images keep their visibility.
  if (!_normalImage) return;
  if (_disabledImage) _disabledImage->setVisible(false);
  // With no selected image, the normal one stays showing while the item is pressed.
  if (_selectedImage) {
    _normalImage->setVisible(false);
    _selectedImage->setVisible(true);
  } else {
    _normalImage->setVisible(true);
  }
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  if (!_normalImage) return;
  _normalImage->setVisible(true);
  if (_selectedImage) _selectedImage->setVisible(false);
  if (_disabledImage) _disabledImage->setVisible(false);
}

void MenuItemSprite::setEnabled(bool enabled) {
  // Visibility is recomputed only on a real change.
  if (_enabled != enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
  }
}

void MenuItemSprite::updateImagesVisibility() {
  // The disabled image shows only when the item is disabled and that image exists, so a disabled
  // item without one keeps showing its normal image; the selected image is always hidden here.
  const bool showDisabled = !_enabled && _disabledImage;
  if (_normalImage) _normalImage->setVisible(!showDisabled);
  if (_selectedImage) _selectedImage->setVisible(false);
  if (_disabledImage) _disabledImage->setVisible(showDisabled);
}

// ------------------------------------------------------------- MenuItemImage

MenuItemImage* MenuItemImage::create() {
  return finishItem(new (std::nothrow) MenuItemImage(), [](MenuItemImage* i) { return i->init(); });
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage) {
  return create(normalImage, selectedImage, "", ktMenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage) {
  return create(normalImage, selectedImage, disabledImage, ktMenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const ktMenuCallback& callback) {
  return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const ktMenuCallback& callback) {
  return finishItem(new (std::nothrow) MenuItemImage(), [&](MenuItemImage* i) {
    return i->initWithNormalImage(normalImage, selectedImage, disabledImage, callback);
  });
}

MenuItemImage::~MenuItemImage() = default;

// All three names are empty, so the item has no images and keeps its default size.
bool MenuItemImage::init() { return initWithNormalImage("", "", "", ktMenuCallback()); }

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const ktMenuCallback& callback) {
  // An empty name means no image for that state.
  auto load = [](const std::string& file) -> Node* { return file.empty() ? nullptr : Sprite::create(file); };
  return initWithNormalSprite(load(normalImage), load(selectedImage), load(disabledImage), callback);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(Sprite::createWithSpriteFrame(frame)); }

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
  setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
  setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

// ------------------------------------------------------------ MenuItemToggle

MenuItemToggle* MenuItemToggle::create() { return create(nullptr); }

MenuItemToggle* MenuItemToggle::create(MenuItem* item) {
  return finishItem(new (std::nothrow) MenuItemToggle(), [&](MenuItemToggle* i) { return i->initWithItem(item); });
}

MenuItemToggle* MenuItemToggle::createWithCallback(const ktMenuCallback& callback,
                                                   const Vector<MenuItem*>& menuItems) {
  // create(nullptr) leaves the toggle empty with no selected index, so the setSelectedIndex(0)
  // after setSubItems is not skipped as a repeat.
  auto* toggle = create(nullptr);
  if (!toggle) return nullptr;
  toggle->setCallback(callback);
  toggle->setSubItems(menuItems);
  toggle->setSelectedIndex(0);
  return toggle;
}

MenuItemToggle::~MenuItemToggle() {
  // Every listed sub-item is cleaned up with the toggle, including ones that are not its current
  // child.
  for (auto* item : _subItems) item->cleanup();
}

bool MenuItemToggle::initWithItem(MenuItem* item) {
  initWithCallback(ktMenuCallback());
  if (item && !isSelf(item, "initWithItem")) _subItems.pushBack(item);
  // Reset to kNoIndex first so that setSelectedIndex(0) cannot be skipped by its equality check;
  // with no item it returns early and the index stays kNoIndex.
  _selectedIndex = kNoIndex;
  setSelectedIndex(0);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
  if (!item) {
    log("MenuItemToggle::addSubItem: null item refused");
    return;
  }
  // Null and the toggle itself are refused with a log; duplicates are not checked.
  if (!isSelf(item, "addSubItem")) _subItems.pushBack(item);
}

bool MenuItemToggle::isSelf(const MenuItem* item, const char* caller) const {
  if (item != this) return false;
  log("MenuItemToggle::%s: the toggle itself is refused as a sub-item", caller);
  return true;
}

void MenuItemToggle::setSubItems(const Vector<MenuItem*>& items) {
  // A list that holds the toggle is refused whole; otherwise it replaces the sub-items without
  // touching the selected index or the current child.
  if (items.contains(this) && isSelf(this, "setSubItems")) return;
  _subItems = items;
}

void MenuItemToggle::cleanup() {
  MenuItem::cleanup();
  // A sub-item the toggle lies under can never be shown by it, and the two
  // would hold each other: it leaves the list as the tree goes. The release
  // waits for the frame's end, as that item's own cleanup may be running.
  for (ssize_t i = _subItems.size() - 1; i >= 0; --i) {
    MenuItem* item = _subItems.at(i);
    if (!utils::isSelfOrAncestor(_parent, item)) continue;
    // Retained before the erase so the list's release cannot free the item here; autorelease hands
    // that last reference on to the end of the frame.
    item->retain();
    _subItems.erase(i);
    item->autorelease();
    const auto index = static_cast<unsigned int>(i);
    // Indexes above the removed one move down: removing 1 while 3 is selected leaves 2 selected.
    if (_selectedIndex == index) _selectedIndex = kNoIndex;
    else if (_selectedIndex != kNoIndex && _selectedIndex > index) --_selectedIndex;
  }
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
  // Repeating the current index or calling on an empty list does nothing; an index past the end is
  // logged and refused.
  if (index == _selectedIndex || _subItems.empty()) return;
  if (index >= static_cast<unsigned int>(_subItems.size())) {
    log("MenuItemToggle::setSelectedIndex: index %u is outside the %d sub-items", index,
        static_cast<int>(_subItems.size()));
    return;
  }
  _selectedIndex = index;
  // The old item leaves without cleanup, so it keeps its actions and state for the next time it is
  // shown.
  if (Node* current = getChildByTag(kCurrentItemTag)) current->removeFromParentAndCleanup(false);
  MenuItem* item = _subItems.at(index);
  addChild(item, 0, kCurrentItemTag);
  const Size& s = item->getContentSize();
  setContentSize(s);
  // The toggle takes the item's size and centres it there, given the centred anchor each item gets
  // in initWithCallback.
  item->setPosition(s.width / 2, s.height / 2);
}

MenuItem* MenuItemToggle::getSelectedItem() {
  // Any index at or past the list size reads as no item.
  if (_selectedIndex >= static_cast<unsigned int>(_subItems.size())) return nullptr;
  return _subItems.at(_selectedIndex);
}

void MenuItemToggle::activate() {
  // With no sub-items there is nothing to switch to.
  if (_enabled && !_subItems.empty()) {
    // Advances cyclically: with 3 sub-items, index 2 goes to 0, and with no selection it starts at
    // 0. The callback then sees the new index.
    const unsigned int next =
        _selectedIndex == kNoIndex ? 0 : (_selectedIndex + 1) % static_cast<unsigned int>(_subItems.size());
    setSelectedIndex(next);
  }
  MenuItem::activate();
}

void MenuItemToggle::selected() {
  MenuItem::selected();
  if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
  MenuItem::unselected();
  if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
  if (_enabled != enabled) {
    MenuItem::setEnabled(enabled);
    // Sub-items follow the toggle's enabled state, including ones that are not showing.
    for (auto* item : _subItems) item->setEnabled(enabled);
  }
}

}  // namespace kite
