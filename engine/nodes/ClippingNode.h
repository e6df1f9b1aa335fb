// Clips its children with the stencil buffer to the pixels another node tree
// (the stencil) draws, or, inverted, to the pixels it leaves alone. Each nesting
// level owns one stencil bit.
#pragma once

#include <cstdint>

#include "nodes/Node.h"
#include "renderer/GroupCommand.h"
#include "renderer/RenderCommand.h"

namespace kite {

class ClippingNode : public Node {
 public:
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);

  ClippingNode();
  ~ClippingNode() override;

  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExit() override;
  void onExitTransitionDidStart() override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void setCameraMask(unsigned short mask, bool applyChildren = true) override;
  bool init() override;

  virtual bool hasContent() const;
  virtual bool init(Node* stencil);

  Node* getStencil() const { return _stencil; }
  void setStencil(Node* stencil);
  float getAlphaThreshold() const { return _alphaThreshold; }
  void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }
  bool isInverted() const { return _inverted; }
  void setInverted(bool inverted) { _inverted = inverted; }

  // The stencil layer being drawn, -1 outside every clipping node.
  static int getCurrentLayer();

 protected:
  void onBeforeVisit();
  void onAfterDrawStencil();
  void onAfterVisit();
  void drawFullScreenQuadClearStencil();

  Node* _stencil = nullptr;
  float _alphaThreshold = 0.0f;
  bool _inverted = false;

  uint8_t _currentStencilEnabled = 0;
  uint32_t _currentStencilWriteMask = ~0u;
  uint32_t _currentStencilFunc = 0x0207;  // GL_ALWAYS
  int32_t _currentStencilRef = 0;
  uint32_t _currentStencilValueMask = ~0u;
  uint32_t _currentStencilFail = 0x1E00;  // GL_KEEP
  uint32_t _currentStencilPassDepthFail = 0x1E00;
  uint32_t _currentStencilPassDepthPass = 0x1E00;
  uint8_t _currentDepthWriteMask = 1;

  int32_t _layerMask = 0;
  // This frame's layer is beyond the stencil bits: nothing of this node draws.
  bool _layerRefused = false;
  bool _refusalLogged = false;

  GroupCommand _groupCommand;
  CustomCommand _beforeVisitCmd;
  CustomCommand _afterDrawStencilCmd;
  CustomCommand _afterVisitCmd;
};

}  // namespace kite
