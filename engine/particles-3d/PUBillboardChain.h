// Chains of elements drawn as camera-facing bands: each element gives two
// vertices set apart across the chain by its width. Every chain is a circular
// buffer in its own slice of one element array, so elements are pushed at
// the head and dropped at the tail without moving the others.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "particles-3d/PUParticleGeometry.h"

namespace kite {

class ParticleSystem3D;
class Renderer;

class PUBillboardChain {
 public:
  class Element {
   public:
    Element() = default;
    Element(const Vec3& position, float width, float texCoord, const Vec4& colour, const Quaternion& orientation)
        : position(position), width(width), texCoord(texCoord), colour(colour), orientation(orientation) {}

    Vec3 position;
    float width = 0.0f;
    float texCoord = 0.0f;
    Vec4 colour{0.0f, 0.0f, 0.0f, 0.0f};
    Quaternion orientation;  // carried, not drawn
  };
  typedef std::vector<Element> ElementList;

  struct ChainSegment {
    size_t start = 0;
    size_t head = 0;
    size_t tail = 0;
  };

  enum TexCoordDirection {
    TCD_U,  // the element's coordinate is u, the other range v
    TCD_V,  // the element's coordinate is v, the other range u
  };

  using VertexInfo = PUParticleGeometry::VertexInfo;

  // Head and tail of an empty chain.
  static const size_t SEGMENT_EMPTY;
  // Element slots (two vertices each) one chain set may hold.
  static constexpr size_t MAX_ELEMENT_SLOTS = PUParticleGeometry::MAX_VERTICES / 2;

  PUBillboardChain(const std::string& name, const std::string& texFile = "", size_t maxElements = 20,
                   size_t numberOfChains = 1, bool useTextureCoords = true, bool useColours = true,
                   bool dynamic = true);
  virtual ~PUBillboardChain();
  PUBillboardChain(const PUBillboardChain&) = delete;
  PUBillboardChain& operator=(const PUBillboardChain&) = delete;

  // 0, or a size whose elements exceed MAX_ELEMENT_SLOTS, is refused with a log line.
  virtual void setMaxChainElements(size_t maxElements);
  virtual size_t getMaxChainElements() const { return _maxElementsPerChain; }
  // A count whose elements exceed MAX_ELEMENT_SLOTS is refused with a log line.
  virtual void setNumberOfChains(size_t numChains);
  virtual size_t getNumberOfChains() const { return _chainCount; }
  virtual void setUseTextureCoords(bool use);
  virtual bool getUseTextureCoords() const { return _useTexCoords; }
  virtual void setTextureCoordDirection(TexCoordDirection dir);
  virtual TexCoordDirection getTextureCoordDirection() const { return _texCoordDir; }
  virtual void setOtherTextureCoordRange(float start, float end);
  virtual const float* getOtherTextureCoordRange() const { return _otherTexCoordRange; }
  virtual void setUseVertexColours(bool use);
  virtual bool getUseVertexColours() const { return _useVertexColour; }
  virtual void setDynamic(bool dyn);
  virtual bool getDynamic() const { return _dynamic; }

  // Pushes a new head, dropping the oldest element of a full chain.
  virtual void addChainElement(size_t chainIndex, const Element& billboardChainElement);
  // Drops the tail element.
  virtual void removeChainElement(size_t chainIndex);
  // Element 0 is the head (the newest).
  virtual void updateChainElement(size_t chainIndex, size_t elementIndex, const Element& billboardChainElement);
  virtual const Element& getChainElement(size_t chainIndex, size_t elementIndex) const;
  // Meaningful for a chain that is not empty.
  virtual size_t getNumChainElements(size_t chainIndex) const;
  virtual void clearChain(size_t chainIndex);
  virtual void clearAllChains();

  const ChainSegment& getChainSegment(size_t chainIndex) const { return _chainSegmentList[chainIndex]; }

  void setDepthTest(bool isDepthTest);
  void setDepthWrite(bool isDepthWrite);
  RenderState::StateBlock* getStateBlock() const { return _geometry.getStateBlock(); }
  Texture2D* getTexture() const { return _geometry.getTexture(); }

  void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem);

  // The geometry of the last build.
  size_t getVertexCount() const { return _vertexCount; }
  const VertexInfo& getVertex(size_t i) const { return _geometry.vertices[i]; }
  size_t getIndexCount() const { return _indexCount; }
  unsigned int getIndex(size_t i) const { return _geometry.getIndex(i); }

 protected:
  virtual void setupChainContainers();
  virtual void setupVertexDeclaration() {}
  virtual void setupBuffers();
  virtual void updateVertexBuffer(const Mat4& cameraWorld);
  virtual void updateIndexBuffer();
  void init(const std::string& texFile);
  // False, with a log line, for a chain index outside the chains.
  bool isChain(size_t chainIndex, const char* what) const;
  size_t stepBack(size_t index) const { return index == 0 ? _maxElementsPerChain - 1 : index - 1; }
  size_t stepOn(size_t index) const { return index + 1 == _maxElementsPerChain ? 0 : index + 1; }

  size_t _maxElementsPerChain;
  size_t _chainCount;
  bool _useTexCoords;
  bool _useVertexColour;
  bool _dynamic;
  bool _buffersNeedRecreating = true;
  bool _indexContentDirty = true;
  bool _vertexContentDirty = true;
  TexCoordDirection _texCoordDir = TCD_U;
  float _otherTexCoordRange[2] = {0.0f, 1.0f};
  ElementList _chainElementList;
  std::vector<ChainSegment> _chainSegmentList;
  PUParticleGeometry _geometry;
  // Element slots the buffers hold; chains beyond them are not drawn.
  size_t _drawableSlots = 0;
  size_t _vertexCount = 0;
  size_t _indexCount = 0;
};

}  // namespace kite
