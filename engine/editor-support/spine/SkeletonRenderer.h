// The node that shows a skeleton: loads its atlas and skeleton file and draws its slots.
#pragma once

#include <cstdint>
#include <string>

#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"
#include "renderer/RenderCommand.h"

struct spAtlas;
struct spBone;
struct spSkeleton;
struct spSkeletonData;
struct spSlot;
struct spRegionAttachment;
struct spMeshAttachment;
struct spSkinnedMeshAttachment;

namespace kite {
class Texture2D;
}

namespace spine {

class PolygonBatch;

class SkeletonRenderer : public kite::Node, public kite::BlendProtocol {
 public:
  // Null (with a log line) when the atlas or the skeleton cannot be loaded.
  static SkeletonRenderer* createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                          float scale = 1);

  SkeletonRenderer();
  SkeletonRenderer(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
  ~SkeletonRenderer() override;

  void onEnter() override;
  void onExit() override;
  void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t transformFlags) override;
  kite::Rect getBoundingBox() const override;
  void update(float deltaTime) override;
  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override;

  virtual void drawSkeleton(const kite::Mat4& transform, uint32_t transformFlags);
  void setBlendFunc(const kite::BlendFunc& blendFunc) override;
  const kite::BlendFunc& getBlendFunc() const override;
  virtual kite::Texture2D* getTexture(spRegionAttachment* attachment) const;
  virtual kite::Texture2D* getTexture(spMeshAttachment* attachment) const;
  virtual kite::Texture2D* getTexture(spSkinnedMeshAttachment* attachment) const;

  // False when the atlas or the skeleton could not be loaded (the node then has no skeleton).
  bool initWithFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);

  void setToSetupPose();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();
  bool setSkin(const std::string& skinName);
  bool setSkin(const char* skinName);

  spSkeleton* getSkeleton() const { return _skeleton; }
  void setTimeScale(float scale) { _timeScale = scale; }
  float getTimeScale() const { return _timeScale; }
  void setDebugSlotsEnabled(bool enabled) { _debugSlots = enabled; }
  bool getDebugSlotsEnabled() const { return _debugSlots; }
  void setDebugBonesEnabled(bool enabled) { _debugBones = enabled; }
  bool getDebugBonesEnabled() const { return _debugBones; }

 protected:
  void initialize();
  // World vertices of a slot's drawable attachment into the shared buffer: the float count,
  // or 0 for attachments that are not drawn.
  int32_t computeWorldVertices(spSlot* slot) const;
  void drawDebug(const kite::Mat4& transform);

  bool _ownsSkeletonData = false;
  spAtlas* _atlas = nullptr;
  kite::CustomCommand _drawCommand;
  kite::Mat4 _drawTransform;
  uint32_t _drawTransformFlags = 0;
  kite::BlendFunc _blendFunc = kite::BlendFunc::ALPHA_PREMULTIPLIED;
  PolygonBatch* _batch = nullptr;
  float* _worldVertices = nullptr;
  bool _premultipliedAlpha = false;
  spSkeleton* _skeleton = nullptr;
  float _timeScale = 1;
  bool _debugSlots = false;
  bool _debugBones = false;
  // Attachments too large for the shared buffers are reported once per node.
  mutable bool _reportedOversize = false;
};

}  // namespace spine
