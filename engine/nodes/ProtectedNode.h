// A node with a second, protected list of children that the ordinary child
// operations never see; they still draw, enter, exit and cascade.
#pragma once

#include "nodes/Node.h"

namespace kite {

class ProtectedNode : public Node {
 public:
  static ProtectedNode* create();

  ~ProtectedNode() override;

  // Refused with a log line like addChild: null, parented, or an ancestor.
  virtual void addProtectedChild(Node* child);
  virtual void addProtectedChild(Node* child, int localZOrder);
  virtual void addProtectedChild(Node* child, int localZOrder, int tag);
  virtual Node* getProtectedChildByTag(int tag);
  virtual void removeProtectedChild(Node* child, bool cleanup = true);
  virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
  virtual void removeAllProtectedChildren();
  virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
  virtual void reorderProtectedChild(Node* child, int localZOrder);
  virtual void sortAllProtectedChildren();
  const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void cleanup() override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExit() override;
  void onExitTransitionDidStart() override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void setCameraMask(unsigned short mask, bool applyChildren = true) override;

 protected:
  // Children and protected children below z 0, itself, then the rest, in z order
  // (the matrix already loaded).
  void visitAllChildrenAndDraw(Renderer* renderer, uint32_t flags);
  ProtectedNode();

  void disableCascadeColor() override;
  void disableCascadeOpacity() override;
  void leave(Node* child, bool cleanup);

  Vector<Node*> _protectedChildren;
  bool _reorderProtectedChildDirty = false;
};

}  // namespace kite
