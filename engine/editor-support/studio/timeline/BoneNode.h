// A bone of a node-tree skeleton: carries child bones and skins (display
// nodes) and draws an optional marker showing its length and direction.
#pragma once

#include <string>

#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vector.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"
#include "renderer/RenderCommand.h"

namespace kitestudio {
namespace timeline {

class SkeletonNode;

// BlendProtocol lets a blend function set on the bone pass down to its skins.
class BoneNode : public kite::Node, public kite::BlendProtocol {
 public:
  static BoneNode* create();
  static BoneNode* create(int length);

  ~BoneNode() override;

  // Kept in step with the node children by the addChild and removeChild overrides. Changing it
  // through the non-const overload skips skeleton registration.
  virtual const kite::Vector<BoneNode*>& getChildBones() const { return _childBones; }
  virtual kite::Vector<BoneNode*>& getChildBones() { return _childBones; }
  // Null while the bone is not registered in a skeleton.
  virtual SkeletonNode* getRootSkeletonNode() const { return _rootSkeleton; }

  virtual void addSkin(kite::Node* skin, bool display);
  // With hideOthers the current skins are hidden before the new one is added.
  virtual void addSkin(kite::Node* skin, bool display, bool hideOthers);
  virtual void displaySkin(kite::Node* skin, bool hideOthers);
  virtual void displaySkin(const std::string& skinName, bool hideOthers);
  virtual kite::Vector<kite::Node*> getVisibleSkins() const;
  virtual const kite::Vector<kite::Node*>& getSkins() const { return _boneSkins; }
  virtual kite::Vector<kite::Node*>& getSkins() { return _boneSkins; }

  void setBlendFunc(const kite::BlendFunc& blendFunc) override;
  const kite::BlendFunc& getBlendFunc() const override { return _blendFunc; }

  // Inside a skeleton, visit never draws the marker itself, even when this is enabled.
  virtual void setDebugDrawEnabled(bool enabled) { _isRackShow = enabled; }
  virtual bool isDebugDrawEnabled() const { return _isRackShow; }
  virtual void setDebugDrawLength(float length);
  virtual float getDebugDrawLength() const { return static_cast<float>(_rackLength); }
  virtual void setDebugDrawWidth(float width);
  virtual float getDebugDrawWidth() const { return static_cast<float>(_rackWidth); }
  virtual void setDebugDrawColor(const kite::Color4F& color);
  virtual kite::Color4F getDebugDrawColor() const { return _rackColor; }

  // The visible skins' bounds in bone space.
  virtual kite::Rect getVisibleSkinsRect() const;

  // Every bone below this one, depth first with the last child first.
  kite::Vector<BoneNode*> getAllSubBones() const;
  // Skins of every bone below this one; this bone's own skins are not included.
  kite::Vector<kite::Node*> getAllSubSkins() const;

  void setLocalZOrder(int localZOrder) override;
  void setAnchorPoint(const kite::Vec2& anchorPoint) override;
  void setContentSize(const kite::Size& contentSize) override;
  void setVisible(bool visible) override;
  using kite::Node::addChild;
  void addChild(kite::Node* child, int localZOrder, int tag) override;
  void addChild(kite::Node* child, int localZOrder, const std::string& name) override;
  void removeChild(kite::Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void sortAllChildren() override;
  void setName(const std::string& name) override;
  void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) override;
  void visit(kite::Renderer* renderer, const kite::Mat4& parentTransform, uint32_t parentFlags) override;
  kite::Rect getBoundingBox() const override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const kite::Color3B& parentColor) override;
  bool init() override;
  void disableCascadeOpacity() override;
  void disableCascadeColor() override;
  void updateColor() override;

  // Four marker corners in node space, offset by the anchor point.
  const kite::Vec2* getMarkerVertices() const { return _squareVertices; }

 protected:
  BoneNode();

  virtual void addToChildrenListHelper(kite::Node* child);
  virtual void removeFromChildrenListHelper(kite::Node* child);
  virtual void addToBoneList(BoneNode* bone);
  virtual void removeFromBoneList(BoneNode* bone);
  virtual void addToSkinList(kite::Node* skin);
  virtual void removeFromSkinList(kite::Node* skin);
  virtual void updateVertices();
  virtual void onDraw(const kite::Mat4& transform, uint32_t flags);
  // The four marker vertices of `bone` after its model-view transform.
  static void transformMarker(const BoneNode* bone, kite::Vec3* out);
  void visitSkins(kite::Renderer* renderer, BoneNode* bone) const;
  // Grows `bounds` by `rect`; the first rectangle sets it.
  static void uniteBounds(kite::Rect& bounds, bool& empty, const kite::Rect& rect);
  // Binds this node's program with `transform` and the marker arrays for drawing.
  bool bindMarkerArrays(const kite::Mat4& transform, const kite::Vec3* vertices, const kite::Color4F* colors);
  // Adds one batch and the given vertex count to the renderer's statistics.
  void countDrawn(int vertices) const;

  // SkeletonNode reads and writes the lists, the root pointer and the marker arrays directly.
  friend class SkeletonNode;

  // A member rather than a local, so it outlives the draw call that queues it.
  kite::CustomCommand _customCommand;
  kite::BlendFunc _blendFunc{0x0302, 0x0303};
  bool _isRackShow = false;
  kite::Color4F _rackColor{1, 1, 1, 1};
  // Marker length along +x and width across, in points; setters store them as ints.
  int _rackLength = 50;
  int _rackWidth = 20;
  // Mirror lists of the children split by type; their entries are also in _children.
  kite::Vector<BoneNode*> _childBones;
  kite::Vector<kite::Node*> _boneSkins;
  // Set across a registered subtree by addToBoneList and cleared by removeFromBoneList.
  SkeletonNode* _rootSkeleton = nullptr;  // not retained
  // Marker corners in node space, rebuilt by updateVertices.
  kite::Vec2 _squareVertices[4];
  // Per-vertex colours, each set to the rack colour by updateColor.
  kite::Color4F _squareColors[4];
  // Corners after the model-view transform, written by draw and read by onDraw.
  kite::Vec3 _noMVPVertices[4];
  // What the queued draw callback runs with.
  kite::Mat4 _drawTransform;
  uint32_t _drawFlags = 0;
};

}  // namespace timeline
}  // namespace kitestudio
