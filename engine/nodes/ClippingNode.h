// Clips its children with the stencil buffer to the pixels another node tree
// (the stencil) draws, or, inverted, to the pixels it leaves alone. Each nesting
// level owns one stencil bit.
#pragma once

#include <cstdint>

#include "nodes/Node.h"
#include "nodes/StencilLayer.h"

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
  void cleanup() override;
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
  // False (logged) for a stencil whose drawing would reach this node again.
  bool canUseStencil(Node* stencil) const;

  Node* _stencil = nullptr;
  float _alphaThreshold = 0.0f;
  bool _inverted = false;
  // Which of the calls that reach the stencil are running.
  enum StencilCall { ENTER, ENTER_DONE, EXIT_START, EXIT, CAMERA_MASK, VISIT, STENCIL_CALLS };
  bool _inStencilCall[STENCIL_CALLS] = {};

  StencilLayer _stencilLayer;
};

}  // namespace kite
