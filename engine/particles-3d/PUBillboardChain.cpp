/*
 * Keeps each chain as a ring buffer over its own slice of one element array: adding moves the head
 * back a slot, removing moves the tail back, and element indices count from the head modulo the
 * chain size. Resizing empties every chain; layout setters flag the buffers for recreation, while
 * element edits flag only their contents. render rebuilds the vertex buffer, two camera-facing
 * vertices per slot, and then the index buffer, two triangles between neighbours, only when
 * flagged, and draws both in one call with the system's blend function.
 */
#include "particles-3d/PUBillboardChain.h"

#include <limits>

#include "foundation/Log.h"
#include "particles-3d/ParticleSystem3D.h"

namespace kite {

// Any change to the element fields' sizes stops the build here.
static_assert(sizeof(PUBillboardChain::Element) == 52, "a chain element is 52 bytes");

// No slot index reaches the largest size_t, so it can mark an empty chain.
const size_t PUBillboardChain::SEGMENT_EMPTY = std::numeric_limits<size_t>::max();

namespace {

// Dividing instead of multiplying keeps the product from overflowing: with 3 chains a size fits
// only up to a third of MAX_ELEMENT_SLOTS, rounded down. Zero chains always fit and are never
// divided by.
bool puChainFits(size_t maxElements, size_t chains) {
  return chains == 0 || maxElements <= PUBillboardChain::MAX_ELEMENT_SLOTS / chains;
}

}  // namespace

PUBillboardChain::PUBillboardChain(const std::string& /*name*/, const std::string& texFile, size_t maxElements,
                                   size_t numberOfChains, bool useTextureCoords, bool useColours, bool dynamic)
    : _maxElementsPerChain(maxElements),
      _chainCount(numberOfChains),
      _useTexCoords(useTextureCoords),
      _useVertexColour(useColours),
      _dynamic(dynamic),
      _geometry("PUBillboardChain") {
  // Zero elements, or sizes too large together, fall back to one chain of one element; zero chains
  // with a nonzero size are accepted.
  if (_maxElementsPerChain == 0 || !puChainFits(_maxElementsPerChain, _chainCount)) {
    log("PUBillboardChain: %zu chains of %zu elements refused; using one of 1", _chainCount, _maxElementsPerChain);
    _maxElementsPerChain = 1;
    _chainCount = 1;
  }
  setupChainContainers();
  init(texFile);
}

PUBillboardChain::~PUBillboardChain() = default;

void PUBillboardChain::init(const std::string& texFile) {
  _geometry.init(texFile);
  RenderState::StateBlock* block = _geometry.getStateBlock();
  // setDepthTest and setDepthWrite can later override the first two of these defaults.
  block->setDepthTest(true);
  block->setDepthWrite(false);
  block->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK);
  block->setCullFace(true);
}

void PUBillboardChain::setupChainContainers() {
  // Chain i owns slots i*max to i*max+max-1: 3 chains of 20 start at 0, 20 and 40. Every chain is
  // left empty, whatever the array held.
  _chainElementList.resize(_chainCount * _maxElementsPerChain);
  _chainSegmentList.resize(_chainCount);
  for (size_t i = 0; i < _chainCount; ++i) {
    ChainSegment& seg = _chainSegmentList[i];
    seg.start = i * _maxElementsPerChain;
    seg.head = seg.tail = SEGMENT_EMPTY;
  }
}

