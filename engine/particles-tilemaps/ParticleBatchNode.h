// Draws quad particle systems of one texture with one batch command: their
// quads lie back to back in one atlas, in child order (ascending z, equal z
// in insertion order), and each child writes its own range.
#pragma once

#include <string>

#include "foundation/Types.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"
#include "renderer/RenderCommand.h"

namespace kite {

class ParticleSystem;
class Texture2D;
class TextureAtlas;

class ParticleBatchNode : public Node, public TextureProtocol {
 public:
  static constexpr int DEFAULT_CAPACITY = 500;
  static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = DEFAULT_CAPACITY);
  static ParticleBatchNode* create(const std::string& imageFile, int capacity = DEFAULT_CAPACITY);

  ParticleBatchNode();
  ~ParticleBatchNode() override;

  // A capacity outside 0..TextureAtlas::MAX_CAPACITY is refused (logged).
  bool initWithTexture(Texture2D* texture, int capacity);
  bool initWithFile(const std::string& imageFile, int capacity);

  using Node::addChild;
  // Only quad particle systems the atlas can hold are taken (else logged).
  void addChild(Node* child, int zOrder, int tag) override;
  void addChild(Node* child, int zOrder, const std::string& name) override;
  void insertChild(ParticleSystem* system, int atlasIndex);
  void removeChild(Node* child, bool cleanup = true) override;
  void removeChildAtIndex(int index, bool cleanup);
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void reorderChild(Node* child, int zOrder) override;
  // Collapses atlas quad quadIndex to a point.
  void disableParticle(int quadIndex);
  // Resizes a child's range to count quads, moving the ranges behind it;
  // false (logged) when the atlas cannot hold it.
  bool resizeChildRange(ParticleSystem* system, int count);

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  Texture2D* getTexture() const override;
  void setTexture(Texture2D* texture) override;
  void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
  const BlendFunc& getBlendFunc() const override { return _blendFunc; }

  TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
  // Null is refused (logged): the children write into the atlas.
  void setTextureAtlas(TextureAtlas* atlas);

 protected:
  // The quad range the atlas can give count more quads, growing it if need be.
  bool makeRoom(int count);
  void addChildAt(Node* child, int zOrder, int tag, const std::string& name, bool setTag);
  void updateAllAtlasIndexes();

  TextureAtlas* _textureAtlas = nullptr;
  BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  BatchCommand _batchCommand;
};

}  // namespace kite
