// A node whose drawing (an optional target, then its children) goes through
// the installed grid while that grid is active.
#pragma once

#include <cstdint>

#include "foundation/Geometry.h"
#include "nodes/Node.h"
#include "renderer/GroupCommand.h"
#include "renderer/RenderCommand.h"

namespace kite {

class GridBase;

class NodeGrid : public Node {
 public:
  static NodeGrid* create();
  static NodeGrid* create(const Rect& rect);

  GridBase* getGrid() const { return _nodeGrid; }
  void setGrid(GridBase* grid);
  // Refuses (logged) a target whose drawing reaches this node: this node, one
  // of its ancestors, or one that draws it again.
  void setTarget(Node* target);
  Node* getTarget() const { return _gridTarget; }
  const Rect& getGridRect() const { return _gridRect; }
  void setGridRect(const Rect& rect) { _gridRect = rect; }

  void onGridBeginDraw();
  void onGridEndDraw();

  void cleanup() override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

 protected:
  NodeGrid() = default;
  ~NodeGrid() override;

  // The grid draws: installed, initialised and active.
  bool gridDraws() const;

  Node* _gridTarget = nullptr;
  GridBase* _nodeGrid = nullptr;
  GroupCommand _groupCommand;
  CustomCommand _gridBeginCommand;
  CustomCommand _gridEndCommand;
  Rect _gridRect = Rect::ZERO;
  bool _visiting = false;
};

}  // namespace kite