void PUBillboardChain::setMaxChainElements(size_t maxElements) {
  if (maxElements == 0 || !puChainFits(maxElements, _chainCount)) {
    log("PUBillboardChain: %zu elements per chain refused for %zu chains; keeping %zu", maxElements, _chainCount,
        _maxElementsPerChain);
    return;
  }
  // An accepted size empties every chain, so elements must be added afterwards; a refused one
  // keeps the chains intact.
  _maxElementsPerChain = maxElements;
  setupChainContainers();
  _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

void PUBillboardChain::setNumberOfChains(size_t numChains) {
  if (!puChainFits(_maxElementsPerChain, numChains)) {
    log("PUBillboardChain: %zu chains of %zu elements refused; keeping %zu", numChains, _maxElementsPerChain,
        _chainCount);
    return;
  }
  // As with the size, an accepted count empties every chain.
  _chainCount = numChains;
  setupChainContainers();
  _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

void PUBillboardChain::setUseTextureCoords(bool use) {
  _useTexCoords = use;
  _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

void PUBillboardChain::setTextureCoordDirection(TexCoordDirection dir) {
  _texCoordDir = dir;
  // Direction and range change only vertex values, not buffer layout.
  _vertexContentDirty = true;
}

void PUBillboardChain::setOtherTextureCoordRange(float start, float end) {
  _otherTexCoordRange[0] = start;
  _otherTexCoordRange[1] = end;
  _vertexContentDirty = true;
}

void PUBillboardChain::setUseVertexColours(bool use) {
  _useVertexColour = use;
  _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

void PUBillboardChain::setDynamic(bool dyn) {
  _dynamic = dyn;
  _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

bool PUBillboardChain::isChain(size_t chainIndex, const char* what) const {
  if (chainIndex < _chainCount) return true;
  log("PUBillboardChain: %s: no chain %zu of %zu", what, chainIndex, _chainCount);
  return false;
}

void PUBillboardChain::addChainElement(size_t chainIndex, const Element& dtls) {
  if (!isChain(chainIndex, "addChainElement")) return;
  ChainSegment& seg = _chainSegmentList[chainIndex];
  if (seg.head == SEGMENT_EMPTY) {
    // A first element takes the last slot, so later ones walk the head down toward slot 0 and then
    // wrap.
    seg.tail = _maxElementsPerChain - 1;
    seg.head = seg.tail;
  } else {
    // With 3 slots, heads 2, 1 and 0 fill it; a fourth add wraps the head to 2, meeting the tail,
    // so the tail steps back to 1 and slot 2 is overwritten.
    seg.head = stepBack(seg.head);
    // A full chain drops its oldest element.
    if (seg.head == seg.tail) seg.tail = stepBack(seg.tail);
  }
  _chainElementList[seg.start + seg.head] = dtls;
  _indexContentDirty = _vertexContentDirty = true;
}

void PUBillboardChain::removeChainElement(size_t chainIndex) {
  if (!isChain(chainIndex, "removeChainElement")) return;
  ChainSegment& seg = _chainSegmentList[chainIndex];
  if (seg.head == SEGMENT_EMPTY) return;
  // A single element leaves the chain empty; otherwise the tail, the oldest, steps one slot toward
  // the head.
  if (seg.tail == seg.head) {
    seg.head = seg.tail = SEGMENT_EMPTY;
  } else {
    seg.tail = stepBack(seg.tail);
  }
  _indexContentDirty = _vertexContentDirty = true;
}

void PUBillboardChain::updateChainElement(size_t chainIndex, size_t elementIndex, const Element& dtls) {
  if (!isChain(chainIndex, "updateChainElement")) return;
  const ChainSegment& seg = _chainSegmentList[chainIndex];
  // An empty chain's head counts as its first slot.
  const size_t head = seg.head == SEGMENT_EMPTY ? 0 : seg.head;
  // The index wraps modulo the chain size, so it lands in a slot even past the element count; head
  // and tail stay put, so only vertex content is flagged.
  _chainElementList[seg.start + (head + elementIndex) % _maxElementsPerChain] = dtls;
  _vertexContentDirty = true;
}

const PUBillboardChain::Element& PUBillboardChain::getChainElement(size_t chainIndex, size_t elementIndex) const {
  // A bad chain index yields this default element, shared by every such call.
  static const Element none;
  if (!isChain(chainIndex, "getChainElement")) return none;
  const ChainSegment& seg = _chainSegmentList[chainIndex];
  const size_t head = seg.head == SEGMENT_EMPTY ? 0 : seg.head;
  return _chainElementList[seg.start + (head + elementIndex) % _maxElementsPerChain];
}

size_t PUBillboardChain::getNumChainElements(size_t chainIndex) const {
  if (!isChain(chainIndex, "getNumChainElements")) return 0;
  const ChainSegment& seg = _chainSegmentList[chainIndex];
  if (seg.head == SEGMENT_EMPTY) return 0;
  // Unsigned arithmetic wraps back into range: with 3 slots, head 2 and tail 1 give 1 - 2 + 3 + 1
  // = 3.
  return seg.tail < seg.head ? seg.tail - seg.head + _maxElementsPerChain + 1 : seg.tail - seg.head + 1;
}

void PUBillboardChain::clearChain(size_t chainIndex) {
  if (!isChain(chainIndex, "clearChain")) return;
  ChainSegment& seg = _chainSegmentList[chainIndex];
  // Only the markers are reset; old elements stay in the array.
  seg.head = seg.tail = SEGMENT_EMPTY;
  _indexContentDirty = _vertexContentDirty = true;
}

void PUBillboardChain::clearAllChains() {
  for (size_t i = 0; i < _chainCount; ++i) clearChain(i);
}

void PUBillboardChain::setDepthTest(bool isDepthTest) { _geometry.getStateBlock()->setDepthTest(isDepthTest); }

void PUBillboardChain::setDepthWrite(bool isDepthWrite) { _geometry.getStateBlock()->setDepthWrite(isDepthWrite); }

void PUBillboardChain::setupBuffers() {
  const auto slots = static_cast<unsigned int>(_chainCount * _maxElementsPerChain);
  // The returned slot count bounds which chains both builds may fill.
  _drawableSlots = _geometry.prepareBuffers(slots, slots, 2, 6);
  // Remade buffers hold no contents, so both builds are forced.
  if (_geometry.takeBuffersRemade() || _buffersNeedRecreating) {
    _indexContentDirty = _vertexContentDirty = true;
    _buffersNeedRecreating = false;
  }
}

void PUBillboardChain::updateVertexBuffer(const Mat4& cameraWorld) {
  setupBuffers();
  if (!_vertexContentDirty) return;
  const size_t vertexCount = _drawableSlots * 2;
  // Every vertex is reset first, so unused and skipped slots hold a zero point, zero uv and white.
  for (size_t i = 0; i < vertexCount; ++i) {
    VertexInfo& v = _geometry.vertices[i];
    v.position = Vec3(0.0f, 0.0f, 0.0f);
    v.uv = Vec2(0.0f, 0.0f);
    v.color = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
  }
  // The eye is the translation part of the camera's world matrix.
  const Vec3 eye(cameraWorld.m[12], cameraWorld.m[13], cameraWorld.m[14]);
  for (const ChainSegment& seg : _chainSegmentList) {
    // A tangent needs two elements, so single-element chains are skipped.
    if (seg.head == SEGMENT_EMPTY || seg.head == seg.tail) continue;
    // Chains lie in start order, so once one overruns the drawable slots every later one does too.
    if (seg.start + _maxElementsPerChain > _drawableSlots) break;
    for (size_t e = seg.head;; e = stepOn(e)) {
      const Element& elem = _chainElementList[seg.start + e];
      const Vec3& next = _chainElementList[seg.start + stepOn(e)].position;
      const Vec3& prev = _chainElementList[seg.start + stepBack(e)].position;
      Vec3 tangent;
      // The ends use one-sided differences, inner elements the central one.
      if (e == seg.head) {
        tangent = next - elem.position;
      } else if (e == seg.tail) {
        tangent = elem.position - prev;
      } else {
        tangent = next - prev;
      }
      Vec3 side;
      // Crossing the tangent with the direction to the eye gives a side vector across the chain,
      // facing the camera; half the width either side makes the band elem.width wide, so width 4
      // puts each vertex 2 from the centre.
      Vec3::cross(tangent, eye - elem.position, &side);
      side.normalize();
      side *= elem.width * 0.5f;
      VertexInfo& left = _geometry.vertices[2 * (seg.start + e)];
      VertexInfo& right = _geometry.vertices[2 * (seg.start + e) + 1];
      left.position = elem.position - side;
      right.position = elem.position + side;
      // Without vertex colours the reset white stays.
      if (_useVertexColour) left.color = right.color = elem.colour;
      if (_useTexCoords) {
        if (_texCoordDir == TCD_U) {
          left.uv = Vec2(elem.texCoord, _otherTexCoordRange[0]);
          right.uv = Vec2(elem.texCoord, _otherTexCoordRange[1]);
        } else {
          left.uv = Vec2(_otherTexCoordRange[0], elem.texCoord);
          right.uv = Vec2(_otherTexCoordRange[1], elem.texCoord);
        }
      }
      // Walks head to tail inclusive, stepping on through the wrap.
      if (e == seg.tail) break;
    }
  }
  _geometry.uploadVertices(vertexCount);
  _vertexCount = vertexCount;
  _vertexContentDirty = false;
}

void PUBillboardChain::updateIndexBuffer() {
  setupBuffers();
  if (!_indexContentDirty) return;
  size_t at = 0;
  for (const ChainSegment& seg : _chainSegmentList) {
    if (seg.head == SEGMENT_EMPTY || seg.head == seg.tail) continue;
    if (seg.start + _maxElementsPerChain > _drawableSlots) break;
    // One quad per neighbouring pair, so k elements give 6(k-1) indices; stepOn lets a pair wrap
    // from the last slot to slot 0.
    for (size_t e = seg.head; e != seg.tail; e = stepOn(e)) {
      const auto b = static_cast<unsigned int>(2 * (seg.start + e));
      const auto n = static_cast<unsigned int>(2 * (seg.start + stepOn(e)));
      // Two triangles: with b = 0 and n = 2 the indices are 0, 1, 2 and 1, 3, 2.
      const unsigned int quad[6] = {b, b + 1, n, b + 1, n + 1, n};
      for (unsigned int value : quad) _geometry.putIndex(at++, value);
    }
  }
  _geometry.uploadIndices(at);
  _indexCount = at;
  _indexContentDirty = false;
}

void PUBillboardChain::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
  const Mat4 cameraWorld = PUParticleGeometry::visitingCameraWorld();
  if (!_chainSegmentList.empty()) {
    // Vertices first, then indices; each sets up the buffers itself.
    updateVertexBuffer(cameraWorld);
    updateIndexBuffer();
  }
  // Skips drawing if either build produced nothing or there is no system to take the blend
  // function from.
  if (_vertexCount == 0 || _indexCount == 0 || !particleSystem) return;
  _geometry.draw(renderer, transform, particleSystem->getBlendFunc(), _indexCount);
}

}  // namespace kite
