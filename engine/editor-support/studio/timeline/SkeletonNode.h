// The root bone of a skeleton: bones by name, skin groups, the skins of all
// bones drawn in one z order and every bone marker in one batched command.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "editor-support/studio/timeline/BoneNode.h"
#include "foundation/Map.h"

namespace kitestudio {
namespace timeline {

class SkeletonNode : public BoneNode {
 public:
  static SkeletonNode* create();

  ~SkeletonNode() override;

  BoneNode* getBoneNode(const std::string& boneName);
  const kite::Map<std::string, BoneNode*>& getAllSubBonesMap() const { return _subBonesMap; }

  void changeSkins(const std::map<std::string, std::string>& boneSkinNameMap);
  void changeSkins(const std::string& skinGroupName);
  void addSkinGroup(std::string groupName, std::map<std::string, std::string> boneSkinNameMap);

  kite::Rect getBoundingBox() const override;
  bool init() override;
  void visit(kite::Renderer* renderer, const kite::Mat4& parentTransform, uint32_t parentFlags) override;
  void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) override;
  void updateColor() override;

  // The visible bones in drawing order (rebuilt and sorted when dirty).
  const kite::Vector<BoneNode*>& getOrderedBones() {
    checkSubBonesDirty();
    return _subOrderedAllBones;
  }
  size_t getBatchCapacity() const { return _batchedBoneVetices.size(); }
  int getRebuildCount() const { return _rebuildCount; }

 protected:
  SkeletonNode();

  void updateVertices() override;
  void onDraw(const kite::Mat4& transform, uint32_t flags) override;
  void checkSubBonesDirty();
  void batchBoneDrawToSkeleton(BoneNode* bone);
  void batchDrawAllSubBones(const kite::Mat4& transform);

  friend class BoneNode;

  kite::Map<std::string, BoneNode*> _subBonesMap;
  kite::Vec2 _squareVertices[8];
  kite::Color4F _squareColors[8];
  kite::Vec3 _noMVPVertices[8];
  std::map<std::string, std::map<std::string, std::string>> _skinGroupMap;
  bool _sortedAllBonesDirty = true;
  bool _subBonesOrderDirty = true;
  kite::Vector<BoneNode*> _subOrderedAllBones;
  std::vector<kite::Vec3> _batchedBoneVetices;
  std::vector<kite::Color4F> _batchedBoneColors;
  int _batchedVeticesCount = 0;
  int _rebuildCount = 0;
  kite::CustomCommand _batchBoneCommand;
  kite::Mat4 _batchTransform;
};

}  // namespace timeline
}  // namespace kitestudio
