// The stretchable image: one sprite frame or texture rectangle cut into nine
// pieces by cap insets; only the middle row and column stretch with the
// content size. The pieces are not children: the node keeps and visits them
// itself. It can also show the image unsliced, gray, flipped, and cut away
// the marker border of nine-patch images.
#pragma once

#include <string>

#include "foundation/Geometry.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"
#include "ui/FlippedByScale.h"

namespace kite {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;

namespace ui {

class Scale9Sprite : public FlippedByScale<Node>, public BlendProtocol {
 public:
  enum class State { NORMAL = 0, GRAY = 1 };
  // The nine pieces, row by row from the top.
  enum Piece { TOP_LEFT, TOP, TOP_RIGHT, LEFT, CENTER, RIGHT, BOTTOM_LEFT, BOTTOM, BOTTOM_RIGHT, PIECE_COUNT };

  // An empty nine-slice that draws nothing until it is given an image.
  static Scale9Sprite* create();
  // An image that cannot be loaded gives an empty nine-slice.
  static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
  static Scale9Sprite* create(const std::string& file, const Rect& rect);
  static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
  static Scale9Sprite* create(const std::string& file);
  // Null for a null frame.
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
  // Null, with a log line, when the frame cache has no such frame.
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name);

  Scale9Sprite();
  ~Scale9Sprite() override;

  bool init() override;
  virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
  virtual bool initWithFile(const std::string& file, const Rect& rect);
  virtual bool initWithFile(const Rect& capInsets, const std::string& file);
  virtual bool initWithFile(const std::string& file);
  virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
  virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
  virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
  virtual bool initWithSpriteFrameName(const std::string& name);
  virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
  virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
  // The full init: true whatever the image; a null sprite leaves it empty.
  virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                    const Rect& capInsets);
  virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                 const Rect& capInsets);
  virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);

  void setBlendFunc(const BlendFunc& blendFunc) override;
  const BlendFunc& getBlendFunc() const override { return _blendFunc; }

  // Rebuild the pieces; false when there is no usable image.
  virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
  virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                const Size& originalSize, const Rect& capInsets);
  virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets = Rect::ZERO);

  // A new nine-slice of the same image with other insets.
  Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets) const;

  // Rect::ZERO slices in thirds. Keeps the content size.
  void setCapInsets(const Rect& capInsets);
  const Rect& getCapInsets() const { return _capInsets; }
  void setInsetLeft(float value);
  float getInsetLeft() const { return _insetLeft; }
  void setInsetTop(float value);
  float getInsetTop() const { return _insetTop; }
  void setInsetRight(float value);
  float getInsetRight() const { return _insetRight; }
  void setInsetBottom(float value);
  float getInsetBottom() const { return _insetBottom; }

  void setPreferredSize(const Size& size);
  const Size& getPreferredSize() const { return _preferredSize; }
  const Size& getOriginalSize() const { return _originalSize; }
  void setContentSize(const Size& size) override;

  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return _scale9Enabled; }
  // Values other than the two states are refused with a log line.
  void setState(State state);
  State getState() const { return _brightState; }
  Sprite* getSprite() const { return _scale9Image; }
  // Null where the cell is empty or slicing is off.
  Sprite* getPiece(Piece piece) const { return _pieces[piece]; }
  // The pieces that exist, in creation order.
  const Vector<Node*>& getSlices() const { return _protectedChildren; }

  void setAnchorPoint(const Vec2& anchorPoint) override;
  void setCameraMask(unsigned short mask, bool applyChildren = true) override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExit() override;
  void onExitTransitionDidStart() override;
  void cleanup() override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const Color3B& parentColor) override;

  // Places the pieces while positions are dirty, sorts them while unsorted.
  virtual void sortAllProtectedChildren();

 protected:
  void disableCascadeOpacity() override;
  void disableCascadeColor() override;

  void updateBlendFunc(Texture2D* texture);
  void createSlicedSprites();
  void cleanupSlicedSprites();
  void updatePositions();
  void adjustScale9ImagePosition();
  void applyBlendFunc();

  bool _spritesGenerated = false;
  Rect _spriteRect;
  bool _spriteFrameRotated = false;
  Rect _capInsetsInternal;
  bool _positionsAreDirty = true;
  Sprite* _scale9Image = nullptr;
  Sprite* _pieces[PIECE_COUNT] = {};
  bool _scale9Enabled = true;
  BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  Size _topLeftSize;
  Size _centerSize;
  Size _bottomRightSize;
  Vec2 _centerOffset;
  Size _originalSize;
  Vec2 _offset;
  Size _preferredSize;
  Rect _capInsets;
  float _insetLeft = 0.0f;
  float _insetTop = 0.0f;
  float _insetRight = 0.0f;
  float _insetBottom = 0.0f;
  Vector<Node*> _protectedChildren;
  bool _reorderProtectedChildDirty = false;
  bool _isPatch9 = false;
  State _brightState = State::NORMAL;
};

}  // namespace ui
}  // namespace kite
