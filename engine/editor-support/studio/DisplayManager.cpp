/*
 * Keeps a bone's list of display entries and switches which entry's node the bone renders. Entries
 * are built from the bone data at init, or added later either from display data through
 * DisplayFactory or from a ready node; adding at the current index shows the entry again. The
 * current node is retained in _displayRenderNode, given the bone's color, opacity and the
 * manager's visibility, and linked as child armature or particle system. Switching away or
 * destroying the manager takes it down and releases it, and only the current entry's collider
 * detector is active.
 */
#include "editor-support/studio/DisplayManager.h"

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/Bone.h"
#include "editor-support/studio/ColliderDetector.h"
#include "editor-support/studio/DecorativeDisplay.h"
#include "editor-support/studio/DisplayFactory.h"
#include "editor-support/studio/Skin.h"
#include "foundation/Log.h"
#include "particles-tilemaps/ParticleSystemQuad.h"

namespace kitestudio {

namespace {
// A particle display only links to the armature without being its child, and
// may outlive it: the link is dropped, never followed.
void takeDown(kite::Node* node) {
  // Particle systems are cleaned up in place and unlinked, since no parent holds them as a child;
  // every other node is removed from its parent.
  if (dynamic_cast<kite::ParticleSystemQuad*>(node)) {
    node->cleanup();
    node->setParent(nullptr);
  } else {
    node->removeFromParentAndCleanup(true);
  }
}
}  // namespace

DisplayManager* DisplayManager::create(Bone* bone) {
  auto* manager = new DisplayManager();
  manager->init(bone);
  // The caller must retain the returned manager to keep it.
  manager->autorelease();
  return manager;
}

DisplayManager::~DisplayManager() {
  // Armatures of other entries may outlive the bone in a caller's hands.
  for (DecorativeDisplay* entry : _decoDisplayList) {
    auto* armature = dynamic_cast<Armature*>(entry->getDisplay());
    if (armature && armature->getParentBone() == _bone) armature->setParentBone(nullptr);
  }
  // The render node was retained when it became current; that reference is given back here after
  // it is taken down.
  _decoDisplayList.clear();
  if (_displayRenderNode) {
    takeDown(_displayRenderNode);
    _displayRenderNode->release();
    _displayRenderNode = nullptr;
  }
}

bool DisplayManager::init(Bone* bone) {
  // _bone must be set before initDisplayList, which passes it to the factory for each entry.
  _bone = bone;
  initDisplayList(bone ? bone->getBoneData() : nullptr);
  return true;
}

void DisplayManager::initDisplayList(BoneData* boneData) {
  // Clearing first makes a second call replace the entries rather than add to them.
  _decoDisplayList.clear();
  if (!boneData) return;
  for (auto* displayData : boneData->displayDataList) {
    DecorativeDisplay* entry = DecorativeDisplay::create();
    // The bone data's record is used directly, not copied as addDisplay does.
    entry->setDisplayData(displayData);
    DisplayFactory::createDisplay(_bone, entry);
    _decoDisplayList.pushBack(entry);
  }
}

DecorativeDisplay* DisplayManager::entryFor(int index) {
  // An index outside the list adds a new last entry, e.g. with two entries both 5 and -1 give a
  // new entry at position 2.
  if (index >= 0 && index < static_cast<int>(_decoDisplayList.size())) return _decoDisplayList.at(index);
  DecorativeDisplay* entry = DecorativeDisplay::create();
  _decoDisplayList.pushBack(entry);
  return entry;
}

void DisplayManager::refreshIfCurrent(int index) {
  if (index != _currentDisplayIndex) return;
  // changeDisplayWithIndex ignores the index already current, so it is reset first to force the
  // entry to be shown again.
  _currentDisplayIndex = -1;
  changeDisplayWithIndex(index, false);
}

void DisplayManager::addDisplay(DisplayData* displayData, int index) {
  DecorativeDisplay* entry = entryFor(index);
  DisplayFactory::addDisplay(_bone, entry, displayData);
  refreshIfCurrent(index);
}

void DisplayManager::addDisplay(kite::Node* display, int index) {
  // An armature refused by Armature::isAround is logged and no entry is taken.
  if (auto* armature = dynamic_cast<Armature*>(display); armature && Armature::isAround(_bone, armature)) {
    kite::log("DisplayManager: armature %s cannot be shown inside itself", armature->getName().c_str());
    return;
  }
  DecorativeDisplay* entry = entryFor(index);
  DisplayData* displayData = nullptr;
  if (auto* skin = dynamic_cast<Skin*>(display)) {
    skin->setBone(_bone);
    auto* spriteData = SpriteDisplayData::create();
    displayData = spriteData;
    // This may give the entry a collider detector from the skin's texture contours.
    DisplayFactory::initSpriteDisplay(_bone, entry, skin->getDisplayName(), skin);
    // This is the entry's old data, read before the new record replaces it below.
    auto* known = dynamic_cast<SpriteDisplayData*>(entry->getDisplayData());
    // Else the nearest earlier entry with sprite data, from the one before the last.
    for (int i = static_cast<int>(_decoDisplayList.size()) - 2; !known && i >= 0; --i)
      known = dynamic_cast<SpriteDisplayData*>(_decoDisplayList.at(i)->getDisplayData());
    if (known) {
      skin->setSkinData(known->skinData);
      spriteData->copy(known);
    } else {
      // With no sprite data anywhere in the list, the skin gets a default pose.
      skin->setSkinData(BaseData());
    }
  } else if (dynamic_cast<kite::ParticleSystemQuad*>(display)) {
    displayData = ParticleDisplayData::create();
    DisplayFactory::adoptParticleSystem(_bone, display);
  } else if (auto* armature = dynamic_cast<Armature*>(display)) {
    displayData = ArmatureDisplayData::create();
    // The armature's name becomes the display name, so changeDisplayWithName can find it.
    displayData->displayName = armature->getName();
    armature->setParentBone(_bone);
  } else {
    displayData = DisplayData::create();
  }
  // Display and data are set after every branch has run, so the old data was still readable above.
  entry->setDisplay(display);
  entry->setDisplayData(displayData);
  refreshIfCurrent(index);
}

void DisplayManager::removeDisplay(int index) {
  // An index outside the list is ignored.
  if (index < 0 || index >= static_cast<int>(_decoDisplayList.size())) return;
  // Removing the current entry hides it; removing one before it shifts the index, e.g. current 3
  // and removing 1 leaves current 2.
  if (index == _currentDisplayIndex) {
    setCurrentDecorativeDisplay(nullptr);
    _currentDisplayIndex = -1;
  } else if (index < _currentDisplayIndex) {
    --_currentDisplayIndex;
  }
  _decoDisplayList.erase(index);
}

void DisplayManager::changeDisplayWithIndex(int index, bool force) {
  // The force flag is stored even when the index does not change.
  _forceChangeDisplay = force;
  if (index == _currentDisplayIndex) return;
  if (index >= static_cast<int>(_decoDisplayList.size())) {
    kite::log("DisplayManager: display index %d past the %d displays of bone %s", index,
              static_cast<int>(_decoDisplayList.size()), _bone ? _bone->getName().c_str() : "");
    return;
  }
  // Any negative index is stored as given, and every negative index hides the bone.
  _currentDisplayIndex = index;
  if (index < 0) {
    if (_displayRenderNode) {
      takeDown(_displayRenderNode);
      setCurrentDecorativeDisplay(nullptr);
    }
    return;
  }
  setCurrentDecorativeDisplay(_decoDisplayList.at(index));
}

void DisplayManager::changeDisplayWithName(const std::string& name, bool force) {
  for (int i = 0; i < static_cast<int>(_decoDisplayList.size()); ++i) {
    DisplayData* data = _decoDisplayList.at(i)->getDisplayData();
    // The first entry with that display name wins; entries without data are skipped, and no match
    // changes nothing.
    if (data && data->displayName == name) {
      changeDisplayWithIndex(i, force);
      return;
    }
  }
}

void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* display) {
  // Only the current entry's detector stays active.
  if (_currentDecoDisplay && _currentDecoDisplay->getColliderDetector())
    _currentDecoDisplay->getColliderDetector()->setActive(false);
  _currentDecoDisplay = display;
  if (display && display->getColliderDetector()) display->getColliderDetector()->setActive(true);

  kite::Node* node = display ? display->getDisplay() : nullptr;
  // The new node is retained before the old one is released, so passing the node already current
  // does not free it in between.
  if (node) node->retain();
  if (_displayRenderNode) {
    // The bone's child armature link is cleared before the old armature is taken down.
    if (_bone && dynamic_cast<Armature*>(_displayRenderNode)) _bone->setChildArmature(nullptr);
    takeDown(_displayRenderNode);
    _displayRenderNode->release();
  }
  _displayRenderNode = node;
  if (!node) {
    // With no node the type becomes KT_DISPLAY_NONE, which updateDisplay reads.
    _displayType = KT_DISPLAY_NONE;
    return;
  }
  if (auto* armature = dynamic_cast<Armature*>(node)) {
    if (_bone) _bone->setChildArmature(armature);
    armature->setParentBone(_bone);
  } else if (auto* particles = dynamic_cast<kite::ParticleSystemQuad*>(node)) {
    if (_bone && _bone->getArmature()) particles->setParent(_bone->getArmature());
    // Linked, not added as a child, and restarted from its first emission.
    particles->resetSystem();
  }
  if (_bone) {
    // The new node takes the bone's displayed color and opacity, then the manager's stored
    // visibility.
    node->setColor(_bone->getDisplayedColor());
    node->setOpacity(_bone->getDisplayedOpacity());
  }
  node->setVisible(_visible);
  _displayType = display->getDisplayData() ? display->getDisplayData()->displayType : KT_DISPLAY_NONE;
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayByIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(_decoDisplayList.size())) return nullptr;
  return _decoDisplayList.at(index);
}

