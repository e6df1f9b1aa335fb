/*
 * Draws a sprite as a nine-slice: corners keep their native size, edges stretch along one axis and
 * the centre along both. When slicing is off, it draws as one whole image instead. A sprite with
 * its rect, rotation, trim offset, untrimmed size and cap insets reaches updateWithSprite through
 * init, setSpriteFrame or setCapInsets; updateWithSprite stores them and rebuilds the pieces in
 * createSlicedSprites. Setting the content size only marks positions dirty; visit then calls
 * sortAllProtectedChildren, which lays out the pieces in updatePositions before drawing. Colour,
 * opacity, blend, shader and camera mask changes go to the whole image and the pieces, and
 * lifecycle calls go to the pieces.
 */
#include "ui/Scale9Sprite.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/Director.h"
#include "foundation/AffineTransform.h"
#include "foundation/Log.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteBatchNode.h"
#include "nodes/SpriteFrame.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace kite::ui {

namespace {

// Allocates, runs the init and hands the object out autoreleased; null when
// the init fails.
template <typename Init>
Scale9Sprite* make(Init init) {
  // Nothrow allocation yields null instead of throwing. A failed init deletes the object here, as
  // it was never autoreleased, and deleting null does nothing.
  auto* sprite = new (std::nothrow) Scale9Sprite();
  if (sprite && init(sprite)) {
    sprite->autorelease();
    return sprite;
  }
  delete sprite;
  return nullptr;
}

// The overlap of two rectangles; an empty overlap has size 0 on that axis.
Rect intersection(const Rect& a, const Rect& b) {
  const float x = std::max(a.getMinX(), b.getMinX());
  const float y = std::max(a.getMinY(), b.getMinY());
  // E.g. a spanning x 0..10 and b spanning 12..20: min(10, 20) - 12 = -2, clamped to width 0.
  const float w = std::max(0.0f, std::min(a.getMaxX(), b.getMaxX()) - x);
  const float h = std::max(0.0f, std::min(a.getMaxY(), b.getMaxY()) - y);
  return Rect(x, y, w, h);
}

// Stretch scale of the centre over the space the corners leave; a centre of no
// extent gets 0 rather than a division by zero.
float stretch(float space, float centre) { return centre != 0.0f ? space / centre : 0.0f; }

}  // namespace

// ----------------------------------------------------------------- creating

