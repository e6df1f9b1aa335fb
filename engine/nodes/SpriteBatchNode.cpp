/*
 * Keeps a texture atlas whose quad i belongs to _descendants[i], the sprites of this node's
 * subtree, and draws them all with one batch command. Adding a child appends quads for the sprite
 * and its sprite children at the end and marks the order stale. On the next visit the children are
 * sorted, and updateAtlasIndex walks them in drawing order, swapping quads and entries into place.
 * Removal takes quads out and lowers the later indices by one. The quad-level helpers skip this
 * bookkeeping, so their callers must keep the two in step.
 */
#include "nodes/SpriteBatchNode.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Sprite.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

// Allocates without throwing and runs the given init. A failed init deletes the node; a successful
// one is autoreleased before it is returned.
template <typename Init>
SpriteBatchNode* makeBatch(Init init) {
  auto* batch = new (std::nothrow) SpriteBatchNode();
  if (batch && init(batch)) {
    batch->autorelease();
    return batch;
  }
  delete batch;
  return nullptr;
}

// (capacity + 1) * 4 / 3: 29 -> 40 -> 54.
ssize_t grownCapacity(ssize_t capacity) { return (capacity + 1) * 4 / 3; }

// The sprite and the sprites below it, walked without recursion.
ssize_t spritesIn(Sprite* top) {
  // Only sprites are counted and only their children are walked, so a non-sprite node hides its
  // whole subtree, just as appendChild gives quads only down sprite chains.
  ssize_t count = 0;
  std::vector<Node*> pending{top};
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    if (!dynamic_cast<Sprite*>(node)) continue;
    ++count;
    for (Node* child : node->getChildren()) pending.push_back(child);
  }
  return count;
}

}  // namespace

