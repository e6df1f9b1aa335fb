#include <gtest/gtest.h>

#include <cmath>

#include "NodeFixture.h"
#include "nodes/Camera.h"
#include "nodes/Node.h"
#include "renderer/Renderer.h"
#include "support/TestGLView.h"

using namespace kite;

namespace {

class TransformTest : public kite::test::NodeTest {};

Vec2 apply(const Mat4& m, float x, float y) { return PointApplyTransform(Vec2(x, y), m); }

#define EXPECT_VEC2_NEAR(v, ex, ey)   \
  do {                                \
    Vec2 _v = (v);                    \
    EXPECT_NEAR(_v.x, (ex), 1e-3f);   \
    EXPECT_NEAR(_v.y, (ey), 1e-3f);   \
  } while (0)

Node* makeNode() {
  auto* node = Node::create();
  node->setPosition(100, 50);
  node->setContentSize(Size(20, 10));
  node->setAnchorPoint(Vec2(0.5f, 0.5f));
  return node;
}

// A 20 x 10 node with the anchor, position and scale given.
Node* placedNode(const Vec2& anchor, float x, float y, float z, float sx, float sy) {
  auto* node = Node::create();
  node->setContentSize(Size(20, 10));
  node->setAnchorPoint(anchor);
  node->setPosition(x, y);
  node->setPositionZ(z);
  node->setScale(sx, sy);
  return node;
}

// The unscaled product: to the position, the node's own turn, from the anchor.
Mat4 turnedAbout(const Node* node, const Vec3& position, const Vec2& anchor) {
  Mat4 rotation, toPosition, fromAnchor;
  Mat4::createRotation(node->getRotationQuat(), &rotation);
  Mat4::createTranslation(position.x, position.y, position.z, &toPosition);
  Mat4::createTranslation(-anchor.x, -anchor.y, 0, &fromAnchor);
  return toPosition * rotation * fromAnchor;
}

// Anchor, scale, rotation and ignore-anchor land the points where expected.
TEST_F(TransformTest, AnchorScaleRotation) {
  auto* node = makeNode();
  EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), 0, 0), 90, 45);
  EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), 10, 5), 100, 50);

  node->setScale(2);
  EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), 10, 5), 100, 50);
  EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), 0, 0), 80, 40);

  node->setScale(1);
  node->setRotation(90);  // clockwise on screen
  EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), 20, 5), 100, 40);
  Rect box = node->getBoundingBox();
  EXPECT_NEAR(box.origin.x, 95, 1e-3f);
  EXPECT_NEAR(box.origin.y, 40, 1e-3f);
  EXPECT_NEAR(box.size.width, 10, 1e-3f);
  EXPECT_NEAR(box.size.height, 20, 1e-3f);

  node->setRotation(0);
  node->ignoreAnchorPointForPosition(true);
  EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), 0, 0), 100, 50);
}

// Rotational skew stays out of the quaternion; 3D rotation and quaternions agree both ways.
TEST_F(TransformTest, RotationSkewAnd3D) {
  auto* node = Node::create();
  node->setRotationSkewX(30);
  EXPECT_TRUE(node->getRotationQuat().isIdentity());
  // Only the y axis leans, by 30 degrees clockwise.
  EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), 1, 0), 1, 0);
  EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), 0, 1), std::sin(0.5236f), std::cos(0.5236f));

  auto* other = Node::create();
  other->setRotation3D(Vec3(20, 30, 40));
  Quaternion q = other->getRotationQuat();
  auto* fromQuat = Node::create();
  fromQuat->setRotationQuat(q);
  Vec3 r = fromQuat->getRotation3D();
  EXPECT_NEAR(r.x, 20, 1e-3f);
  EXPECT_NEAR(r.y, 30, 1e-3f);
  EXPECT_NEAR(r.z, 40, 1e-3f);
  EXPECT_FLOAT_EQ(fromQuat->getRotationSkewY(), r.z);
}

// Skew about a non-zero anchor keeps the anchor on the position; the additional transform applies last.
TEST_F(TransformTest, SkewAndAdditionalTransform) {
  auto* node = makeNode();
  node->setSkewX(45);
  EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), 10, 5), 100, 50);
  EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), 10, 6), 101, 51);

  node->setSkewX(0);
  Mat4 shift;
  Mat4::createTranslation(3, 4, 0, &shift);
  node->setAdditionalTransform(&shift);
  EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), 10, 5), 103, 54);
  node->setAdditionalTransform(static_cast<const Mat4*>(nullptr));
  EXPECT_VEC2_NEAR(apply(node->getNodeToParentTransform(), 10, 5), 100, 50);
}

