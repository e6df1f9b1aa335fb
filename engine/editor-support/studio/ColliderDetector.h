// Collision contours of a bone's sprite display: each contour's vertices
// recomputed in the armature's parent space while the display is current.
#pragma once

#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Vec2.h"
#include "foundation/Vector.h"

namespace kite {
class Sprite;
}

namespace kitestudio {

class Bone;
class ContourData;

class ColliderBody : public kite::Ref {
 public:
  explicit ColliderBody(ContourData* contourData);
  ~ColliderBody() override;

  virtual const std::vector<kite::Vec2>& getCalculatedVertexList() const { return _calculatedVertexList; }
  ContourData* getContourData() const { return _contourData; }

 private:
  friend class ColliderDetector;
  std::vector<kite::Vec2> _calculatedVertexList;
  ContourData* _contourData = nullptr;
};

class ColliderDetector : public kite::Ref {
 public:
  static ColliderDetector* create();
  static ColliderDetector* create(Bone* bone);

  ColliderDetector() = default;
  ~ColliderDetector() override = default;

  virtual bool init();
  virtual bool init(Bone* bone);
  virtual void setBone(Bone* bone) { _bone = bone; }
  virtual Bone* getBone() const { return _bone; }

  void addContourData(ContourData* contourData);
  void addContourDataList(const kite::Vector<ContourData*>& contourDataList);
  void setActive(bool active) { _active = active; }
  bool getActive() const { return _active; }
  // Vertices under `transform`, only while active.
  void updateTransform(const kite::Mat4& transform);
  const kite::Vector<ColliderBody*>& getColliderBodyList() const { return _colliderBodyList; }

 private:
  kite::Vector<ColliderBody*> _colliderBodyList;
  Bone* _bone = nullptr;
  bool _active = false;
};

// Whether `point` (world space) falls in the sprite's content rectangle, edges
// included; `outPoint` gets the point in the sprite's node space.
bool isSpriteContainPoint(kite::Sprite* sprite, const kite::Vec2& point, kite::Vec2& outPoint);

}  // namespace kitestudio