SpriteBatchNode* SpriteBatchNode::create(const std::string& filename, ssize_t capacity) {
  return makeBatch([&](SpriteBatchNode* b) { return b->initWithFile(filename, capacity); });
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity) {
  return makeBatch([&](SpriteBatchNode* b) { return b->initWithTexture(texture, capacity); });
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() {
  // Sprites that outlive the batch must not keep pointing at it.
  for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
  KT_SAFE_RELEASE(_textureAtlas);
}

bool SpriteBatchNode::init() {
  auto* texture = new (std::nothrow) Texture2D();
  if (!texture) return false;
  texture->autorelease();
  return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithFile(const std::string& filename, ssize_t capacity) {
  TextureCache* cache = Director::getInstance()->getTextureCache();
  Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
  if (!texture) {
    log("SpriteBatchNode: no texture from \"%s\"", filename.c_str());
    return false;
  }
  return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity) {
  // A negative capacity fails, while zero falls to the default below, so create(file, 0) asks for
  // 29 quads.
  if (!texture || capacity < 0) {
    log("SpriteBatchNode: a batch needs a texture and a capacity of 0 or more");
    return false;
  }
  _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                : BlendFunc::ALPHA_NON_PREMULTIPLIED;
  // Example: 0 becomes 29, and 20000 is cut to 16384; later growth may still take the atlas past
  // that.
  if (capacity == 0) capacity = DEFAULT_CAPACITY;
  // Room to start with; the atlas grows as sprites come.
  capacity = std::min<ssize_t>(capacity, MAX_INITIAL_CAPACITY);
  auto* atlas = new (std::nothrow) TextureAtlas();
  if (!atlas || !atlas->initWithTexture(texture, capacity)) {
    delete atlas;
    return false;
  }
  // The previous atlas is dropped only after the new one is ready, so a failed re-init leaves the
  // old atlas in place.
  KT_SAFE_RELEASE(_textureAtlas);
  _textureAtlas = atlas;
  updateBlendFunc();
  _children.reserve(capacity);
  _descendants.reserve(static_cast<size_t>(capacity));
  setGLProgramState(
      GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
  return true;
}

Texture2D* SpriteBatchNode::getTexture() const {
  return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
  if (!_textureAtlas) return;
  _textureAtlas->setTexture(texture);
  updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc() {
  Texture2D* texture = getTexture();
  if (texture && texture->hasPremultipliedAlpha()) {
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setOpacityModifyRGB(true);
  } else {
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setOpacityModifyRGB(false);
  }
}

void SpriteBatchNode::setTextureAtlas(TextureAtlas* textureAtlas) {
  if (!textureAtlas) {
    log("SpriteBatchNode::setTextureAtlas: a null atlas is refused; the sprites write into the current one");
    return;
  }
  if (textureAtlas == _textureAtlas) return;
  KT_SAFE_RETAIN(textureAtlas);
  KT_SAFE_RELEASE(_textureAtlas);
  _textureAtlas = textureAtlas;
}

// ---------------------------------------------------------------- children

Sprite* SpriteBatchNode::acceptedChild(Node* child) {
  if (!canAdopt(child)) return nullptr;
  auto* sprite = dynamic_cast<Sprite*>(child);
  if (!sprite) {
    log("SpriteBatchNode::addChild: a batch node takes only sprites as children");
    return nullptr;
  }
  // Example: 100 quads held plus a sprite with two sprite children gives 103, which is checked
  // against TextureAtlas::MAX_CAPACITY.
  const ssize_t held = _textureAtlas ? _textureAtlas->getTotalQuads() : 0;
  const ssize_t more = spritesIn(sprite);
  if (held + more > TextureAtlas::MAX_CAPACITY) {
    log("SpriteBatchNode::addChild: the sprite's %lld quads do not fit the %lld the batch holds at most (%lld "
        "held); refused",
        static_cast<long long>(more), static_cast<long long>(TextureAtlas::MAX_CAPACITY),
        static_cast<long long>(held));
    return nullptr;
  }
  return sprite;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
  Sprite* sprite = acceptedChild(child);
  if (!sprite) return;
  // The sprite joins the children first, and then its subtree gets quads at the end of the atlas.
  // The drawing order waits for the next sortAllChildren.
  Node::addChild(child, localZOrder, tag);
  appendChild(sprite);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
  Sprite* sprite = acceptedChild(child);
  if (!sprite) return;
  Node::addChild(child, localZOrder, name);
  appendChild(sprite);
}

bool SpriteBatchNode::growAtlas() {
  if (!_textureAtlas) {
    log("SpriteBatchNode: no texture atlas (the node was not initialised)");
    return false;
  }
  const ssize_t capacity = _textureAtlas->getCapacity();
  if (capacity >= TextureAtlas::MAX_CAPACITY) {
    log("SpriteBatchNode: the atlas holds its most quads (%lld)", static_cast<long long>(capacity));
    return false;
  }
  // Clamping lets the last step stop exactly at TextureAtlas::MAX_CAPACITY. A failed resize is
  // passed on as false.
  return _textureAtlas->resizeCapacity(std::min<ssize_t>(grownCapacity(capacity), TextureAtlas::MAX_CAPACITY));
}

void SpriteBatchNode::increaseAtlasCapacity() { growAtlas(); }

void SpriteBatchNode::appendChild(Sprite* sprite) {
  if (!sprite || !_textureAtlas) return;
  // Marks the order stale so the next visit moves the appended quads to their drawing positions.
  _reorderChildDirty = true;
  sprite->setBatchNode(this);
  sprite->setDirty(true);
  if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity()) growAtlas();

  _descendants.push_back(sprite);
  // With three descendants the new sprite becomes the fourth and gets index 3, keeping element i
  // matched to quad i.
  const auto index = static_cast<ssize_t>(_descendants.size()) - 1;
  sprite->setAtlasIndex(index);
  V3F_C4B_T2F_Quad quad = sprite->getQuad();
  _textureAtlas->insertQuad(&quad, index);

  // Sprite children are appended after their parent, so a parent with two sprite children takes
  // three consecutive quads until the next sort.
  for (Node* child : sprite->getChildren()) {
    if (auto* childSprite = dynamic_cast<Sprite*>(child)) appendChild(childSprite);
  }
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
  // A sprite another batch draws has no quad here.
  if (!sprite || sprite->getBatchNode() != this) return;
  const ssize_t atlasIndex = sprite->getAtlasIndex();
  if (_textureAtlas && atlasIndex >= 0 && atlasIndex < _textureAtlas->getTotalQuads()) {
    _textureAtlas->removeQuadAtIndex(atlasIndex);
  }
  sprite->setBatchNode(nullptr);

  // Later quads slid down one when this quad went, so the sprites after it get their index lowered
  // to match. For example, removing 2 of 5 turns 3 and 4 into 2 and 3.
  auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
  if (it != _descendants.end()) {
    for (auto later = it + 1; later != _descendants.end(); ++later) {
      (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
    }
    _descendants.erase(it);
  }

  // The children are still linked to this batch, and their indices were already lowered above, so
  // each is removed in turn.
  for (Node* child : sprite->getChildren()) {
    if (auto* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
  }
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
  if (!child || !_children.contains(child)) return;
  // The quads go while the sprite is still a child, before the base class removes it.
  if (auto* sprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(sprite);
  Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeChildAtIndex(ssize_t index, bool cleanup) {
  if (index < 0 || index >= _children.size()) {
    log("SpriteBatchNode::removeChildAtIndex: no child at %zd", index);
    return;
  }
  removeChild(_children.at(index), cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
  // Every descendant is unlinked first, grandchildren included; then the list and the atlas are
  // emptied together so both stay matched at zero.
  for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
  Node::removeAllChildrenWithCleanup(cleanup);
  _descendants.clear();
  if (_textureAtlas) _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
  if (!child || localZOrder == child->getLocalZOrder()) return;
  Node::reorderChild(child, localZOrder);
}

// ------------------------------------------------------------- re-indexing

void SpriteBatchNode::sortAllChildren() {
  if (!_reorderChildDirty) return;
  std::sort(_children.begin(), _children.end(), nodeComparisonLess);
  if (!_children.empty()) {
    // Each child orders its own children first, because updateAtlasIndex reads their z order in
    // sequence.
    for (Node* child : _children) child->sortAllChildren();
    // Indices restart at 0 and each sprite in drawing order takes the next one, so afterwards
    // element i of _descendants again draws as quad i.
    ssize_t index = 0;
    for (Node* child : _children) {
      if (auto* sprite = dynamic_cast<Sprite*>(child)) updateAtlasIndex(sprite, &index);
    }
  }
  _reorderChildDirty = false;
}

void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* index) {
  if (!sprite || !index) return;
  bool placed = false;
  // Gives the sprite the next index and, if its quad sits elsewhere, swaps it with the quad in
  // that slot.
  auto place = [&]() {
    const ssize_t old = sprite->getAtlasIndex();
    sprite->setAtlasIndex(*index);
    if (old != *index) swap(old, *index);
    ++*index;
    placed = true;
  };

  const Vector<Node*>& children = sprite->getChildren();
  if (children.empty()) {
    place();
    return;
  }
  // Children are sorted, so a non-negative first child means none goes below the parent, and the
  // parent is placed first.
  if (children.at(0)->getLocalZOrder() >= 0) place();
  for (Node* child : children) {
    // Otherwise the parent goes just before its first child with z 0 or more. Example: leaf
    // children with z -1 and 2, starting at 5, give the -1 child 5, the parent 6 and the 2 child
    // 7.
    if (!placed && child->getLocalZOrder() >= 0) place();
    if (auto* childSprite = dynamic_cast<Sprite*>(child)) updateAtlasIndex(childSprite, index);
  }
  if (!placed) place();
}

void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex) {
  const auto count = static_cast<ssize_t>(_descendants.size());
  if (!_textureAtlas || oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count ||
      oldIndex >= _textureAtlas->getTotalQuads() || newIndex >= _textureAtlas->getTotalQuads()) {
    log("SpriteBatchNode::swap: indices %zd and %zd outside the %zd quads", oldIndex, newIndex, count);
    return;
  }
  V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
  std::swap(quads[oldIndex], quads[newIndex]);
  // The sprite at the target slot moves to the old one. The sprite moving into the target must
  // already have its index set by the caller, as place does.
  _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
  std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

// ------------------------------------------------------- quad-level helpers

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index) {
  // The quads are packed: an index past them would only grow the atlas.
  if (!sprite || !_textureAtlas || index < 0 || index > _textureAtlas->getTotalQuads()) {
    log("SpriteBatchNode::insertQuadFromSprite: needs a sprite, an atlas and an index from 0 to the quads held (%lld)",
        static_cast<long long>(_textureAtlas ? _textureAtlas->getTotalQuads() : 0));
    return;
  }
  // Grows only when full, and a failed growth leaves the sprite untouched. _descendants is not
  // updated here.
  if (_textureAtlas->getCapacity() == _textureAtlas->getTotalQuads() && !growAtlas()) return;
  sprite->setBatchNode(this);
  sprite->setAtlasIndex(index);
  V3F_C4B_T2F_Quad quad = sprite->getQuad();
  _textureAtlas->insertQuad(&quad, index);
  sprite->setDirty(true);
  sprite->updateTransform();
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int tag) {
  if (!canAdopt(child)) return this;
  // z doubles as the atlas index, and the sprite goes before the first entry indexed z or more;
  // indices 0, 1, 3 with z 2 give 0, 1, 2, 3. No quad is added.
  child->setAtlasIndex(z);
  auto it = std::find_if(_descendants.begin(), _descendants.end(),
                         [z](Sprite* d) { return d->getAtlasIndex() >= z; });
  _descendants.insert(it, child);
  Node::addChild(child, z, tag);
  // Clears the flag so the next visit keeps these indices instead of re-sorting.
  _reorderChildDirty = false;
  return this;
}

ssize_t SpriteBatchNode::rebuildIndexInOrder(Node* parent, ssize_t index) {
  if (!parent) return index;
  const Vector<Node*>& children = parent->getChildren();
  // Example: the batch holding sprite A with children B (z -1) and C (z 1), starting at 0, gives B
  // 0, A 1 and C 2, and returns 3.
  for (Node* child : children) {
    if (child->getLocalZOrder() < 0) index = rebuildIndexInOrder(child, index);
  }
  if (parent != this) {
    if (auto* sprite = dynamic_cast<Sprite*>(parent)) sprite->setAtlasIndex(index);
    ++index;
  }
  for (Node* child : children) {
    if (child->getLocalZOrder() >= 0) index = rebuildIndexInOrder(child, index);
  }
  return index;
}

ssize_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite) {
  while (sprite && !sprite->getChildren().empty()) {
    auto* last = dynamic_cast<Sprite*>(sprite->getChildren().back());
    if (!last) break;
    sprite = last;
  }
  return sprite ? sprite->getAtlasIndex() : -1;
}

ssize_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite) {
  while (sprite && !sprite->getChildren().empty()) {
    auto* first = dynamic_cast<Sprite*>(sprite->getChildren().front());
    if (!first) break;
    sprite = first;
  }
  return sprite ? sprite->getAtlasIndex() : -1;
}

ssize_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int z) {
  Node* parent = sprite ? sprite->getParent() : nullptr;
  if (!parent) return 0;
  const Vector<Node*>& siblings = parent->getChildren();
  const ssize_t position = siblings.getIndex(sprite);
  auto* prev = position > 0 ? dynamic_cast<Sprite*>(siblings.at(position - 1)) : nullptr;

  // Directly under the batch, the first child starts at 0, and a later one follows the deepest
  // last sprite below its previous sibling.
  if (parent == this) return position <= 0 ? 0 : highestAtlasIndexInChild(prev) + 1;
  auto* parentSprite = dynamic_cast<Sprite*>(parent);
  const ssize_t parentIndex = parentSprite ? parentSprite->getAtlasIndex() : -1;
  if (position <= 0) return z < 0 ? parentIndex : parentIndex + 1;
  // A previous sibling on the same side of zero is followed. Crossing from negative to
  // non-negative puts the sprite right after the parent.
  if (prev && (prev->getLocalZOrder() < 0) == (z < 0)) return highestAtlasIndexInChild(prev) + 1;
  return parentIndex + 1;
}

// ----------------------------------------------------------------- drawing

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  sortAllChildren();
  visitAlone(renderer, parentTransform, parentFlags);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!renderer || !_textureAtlas || _textureAtlas->getTotalQuads() == 0) return;
  for (Node* child : _children) {
    // Children are not visited, so bodies move them here.
    if (child->getPhysicsBody()) child->updateTransformFromPhysics(transform, flags);
    child->updateTransform();
  }
  // The command is a member, so the pointer given to the renderer outlives this call. It is
  // refilled each frame with the current atlas, blend and transform.
  _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
  renderer->addCommand(&_batchCommand);
}

std::string SpriteBatchNode::getDescription() const {
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "<SpriteBatchNode | tag = %d>", _tag);
  return buffer;
}

}  // namespace kite