// The node-to-parent transform is T(position + anchor) x R x T(-anchor), then
// scaled, as the matrix products give it, for 2D and 3D turns, z and scale.
TEST_F(TransformTest, MatchesTheComposedProduct) {
  struct Case {
    float x, y, z, rotation;
    Vec3 rotation3D;
    float sx, sy;
    Vec2 anchor;
  };
  const Case cases[] = {
      {100, 50, 0, 0, Vec3(), 1, 1, Vec2(0.5f, 0.5f)},
      {-3.25f, 817.5f, 0, 33.3f, Vec3(), 1, 1, Vec2(0.5f, 0.5f)},
      {12, 7, 4, 251, Vec3(), 2.5f, -0.75f, Vec2(0.2f, 0.9f)},
      {640, 0.125f, 0, 0, Vec3(20, 30, 40), 1, 1, Vec2(0.5f, 0.5f)},
      {5, 6, -2, 0, Vec3(-70, 5, 190), 0.5f, 3, Vec2(0, 0)},
  };
  for (const Case& c : cases) {
    auto* node = placedNode(c.anchor, c.x, c.y, c.z, c.sx, c.sy);
    if (c.rotation3D == Vec3()) {
      node->setRotation(c.rotation);
    } else {
      node->setRotation3D(c.rotation3D);
    }

    const Vec2 a(20 * c.anchor.x * c.sx, 10 * c.anchor.y * c.sy);
    Mat4 expected = turnedAbout(node, Vec3((c.x - a.x) + a.x, (c.y - a.y) + a.y, c.z), a);
    for (int i = 0; i < 3; ++i) {
      expected.m[i] *= c.sx;
      expected.m[4 + i] *= c.sy;
    }
    const Mat4& actual = node->getNodeToParentTransform();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(actual.m[i], expected.m[i]) << "element " << i << " of case at " << c.x;
  }
}

// A 2D node's transform has the products' very floats, zero signs included:
// negative and zero scales, turns whose sine or cosine is zero, -0 and
// zero positions and anchors.
TEST_F(TransformTest, A2DTransformHasTheProductsBits) {
  struct Case {
    float x, y, z, rotation, sx, sy;
    Vec2 anchor;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1, 1, Vec2(0, 0)},           {-0.0f, -0.0f, -0.0f, -0.0f, -1, -1, Vec2(0, 0)},
      {0, 0, -0.0f, 0, -1, 2, Vec2(0.5f, 0.5f)}, {-0.0f, 3, 0, 90, 1, -1, Vec2(0.5f, 0)},
      {7, -0.0f, 2, 180, -2, 0, Vec2(1, 1)},     {-5, 4, -0.0f, 270, 0, -0.5f, Vec2(0, 0.5f)},
      {10, 10, 0, -90, -1, -1, Vec2(0.5f, 0.5f)}, {3, 4, -0.0f, 30, 1, 2, Vec2(0.5f, 0.5f)},
  };
  for (const Case& c : cases) {
    auto* node = placedNode(c.anchor, c.x, c.y, c.z, c.sx, c.sy);
    node->setRotation(c.rotation);

    const Vec2 a(20 * c.anchor.x * c.sx, 10 * c.anchor.y * c.sy);
    const bool anchored = !(c.anchor.x == 0 && c.anchor.y == 0);
    const float px = anchored ? c.x - a.x : c.x, py = anchored ? c.y - a.y : c.y;
    Mat4 expected = turnedAbout(node, Vec3(px + a.x, py + a.y, c.z), a);
    for (int i = 0; i < 3; ++i) {
      if (c.sx != 1) expected.m[i] *= c.sx;
      if (c.sy != 1) expected.m[4 + i] *= c.sy;
    }
    const Mat4& actual = node->getNodeToParentTransform();
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(actual.m[i], expected.m[i]) << "element " << i << " of the case at " << c.x << ", " << c.y;
      EXPECT_EQ(std::signbit(actual.m[i]), std::signbit(expected.m[i]))
          << "the zero sign of element " << i << " of the case at " << c.x << ", " << c.y;
    }
  }
}

