// The textured node: a rectangle of a texture (possibly stored rotated,
// possibly trimmed) or a textured polygon, tinted by the node's displayed
// colour and opacity, drawn with one triangles command per frame.
#pragma once

#include <string>

#include "foundation/Types.h"
#include "nodes/AutoPolygon.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"
#include "renderer/TrianglesCommand.h"

namespace kite {

class GLProgramState;
class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
 public:
  // The texture cache's key of the texture of sprites given none.
  static const char* const WHITE_TEXTURE_KEY;

  static Sprite* create();
  static Sprite* create(const std::string& filename);
  static Sprite* create(const std::string& filename, const Rect& rect);
  // The mesh's image through the texture cache; null when it does not load.
  static Sprite* create(const PolygonInfo& info);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
  // A frame of the sprite-frame cache; null when the cache has no such name.
  static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

  Sprite();
  ~Sprite() override;

  bool init() override;
  virtual bool initWithTexture(Texture2D* texture);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
  // The designated initialiser.
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
  virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
  virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
  virtual bool initWithFile(const std::string& filename);
  virtual bool initWithFile(const std::string& filename, const Rect& rect);
  virtual bool initWithPolygon(const PolygonInfo& info);

  // A null texture stands for the 2 x 2 white one.
  void setTexture(Texture2D* texture) override;
  virtual void setTexture(const std::string& filename);
  Texture2D* getTexture() const override { return _texture; }

  // Rectangles in points.
  virtual void setTextureRect(const Rect& rect);
  virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  virtual void setVertexRect(const Rect& rect) { _rect = rect; }

  // A name the sprite-frame cache does not hold leaves the sprite as it was.
  virtual void setSpriteFrame(const std::string& spriteFrameName);
  virtual void setSpriteFrame(SpriteFrame* spriteFrame);
  virtual void setDisplayFrame(SpriteFrame* spriteFrame) { setSpriteFrame(spriteFrame); }
  virtual bool isFrameDisplayed(SpriteFrame* frame) const;
  // The frame last set, else one made from what is shown.
  virtual SpriteFrame* getSpriteFrame() const;
  virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
  virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
  // Shows frame frameIndex of the named animation of the animation cache;
  // an unknown name or an index outside its frames changes nothing.
  virtual void setDisplayFrameWithAnimationName(const std::string& animationName,
                                                ssize_t frameIndex);

  void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
  const BlendFunc& getBlendFunc() const override { return _blendFunc; }

  void setFlippedX(bool flippedX);
  bool isFlippedX() const { return _flippedX; }
  void setFlippedY(bool flippedY);
  bool isFlippedY() const { return _flippedY; }

  void setOpacityModifyRGB(bool modify) override;
  bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

  virtual bool isDirty() const { return _dirty; }
  virtual void setDirty(bool dirty) { _dirty = dirty; }

  const Rect& getTextureRect() const { return _rect; }
  bool isTextureRectRotated() const { return _rectRotated; }
  const Vec2& getOffsetPosition() const { return _offsetPosition; }
  const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }

  // The triangles drawn: the quad's until a mesh is set; the next
  // setTextureRect puts the quad back.
  void setPolygonInfo(const PolygonInfo& info);
  const PolygonInfo& getPolygonInfo() const { return _polyInfo; }

  // Outlines the drawn triangles with a child "debugDraw" node.
  void debugDraw(bool on);

  std::string getDescription() const override;

  // Batching: while a batch node draws this sprite its quad lives in the
  // batch's atlas and is refreshed by updateTransform while dirty.
  virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
  virtual void setBatchNode(SpriteBatchNode* batchNode);
  ssize_t getAtlasIndex() const { return _atlasIndex; }
  void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }
  TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
  void setTextureAtlas(TextureAtlas* textureAtlas);
  virtual void setReorderChildDirtyRecursively();
  virtual void setDirtyRecursively(bool value);
  void updateTransform() override;

  void setPosition(const Vec2& position) override;
  void setPosition(float x, float y) override;
  void setPositionZ(float positionZ) override;
  void setRotation(float rotation) override;
  void setRotationSkewX(float rotationX) override;
  void setRotationSkewY(float rotationY) override;
  void setSkewX(float skewX) override;
  void setSkewY(float skewY) override;
  void setScaleX(float scaleX) override;
  void setScaleY(float scaleY) override;
  void setScale(float scale) override;
  void setScale(float scaleX, float scaleY) override;
  void setAnchorPoint(const Vec2& anchorPoint) override;
  void setVisible(bool visible) override;

  using Node::addChild;
  // A batched sprite takes only sprites as children.
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void reorderChild(Node* child, int localZOrder) override;
  void sortAllChildren() override;

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  void updateColor() override;

 protected:
  // The quad's corners from the batch transform, offset, rect and flips.
  void setQuadVerticesFromBatchTransform();
  virtual void setTextureCoords(const Rect& rect);
  virtual void updateBlendFunc();
  void rebuildQuadPositions();
  // The offset position the rect and the unflipped offset give under the flips as they are.
  Vec2 flippedOffset() const;
  // Marks this sprite and its sprite subtree dirty once, after a transform change.
  void markTransformDirty() {
    if (!_recursiveDirty) markSubtreeDirty();
  }
  void markSubtreeDirty();
  bool adoptInBatch(Node* child);

  // What a frame's draw reads first, together: the command it fills and the
  // quad it points at.
  Texture2D* _texture = nullptr;
  BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  bool _dirty = false;
  bool _recursiveDirty = false;
  bool _insideBounds = true;
  TrianglesCommand _trianglesCommand;
  V3F_C4B_T2F_Quad _quad;
  PolygonInfo _polyInfo;

  WeakRef<TextureAtlas> _textureAtlas;       // the batch's, not retained
  ssize_t _atlasIndex = -1;
  WeakRef<SpriteBatchNode> _batchNode;       // not retained
  bool _shouldBeHidden = false;
  Mat4 _transformToBatch;
  SpriteFrame* _spriteFrame = nullptr;
  Rect _rect;
  bool _rectRotated = false;
  Vec2 _offsetPosition;
  Vec2 _unflippedOffsetPositionFromCenter;
  bool _opacityModifyRGB = false;
  bool _flippedX = false;
  bool _flippedY = false;
};

}  // namespace kite
