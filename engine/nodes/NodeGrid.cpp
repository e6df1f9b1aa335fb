/*
 * Draws an optional target and then the node's children between the begin and end commands of an
 * installed grid, all inside one render group at the node's global z. The node retains its grid
 * and target. setTarget refuses a target whose drawing reaches this node. The visit loads its
 * model-view on the director's stack and switches to the grid's 2D projection while the grid
 * draws, restoring both before it returns.
 */
#include "nodes/NodeGrid.h"

#include <new>

#include "app/Director.h"
#include "foundation/Log.h"
#include "nodes/Grid.h"
#include "nodes/NodeUtils.h"
#include "renderer/Renderer.h"

namespace kite {

NodeGrid* NodeGrid::create() {
  auto* node = new (std::nothrow) NodeGrid();
  if (node && node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

NodeGrid* NodeGrid::create(const Rect& rect) {
  auto* node = NodeGrid::create();
  if (node) node->setGridRect(rect);
  return node;
}

NodeGrid::~NodeGrid() {
  if (_nodeGrid) _nodeGrid->release();
  if (_gridTarget) _gridTarget->release();
}

void NodeGrid::setGrid(GridBase* grid) {
  // Retaining the new grid before releasing the old one keeps a grid that is set twice from being
  // freed in between.
  if (grid) grid->retain();
  if (_nodeGrid) _nodeGrid->release();
  _nodeGrid = grid;
}

void NodeGrid::setTarget(Node* target) {
  if (target && utils::drawingReaches(target, this)) {
    log("NodeGrid: the target cannot be the grid node, one of its ancestors or draw it again");
    return;
  }
  if (target) target->retain();
  if (_gridTarget) _gridTarget->release();
  _gridTarget = target;
}

bool NodeGrid::gridDraws() const { return _nodeGrid && _nodeGrid->isActive() && _nodeGrid->isReady(); }

void NodeGrid::onGridBeginDraw() {
  if (gridDraws()) _nodeGrid->beforeDraw();
}

void NodeGrid::onGridEndDraw() {
  if (gridDraws()) _nodeGrid->afterDraw(this);
}

void NodeGrid::cleanup() {
  Node::cleanup();
  // A target whose drawing reaches this node is let go of as the tree goes.
  utils::letGoOfLoop(_gridTarget, this);
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  // A target whose drawing leads back here draws this node once.
  utils::ReentryGuard guard(_visiting);
  if (!guard.entered()) return;
  keepWhileDrawnOffTree();
  // The model-view is recomputed only when the parent passed a dirty transform or this node's own
  // transform changed. Children get FLAGS_TRANSFORM_DIRTY only in that case, and never the
  // content-size flag.
  const bool dirty = (parentFlags & FLAGS_TRANSFORM_DIRTY) || _transformUpdated;
  if (dirty) _modelViewTransform = transform(parentTransform);
  _transformUpdated = false;
  const uint32_t flags = dirty ? FLAGS_TRANSFORM_DIRTY : 0;

  _groupCommand.init(_globalZOrder);
  renderer->addCommand(&_groupCommand);
  renderer->pushGroup(_groupCommand.getRenderQueueID());

  _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

  Director::Projection beforeProjection = _director->getProjection();
  // Whether the grid draws is read once here, so the projection is restored exactly when it was
  // changed, even if the grid's state changes during the children's visit.
  const bool gridActive = gridDraws();
  if (gridActive) _nodeGrid->set2DProjection();

  _gridBeginCommand.init(_globalZOrder);
  // The begin and end commands call back at render time, when the grid's state is checked again.
  _gridBeginCommand.func = [this]() { onGridBeginDraw(); };
  renderer->addCommand(&_gridBeginCommand);

  if (_gridTarget) _gridTarget->visit(renderer, _modelViewTransform, flags);

  visitChildrenAndDraw(renderer, flags);

  if (gridActive) _director->setProjection(beforeProjection);

  _gridEndCommand.init(_globalZOrder);
  _gridEndCommand.func = [this]() { onGridEndDraw(); };
  renderer->addCommand(&_gridEndCommand);

  renderer->popGroup();
  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

}  // namespace kite
