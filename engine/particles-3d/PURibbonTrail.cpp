/*
 * Keeps a set of billboard chains as trails, each of which follows one scene node. addNode takes a
 * chain index from the free list and seeds it with two coincident elements. Each update then moves
 * every followed chain's head toward its node and lays a new element every element length, while
 * an optional fade pass lowers the width and colour behind the heads. The per-chain colour and
 * width vectors, the free list and the node-to-chain lists must stay sized to the chain count, and
 * setNumberOfChains keeps them in step. setTrailLength and setMaxChainElements keep the element
 * length equal to the trail length divided by the element count.
 */
#include "particles-3d/PURibbonTrail.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "nodes/Node.h"

namespace kite {

PURibbonTrail::PURibbonTrail(const std::string& name, const std::string& texFile, size_t maxElements,
                             size_t numberOfChains, bool useTextureCoords, bool useColours)
    : PUBillboardChain(name, texFile, maxElements, 0, useTextureCoords, useColours, true) {
  // With the default length of 100 and the default 20 elements, each element spans 5, which
  // updateTrail compares squared as 25.
  _elemLength = _trailLength / _maxElementsPerChain;
  _squaredElemLength = _elemLength * _elemLength;
  // The base was built with zero chains, so this call sizes the per-chain vectors and fills the
  // free list.
  setNumberOfChains(numberOfChains);
  setTextureCoordDirection(TCD_V);
}

void PURibbonTrail::addNode(Node* n) {
  // A null node or one already followed is ignored, so a node never holds two chains.
  if (!n || _nodeToSegMap.count(n)) return;
  if (_freeChains.empty()) {
    log("PURibbonTrail: no free chain for another node; not followed");
    return;
  }
  // Chains are taken from the back. After setNumberOfChains(3) on an empty trail the free list is
  // [2, 1, 0], so the first node gets chain 0.
  const size_t chainIndex = _freeChains.back();
  _freeChains.pop_back();
  _nodeToChainSegment.push_back(chainIndex);
  _nodeList.push_back(n);
  _nodeToSegMap[n] = chainIndex;
  resetTrail(chainIndex, n);
}

void PURibbonTrail::removeNode(Node* n) {
  auto found = std::find(_nodeList.begin(), _nodeList.end(), n);
  if (found == _nodeList.end()) return;
  const auto at = static_cast<size_t>(found - _nodeList.begin());
  const size_t chainIndex = _nodeToChainSegment[at];
  // The base clear is called, not this class's override, because the node is still listed and the
  // override would reseed its trail.
  PUBillboardChain::clearChain(chainIndex);
  // The freed chain goes to the back, so the next addNode reuses it first.
  _freeChains.push_back(chainIndex);
  _nodeList.erase(found);
  _nodeToChainSegment.erase(_nodeToChainSegment.begin() + static_cast<std::ptrdiff_t>(at));
  _nodeToSegMap.erase(n);
}

size_t PURibbonTrail::getChainIndexForNode(const Node* n) {
  auto found = _nodeToSegMap.find(n);
  if (found == _nodeToSegMap.end()) {
    log("PURibbonTrail: the node is not followed");
    return SEGMENT_EMPTY;
  }
  return found->second;
}

void PURibbonTrail::setTrailLength(float len) {
  // The negated comparison also refuses NaN, and isfinite refuses infinity. Existing trails are
  // not reseeded here.
  if (!(len > 0.0f) || !std::isfinite(len)) {
    log("PURibbonTrail: trail length %g refused; keeping %g", static_cast<double>(len),
        static_cast<double>(_trailLength));
    return;
  }
  _trailLength = len;
  // For example, a length of 200 over 20 elements gives 10 per element, or 100 squared.
  _elemLength = _trailLength / _maxElementsPerChain;
  _squaredElemLength = _elemLength * _elemLength;
}

void PURibbonTrail::setMaxChainElements(size_t maxElements) {
  PUBillboardChain::setMaxChainElements(maxElements);
  // The base may refuse the count, which shows up as a stored count that differs. On success every
  // followed trail is reseeded, since the element spacing has changed.
  if (_maxElementsPerChain != maxElements) return;  // refused
  _elemLength = _trailLength / _maxElementsPerChain;
  _squaredElemLength = _elemLength * _elemLength;
  resetAllTrails();
}

void PURibbonTrail::setNumberOfChains(size_t numChains) {
  // Refused when any followed node's chain would fall outside the new count, since that index
  // would then point past the per-chain vectors.
  for (size_t used : _nodeToChainSegment) {
    if (used >= numChains) {
      log("PURibbonTrail: %zu chains refused: chain %zu follows a node", numChains, used);
      return;
    }
  }
  const size_t oldChains = _chainCount;
  PUBillboardChain::setNumberOfChains(numChains);
  if (_chainCount != numChains) return;  // refused
  // New chains start white, with no colour change, width 10 and no width change; shrinking drops
  // the trailing entries.
  _initialColour.resize(numChains, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
  _deltaColour.resize(numChains, Vec4(0.0f, 0.0f, 0.0f, 0.0f));
  _initialWidth.resize(numChains, 10.0f);
  _deltaWidth.resize(numChains, 0.0f);
  if (numChains < oldChains) {
    _freeChains.erase(std::remove_if(_freeChains.begin(), _freeChains.end(),
                                     [numChains](size_t chain) { return chain >= numChains; }),
                      _freeChains.end());
  } else {
    // New indices are inserted at the front, so chains that are already free stay at the back and
    // are handed out first. Going from 2 to 4 chains puts 3, then 2, ahead of them.
    for (size_t i = oldChains; i < numChains; ++i) _freeChains.insert(_freeChains.begin(), i);
  }
  resetAllTrails();
}

void PURibbonTrail::clearChain(size_t chainIndex) {
  PUBillboardChain::clearChain(chainIndex);
  for (size_t i = 0; i < _nodeList.size(); ++i) {
    // A followed chain is reseeded at once at its node, so it keeps two elements to move.
    if (_nodeToChainSegment[i] == chainIndex) resetTrail(chainIndex, _nodeList[i]);
  }
}

void PURibbonTrail::setInitialColour(size_t chainIndex, const Vec4& col) {
  setInitialColour(chainIndex, col.x, col.y, col.z, col.w);
}

void PURibbonTrail::setInitialColour(size_t chainIndex, float r, float g, float b, float a) {
  if (isChain(chainIndex, "setInitialColour")) _initialColour[chainIndex] = Vec4(r, g, b, a);
}

void PURibbonTrail::setColourChange(size_t chainIndex, const Vec4& valuePerSecond) {
  setColourChange(chainIndex, valuePerSecond.x, valuePerSecond.y, valuePerSecond.z, valuePerSecond.w);
}

void PURibbonTrail::setColourChange(size_t chainIndex, float r, float g, float b, float a) {
  if (!isChain(chainIndex, "setColourChange")) return;
  _deltaColour[chainIndex] = Vec4(r, g, b, a);
  // Recomputes whether any chain fades, which switches the fade pass in update on or off.
  manageController();
}

void PURibbonTrail::setInitialWidth(size_t chainIndex, float width) {
  if (isChain(chainIndex, "setInitialWidth")) _initialWidth[chainIndex] = width;
}

void PURibbonTrail::setWidthChange(size_t chainIndex, float widthDeltaPerSecond) {
  if (!isChain(chainIndex, "setWidthChange")) return;
  _deltaWidth[chainIndex] = widthDeltaPerSecond;
  manageController();
}

Vec3 PURibbonTrail::nodePosition(const Node* node) const {
  Vec3 position = node->getPosition3D();
  if (_parentNode) {
    // When a parent is set, positions go through its world-to-node transform as points (w = 1).
    const Mat4 toParent = _parentNode->getWorldToNodeTransform();
    toParent.transformVector(position.x, position.y, position.z, 1.0f, &position);
  }
  return position;
}

void PURibbonTrail::resetTrail(size_t index, const Node* node) {
  ChainSegment& seg = _chainSegmentList[index];
  // Emptying head and tail lets the two adds below start the chain afresh.
  seg.head = seg.tail = SEGMENT_EMPTY;
  // Two elements at one point: a trail of no length yet.
  const Element element(nodePosition(node), _initialWidth[index], 0.0f, _initialColour[index],
                        node->getRotationQuat());
  addChainElement(index, element);
  addChainElement(index, element);
}

void PURibbonTrail::resetAllTrails() {
  for (size_t i = 0; i < _nodeList.size(); ++i) resetTrail(_nodeToChainSegment[i], _nodeList[i]);
}

void PURibbonTrail::manageController() {
  _needTimeUpdate = false;
  for (size_t i = 0; i < _chainCount; ++i) {
    // A single chain with any nonzero width or colour change is enough to keep the fade pass
    // running.
    if (_deltaWidth[i] != 0.0f || _deltaColour[i] != Vec4(0.0f, 0.0f, 0.0f, 0.0f)) {
      _needTimeUpdate = true;
      break;
    }
  }
}

void PURibbonTrail::updateTrail(size_t index, const Node* node) {
  ChainSegment& seg = _chainSegmentList[index];
  // A chain that was never seeded has nothing to move.
  if (seg.head == SEGMENT_EMPTY) return;
  const Vec3 newPos = nodePosition(node);
  // One call lays down at most a chain's worth of elements.
  size_t added = 0;
  bool done = false;
  while (!done) {
    // The head is the moving end, and the element after it is the last one laid down. The head is
    // stretched toward the node until it sits one element length away from that element.
    Element& headElem = _chainElementList[seg.start + seg.head];
    const Element& nextElem = _chainElementList[seg.start + stepOn(seg.head)];
    Vec3 diff = newPos - nextElem.position;
    const float squaredLength = diff.lengthSquared();
    // Take an element length of 5, the last point at 0 and the node at x = 12. The head is pinned
    // at 5 and a new head is added at 12, leaving 7. The next pass pins that head at 10 and adds
    // one at 12, leaving 2, and the loop stops with points at 0, 5, 10 and 12.
    if (squaredLength >= _squaredElemLength) {
      headElem.position = nextElem.position + diff * (_elemLength / std::sqrt(squaredLength));
      addChainElement(index, Element(newPos, _initialWidth[index], 0.0f, _initialColour[index],
                                     node->getRotationQuat()));
      diff = newPos - headElem.position;
      done = diff.lengthSquared() <= _squaredElemLength || ++added >= _maxElementsPerChain;
    } else {
      headElem.position = newPos;
      done = true;
    }
    // A full chain shortens its tail by what the head grew, keeping the trail's length.
    if (stepOn(seg.tail) == seg.head) {
      Element& tailElem = _chainElementList[seg.start + seg.tail];
      const Element& preTailElem = _chainElementList[seg.start + stepBack(seg.tail)];
      Vec3 tailDiff = tailElem.position - preTailElem.position;
      const float tailLength = tailDiff.length();
      // The small-length guard avoids dividing by zero when the tail sits on the element before
      // it.
      if (tailLength > 1e-06f) {
        tailElem.position = preTailElem.position + tailDiff * ((_elemLength - diff.length()) / tailLength);
      }
    }
  }
  _vertexContentDirty = true;
}

void PURibbonTrail::timeUpdate(float elapsed) {
  for (size_t c = 0; c < _chainCount; ++c) {
    const ChainSegment& seg = _chainSegmentList[c];
    if (seg.head == SEGMENT_EMPTY || seg.head == seg.tail) continue;
    // Starting after the head leaves the head at its full width and colour; the walk ends at the
    // tail.
    for (size_t e = stepOn(seg.head);; e = stepOn(e)) {
      Element& elem = _chainElementList[seg.start + e];
      // Changes are subtracted per second: a change of 0.5 over 0.6 s lowers a component by 0.3.
      // Width stops at 0, and colour stays between 0 and 1.
      elem.width = std::max(0.0f, elem.width - _deltaWidth[c] * elapsed);
      const Vec4& change = _deltaColour[c];
      elem.colour = Vec4(std::clamp(elem.colour.x - change.x * elapsed, 0.0f, 1.0f),
                         std::clamp(elem.colour.y - change.y * elapsed, 0.0f, 1.0f),
                         std::clamp(elem.colour.z - change.z * elapsed, 0.0f, 1.0f),
                         std::clamp(elem.colour.w - change.w * elapsed, 0.0f, 1.0f));
      if (e == seg.tail) break;
    }
  }
  _vertexContentDirty = true;
}

void PURibbonTrail::update(float deltaTime) {
  if (_needTimeUpdate) {
    // One clock for every trail.
    static float sinceTimeUpdate = 0.0f;
    // The fade step runs only once more than half a second has built up, and it is given this
    // call's deltaTime.
    if (sinceTimeUpdate > 0.5f) {
      timeUpdate(deltaTime);
      sinceTimeUpdate = 0.0f;
    }
    sinceTimeUpdate += deltaTime;
  }
  // Chains are moved in map order, that is, by node pointer.
  for (const auto& entry : _nodeToSegMap) updateTrail(entry.second, entry.first);
}

void PURibbonTrailVisualData::setVisible(bool visible) {
  if (visible) {
    // addedToTrail makes a repeated call with the same value do nothing.
    if (!addedToTrail) {
      trail->addNode(node);
      addedToTrail = true;
    }
  } else if (addedToTrail) {
    trail->removeNode(node);
    addedToTrail = false;
  }
}

}  // namespace kite
