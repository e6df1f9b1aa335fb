/*
 * Builds the node a bone shows for each display entry and keeps the current node placed as the
 * bone moves. addDisplay copies the given display data into the entry and then calls the matching
 * create step; createDisplay builds from data the entry already holds. Both choose the step by the
 * data's display type, and other types do nothing. Sprite displays become skins with an anchor and
 * contours taken from the named texture data, armature displays become nested armatures, and
 * particle systems are linked to the bone's armature. updateDisplay reads the render node and its
 * type from the bone's display manager and, when dirty, also moves the current entry's collider
 * detector.
 */
#include "editor-support/studio/DisplayFactory.h"

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/Bone.h"
#include "editor-support/studio/ColliderDetector.h"
#include "editor-support/studio/DecorativeDisplay.h"
#include "editor-support/studio/DisplayManager.h"
#include "editor-support/studio/Skin.h"
#include "editor-support/studio/TransformHelp.h"
#include "foundation/AffineTransform.h"
#include "particles-tilemaps/ParticleSystemQuad.h"

namespace kitestudio {

namespace {
// A copy of `data` in a new record of kind T given to the entry.
template <typename T>
void giveCopy(DecorativeDisplay* entry, DisplayData* data) {
  // T must offer a static create() and a copy(DisplayData*) member; the entry is given the new
  // record, not `data` itself.
  T* copy = T::create();
  copy->copy(data);
  entry->setDisplayData(copy);
}
}  // namespace

void DisplayFactory::addDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData) {
  // A null entry or null data leaves everything untouched.
  if (!entry || !displayData) return;
  switch (displayData->displayType) {
    case KT_DISPLAY_SPRITE:
      addSpriteDisplay(bone, entry, displayData);
      break;
    case KT_DISPLAY_ARMATURE:
      addArmatureDisplay(bone, entry, displayData);
      break;
    case KT_DISPLAY_PARTICLE:
      addParticleDisplay(bone, entry, displayData);
      break;
    // KT_DISPLAY_NONE and any unknown type add nothing to the entry.
    default:
      break;
  }
}

void DisplayFactory::createDisplay(Bone* bone, DecorativeDisplay* entry) {
  // An entry with no display data gets no node.
  if (!entry || !entry->getDisplayData()) return;
  switch (entry->getDisplayData()->displayType) {
    case KT_DISPLAY_SPRITE:
      createSpriteDisplay(bone, entry);
      break;
    case KT_DISPLAY_ARMATURE:
      createArmatureDisplay(bone, entry);
      break;
    case KT_DISPLAY_PARTICLE:
      createParticleDisplay(bone, entry);
      break;
    default:
      break;
  }
}

void DisplayFactory::updateDisplay(Bone* bone, float dt, bool dirty) {
  // A null bone, a missing manager or no current render node ends the update before anything is
  // touched.
  DisplayManager* manager = bone ? bone->getDisplayManager() : nullptr;
  kite::Node* node = manager ? manager->getDisplayRenderNode() : nullptr;
  if (!node) return;
  switch (manager->getDisplayRenderNodeType()) {
    case KT_DISPLAY_SPRITE:
      // A sprite is only re-transformed when dirty, and this return also skips the collider
      // update, which needs dirty anyway.
      if (!dirty) return;
      static_cast<Skin*>(node)->updateArmatureTransform();
      break;
    case KT_DISPLAY_ARMATURE:
      // Advanced by its bone, not by the scheduler.
      node->sortAllChildren();
      node->update(dt);
      break;
    case KT_DISPLAY_PARTICLE:
      updateParticleDisplay(bone, node, dt);
      break;
    // The manager gives this type to a current node whose entry has no display data; such a node
    // takes the bone's armature-space matrix as an additional transform.
    case KT_DISPLAY_NONE: {
      kite::Mat4 world = bone->getNodeToArmatureTransform();
      node->setAdditionalTransform(&world);
      break;
    }
    default:
      break;
  }
  DecorativeDisplay* current = manager->getCurrentDecorativeDisplay();
  // Only the current entry's detector is moved, and only on a dirty update.
  if (!dirty || !current || !current->getColliderDetector()) return;
  kite::Mat4 display = node->getNodeToParentTransform();
  // Entries 12 and 13 are overwritten with where the node's anchor point lands in its parent, so
  // the contours are placed from the anchor rather than the node's origin.
  kite::Vec2 anchor = kite::PointApplyTransform(node->getAnchorPointInPoints(), display);
  display.m[12] = anchor.x;
  display.m[13] = anchor.y;
  Armature* armature = bone->getArmature();
  // With no armature, a default-constructed matrix stands in for the outer transform.
  kite::Mat4 outer = armature ? armature->getNodeToParentTransform() : kite::Mat4();
  current->getColliderDetector()->updateTransform(kite::TransformConcat(outer, display));
}

