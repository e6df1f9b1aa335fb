/*
 * Implements the textured node. The factories allocate a sprite, run an init path and hand it to
 * autorelease; every init path that finds its texture or frame runs through the three-argument
 * initWithTexture, which resets state, picks the shader, then sets texture and rect. A sprite
 * keeps one quad built from its rect, offset and flips, and draws its triangles, the quad's unless
 * a mesh is set, as one triangles command after a cached visibility test. While a batch node owns
 * the sprite, updateTransform rebuilds the quad in batch space whenever it is dirty and writes it
 * into the batch atlas, so transform setters only mark dirtiness and flips move from texture
 * coordinates into the quad.
 */
#include "nodes/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "app/Director.h"
#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Animation.h"
#include "nodes/AnimationCache.h"
#include "nodes/Camera.h"
#include "nodes/DrawNode.h"
#include "nodes/SpriteBatchNode.h"
#include "nodes/SpriteFrame.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace kite {

// Cache key of the white texture that whiteTexture makes once and then reuses; a sprite given no
// texture samples it.
const char* const Sprite::WHITE_TEXTURE_KEY = "/kt_2x2_white_image";

namespace {

// new (std::nothrow) turns an allocation failure into null; a failed init deletes the sprite, and
// a successful one gives its reference to autorelease, so the caller does not own the result.
template <typename Init>
Sprite* makeSprite(Init init) {
  auto* sprite = new (std::nothrow) Sprite();
  if (sprite && init(sprite)) {
    sprite->autorelease();
    return sprite;
  }
  delete sprite;
  return nullptr;
}

TextureCache* textureCache() { return Director::getInstance()->getTextureCache(); }

// The cache's 2 x 2 white texture, made on first use.
Texture2D* whiteTexture() {
  TextureCache* cache = textureCache();
  if (!cache) return nullptr;
  Texture2D* texture = cache->getTextureForKey(Sprite::WHITE_TEXTURE_KEY);
  if (texture) return texture;
  unsigned char pixels[16];
  std::memset(pixels, 0xFF, sizeof(pixels));
  auto* image = new (std::nothrow) Image();
  if (!image) return nullptr;
  if (image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8, false)) {
    texture = cache->addImage(image, Sprite::WHITE_TEXTURE_KEY);
  }
  // The reference from new is dropped on both paths; the result is null when the cache is missing,
  // the image cannot be allocated or initialised, or addImage returns null.
  image->release();
  return texture;
}

}  // namespace