// World and node space round-trip through a parent chain; AR forms add the anchor.
TEST_F(TransformTest, SpaceConversions) {
  auto* parent = makeNode();
  parent->setRotation(30);
  parent->setScale(1.5f, 0.5f);
  auto* child = makeNode();
  child->setSkewY(10);
  parent->addChild(child);
  Vec2 p(13, -7);
  EXPECT_VEC2_NEAR(child->convertToWorldSpace(child->convertToNodeSpace(p)), p.x, p.y);
  Vec2 ar = child->convertToNodeSpaceAR(p);
  Vec2 plain = child->convertToNodeSpace(p);
  EXPECT_VEC2_NEAR(ar, plain.x - 10, plain.y - 5);
  EXPECT_VEC2_NEAR(child->convertToWorldSpaceAR(ar), p.x, p.y);
  // No touch converts as the origin.
  const Vec2 origin = child->convertToNodeSpace(Vec2::ZERO);
  EXPECT_VEC2_NEAR(child->convertTouchToNodeSpace(nullptr), origin.x, origin.y);
  EXPECT_VEC2_NEAR(child->convertTouchToNodeSpaceAR(nullptr), origin.x - 10, origin.y - 5);
  // The affine walk gives the same world transform as the matrix walk.
  AffineTransform t = child->getNodeToWorldAffineTransform();
  Vec2 viaAffine = __KTPointApplyAffineTransform(Vec2(1, 2), t);
  EXPECT_VEC2_NEAR(child->convertToWorldSpace(Vec2(1, 2)), viaAffine.x, viaAffine.y);
}

// Setters that change nothing raise nothing; setScale(sx, sy) leaves z; position clears normalized.
TEST_F(TransformTest, SetterSameness) {
  auto* node = Node::create();
  node->setScaleZ(3);
  node->setScale(2, 2);
  EXPECT_FLOAT_EQ(node->getScaleZ(), 3);
  node->setNormalizedPosition(Vec2(0.5f, 0.5f));
  auto* parent = Node::create();
  parent->setContentSize(Size(200, 100));
  parent->addChild(node);
  parent->visit(director()->getRenderer(), Mat4::IDENTITY, 0);
  EXPECT_VEC2_NEAR(node->getPosition(), 100, 50);
  node->setPosition(1, 1);
  parent->setContentSize(Size(400, 400));
  parent->visit(director()->getRenderer(), Mat4::IDENTITY, 0);
  EXPECT_VEC2_NEAR(node->getPosition(), 1, 1);
}

// A node that records the flags it is drawn with.
class FlagNode : public Node {
 public:
  static FlagNode* create() {
    auto* node = new FlagNode();
    node->init();
    node->autorelease();
    return node;
  }
  void draw(Renderer*, const Mat4& transform, uint32_t flags) override {
    seen = flags;
    drawnWith = transform;
  }
  uint32_t seen = 0;
  Mat4 drawnWith;
};

// Dirty flags pass from parent to child once, then clear; the model view follows.
TEST_F(TransformTest, DirtyFlagsPassedDown) {
  auto* parent = FlagNode::create();
  auto* child = FlagNode::create();
  parent->addChild(child);
  Renderer* renderer = director()->getRenderer();
  parent->visit(renderer, Mat4::IDENTITY, 0);
  EXPECT_EQ(child->seen & 3u, 3u);  // first frame: transform and content size
  parent->visit(renderer, Mat4::IDENTITY, 0);
  EXPECT_EQ(child->seen, 0u);
  parent->setPosition(10, 20);
  parent->visit(renderer, Mat4::IDENTITY, 0);
  EXPECT_EQ(child->seen, 1u);
  EXPECT_FLOAT_EQ(child->drawnWith.m[12], 10);
  EXPECT_FLOAT_EQ(child->drawnWith.m[13], 20);
  parent->visit(renderer, Mat4::IDENTITY, 0);
  EXPECT_EQ(child->seen, 0u);
}

// isScreenPointInRect through a 2D camera: inside, outside, empty rectangle.
TEST_F(TransformTest, ScreenPointInRect) {
  director()->setOpenGLView(kite::test::TestGLView::create(480, 320));
  director()->setProjection(Director::Projection::_2D);
  auto* camera = Camera::create();
  auto* node = makeNode();
  Mat4 w2l = node->getWorldToNodeTransform();
  Rect rect(0, 0, 20, 10);
  Vec3 hit;
  EXPECT_TRUE(isScreenPointInRect(Vec2(95, 48), camera, w2l, rect, &hit));
  EXPECT_NEAR(hit.x, 5, 1e-2f);
  EXPECT_NEAR(hit.y, 3, 1e-2f);
  EXPECT_FALSE(isScreenPointInRect(Vec2(50, 48), camera, w2l, rect, nullptr));
  EXPECT_FALSE(isScreenPointInRect(Vec2(90, 45), camera, w2l, Rect(0, 0, 0, 10), nullptr));
  EXPECT_FALSE(isScreenPointInRect(Vec2(95, 48), nullptr, w2l, rect, nullptr));
}

#undef EXPECT_VEC2_NEAR

}  // namespace
