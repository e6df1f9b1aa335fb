/*
 * Holds collision contours for a bone. Each ColliderBody keeps a retained ContourData and a list
 * of its vertices transformed into another space. ColliderDetector owns a list of bodies and
 * recomputes those vertices from a given transform, but only while it is active. A free function
 * tests whether a point falls inside a sprite's content rectangle.
 */
#include "editor-support/studio/ColliderDetector.h"

#include "editor-support/studio/ArmatureDatas.h"
#include "foundation/AffineTransform.h"
#include "foundation/Geometry.h"
#include "foundation/Log.h"
#include "nodes/Sprite.h"

namespace kitestudio {

ColliderBody::ColliderBody(ContourData* contourData) : _contourData(contourData) {
  if (_contourData) {
    // The body retains the contour for its lifetime and sizes the transformed list to match,
    // filled with zeros until the first update.
    _contourData->retain();
    _calculatedVertexList.assign(_contourData->vertexList.size(), kite::Vec2(0, 0));
  }
}

ColliderBody::~ColliderBody() {
  if (_contourData) _contourData->release();
}

ColliderDetector* ColliderDetector::create() { return create(nullptr); }

ColliderDetector* ColliderDetector::create(Bone* bone) {
  auto* detector = new ColliderDetector();
  detector->init(bone);
  // The detector is returned autoreleased, so a caller that keeps it must retain it.
  detector->autorelease();
  return detector;
}

bool ColliderDetector::init() {
  _colliderBodyList.clear();
  return true;
}

bool ColliderDetector::init(Bone* bone) {
  init();
  setBone(bone);
  return true;
}

void ColliderDetector::addContourData(ContourData* contourData) {
  if (!contourData) {
    kite::log("ColliderDetector: no contour to add");
    return;
  }
  auto* body = new ColliderBody(contourData);
  _colliderBodyList.pushBack(body);
  // new gives the body one reference; releasing it after the push leaves the list as its holder.
  body->release();
}

void ColliderDetector::addContourDataList(const kite::Vector<ContourData*>& contourDataList) {
  for (auto* contour : contourDataList) addContourData(contour);
}

void ColliderDetector::updateTransform(const kite::Mat4& transform) {
  // An inactive detector keeps the vertices from its last computation.
  if (!_active) return;
  for (auto* body : _colliderBodyList) {
    const auto& vertices = body->_contourData->vertexList;
    // The list is resized on every update, so it follows the contour's vertex count even if that
    // count changed after construction.
    body->_calculatedVertexList.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
      body->_calculatedVertexList[i] = kite::PointApplyTransform(vertices[i], transform);
  }
}

bool isSpriteContainPoint(kite::Sprite* sprite, const kite::Vec2& point, kite::Vec2& outPoint) {
  if (!sprite) return false;
  // The point is converted into the sprite's node space and returned through outPoint even when it
  // lies outside. For example, a 100x50 sprite with local point (120, 10) gives false. A null
  // sprite returns false and leaves outPoint untouched.
  outPoint = sprite->convertToNodeSpace(point);
  const kite::Size& size = sprite->getContentSize();
  return kite::Rect(0, 0, size.width, size.height).containsPoint(outPoint);
}

}  // namespace kitestudio
