// A sprite shown by a bone: placed by its pose relative to the bone and the
// bone's transform, so it lives in the armature's space.
#pragma once

#include <string>

#include "editor-support/studio/ArmatureDatas.h"
#include "foundation/Mat4.h"
#include "nodes/Sprite.h"

namespace kitestudio {

class Bone;

class Skin : public kite::Sprite {
 public:
  static Skin* create();
  static Skin* createWithSpriteFrameName(const std::string& name);
  static Skin* create(const std::string& file);

  // Its draw reads the director's model-view stack.
  Skin() { _drawReadsMatrixStack = true; }
  ~Skin() override = default;

  // Uses the director's current model-view matrix (the armature's), not `transform`.
  void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) override;
  // The quad's corners from the node-to-parent transform; zero while hidden.
  void updateTransform() override;
  kite::Mat4 getNodeToWorldTransform() const override;
  bool initWithSpriteFrameName(const std::string& name) override;
  bool initWithFile(const std::string& file) override;
  using kite::Sprite::initWithFile;

  virtual void setSkinData(const BaseData& data);
  virtual const BaseData& getSkinData() const { return _skinData; }
  virtual void setBone(Bone* bone);
  virtual Bone* getBone() const { return _bone; }
  virtual const std::string& getDisplayName() const { return _displayName; }

  // The node transform becomes the bone's world transform after the skin pose.
  void updateArmatureTransform();
  kite::Mat4 getNodeToWorldTransformAR() const;

 protected:
  // The bone's armature (its node parent) to world.
  kite::Mat4 armatureToWorld() const;

  BaseData _skinData;
  kite::WeakRef<Bone> _bone;  // not retained
  kite::WeakRef<kite::Node> _armature;
  kite::Mat4 _skinTransform;
  std::string _displayName;
};

}  // namespace kitestudio
