// One image inside a texture: its rectangle (possibly stored rotated), the
// offset of its trimmed part and its untrimmed size, in points and pixels.
#pragma once

#include <string>

#include "foundation/Clonable.h"
#include "foundation/Geometry.h"
#include "foundation/Ref.h"
#include "foundation/Vec2.h"

namespace kite {

class Texture2D;

class SpriteFrame : public Ref, public Clonable {
 public:
  // Rectangles in points; not rotated, no offset, untrimmed.
  static SpriteFrame* create(const std::string& filename, const Rect& rect);
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
  // Every value in pixels.
  static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated,
                             const Vec2& offset, const Size& originalSize);
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                        const Vec2& offset, const Size& originalSize);

  SpriteFrame();
  ~SpriteFrame() override;

  bool initWithTexture(Texture2D* texture, const Rect& rect);
  bool initWithTextureFilename(const std::string& filename, const Rect& rect);
  bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                       const Vec2& offset, const Size& originalSize);
  bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels,
                               bool rotated, const Vec2& offset, const Size& originalSize);

  SpriteFrame* clone() const override;

  // The held texture, else the cache's texture of the file name (not kept).
  Texture2D* getTexture();
  void setTexture(Texture2D* texture);

  const Rect& getRect() const { return _rect; }
  void setRect(const Rect& rect);
  const Rect& getRectInPixels() const { return _rectInPixels; }
  void setRectInPixels(const Rect& rectInPixels);
  const Vec2& getOffset() const { return _offset; }
  void setOffset(const Vec2& offset);
  const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
  void setOffsetInPixels(const Vec2& offsetInPixels);
  bool isRotated() const { return _rotated; }
  void setRotated(bool rotated) { _rotated = rotated; }
  const Size& getOriginalSize() const { return _originalSize; }
  void setOriginalSize(const Size& size) { _originalSize = size; }
  const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
  void setOriginalSizeInPixels(const Size& size) { _originalSizeInPixels = size; }

 protected:
  void setGeometryInPixels(const Rect& rectInPixels, bool rotated, const Vec2& offset,
                           const Size& originalSize);

  Vec2 _offset;
  Size _originalSize;
  Rect _rectInPixels;
  bool _rotated = false;
  Rect _rect;
  Vec2 _offsetInPixels;
  Size _originalSizeInPixels;
  Texture2D* _texture = nullptr;
  std::string _textureFilename;
};

}  // namespace kite