Scale9Sprite* Scale9Sprite::create() {
  return make([](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
  return make([&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) {
  return make([&](Scale9Sprite* s) { return s->initWithFile(file, rect); });
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
  return make([&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
  return make([&](Scale9Sprite* s) { return s->initWithFile(file); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
  return make([&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
  return make([&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  return make([&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
  Scale9Sprite* sprite = make([&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name); });
  // Only this creator logs a failure; the others return null quietly.
  if (!sprite) log("Could not allocate Scale9Sprite()");
  return sprite;
}

Scale9Sprite::Scale9Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Scale9Sprite::~Scale9Sprite() {
  // Pieces are released before the protected list holding them is emptied and the whole image is
  // released.
  cleanupSlicedSprites();
  _protectedChildren.clear();
  KT_SAFE_RELEASE_NULL(_scale9Image);
}

// A null sprite makes init succeed at once, leaving an empty Scale9Sprite for a later
// updateWithSprite or setSpriteFrame.
bool Scale9Sprite::init() { return init(nullptr, Rect::ZERO, Rect::ZERO); }

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
  // If Sprite::create gives null, init still succeeds with nothing shown.
  return init(Sprite::create(file), rect, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
  return initWithFile(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
  return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file) { return initWithFile(file, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
  if (!spriteFrame) {
    log("Scale9Sprite: no sprite frame given");
    return false;
  }
  // The frame's rect, rotation, trim offset and untrimmed size are passed through, so trimmed and
  // rotated frames keep their layout.
  return init(Sprite::createWithSpriteFrame(spriteFrame), spriteFrame->getRect(), spriteFrame->isRotated(),
              spriteFrame->getOffset(), spriteFrame->getOriginalSize(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
  return initWithSpriteFrame(spriteFrame, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  // An unknown frame name fails, unlike a missing file.
  if (!frame) return false;
  return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) {
  return initWithSpriteFrameName(name, Rect::ZERO);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
  // Without trim data, the offset is zero and the original size is the rect's size.
  return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
  return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize, const Rect& capInsets) {
  if (!sprite) return true;
  Rect insets = capInsets;
  Texture2D* texture = sprite->getTexture();
  if (texture && texture->isContain9PatchInfo()) {
    const Rect& parsed = texture->getSpriteFrameCapInset(sprite->getSpriteFrame());
    // Insets parsed from a 9-patch texture set _isPatch9 even when explicit insets are given;
    // explicit non-zero insets still take precedence over the parsed ones.
    if (!parsed.equals(Rect::ZERO)) {
      _isPatch9 = true;
      if (capInsets.equals(Rect::ZERO)) insets = parsed;
    }
  }
  updateWithSprite(sprite, rect, rotated, offset, originalSize, insets);
  return true;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
  // Only the batch node's texture is used; a null batch node leads to init's empty-sprite success.
  Sprite* sprite = batchNode ? Sprite::createWithTexture(batchNode->getTexture()) : nullptr;
  return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets) {
  return initWithBatchNode(batchNode, rect, false, capInsets);
}

// ------------------------------------------------------------------ updates

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
  return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& textureRect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
  // Saved before the pieces are rebuilt, and put back only from the second build on.
  const uint8_t opacity = getOpacity();
  const Color3B color = getColor();

  cleanupSlicedSprites();
  _protectedChildren.clear();

  if (sprite) {
    updateBlendFunc(sprite->getTexture());
    SpriteFrame* frame = sprite->getSpriteFrame();
    // A sprite without a frame fails after the old pieces have already been dropped.
    if (!frame) return false;
    // The first sprite is retained as the whole image; a later one only lends its frame, so
    // _scale9Image stays one object.
    if (!_scale9Image) {
      _scale9Image = sprite;
      _scale9Image->retain();
    } else if (_scale9Image != sprite) {
      _scale9Image->setSpriteFrame(frame);
    }
  } else {
    updateBlendFunc(nullptr);
  }
  if (!_scale9Image || !_scale9Image->getSpriteFrame()) return false;

  Rect rect = textureRect;
  // A zero rect takes the whole texture: a 64x32 texture gives (0, 0, 64, 32).
  if (rect.equals(Rect::ZERO)) {
    const Size textureSize = _scale9Image->getTexture()->getContentSize();
    rect = Rect(0, 0, textureSize.width, textureSize.height);
  }
  Size size = originalSize;
  if (size.equals(Size::ZERO)) size = rect.size;

  _capInsets = capInsets;
  // _capInsets keeps what was given; _capInsetsInternal may be replaced by thirds in
  // createSlicedSprites.
  _capInsetsInternal = capInsets;
  _spriteRect = rect;
  _offset = offset;
  _spriteFrameRotated = rotated;
  _originalSize = size;
  // Each update resets the preferred size to the untrimmed size.
  _preferredSize = size;

  // With slicing off, no pieces exist and only the whole image draws.
  if (_scale9Enabled) createSlicedSprites();

  applyBlendFunc();
  // setState gives the new pieces the current shader.
  setState(_brightState);

  Size content = size;
  // A 9-patch content size leaves out the one-pixel marker border on each side: 34x34 becomes
  // 32x32.
  if (_isPatch9) content = Size(content.width - 2, content.height - 2);
  setContentSize(content);

  if (_spritesGenerated) {
    setOpacity(opacity);
    setColor(color);
  }
  _spritesGenerated = true;
  return true;
}

void Scale9Sprite::updateBlendFunc(Texture2D* texture) {
  _blendFunc = texture && texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                           : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void Scale9Sprite::applyBlendFunc() {
  if (_scale9Image) _scale9Image->setBlendFunc(_blendFunc);
  for (Sprite* piece : _pieces)
    if (piece) piece->setBlendFunc(_blendFunc);
}

void Scale9Sprite::cleanupSlicedSprites() {
  for (Sprite*& piece : _pieces) {
    if (!piece) continue;
    if (piece->isRunning()) piece->onExit();
    // It may be queued to draw, unless this sprite is being destroyed.
    if (getReferenceCount() > 0) keepUntilDrawn(_director, piece);
    piece->release();
    piece = nullptr;
  }
}

void Scale9Sprite::createSlicedSprites() {
  const float w = _originalSize.width;
  const float h = _originalSize.height;
  const Rect& sprite = _spriteRect;

  // Where the trimmed pixels lie in the untrimmed frame (y down from the top).
  const float ox = std::floor(_offset.x + (w - sprite.size.width) * 0.5f);
  // E.g. w 100, trimmed width 80, offset.x 4: ox = floor(4 + 10) = 14, the trimmed pixels' left
  // edge in the frame.
  const float oy = std::floor(_offset.y + (h - sprite.size.height) * 0.5f);
  // Zero insets default to equal thirds: a 90x60 frame gives (30, 20, 30, 20).
  if (_capInsetsInternal.equals(Rect::ZERO)) _capInsetsInternal = Rect(w / 3, h / 3, w / 3, h / 3);
  const Rect& insets = _capInsetsInternal;
  // frame places the untrimmed frame in the texture; with rotation the axes swap, so oy moves x
  // and ox moves y.
  const Rect frame = _spriteFrameRotated ? Rect(sprite.origin.x - oy, sprite.origin.y - ox, w, h)
                                         : Rect(sprite.origin.x - ox, sprite.origin.y - oy, w, h);

  const float leftWidth = insets.origin.x;
  const float centerWidth = insets.size.width;
  // E.g. w 90 with inset x 30 and inset width 30 leaves a right column 30 wide.
  const float rightWidth = w - (leftWidth + centerWidth);
  const float topHeight = insets.origin.y;
  const float centerHeight = insets.size.height;
  const float bottomHeight = h - (topHeight + centerHeight);
  const float xs[3] = {0, leftWidth, leftWidth + centerWidth};
  const float ws[3] = {leftWidth, centerWidth, rightWidth};
  const float ys[3] = {0, topHeight, topHeight + centerHeight};
  const float hs[3] = {topHeight, centerHeight, bottomHeight};

  // The nine cells row by row, then the unclipped top-left, centre and bottom-right.
  enum { UNCLIPPED_TOP_LEFT = PIECE_COUNT, UNCLIPPED_CENTER, UNCLIPPED_BOTTOM_RIGHT, CELL_COUNT };
  Rect cells[CELL_COUNT];
  // Cells are in untrimmed-frame coordinates with y running down, so row 0 is the top band.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) cells[row * 3 + col] = Rect(xs[col], ys[row], ws[col], hs[row]);
  // The unclipped copies keep the full inset sizes, which drive the stretch, even when trimming
  // clips the drawn cells.
  cells[UNCLIPPED_TOP_LEFT] = cells[TOP_LEFT];
  cells[UNCLIPPED_CENTER] = cells[CENTER];
  cells[UNCLIPPED_BOTTOM_RIGHT] = cells[BOTTOM_RIGHT];

  // Clips the cells to the trimmed pixels. With pixels (14, 2, 80, 90), the top-left cell (0, 0,
  // 30, 20) becomes (14, 2, 16, 18); a cell wholly outside shrinks to zero size and gets no piece.
  if (insets.origin.x + insets.size.width <= w || insets.origin.y + insets.size.height <= h) {
    const Rect pixels(ox, oy, sprite.size.width, sprite.size.height);
    for (int i = 0; i < PIECE_COUNT; ++i) cells[i] = intersection(cells[i], pixels);
  }

  if (!_spriteFrameRotated) {
    // Unrotated, frame coordinates become texture coordinates by a shift.
    for (Rect& cell : cells) cell.origin += frame.origin;
  } else {
    // For a rotated frame, a shift then a rotation by pi/2 map each cell's origin into the rotated
    // texture layout; sizes keep frame orientation for the rotated flag given to
    // createWithTexture.
    AffineTransform t =
        AffineTransformTranslate(AffineTransform::IDENTITY, frame.size.height + frame.origin.x, frame.origin.y);
    t = AffineTransformRotate(t, 1.57079633f);
    for (Rect& cell : cells) cell.origin = RectApplyAffineTransform(cell, t).origin;
  }

  // Layout sizes come from the unclipped cells, so the corners keep their inset size whatever the
  // trim.
  _topLeftSize = cells[UNCLIPPED_TOP_LEFT].size;
  _centerSize = cells[UNCLIPPED_CENTER].size;
  _bottomRightSize = cells[UNCLIPPED_BOTTOM_RIGHT].size;
  if (_isPatch9) {
    // A 9-patch corner loses its marker pixel on each axis.
    _topLeftSize = Size(_topLeftSize.width - 1, _topLeftSize.height - 1);
    _bottomRightSize = Size(_bottomRightSize.width - 1, _bottomRightSize.height - 1);
  }

  const Rect& c = cells[CENTER];
  const Rect& u = cells[UNCLIPPED_CENTER];
  if (!_spriteFrameRotated) {
    // How far trimming moved the centre's midpoint, with y flipped because cells run down and node
    // positions run up. E.g. unclipped x 30..60 (mid 45), clipped 30..55 (mid 42.5): offset.x
    // -2.5.
    _centerOffset.x = (c.origin.x + c.size.width / 2) - (u.origin.x + u.size.width / 2);
    _centerOffset.y = (u.origin.y + u.size.height / 2) - (c.origin.y + c.size.height / 2);
  } else {
    _centerOffset.x = -((u.origin.y + u.size.width / 2) - (c.origin.y + c.size.width / 2));
    _centerOffset.y = (c.origin.x + c.size.height / 2) - (u.origin.x + u.size.height / 2);
  }

  if (_isPatch9) {
    // The one-pixel marker border: per piece, what moves in (x, y) and what shrinks (w, h).
    struct Cut {
      int x, y, w, h;
    };
    static const Cut kPlain[PIECE_COUNT] = {{1, 1, 1, 1}, {0, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 0}, {0, 0, 0, 0},
                                            {0, 0, 1, 0}, {1, 0, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}};
    static const Cut kRotated[PIECE_COUNT] = {{0, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 0}, {0, 0, 0, 0},
                                              {0, 0, 1, 0}, {1, 1, 1, 1}, {1, 0, 0, 1}, {1, 0, 1, 1}};
    const Cut* cuts = _spriteFrameRotated ? kRotated : kPlain;
    for (int i = 0; i < PIECE_COUNT; ++i) {
      cells[i].origin.x += cuts[i].x;
      cells[i].origin.y += cuts[i].y;
      cells[i].size.width -= cuts[i].w;
      cells[i].size.height -= cuts[i].h;
    }
  }

  Texture2D* texture = _scale9Image->getTexture();
  static const Piece kCreationOrder[PIECE_COUNT] = {CENTER, TOP,       BOTTOM,      LEFT,        RIGHT,
                                                    TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT};
  // The creation order fixes the order in which pieces join the protected list, centre first.
  for (Piece piece : kCreationOrder) {
    const Rect& cell = cells[piece];
    // A cell without positive area gets no sprite; its _pieces slot stays null, which the later
    // uses check.
    if (!(cell.size.width > 0 && cell.size.height > 0)) continue;
    Sprite* sprite = Sprite::createWithTexture(texture, cell, _spriteFrameRotated);
    if (!sprite) continue;
    sprite->retain();
    _pieces[piece] = sprite;
    _protectedChildren.pushBack(sprite);
    // Marks the protected list for sorting at the next visit.
    _reorderProtectedChildDirty = true;
    // A piece made while this node runs enters at once, as this node's own onEnter has already
    // passed.
    if (_running) sprite->onEnter();
  }
}

void Scale9Sprite::updatePositions() {
  const Size& size = _contentSize;
  // E.g. content width 200, corner widths 30 and 30, centre 30: sx = 140 / 30 ≈ 4.67, so the
  // centre spans 140.
  const float sx = stretch(size.width - _topLeftSize.width - _bottomRightSize.width, _centerSize.width);
  const float sy = stretch(size.height - _topLeftSize.height - _bottomRightSize.height, _centerSize.height);
  const float rw = _centerSize.width * sx;
  const float rh = _centerSize.height * sy;
  const float lw = _topLeftSize.width;
  const float bh = _bottomRightSize.height;
  // The centre's trim offset is scaled with it, so a trimmed centre stays in line with its edges.
  const float cx = _centerOffset.x * sx;
  const float cy = _centerOffset.y * sy;

  if (_pieces[CENTER]) _pieces[CENTER]->setScale(sx, sy);
  struct Place {
    Piece piece;
    Vec2 anchor;
    Vec2 position;
    bool scaleX;
    bool scaleY;
  };
  // Each piece is anchored on its seam with the centre: bottom-left, anchored at (1, 1), puts its
  // top-right corner at (lw, bh). With lw 30, bh 30 and rw 140, the right column starts at x 170.
  const Place places[] = {
      {BOTTOM_LEFT, Vec2(1, 1), Vec2(lw, bh), false, false},
      {BOTTOM_RIGHT, Vec2(0, 1), Vec2(lw + rw, bh), false, false},
      {TOP_LEFT, Vec2(1, 0), Vec2(lw, bh + rh), false, false},
      {TOP_RIGHT, Vec2(0, 0), Vec2(lw + rw, bh + rh), false, false},
      {LEFT, Vec2(1, 0.5f), Vec2(lw, bh + rh / 2 + cy), false, true},
      {RIGHT, Vec2(0, 0.5f), Vec2(lw + rw, bh + rh / 2 + cy), false, true},
      {TOP, Vec2(0.5f, 0), Vec2(lw + rw / 2 + cx, bh + rh), true, false},
      {BOTTOM, Vec2(0.5f, 1), Vec2(lw + rw / 2 + cx, bh), true, false},
      {CENTER, Vec2(0.5f, 0.5f), Vec2(lw + rw / 2 + cx, bh + rh / 2 + cy), true, true},
  };
  for (const Place& place : places) {
    Sprite* sprite = _pieces[place.piece];
    if (!sprite) continue;
    sprite->setAnchorPoint(place.anchor);
    sprite->setPosition(place.position);
    if (place.scaleX) sprite->setScaleX(sx);
    if (place.scaleY) sprite->setScaleY(sy);
  }
}

void Scale9Sprite::adjustScale9ImagePosition() {
  if (!_scale9Image) return;
  const Vec2& anchor = _scale9Image->getAnchorPoint();
  // The whole image is placed by its anchor to cover the content: 200x100 with anchor (0.5, 0.5)
  // gives (100, 50).
  _scale9Image->setPosition(Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y));
}

void Scale9Sprite::sortAllProtectedChildren() {
  // Layout runs here, once per change, just before drawing; setters only raise the dirty flag.
  if (_positionsAreDirty) {
    updatePositions();
    adjustScale9ImagePosition();
    _positionsAreDirty = false;
  }
  if (_reorderProtectedChildDirty) {
    // Puts the pieces in drawing order, which visit needs to split those drawn before and after
    // this node.
    std::sort(_protectedChildren.begin(), _protectedChildren.end(), nodeComparisonLess);
    _reorderProtectedChildDirty = false;
  }
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
  if (!spriteFrame) {
    log("Scale9Sprite: no sprite frame given");
    return;
  }
  updateWithSprite(Sprite::createWithSpriteFrame(spriteFrame), spriteFrame->getRect(), spriteFrame->isRotated(),
                   spriteFrame->getOffset(), spriteFrame->getOriginalSize(), capInsets);
  // Inset fields are derived after the update, so they use the new frame's untrimmed size: width
  // 90, inset x 30, inset width 30 gives right 30.
  _insetLeft = capInsets.origin.x;
  _insetTop = capInsets.origin.y;
  _insetRight = _originalSize.width - _insetLeft - capInsets.size.width;
  _insetBottom = _originalSize.height - _insetTop - capInsets.size.height;
}

Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& capInsets) const {
  // A new sprite on the same frame; with no image, the copy is an empty Scale9Sprite.
  Sprite* image = _scale9Image ? Sprite::createWithSpriteFrame(_scale9Image->getSpriteFrame()) : nullptr;
  return make([&](Scale9Sprite* s) {
    return s->init(image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, capInsets);
  });
}

// ------------------------------------------------------------ insets, sizes

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
  // Saved because updateWithSprite resets the content size to the original size; it is put back at
  // the end.
  const Size contentSize = _contentSize;
  updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, capInsets);
  _insetLeft = capInsets.origin.x;
  _insetTop = capInsets.origin.y;
  _insetRight = _originalSize.width - _insetLeft - capInsets.size.width;
  _insetBottom = _originalSize.height - _insetTop - capInsets.size.height;
  setContentSize(contentSize);
}

namespace {

Rect insetsRect(float left, float top, float right, float bottom, const Size& original) {
  // All four zero give Rect::ZERO, which createSlicedSprites turns into thirds.
  if (left == 0 && top == 0 && right == 0 && bottom == 0) return Rect::ZERO;
  // E.g. original 90x60, left 10, top 5, right 20, bottom 15 gives (10, 5, 60, 40).
  return Rect(left, top, original.width - left - right, original.height - top - bottom);
}

}  // namespace

void Scale9Sprite::setInsetLeft(float value) {
  _insetLeft = value;
  setCapInsets(insetsRect(_insetLeft, _insetTop, _insetRight, _insetBottom, _originalSize));
}

void Scale9Sprite::setInsetTop(float value) {
  _insetTop = value;
  setCapInsets(insetsRect(_insetLeft, _insetTop, _insetRight, _insetBottom, _originalSize));
}

void Scale9Sprite::setInsetRight(float value) {
  _insetRight = value;
  setCapInsets(insetsRect(_insetLeft, _insetTop, _insetRight, _insetBottom, _originalSize));
}

void Scale9Sprite::setInsetBottom(float value) {
  _insetBottom = value;
  setCapInsets(insetsRect(_insetLeft, _insetTop, _insetRight, _insetBottom, _originalSize));
}

void Scale9Sprite::setPreferredSize(const Size& size) {
  setContentSize(size);
  _preferredSize = size;
}

void Scale9Sprite::setContentSize(const Size& size) {
  Node::setContentSize(size);
  // Only marks the layout; the pieces move at the next visit.
  _positionsAreDirty = true;
}

// ------------------------------------------------------------ modes, looks

void Scale9Sprite::setScale9Enabled(bool enabled) {
  if (_scale9Enabled == enabled) return;
  _scale9Enabled = enabled;
  // Toggling drops the pieces. They are rebuilt only when slicing turns on with an image;
  // otherwise only the whole image draws.
  cleanupSlicedSprites();
  _protectedChildren.clear();
  raiseTransformFlags();
  raisePhysicsRefresh();
  if (_scale9Enabled && _scale9Image)
    updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, _capInsets);
  _positionsAreDirty = true;
}

void Scale9Sprite::setState(State state) {
  const char* program = nullptr;
  switch (state) {
    case State::NORMAL:
      program = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
      break;
    case State::GRAY:
      program = GLProgram::SHADER_NAME_POSITION_GRAYSCALE;
      break;
  }
  // Only a state matching no case leaves program null.
  if (!program) {
    log("Scale9Sprite: unknown state %d ignored", static_cast<int>(state));
    return;
  }
  GLProgramState* programState = GLProgramState::getOrCreateWithGLProgramName(program);
  if (_scale9Image) _scale9Image->setGLProgramState(programState);
  if (_scale9Enabled)
    for (auto* piece : _protectedChildren) piece->setGLProgramState(programState);
  _brightState = state;
}

void Scale9Sprite::setBlendFunc(const BlendFunc& blendFunc) {
  _blendFunc = blendFunc;
  applyBlendFunc();
}

void Scale9Sprite::setAnchorPoint(const Vec2& anchorPoint) {
  Node::setAnchorPoint(anchorPoint);
  // With slicing off, the whole image takes the anchor and is repositioned at the next visit.
  if (!_scale9Enabled && _scale9Image) {
    _scale9Image->setAnchorPoint(anchorPoint);
    _positionsAreDirty = true;
  }
}

void Scale9Sprite::setCameraMask(unsigned short mask, bool applyChildren) {
  Node::setCameraMask(mask, applyChildren);
  if (_scale9Image) _scale9Image->setCameraMask(mask, applyChildren);
  // Pieces always pass the mask on to their own children.
  for (auto* piece : _protectedChildren) piece->setCameraMask(mask, true);
}

// ---------------------------------------------------------------- lifecycle

void Scale9Sprite::onEnter() {
  Node::onEnter();
  // Each lifecycle call is passed on to the pieces after the node's own.
  for (auto* piece : _protectedChildren) piece->onEnter();
}

void Scale9Sprite::onEnterTransitionDidFinish() {
  Node::onEnterTransitionDidFinish();
  for (auto* piece : _protectedChildren) piece->onEnterTransitionDidFinish();
}

void Scale9Sprite::onExit() {
  Node::onExit();
  for (auto* piece : _protectedChildren) piece->onExit();
}

void Scale9Sprite::onExitTransitionDidStart() {
  Node::onExitTransitionDidStart();
  for (auto* piece : _protectedChildren) piece->onExitTransitionDidStart();
}

void Scale9Sprite::cleanup() {
  Node::cleanup();
  for (auto* piece : _protectedChildren) piece->cleanup();
}

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

  sortAllChildren();
  sortAllProtectedChildren();

  // Both lists are sorted by now, so each first loop stops at the first z order of zero or more
  // and the later loops resume at i and j. The order is negative children, negative pieces, this
  // node, then the rest.
  ssize_t i = 0;
  for (; i < _children.size(); ++i) {
    Node* child = _children.at(i);
    if (!child || child->getLocalZOrder() >= 0) break;
    child->visit(renderer, _modelViewTransform, flags);
  }
  ssize_t j = 0;
  if (_scale9Enabled) {
    for (; j < _protectedChildren.size(); ++j) {
      Node* piece = _protectedChildren.at(j);
      if (!piece || piece->getLocalZOrder() >= 0) break;
      piece->visit(renderer, _modelViewTransform, flags);
    }
  } else if (_scale9Image && _scale9Image->getLocalZOrder() < 0) {
    _scale9Image->visit(renderer, _modelViewTransform, flags);
  }

  if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);

  if (_scale9Enabled) {
    for (; j < _protectedChildren.size(); ++j) _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
  } else if (_scale9Image && _scale9Image->getLocalZOrder() >= 0) {
    _scale9Image->visit(renderer, _modelViewTransform, flags);
  }
  for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);

  _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// ------------------------------------------------------- colour and opacity

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
  // Colour multiplies with the parent's: red 200 under 128 shows 200 * 128 / 255 ≈ 100.
  _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
  _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
  _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
  updateColor();
  // The image and pieces always follow the parent; other children follow only when cascading.
  if (_scale9Image) _scale9Image->updateDisplayedColor(_displayedColor);
  for (auto* piece : _protectedChildren) piece->updateDisplayedColor(_displayedColor);
  if (_cascadeColorEnabled)
    for (auto* child : _children) child->updateDisplayedColor(_displayedColor);
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
  // E.g. 255 under a parent of 128 gives 128.
  _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
  updateColor();
  if (_scale9Image) _scale9Image->updateDisplayedOpacity(_displayedOpacity);
  for (auto* piece : _protectedChildren) piece->updateDisplayedOpacity(_displayedOpacity);
  if (_cascadeOpacityEnabled)
    for (auto* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
}

void Scale9Sprite::disableCascadeColor() {
  // Children, pieces and the image return to their own colour under white.
  for (auto* child : _children) child->updateDisplayedColor(Color3B::WHITE);
  for (auto* piece : _protectedChildren) piece->updateDisplayedColor(Color3B::WHITE);
  if (_scale9Image) _scale9Image->updateDisplayedColor(Color3B::WHITE);
}

void Scale9Sprite::disableCascadeOpacity() {
  _displayedOpacity = _realOpacity;
  // Children and pieces return to full parent opacity.
  for (auto* child : _children) child->updateDisplayedOpacity(255);
  for (auto* piece : _protectedChildren) piece->updateDisplayedOpacity(255);
}

}  // namespace kite::ui