void DisplayManager::setVisible(bool visible) {
  // Without a render node the flag is not stored either, so a node shown later keeps the earlier
  // visibility.
  if (!_displayRenderNode) return;
  _visible = visible;
  _displayRenderNode->setVisible(visible);
}

kite::Size DisplayManager::getContentSize() const {
  return _displayRenderNode ? _displayRenderNode->getContentSize() : kite::Size();
}

kite::Rect DisplayManager::getBoundingBox() const {
  return _displayRenderNode ? _displayRenderNode->getBoundingBox() : kite::Rect();
}

kite::Vec2 DisplayManager::getAnchorPoint() const {
  return _displayRenderNode ? _displayRenderNode->getAnchorPoint() : kite::Vec2();
}

kite::Vec2 DisplayManager::getAnchorPointInPoints() const {
  return _displayRenderNode ? _displayRenderNode->getAnchorPointInPoints() : kite::Vec2();
}

bool DisplayManager::containPoint(const kite::Vec2& point) {
  // A hidden bone or one showing nothing contains no point.
  if (!_visible || _currentDisplayIndex < 0 || !_currentDecoDisplay) return false;
  DisplayData* data = _currentDecoDisplay->getDisplayData();
  // Only sprite displays are hit-tested; armature and particle displays always return false.
  if (!data || data->displayType != KT_DISPLAY_SPRITE) return false;
  kite::Node* display = _currentDecoDisplay->getDisplay();
  if (!display) return false;
  auto* sprite = dynamic_cast<kite::Sprite*>(display->getChildByTag(0));
  if (!sprite) sprite = dynamic_cast<kite::Sprite*>(display);
  kite::Vec2 local;
  // The local coordinates filled by isSpriteContainPoint are not used.
  return sprite && isSpriteContainPoint(sprite, point, local);
}

bool DisplayManager::containPoint(float x, float y) { return containPoint(kite::Vec2(x, y)); }

}  // namespace kitestudio
