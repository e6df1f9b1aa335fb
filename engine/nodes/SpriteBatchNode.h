// Draws every sprite of its subtree with one batch command over one texture
// atlas; the atlas order (children below zero, parent, the rest) is the
// drawing order. Sorting and re-indexing wait for the next visit.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "foundation/Types.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"
#include "renderer/RenderCommand.h"

namespace kite {

class GLProgramState;
class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol {
 public:
  static const int DEFAULT_CAPACITY = 29;
  // The most room a batch takes up front; it grows past it as sprites come,
  // up to TextureAtlas::MAX_CAPACITY quads.
  static constexpr ssize_t MAX_INITIAL_CAPACITY = 16384;

  static SpriteBatchNode* create(const std::string& filename, ssize_t capacity = DEFAULT_CAPACITY);
  static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);

  SpriteBatchNode();
  ~SpriteBatchNode() override;

  bool init() override;
  // A capacity of 0 stands for the default one.
  bool initWithTexture(Texture2D* texture, ssize_t capacity);
  bool initWithFile(const std::string& filename, ssize_t capacity);

  Texture2D* getTexture() const override;
  void setTexture(Texture2D* texture) override;
  void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
  const BlendFunc& getBlendFunc() const override { return _blendFunc; }

  TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
  // Null is refused (logged): the sprites write into the atlas.
  void setTextureAtlas(TextureAtlas* textureAtlas);
  // Element i is the sprite whose quad is atlas quad i.
  const std::vector<Sprite*>& getDescendants() const { return _descendants; }

  using Node::addChild;
  // Only sprites are taken.
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeChildAtIndex(ssize_t index, bool cleanup);
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void reorderChild(Node* child, int localZOrder) override;
  void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }
  void sortAllChildren() override;

  // Gives the sprite (and its subtree) a quad at the end of the atlas.
  void appendChild(Sprite* sprite);
  void removeSpriteFromAtlas(Sprite* sprite);
  // Logged and refused without an atlas or at its largest capacity.
  void increaseAtlasCapacity();
  // Places the sprite's subtree from *index on, in drawing order.
  void updateAtlasIndex(Sprite* sprite, ssize_t* index);
  void swap(ssize_t oldIndex, ssize_t newIndex);

  // Quad-level helpers: callers keep their own order.
  void insertQuadFromSprite(Sprite* sprite, ssize_t index);
  SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int tag);
  ssize_t rebuildIndexInOrder(Node* parent, ssize_t index);
  ssize_t highestAtlasIndexInChild(Sprite* sprite);
  ssize_t lowestAtlasIndexInChild(Sprite* sprite);
  ssize_t atlasIndexForChild(Sprite* sprite, int z);

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  std::string getDescription() const override;

 protected:
  void updateBlendFunc();
  // The child as a sprite whose subtree the atlas can hold, else null (logged).
  Sprite* acceptedChild(Node* child);
  // (capacity + 1) * 4 / 3, bounded; false (logged) when it cannot grow.
  bool growAtlas();

  TextureAtlas* _textureAtlas = nullptr;
  BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  BatchCommand _batchCommand;
  std::vector<Sprite*> _descendants;  // not retained
};

}  // namespace kite
