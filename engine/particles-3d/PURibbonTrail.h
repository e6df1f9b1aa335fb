// A billboard chain whose chains each follow a node: as the node moves, its
// chain's head follows and a new element is laid down every element length,
// so each chain is a trail of fixed total length that fades behind the head.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/Ref.h"
#include "particles-3d/PUBillboardChain.h"

namespace kite {

class Node;

class PURibbonTrail : public PUBillboardChain {
 public:
  PURibbonTrail(const std::string& name, const std::string& texFile = "", size_t maxElements = 20,
                size_t numberOfChains = 1, bool useTextureCoords = true, bool useColours = true);
  ~PURibbonTrail() override = default;

  // Follows the node with a free chain; refused with a log line when none is free.
  virtual void addNode(Node* n);
  virtual void removeNode(Node* n);
  // SEGMENT_EMPTY for a node not followed.
  virtual size_t getChainIndexForNode(const Node* n);
  // 0 or less is refused with a log line.
  virtual void setTrailLength(float len);
  virtual float getTrailLength() const { return _trailLength; }
  virtual void setInitialColour(size_t chainIndex, const Vec4& col);
  virtual void setInitialColour(size_t chainIndex, float r, float g, float b, float a = 1.0f);
  virtual const Vec4& getInitialColour(size_t chainIndex) const { return _initialColour[chainIndex]; }
  virtual void setColourChange(size_t chainIndex, const Vec4& valuePerSecond);
  virtual void setInitialWidth(size_t chainIndex, float width);
  virtual float getInitialWidth(size_t chainIndex) const { return _initialWidth[chainIndex]; }
  virtual void setWidthChange(size_t chainIndex, float widthDeltaPerSecond);
  virtual float getWidthChange(size_t chainIndex) const { return _deltaWidth[chainIndex]; }
  virtual void setColourChange(size_t chainIndex, float r, float g, float b, float a);
  virtual const Vec4& getColourChange(size_t chainIndex) const { return _deltaColour[chainIndex]; }

  void setMaxChainElements(size_t maxElements) override;
  // A count below a chain in use is refused with a log line.
  void setNumberOfChains(size_t numChains) override;
  void clearChain(size_t chainIndex) override;

  // Node positions are taken into this node's space when it is set.
  void setParentNode(Node* parent) { _parentNode = parent; }
  Node* getParentNode() const { return _parentNode; }
  float getElementLength() const { return _elemLength; }
  const std::vector<size_t>& getFreeChains() const { return _freeChains; }
  bool isTimeUpdateNeeded() const { return _needTimeUpdate; }

  // Fades the elements behind each head (at most every half second, over all
  // trails) and moves every chain after its node.
  void update(float deltaTime);

 protected:
  void resetTrail(size_t index, const Node* node);
  void resetAllTrails();
  void manageController();
  void updateTrail(size_t index, const Node* node);
  void timeUpdate(float elapsed);
  Vec3 nodePosition(const Node* node) const;

  std::vector<Node*> _nodeList;
  std::vector<size_t> _nodeToChainSegment;
  std::vector<size_t> _freeChains;
  std::map<const Node*, size_t> _nodeToSegMap;
  float _trailLength = 100.0f;
  float _elemLength;
  float _squaredElemLength;
  std::vector<Vec4> _initialColour;
  std::vector<Vec4> _deltaColour;
  std::vector<float> _initialWidth;
  std::vector<float> _deltaWidth;
  Node* _parentNode = nullptr;  // not retained
  bool _needTimeUpdate = false;
};

// The node that a particle moves and a trail follows while the particle lives.
class PURibbonTrailVisualData : public Ref {
 public:
  PURibbonTrailVisualData(Node* sceneNode, PURibbonTrail* ribbonTrail, size_t chainIndex)
      : node(sceneNode), trail(ribbonTrail), index(chainIndex) {}

  // Shown: the trail follows the node; hidden: it stops.
  virtual void setVisible(bool visible);

  Node* node;
  bool addedToTrail = false;
  PURibbonTrail* trail;
  size_t index;
};

}  // namespace kite
