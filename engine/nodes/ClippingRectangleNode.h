// Clips its children with the scissor test to a rectangle in screen points.
#pragma once

#include <cstdint>

#include "foundation/Geometry.h"
#include "nodes/Node.h"
#include "renderer/RenderCommand.h"

namespace kite {

class ClippingRectangleNode : public Node {
 public:
  static ClippingRectangleNode* create();
  static ClippingRectangleNode* create(const Rect& clippingRegion);

  ClippingRectangleNode();
  ~ClippingRectangleNode() override;

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  const Rect& getClippingRegion() const { return _clippingRegion; }
  void setClippingRegion(const Rect& clippingRegion) { _clippingRegion = clippingRegion; }
  bool isClippingEnabled() const { return _clippingEnabled; }
  void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }

 protected:
  void onBeforeVisitScissor();
  void onAfterVisitScissor();

  Rect _clippingRegion;
  bool _clippingEnabled = true;
  CustomCommand _beforeVisitCmdScissor;
  CustomCommand _afterVisitCmdScissor;

  // The scissor state found before this node, put back after its children.
  bool _savedScissorEnabled = false;
  int32_t _savedScissorBox[4] = {0, 0, 0, 0};
};

}  // namespace kite
