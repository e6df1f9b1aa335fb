/*
 * Describes one image inside a texture: its rectangle, whether it is stored rotated, the offset of
 * its trimmed part and its untrimmed size, each kept in pixels and in points. Every init ends in
 * setGeometryInPixels, which fills both unit sets. The texture is either retained or looked up
 * later by file name through the director's texture cache. The factories run an init and
 * autorelease the result.
 */
#include "nodes/SpriteFrame.h"

#include <new>

#include "app/Director.h"
#include "foundation/Macros.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

template <typename Init>
SpriteFrame* makeFrame(Init init) {
  // The init's result is not checked; only a failed allocation gives null.
  auto* frame = new (std::nothrow) SpriteFrame();
  if (!frame) return nullptr;
  init(frame);
  frame->autorelease();
  return frame;
}

}  // namespace

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
  return makeFrame([&](SpriteFrame* f) { f->initWithTextureFilename(filename, rect); });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
  return makeFrame([&](SpriteFrame* f) { f->initWithTexture(texture, rect); });
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
  return makeFrame([&](SpriteFrame* f) {
    f->initWithTextureFilename(filename, rect, rotated, offset, originalSize);
  });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
  return makeFrame(
      [&](SpriteFrame* f) { f->initWithTexture(texture, rect, rotated, offset, originalSize); });
}

SpriteFrame::SpriteFrame() = default;

SpriteFrame::~SpriteFrame() { KT_SAFE_RELEASE(_texture); }

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect) {
  // The points rectangle becomes pixels, and its size also serves as the untrimmed size, with no
  // offset or rotation.
  const Rect inPixels = KT_RECT_POINTS_TO_PIXELS(rect);
  return initWithTexture(texture, inPixels, false, Vec2::ZERO, inPixels.size);
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect) {
  const Rect inPixels = KT_RECT_POINTS_TO_PIXELS(rect);
  return initWithTextureFilename(filename, inPixels, false, Vec2::ZERO, inPixels.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offset, const Size& originalSize) {
  // Retaining first keeps the texture alive when the one already held is passed again.
  KT_SAFE_RETAIN(texture);
  KT_SAFE_RELEASE(_texture);
  _texture = texture;
  setGeometryInPixels(rectInPixels, rotated, offset, originalSize);
  return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels,
                                          bool rotated, const Vec2& offset,
                                          const Size& originalSize) {
  // Dropping any held texture makes getTexture fall back on the file name.
  KT_SAFE_RELEASE_NULL(_texture);
  _textureFilename = filename;
  setGeometryInPixels(rectInPixels, rotated, offset, originalSize);
  return true;
}

void SpriteFrame::setGeometryInPixels(const Rect& rectInPixels, bool rotated, const Vec2& offset,
                                      const Size& originalSize) {
  _rectInPixels = rectInPixels;
  _rect = KT_RECT_PIXELS_TO_POINTS(rectInPixels);
  _offsetInPixels = offset;
  _offset = KT_POINT_PIXELS_TO_POINTS(offset);
  _originalSizeInPixels = originalSize;
  _originalSize = KT_SIZE_PIXELS_TO_POINTS(originalSize);
  _rotated = rotated;
}

SpriteFrame* SpriteFrame::clone() const {
  SpriteFrame* copy = makeFrame([this](SpriteFrame* f) {
    // Copies the name and pixel geometry, then shares the same texture, which setTexture retains.
    f->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels,
                               _originalSizeInPixels);
  });
  if (copy) copy->setTexture(_texture);
  return copy;
}

// The rect and offset setters keep both units in step, while rotation and the two original sizes
// set only the field named.
void SpriteFrame::setRect(const Rect& rect) {
  _rect = rect;
  _rectInPixels = KT_RECT_POINTS_TO_PIXELS(rect);
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels) {
  _rectInPixels = rectInPixels;
  _rect = KT_RECT_PIXELS_TO_POINTS(rectInPixels);
}

void SpriteFrame::setOffset(const Vec2& offset) {
  _offset = offset;
  _offsetInPixels = KT_POINT_POINTS_TO_PIXELS(offset);
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels) {
  _offsetInPixels = offsetInPixels;
  _offset = KT_POINT_PIXELS_TO_POINTS(offsetInPixels);
}

Texture2D* SpriteFrame::getTexture() {
  if (_texture) return _texture;
  if (_textureFilename.empty()) return nullptr;
  TextureCache* cache = Director::getInstance()->getTextureCache();
  // The cache's texture is neither stored nor retained, so each call asks the cache again.
  return cache ? cache->addImage(_textureFilename) : nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture) {
  if (_texture == texture) return;
  KT_SAFE_RETAIN(texture);
  KT_SAFE_RELEASE(_texture);
  _texture = texture;
}

}  // namespace kite
