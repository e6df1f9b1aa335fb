/*
 * Implements a sprite that a bone of an armature displays. Its pose from the skin data becomes a
 * stored skin transform, and the owning bone's node-to-armature transform is put in front of it to
 * give the node-to-parent transform. Its world transforms go through the bone's armature node, and
 * draw uses the director's current model-view matrix instead of the passed transform. setSkinData
 * must run for the stored skin transform to hold the pose, and updateArmatureTransform must run
 * again whenever the bone moves.
 */
#include "editor-support/studio/Skin.h"

#include "app/Director.h"
#include "editor-support/studio/Armature.h"
#include "editor-support/studio/Bone.h"
#include "foundation/AffineTransform.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace kitestudio {

namespace {
constexpr float kRadiansToDegrees = 57.29578f;

// Shared by the factories: a failed init deletes the new skin and yields null, and a successful
// one is autoreleased.
template <typename Init>
Skin* made(Init init) {
  auto* skin = new Skin();
  if (!init(skin)) {
    delete skin;
    return nullptr;
  }
  skin->autorelease();
  return skin;
}
}  // namespace

Skin* Skin::create() {
  return made([](Skin* s) { return s->init(); });
}

Skin* Skin::createWithSpriteFrameName(const std::string& name) {
  return made([&](Skin* s) { return s->initWithSpriteFrameName(name); });
}

Skin* Skin::create(const std::string& file) {
  return made([&](Skin* s) { return s->initWithFile(file); });
}

// A name with no cached frame fails without calling the frame init, but the display name is still
// recorded.
bool Skin::initWithSpriteFrameName(const std::string& name) {
  kite::SpriteFrame* frame = kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  bool ok = frame && initWithSpriteFrame(frame);
  _displayName = name;
  return ok;
}

bool Skin::initWithFile(const std::string& file) {
  bool ok = kite::Sprite::initWithFile(file);
  _displayName = file;
  return ok;
}

void Skin::setSkinData(const BaseData& data) {
  _skinData.copy(&data);
  setScaleX(data.scaleX);
  setScaleY(data.scaleY);
  // Skew in the data is in radians. A skewX of 0.5 becomes about 28.65 degrees, and a skewY of 0.5
  // becomes about -28.65, because the Y skew is negated.
  setRotationSkewX(data.skewX * kRadiansToDegrees);
  setRotationSkewY(-data.skewY * kRadiansToDegrees);
  setPosition(data.x, data.y);
  // The pose must be captured here, before updateArmatureTransform replaces the node-to-parent
  // transform with the bone-combined one.
  _skinTransform = getNodeToParentTransform();
  updateArmatureTransform();
}

void Skin::setBone(Bone* bone) {
  _bone = bone;
  // A null bone, or a bone without an armature, leaves the previous armature reference in place.
  if (bone && bone->getArmature()) _armature = bone->getArmature();
}

void Skin::updateArmatureTransform() {
  // Without a bone the identity is used, so the node transform equals the skin pose.
  kite::Mat4 boneTransform = _bone ? _bone->getNodeToArmatureTransform() : kite::Mat4();
  setNodeToParentTransform(kite::TransformConcat(boneTransform, _skinTransform));
}

void Skin::updateTransform() {
  // Hidden skins keep a zero-size quad instead of being left out, so the atlas slot still gets
  // written.
  if (!_visible) {
    _quad.bl.vertices = _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = kite::Vec3();
  } else {
    _transformToBatch = getNodeToParentTransform();
    setQuadVerticesFromBatchTransform();
  }
  if (_textureAtlas) _textureAtlas->updateQuad(&_quad, _textureAtlas->getTotalQuads());
}

void Skin::draw(kite::Renderer* renderer, const kite::Mat4& /*transform*/, uint32_t flags) {
  // Nothing is queued without a renderer or a texture.
  if (!renderer || !_texture) return;
  const kite::Mat4& modelView = kite::Director::getInstance()->getMatrix(
      kite::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _trianglesCommand.init(_globalZOrder, _texture->getName(), _glProgramState, _blendFunc,
                         _polyInfo.triangles, modelView, flags);
  renderer->addCommand(&_trianglesCommand);
}

kite::Mat4 Skin::armatureToWorld() const {
  // Identity when there is no bone or the bone has no armature.
  kite::Node* armature = _bone ? _bone->getArmature() : nullptr;
  return armature ? armature->getNodeToWorldTransform() : kite::Mat4();
}

kite::Mat4 Skin::getNodeToWorldTransform() const {
  return kite::TransformConcat(armatureToWorld(), getNodeToParentTransform());
}

kite::Mat4 Skin::getNodeToWorldTransformAR() const {
  kite::Mat4 local = getNodeToParentTransform();
  kite::Vec2 anchor = kite::PointApplyTransform(getAnchorPointInPoints(), local);
  // Moves the translation to the anchor point under the local transform, so the result places the
  // anchor, not the node origin.
  local.m[12] = anchor.x;
  local.m[13] = anchor.y;
  return kite::TransformConcat(armatureToWorld(), local);
}

}  // namespace kitestudio