Sprite* Sprite::create() {
  return makeSprite([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
  return makeSprite([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
  return makeSprite([&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::create(const PolygonInfo& info) {
  return makeSprite([&](Sprite* s) { return s->initWithPolygon(info); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  return makeSprite([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  return makeSprite([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
  // Checked before allocating, so a missing frame, as from createWithSpriteFrameName, makes no
  // sprite at all.
  if (!spriteFrame) return nullptr;
  return makeSprite([&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

namespace {

SpriteFrame* cachedFrame(const std::string& spriteFrameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
  if (!frame) log("Sprite: sprite frame \"%s\" is not in the sprite-frame cache",
                  spriteFrameName.c_str());
  return frame;
}

}  // namespace

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
  return createWithSpriteFrame(cachedFrame(spriteFrameName));
}

// The drawn triangles start as the quad's, so a sprite draws its rectangle until a mesh is set.
Sprite::Sprite() {
  _polyInfo.setQuad(&_quad);
  _drawReadsMatrixStack = false;
}

Sprite::~Sprite() {
  KT_SAFE_RELEASE(_spriteFrame);
  KT_SAFE_RELEASE(_texture);
}

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithTexture(Texture2D* texture) {
  if (!texture) return false;
  Rect rect;
  rect.size = texture->getContentSize();
  return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
  return initWithTexture(texture, rect, false);
}

bool Sprite::initWithFile(const std::string& filename) {
  // A missing cache or a file that does not load fails before Node::init runs.
  TextureCache* cache = textureCache();
  Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
  return texture && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
  TextureCache* cache = textureCache();
  Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
  return texture && initWithTexture(texture, rect);
}

bool Sprite::initWithPolygon(const PolygonInfo& info) {
  TextureCache* cache = textureCache();
  Texture2D* texture = cache ? cache->addImage(info.filename) : nullptr;
  // initWithTexture resets the drawn triangles to the quad; only afterwards does the mesh replace
  // them, and the content size becomes the mesh rect converted from pixels to points.
  if (!texture || !initWithTexture(texture)) return false;
  _polyInfo = info;
  setContentSize(KT_SIZE_PIXELS_TO_POINTS(info.rect.size));
  return true;
}

void Sprite::setPolygonInfo(const PolygonInfo& info) { _polyInfo = info; }

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
  if (!spriteFrame) return false;
  // The rect alone lacks the frame's offset, rotation and untrimmed size; setSpriteFrame then
  // retains the frame and applies them, and the init's own result is returned.
  const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
  setSpriteFrame(spriteFrame);
  return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
  return initWithSpriteFrame(cachedFrame(spriteFrameName));
}

// Order matters here: _batchNode is cleared before setTexture, which ignores textures while
// batched; the texture is set before setTextureRect, whose coordinates divide by its pixel size;
// setBatchNode(nullptr) last builds the unbatched coordinates and local quad.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  bool result = false;
  if (Node::init()) {
    _batchNode = nullptr;
    _recursiveDirty = false;
    setDirty(false);
    _opacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _flippedX = _flippedY = false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _offsetPosition = Vec2::ZERO;
    _quad = V3F_C4B_T2F_Quad();
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = Color4B::WHITE;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    setBatchNode(nullptr);
    result = true;
  }
  _recursiveDirty = true;
  setDirty(true);
  return result;
}

void Sprite::setTexture(Texture2D* texture) {
  // Null means the white texture, which can itself be null when there is no texture cache.
  if (!texture) texture = whiteTexture();
  // A batched sprite shows its batch's texture.
  if (_batchNode || texture == _texture) return;
  // The new texture is retained before the old one is released; the blend function then follows
  // its premultiplied-alpha flag.
  KT_SAFE_RETAIN(texture);
  KT_SAFE_RELEASE(_texture);
  _texture = texture;
  updateBlendFunc();
}

void Sprite::setTexture(const std::string& filename) {
  TextureCache* cache = textureCache();
  Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
  setTexture(texture);
  Rect rect;
  // Unbatched, a file that does not load gives the white texture and a zero rect.
  if (texture) rect.size = texture->getContentSize();
  setTextureRect(rect);
}

void Sprite::updateBlendFunc() {
  // Premultiplied textures take the premultiplied blend and opacity-scaled RGB; others take the
  // plain alpha blend with colour left unscaled.
  if (_texture && _texture->hasPremultipliedAlpha()) {
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setOpacityModifyRGB(true);
  } else {
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setOpacityModifyRGB(false);
  }
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  // Set first, as setTextureCoords reads it. Content size is the untrimmed size and _rect the
  // trimmed region inside it, so a 60 x 40 rect of a 100 x 80 frame is placed by flippedOffset.
  _rectRotated = rotated;
  setContentSize(untrimmedSize);
  setVertexRect(rect);
  setTextureCoords(rect);

  _offsetPosition = flippedOffset();
  // Batched, the quad lives in batch space, so only dirtiness is set and updateTransform rebuilds
  // it; alone, it is rebuilt in local space now.
  if (_batchNode) {
    setDirty(true);
  } else {
    rebuildQuadPositions();
  }
  _polyInfo.setQuad(&_quad);
}

void Sprite::rebuildQuadPositions() {
  // Local corners span offset to offset + rect size: offset (25, 17) and a 60 x 40 rect give x
  // 25..85 and y 17..57.
  const float x1 = _offsetPosition.x;
  const float y1 = _offsetPosition.y;
  const float x2 = x1 + _rect.size.width;
  const float y2 = y1 + _rect.size.height;
  _quad.bl.vertices = Vec3(x1, y1, 0);
  _quad.br.vertices = Vec3(x2, y1, 0);
  _quad.tl.vertices = Vec3(x1, y2, 0);
  _quad.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::setTextureCoords(const Rect& rect) {
  // A batched sprite samples the batch atlas's texture; with no texture, or a zero pixel size, the
  // coordinates are left as they were.
  Texture2D* texture = _batchNode ? (_textureAtlas ? _textureAtlas->getTexture() : nullptr) : _texture;
  if (!texture) return;
  const Rect r = KT_RECT_POINTS_TO_PIXELS(rect);
  const auto w = static_cast<float>(texture->getPixelsWide());
  const auto h = static_cast<float>(texture->getPixelsHigh());
  if (w <= 0 || h <= 0) return;
  // A rotated rectangle lies in the texture with its width and height swapped.
  const float across = _rectRotated ? r.size.height : r.size.width;
  const float down = _rectRotated ? r.size.width : r.size.height;
  // Normalised by pixel size: a 256 x 128 texture and a rect at (32, 0) of 64 x 32 pixels give
  // left 0.125, right 0.375, top 0, bottom 0.25.
  float left = r.origin.x / w;
  float right = (r.origin.x + across) / w;
  float top = r.origin.y / h;
  float bottom = (r.origin.y + down) / h;
  // A batched sprite's flip mirrors its quad (setQuadVerticesFromBatchTransform):
  // mirrored here as well, it would show unflipped.
  const bool mirrorX = !_batchNode && _flippedX, mirrorY = !_batchNode && _flippedY;
  // The rect is stored a quarter turn round in the texture, so a vertical mirror swaps the u edges
  // and a horizontal one the v edges.
  if (_rectRotated ? mirrorY : mirrorX) std::swap(left, right);
  if (_rectRotated ? mirrorX : mirrorY) std::swap(top, bottom);
  // Rotated, each corner takes the texture corner one step round, bl the unrotated tl's, so the
  // stored quarter turn is undone on screen.
  if (_rectRotated) {
    _quad.bl.texCoords = {left, top};
    _quad.br.texCoords = {left, bottom};
    _quad.tl.texCoords = {right, top};
    _quad.tr.texCoords = {right, bottom};
  } else {
    _quad.bl.texCoords = {left, bottom};
    _quad.br.texCoords = {right, bottom};
    _quad.tl.texCoords = {left, top};
    _quad.tr.texCoords = {right, top};
  }
}

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
  if (SpriteFrame* frame = cachedFrame(spriteFrameName)) setSpriteFrame(frame);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName,
                                              ssize_t frameIndex) {
  Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
  if (!animation) {
    log("Sprite: animation \"%s\" is not in the animation cache", animationName.c_str());
    return;
  }
  const auto& frames = animation->getFrames();
  // Negative indices are rejected first, so the comparison with the unsigned size only sees
  // non-negative ones.
  if (frameIndex < 0 || frameIndex >= frames.size()) {
    log("Sprite: animation \"%s\" has no frame %zd", animationName.c_str(), frameIndex);
    return;
  }
  setSpriteFrame(frames.at(frameIndex)->getSpriteFrame());
}

void Sprite::setSpriteFrame(SpriteFrame* spriteFrame) {
  if (!spriteFrame) return;
  // Retain before release; setting the same frame again still reapplies its offset, texture and
  // rect.
  if (spriteFrame != _spriteFrame) {
    spriteFrame->retain();
    KT_SAFE_RELEASE(_spriteFrame);
    _spriteFrame = spriteFrame;
  }
  _unflippedOffsetPositionFromCenter = spriteFrame->getOffset();
  Texture2D* texture = spriteFrame->getTexture();
  if (texture != _texture) setTexture(texture);
  _rectRotated = spriteFrame->isRotated();
  setTextureRect(spriteFrame->getRect(), _rectRotated, spriteFrame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  if (!frame) return false;
  Texture2D* texture = frame->getTexture();
  // Compared by value: a different frame object with the same rect, texture name and offset counts
  // as displayed; a missing texture on either side does not.
  return frame->getRect().equals(_rect) && texture && _texture &&
         texture->getName() == _texture->getName() &&
         frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

SpriteFrame* Sprite::getSpriteFrame() const {
  if (_spriteFrame) return _spriteFrame;
  // Without a stored frame, a new one is built on each call from the shown texture, rect,
  // rotation, offset and content size, converted from points to pixels, and is not kept.
  return SpriteFrame::createWithTexture(
      _texture, KT_RECT_POINTS_TO_PIXELS(_rect), _rectRotated,
      KT_POINT_POINTS_TO_PIXELS(_unflippedOffsetPositionFromCenter),
      KT_SIZE_POINTS_TO_PIXELS(_contentSize));
}

void Sprite::setFlippedX(bool flippedX) {
  if (_flippedX == flippedX) return;
  _flippedX = flippedX;
  const TrianglesCommand::Triangles& mesh = _polyInfo.triangles;
  for (ssize_t i = 0; i < mesh.vertCount; ++i) {
    // Mirrors each drawn vertex across the content width, x to width - x: width 100 moves 30 to
    // 70, and a second flip moves it back.
    mesh.verts[i].vertices.x = _contentSize.width - mesh.verts[i].vertices.x;
  }
  if (_textureAtlas) setDirty(true);
}

void Sprite::setFlippedY(bool flippedY) {
  if (_flippedY == flippedY) return;
  _flippedY = flippedY;
  const TrianglesCommand::Triangles& mesh = _polyInfo.triangles;
  for (ssize_t i = 0; i < mesh.vertCount; ++i) {
    mesh.verts[i].vertices.y = _contentSize.height - mesh.verts[i].vertices.y;
  }
  if (_textureAtlas) setDirty(true);
}

void Sprite::setOpacityModifyRGB(bool modify) {
  if (_opacityModifyRGB == modify) return;
  _opacityModifyRGB = modify;
  updateColor();
}

void Sprite::updateColor() {
  Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
  if (_opacityModifyRGB) {
    // Premultiplies the tint: colour (200, 100, 50) at opacity 128 gives alpha 0.502 and (100, 50,
    // 25) after truncation.
    const float alpha = _displayedOpacity / 255.0f;
    color.r = static_cast<uint8_t>(color.r * alpha);
    color.g = static_cast<uint8_t>(color.g * alpha);
    color.b = static_cast<uint8_t>(color.b * alpha);
  }
  // The quad too when a mesh is drawn instead: a batch draws the quad.
  _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
  const TrianglesCommand::Triangles& mesh = _polyInfo.triangles;
  for (ssize_t i = 0; i < mesh.vertCount; ++i) mesh.verts[i].colors = color;
  // Batched, the atlas copy is updated at once when the sprite has a slot; otherwise dirtiness
  // defers it to the next updateTransform.
  if (!_batchNode) return;
  if (_atlasIndex != -1 && _textureAtlas) {
    _textureAtlas->updateQuad(&_quad, _atlasIndex);
  } else {
    setDirty(true);
  }
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!renderer || !_texture) return;
  // Tested again after a move, and every frame for a camera other than the
  // scene's default one or one whose view changed.
  Camera* visiting = Camera::getVisitingCamera();
  // The result stays in _insideBounds, so an unmoved sprite under the default camera reuses the
  // last frame's answer.
  if ((flags & FLAGS_TRANSFORM_DIRTY) ||
      (visiting && (visiting->isViewProjectionUpdated() || visiting != Camera::getDefaultCamera()))) {
    _insideBounds = renderer->checkVisibility(transform, _contentSize);
  }
  if (!_insideBounds) return;
  // One command per sprite carries texture name, shader state, blend, triangles and transform,
  // sorted by the global z order.
  _trianglesCommand.init(_globalZOrder, _texture->getName(), _glProgramState, _blendFunc,
                         _polyInfo.triangles, transform, flags);
  renderer->addCommand(&_trianglesCommand);
}

void Sprite::debugDraw(bool on) {
  if (_batchNode) {
    log("Sprite doesn't support debug draw when using SpriteBatchNode");
    return;
  }
  auto* node = dynamic_cast<DrawNode*>(getChildByName("debugDraw"));
  if (!on) {
    if (node) node->setVisible(false);
    return;
  }
  if (!node) {
    node = DrawNode::create();
    if (!node) return;
    node->setName("debugDraw");
    addChild(node);
  }
  node->setVisible(true);
  node->clear();
  const TrianglesCommand::Triangles& mesh = _polyInfo.triangles;
  // Stops before a trailing partial triangle and skips any triangle with an index past the vertex
  // count; lines are in the sprite's local space, as the node is its child.
  for (ssize_t i = 0; i + 2 < mesh.indexCount; i += 3) {
    if (mesh.indices[i] >= mesh.vertCount || mesh.indices[i + 1] >= mesh.vertCount ||
        mesh.indices[i + 2] >= mesh.vertCount)
      continue;
    const Vec3& a = mesh.verts[mesh.indices[i]].vertices;
    const Vec3& b = mesh.verts[mesh.indices[i + 1]].vertices;
    const Vec3& c = mesh.verts[mesh.indices[i + 2]].vertices;
    node->drawLine(Vec2(a.x, a.y), Vec2(b.x, b.y), Color4F::GREEN);
    node->drawLine(Vec2(b.x, b.y), Vec2(c.x, c.y), Color4F::GREEN);
    node->drawLine(Vec2(c.x, c.y), Vec2(a.x, a.y), Color4F::GREEN);
  }
}

std::string Sprite::getDescription() const {
  char buffer[96];
  Texture2D* texture = _batchNode && _textureAtlas ? _textureAtlas->getTexture() : _texture;
  snprintf(buffer, sizeof(buffer), "<Sprite | Tag = %d, TextureID = %d>", _tag,
           texture ? static_cast<int>(texture->getName()) : 0);
  return buffer;
}

// ---------------------------------------------------------------- batching

void Sprite::setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }

void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
  _batchNode = batchNode;
  if (batchNode) {
    _transformToBatch = Mat4::IDENTITY;
    _textureAtlas = batchNode->getTextureAtlas();
    // Texture coordinates mirrored for a flip, then or earlier, give way to
    // the batch's mirrored quad.
    setTextureCoords(_rect);
    return;
  }
  _atlasIndex = -1;
  _textureAtlas = nullptr;
  _recursiveDirty = false;
  setDirty(false);
  // Alone, the flip is in the texture coordinates and the offset, as setTextureRect makes them.
  setTextureCoords(_rect);
  _offsetPosition = flippedOffset();
  rebuildQuadPositions();
}

Vec2 Sprite::flippedOffset() const {
  const Vec2& u = _unflippedOffsetPositionFromCenter;
  // With content 100 x 80, rect 60 x 40 and unflipped offset (5, -3) this gives (25, 17); flipped
  // in x, (15, 17).
  return Vec2((_flippedX ? -u.x : u.x) + (_contentSize.width - _rect.size.width) / 2,
              (_flippedY ? -u.y : u.y) + (_contentSize.height - _rect.size.height) / 2);
}

void Sprite::setDirtyRecursively(bool value) {
  _recursiveDirty = value;
  setDirty(value);
  // Sprite children are marked dirty whatever value is, each down its own subtree; other children
  // are skipped.
  for (Node* child : _children) {
    if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
  }
}

void Sprite::setReorderChildDirtyRecursively() {
  // Already set means the ancestors were marked; otherwise each sprite ancestor up to the batch
  // node is marked, stopping at the first non-sprite.
  if (_reorderChildDirty) return;
  _reorderChildDirty = true;
  for (Node* node = _parent; node && node != _batchNode; node = node->getParent()) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite) break;
    sprite->setReorderChildDirtyRecursively();
  }
}

void Sprite::markSubtreeDirty() {
  _recursiveDirty = true;
  setDirty(true);
  if (!_children.empty()) setDirtyRecursively(true);
}

void Sprite::setPosition(const Vec2& position) {
  // Each transform setter forwards to Node, then marks the sprite subtree dirty, so a batched quad
  // is rebuilt at the next updateTransform; setVisible does too, as a hidden sprite collapses its
  // quad.
  Node::setPosition(position);
  markTransformDirty();
}

void Sprite::setPosition(float x, float y) {
  Node::setPosition(x, y);
  markTransformDirty();
}

void Sprite::setPositionZ(float positionZ) {
  Node::setPositionZ(positionZ);
  markTransformDirty();
}

void Sprite::setRotation(float rotation) {
  Node::setRotation(rotation);
  markTransformDirty();
}

void Sprite::setRotationSkewX(float rotationX) {
  Node::setRotationSkewX(rotationX);
  markTransformDirty();
}

void Sprite::setRotationSkewY(float rotationY) {
  Node::setRotationSkewY(rotationY);
  markTransformDirty();
}

void Sprite::setSkewX(float skewX) {
  Node::setSkewX(skewX);
  markTransformDirty();
}

void Sprite::setSkewY(float skewY) {
  Node::setSkewY(skewY);
  markTransformDirty();
}

void Sprite::setScaleX(float scaleX) {
  Node::setScaleX(scaleX);
  markTransformDirty();
}

void Sprite::setScaleY(float scaleY) {
  Node::setScaleY(scaleY);
  markTransformDirty();
}

void Sprite::setScale(float scale) {
  Node::setScale(scale);
  markTransformDirty();
}

void Sprite::setScale(float scaleX, float scaleY) {
  Node::setScale(scaleX, scaleY);
  markTransformDirty();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint) {
  Node::setAnchorPoint(anchorPoint);
  markTransformDirty();
}

void Sprite::setVisible(bool visible) {
  Node::setVisible(visible);
  markTransformDirty();
}

void Sprite::setQuadVerticesFromBatchTransform() {
  // A flip changed after the rect leaves the offset as it was; the quad lies
  // inside the content size as the flips are now all the same.
  const Vec2 offset = flippedOffset();
  float x1 = offset.x;
  float y1 = offset.y;
  float x2 = x1 + _rect.size.width;
  float y2 = y1 + _rect.size.height;
  // Swapping edges mirrors the quad itself: flipped in x, bl takes the right edge and br the left.
  if (_flippedX) std::swap(x1, x2);
  if (_flippedY) std::swap(y1, y2);
  const float* m = _transformToBatch.m;
  // Applies the 2D part of the column-major matrix: under a pure translation (10, 20), corner (25,
  // 17) maps to (35, 37); z is the node's position z.
  auto at = [&](float px, float py) {
    return Vec3(px * m[0] + py * m[4] + m[12], px * m[1] + py * m[5] + m[13], _positionZ);
  };
  _quad.bl.vertices = at(x1, y1);
  _quad.br.vertices = at(x2, y1);
  _quad.tl.vertices = at(x1, y2);
  _quad.tr.vertices = at(x2, y2);
}

void Sprite::updateTransform() {
  // Only a batched sprite's quad is held in batch space.
  if (_dirty && _batchNode) {
    auto* parentSprite = _parent != _batchNode ? dynamic_cast<Sprite*>(_parent) : nullptr;
    if (!_visible || (parentSprite && parentSprite->_shouldBeHidden)) {
      // Hidden, or under a hidden sprite parent: all four corners collapse to the origin so the
      // atlas quad covers nothing, and children read _shouldBeHidden.
      _quad.bl.vertices = _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = Vec3();
      _shouldBeHidden = true;
    } else {
      _shouldBeHidden = false;
      // Only a sprite parent below the batch is composed; a parent that is the batch node or not a
      // sprite gives this node's own node-to-parent transform.
      if (!_parent || _parent == _batchNode || !parentSprite) {
        _transformToBatch = getNodeToParentTransform();
      } else {
        _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
      }
      setQuadVerticesFromBatchTransform();
    }
    if (_textureAtlas) _textureAtlas->updateQuad(&_quad, _atlasIndex);
    _recursiveDirty = false;
    setDirty(false);
  }
  Node::updateTransform();
}

bool Sprite::adoptInBatch(Node* child) {
  if (!canAdopt(child)) return false;
  // Unbatched, any node canAdopt accepts is taken; batched, a sprite is also appended to the batch
  // and the reorder mark goes up the sprite ancestors.
  if (!_batchNode) return true;
  auto* sprite = dynamic_cast<Sprite*>(child);
  if (!sprite) {
    log("Sprite::addChild: a sprite inside a batch node takes only sprites as children");
    return false;
  }
  _batchNode->appendChild(sprite);
  if (!_reorderChildDirty) setReorderChildDirtyRecursively();
  return true;
}

void Sprite::addChild(Node* child, int localZOrder, int tag) {
  if (adoptInBatch(child)) Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name) {
  if (adoptInBatch(child)) Node::addChild(child, localZOrder, name);
}

void Sprite::removeChild(Node* child, bool cleanup) {
  if (_batchNode && child && _children.contains(child)) {
    if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
  }
  Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
  if (_batchNode) {
    for (Node* child : _children) {
      if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
    }
  }
  Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int localZOrder) {
  if (!child) return;
  // The first reorder since the last sort marks the ancestors and asks the batch to reorder.
  if (_batchNode && !_reorderChildDirty) {
    setReorderChildDirtyRecursively();
    _batchNode->reorderBatch(true);
  }
  Node::reorderChild(child, localZOrder);
}

void Sprite::sortAllChildren() {
  if (!_reorderChildDirty) return;
  // Sorted only when marked; batched, each child's own sort runs too, so the sprite subtree is
  // ordered for the batch.
  std::sort(_children.begin(), _children.end(), nodeComparisonLess);
  if (_batchNode) {
    for (Node* child : _children) child->sortAllChildren();
  }
  _reorderChildDirty = false;
}

}  // namespace kite
