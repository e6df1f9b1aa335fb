/*
 * Draws a textured quad that turns to face the camera being visited. Each visit rebuilds the
 * model-view transform from that camera and the node's own position and scale. It then visits the
 * children and draws the quad with that matrix, pushed on the director's model-view stack. All
 * factories share one helper that sets the mode after a successful init.
 */
#include "3d/BillBoard.h"

#include <new>

#include "app/Director.h"
#include "foundation/Mat4.h"
#include "foundation/Vec3.h"
#include "nodes/Camera.h"
#include "renderer/RenderCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace kite {

namespace {

template <typename Init>
BillBoard* billBoardMake(BillBoard::Mode mode, Init init) {
  auto* board = new (std::nothrow) BillBoard();
  if (!board) return nullptr;
  // A failed init deletes the board at once; only a board that was built gets autoreleased.
  if (!init(board)) {
    delete board;
    return nullptr;
  }
  board->setMode(mode);
  board->autorelease();
  return board;
}

// Applies only the 3x3 part of m, the columns at 0, 4 and 8, so the translation in m[12..14] has
// no effect.
Vec3 billBoardDirection(const Mat4& m, float x, float y, float z) {
  return Vec3(m.m[0] * x + m.m[4] * y + m.m[8] * z, m.m[1] * x + m.m[5] * y + m.m[9] * z,
              m.m[2] * x + m.m[6] * y + m.m[10] * z);
}

}  // namespace

// Centred anchor, so the board turns about its middle.
BillBoard::BillBoard() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

BillBoard::~BillBoard() = default;

BillBoard* BillBoard::create(Mode mode) {
  return billBoardMake(mode, [](BillBoard* b) { return b->init(); });
}

BillBoard* BillBoard::create(const std::string& filename, Mode mode) {
  return billBoardMake(mode, [&](BillBoard* b) { return b->initWithFile(filename); });
}

BillBoard* BillBoard::create(const std::string& filename, const Rect& rect, Mode mode) {
  return billBoardMake(mode, [&](BillBoard* b) { return b->initWithFile(filename, rect); });
}

BillBoard* BillBoard::createWithTexture(Texture2D* texture, Mode mode) {
  return billBoardMake(mode, [&](BillBoard* b) { return b->initWithTexture(texture); });
}

// Keeps the node's position and axis scales but replaces its rotation with axes built from the
// camera. With no visiting camera the transform is left unchanged.
bool BillBoard::calculateBillbaordTransform() {
  Camera* camera = Camera::getVisitingCamera();
  if (!camera) return true;
  const Mat4 cam = camera->getNodeToWorldTransform();
  const Vec3 anchor(_anchorPointInPoints.x, _anchorPointInPoints.y, 0);
  Mat4 local = _modelViewTransform;
  local.translate(anchor.x, anchor.y, anchor.z);
  // The anchor point's place after the model-view transform: the centre the board turns about.
  const Vec3 at(local.m[12], local.m[13], local.m[14]);
  Vec3 dir;
  if (_mode == Mode::FACE_CAMERA_POSITION)
    dir = Vec3(at.x - cam.m[12], at.y - cam.m[13], at.z - cam.m[14]);
  else if (_mode == Mode::FACE_VIEW_PLANE)
    dir = billBoardDirection(cam, 0, 0, -1);
  // When the camera sits on the anchor the direction vanishes, so the camera's own z column is
  // used instead.
  if (dir.length() < 2e-37f) dir = Vec3(cam.m[8], cam.m[9], cam.m[10]);
  dir.normalize();
  const Vec3 up = billBoardDirection(cam, 0, 1, 0);
  Vec3 x;
  // x is the direction crossed with the camera's up, and y is x crossed with the direction, giving
  // axes at right angles.
  Vec3::cross(dir, up, &x);
  x.normalize();
  Vec3 y;
  Vec3::cross(x, dir, &y);
  y.normalize();
  // The current column lengths keep the node's scale; e.g. an x scale of 2 doubles the new x axis.
  const float sx = Vec3(local.m[0], local.m[1], local.m[2]).length();
  const float sy = Vec3(local.m[4], local.m[5], local.m[6]).length();
  const float sz = Vec3(local.m[8], local.m[9], local.m[10]).length();
  Mat4 board;
  board.m[0] = x.x * sx;
  board.m[1] = x.y * sx;
  board.m[2] = x.z * sx;
  board.m[4] = y.x * sy;
  board.m[5] = y.y * sy;
  board.m[6] = y.z * sy;
  board.m[8] = -dir.x * sz;
  board.m[9] = -dir.y * sz;
  board.m[10] = -dir.z * sz;
  board.m[12] = at.x;
  board.m[13] = at.y;
  board.m[14] = at.z;
  // Moving back by the anchor makes the rotation pivot on it.
  board.translate(-anchor.x, -anchor.y, -anchor.z);
  _modelViewTransform = board;
  return true;
}

void BillBoard::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  // The camera check only gates this node's own draw; the children are still visited.
  const bool visible = isVisitableByVisitingCamera();
  uint32_t flags = processParentFlags(parentTransform, parentFlags);
  calculateBillbaordTransform();
  // Forced dirty, because the transform is rebuilt from the camera on every visit.
  flags |= FLAGS_TRANSFORM_DIRTY | RenderCommand::FLAGS_RENDER_AS_3D;
  Director* director = Director::getInstance();
  director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
  if (!_children.empty()) {
    sortAllChildren();
    ssize_t i = 0;
    for (; i < _children.size(); ++i) {
      Node* child = _children.at(i);
      // Children with a negative local z are drawn before the board and all the rest after it.
      if (!child || child->getLocalZOrder() >= 0) break;
      child->visit(renderer, _modelViewTransform, flags);
    }
    if (visible) draw(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i)
      if (Node* child = _children.at(i)) child->visit(renderer, _modelViewTransform, flags);
  } else if (visible) {
    draw(renderer, _modelViewTransform, flags);
  }
  // Popped to match the push, so siblings see the stack as it was.
  director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void BillBoard::draw(Renderer* renderer, const Mat4& /*transform*/, uint32_t flags) {
  // Without a texture there is nothing to draw.
  if (!renderer || !_texture) return;
  // Uses the transform built in visit rather than the one passed in, and marks the command
  // transparent and 3D.
  _trianglesCommand.init(0, _texture->getName(), _glProgramState, _blendFunc, _polyInfo.triangles,
                         _modelViewTransform, flags | RenderCommand::FLAGS_RENDER_AS_3D);
  _trianglesCommand.setTransparent(true);
  _trianglesCommand.set3D(true);
  renderer->addCommand(&_trianglesCommand);
}

}  // namespace kite