void DisplayFactory::addSpriteDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData) {
  giveCopy<SpriteDisplayData>(entry, displayData);
  createSpriteDisplay(bone, entry);
}

void DisplayFactory::createSpriteDisplay(Bone* bone, DecorativeDisplay* entry) {
  DisplayData* data = entry->getDisplayData();
  std::string texture = DisplayData::changeDisplayToTexture(data->displayName);
  // An empty texture name gives a blank skin; otherwise the sprite frame is the texture name plus
  // ".png", e.g. "arm" looks up "arm.png".
  Skin* skin = texture.empty() ? Skin::create() : Skin::createWithSpriteFrameName(texture + ".png");
  // The entry takes the result even when it is null, so a failed lookup clears its display.
  entry->setDisplay(skin);
  if (!skin) return;
  skin->setBone(bone);
  // Anchor and contours come from the display name, which is converted to the same texture name
  // again inside.
  initSpriteDisplay(bone, entry, data->displayName, skin);
  Armature* armature = bone ? bone->getArmature() : nullptr;
  // Without an armature, no skin pose is set.
  if (!armature) return;
  // From data version 0.3 the skin has a pose of its own; before, the bone's rest pose.
  ArmatureData* armatureData = armature->getArmatureData();
  if (armatureData && armatureData->dataVersion >= 0.3f) {
    // Data that is not sprite display data leaves the skin's pose unset in this branch.
    if (auto* spriteData = dynamic_cast<SpriteDisplayData*>(data)) skin->setSkinData(spriteData->skinData);
  } else if (bone->getBoneData()) {
    skin->setSkinData(*bone->getBoneData());
  }
}

void DisplayFactory::initSpriteDisplay(Bone* bone, DecorativeDisplay* entry,
                                       const std::string& displayName, Skin* skin) {
  std::string texture = DisplayData::changeDisplayToTexture(displayName);
  TextureData* textureData = ArmatureDataManager::getInstance()->getTextureData(texture);
  // With no texture data, neither the anchor nor the detector changes.
  if (!textureData) return;
  skin->setAnchorPoint(kite::Vec2(textureData->pivotX, textureData->pivotY));
  // With no contours, no detector is made, and the entry keeps the one it already had, if any.
  if (textureData->contourDataList.empty()) return;
  ColliderDetector* detector = ColliderDetector::create(bone);
  detector->addContourDataList(textureData->contourDataList);
  entry->setColliderDetector(detector);
}

void DisplayFactory::addArmatureDisplay(Bone* bone, DecorativeDisplay* entry,
                                        DisplayData* displayData) {
  giveCopy<ArmatureDisplayData>(entry, displayData);
  createArmatureDisplay(bone, entry);
}

void DisplayFactory::createArmatureDisplay(Bone* bone, DecorativeDisplay* entry) {
  // Null (logged) when the data is missing or the nesting is refused.
  entry->setDisplay(Armature::create(entry->getDisplayData()->displayName, bone));
}

void DisplayFactory::addParticleDisplay(Bone* bone, DecorativeDisplay* entry,
                                        DisplayData* displayData) {
  giveCopy<ParticleDisplayData>(entry, displayData);
  createParticleDisplay(bone, entry);
}

void DisplayFactory::createParticleDisplay(Bone* bone, DecorativeDisplay* entry) {
  kite::ParticleSystemQuad* system = kite::ParticleSystemQuad::create(entry->getDisplayData()->displayName);
  // A null system is still stored, which clears the entry's display.
  if (system) adoptParticleSystem(bone, system);
  entry->setDisplay(system);
}

void DisplayFactory::adoptParticleSystem(Bone* bone, kite::Node* system) {
  // It is removed from any earlier parent, then given a parent link without being added as a
  // child, so the armature does not hold it in its children.
  system->removeFromParentAndCleanup(true);
  if (bone && bone->getArmature()) system->setParent(bone->getArmature());
}

void DisplayFactory::updateParticleDisplay(Bone* bone, kite::Node* node, float dt) {
  BaseData pose;
  // The bone's armature-space matrix is split into a pose; only its position and scale are copied
  // onto the system.
  TransformHelp::matrixToNode(bone->getNodeToArmatureTransform(), pose);
  node->setPosition(pose.x, pose.y);
  node->setScaleX(pose.scaleX);
  node->setScaleY(pose.scaleY);
  // The system is advanced here with the bone's step.
  node->update(dt);
}

}  // namespace kitestudio
