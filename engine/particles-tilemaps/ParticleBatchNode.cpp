/*
 * Draws quad particle systems that share one texture atlas with a single batch command. Each child
 * owns a contiguous quad range that starts at its atlas index, and the ranges follow child order.
 * Every insertion, removal, resize or reorder therefore shifts quads in the atlas and renumbers
 * the ranges through updateAllAtlasIndexes. makeRoom grows the atlas when more quads are needed.
 * visit skips the children, which write their own quads, and draw submits the whole atlas.
 */
#include "particles-tilemaps/ParticleBatchNode.h"

#include <new>

#include "app/Director.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

// Unchecked cast that relies on addChildAt admitting only ParticleSystemQuad children.
ParticleSystem* systemOf(Node* child) { return static_cast<ParticleSystem*>(child); }

// Compares only the source and destination factors.
bool sameBlend(const BlendFunc& a, const BlendFunc& b) { return a.src == b.src && a.dst == b.dst; }

}  // namespace

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
  auto* node = new (std::nothrow) ParticleBatchNode();
  if (!node) return nullptr;
  if (!node->initWithTexture(texture, capacity)) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

ParticleBatchNode* ParticleBatchNode::create(const std::string& imageFile, int capacity) {
  auto* node = new (std::nothrow) ParticleBatchNode();
  if (!node) return nullptr;
  if (!node->initWithFile(imageFile, capacity)) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

ParticleBatchNode::ParticleBatchNode() = default;

ParticleBatchNode::~ParticleBatchNode() {
  // Children that outlive the node draw by themselves again.
  for (Node* child : _children) systemOf(child)->setBatchNode(nullptr);
  KT_SAFE_RELEASE(_textureAtlas);
}

bool ParticleBatchNode::initWithTexture(Texture2D* texture, int capacity) {
  // A refused capacity leaves any earlier atlas untouched.
  if (capacity < 0 || capacity > TextureAtlas::MAX_CAPACITY) {
    log("ParticleBatchNode: capacity %d is outside 0..%lld; refused", capacity,
        static_cast<long long>(TextureAtlas::MAX_CAPACITY));
    return false;
  }
  auto* atlas = new (std::nothrow) TextureAtlas();
  if (!atlas || !atlas->initWithTexture(texture, capacity)) {
    delete atlas;
    log("ParticleBatchNode: no atlas of %d quads", capacity);
    return false;
  }
  // Releases an atlas from an earlier init before taking ownership of the new one.
  KT_SAFE_RELEASE(_textureAtlas);
  _textureAtlas = atlas;
  _children.reserve(capacity);
  _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  // Sets the position-texture-colour shader for the batch draw.
  setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
  return true;
}

bool ParticleBatchNode::initWithFile(const std::string& imageFile, int capacity) {
  return initWithTexture(Director::getInstance()->getTextureCache()->addImage(imageFile), capacity);
}

// The tag overload passes setTag true so the tag is applied. The name overload passes false so the
// name is applied instead.
void ParticleBatchNode::addChild(Node* child, int zOrder, int tag) { addChildAt(child, zOrder, tag, "", true); }

void ParticleBatchNode::addChild(Node* child, int zOrder, const std::string& name) {
  addChildAt(child, zOrder, INVALID_TAG, name, false);
}

void ParticleBatchNode::addChildAt(Node* child, int zOrder, int tag, const std::string& name, bool setTag) {
  if (!canAdopt(child)) return;
  auto* system = dynamic_cast<ParticleSystemQuad*>(child);
  if (!system) {
    log("ParticleBatchNode::addChild: only quad particle systems are taken");
    return;
  }
  // Room for the child's whole capacity is made before it joins the children. A refusal here
  // leaves both the children and the atlas unchanged.
  if (!makeRoom(system->getTotalParticles())) return;
  // The first child's blend function becomes the node's blend function.
  if (_children.empty()) setBlendFunc(system->getBlendFunc());

  // Inserts after every child whose z is at most zOrder, so children with equal z keep their
  // insertion order. For example, z orders [0,1,1,3] with zOrder 1 give pos 3.
  ssize_t pos = 0;
  while (pos < _children.size() && _children.at(pos)->getLocalZOrder() <= zOrder) ++pos;
  _children.insert(pos, child);
  if (setTag)
    child->setTag(tag);
  else
    child->setName(name);
  child->setLocalZOrder(zOrder);
  child->setParent(this);
  if (_running) {
    child->onEnter();
    if (_isTransitionFinished) child->onEnterTransitionDidFinish();
  }
  // The new range starts where the previous child's range ends, and the first child starts at 0.
  // For example, a previous child at index 10 with 50 particles gives 60.
  int atlasIndex = 0;
  if (pos > 0) {
    ParticleSystem* previous = systemOf(_children.at(pos - 1));
    atlasIndex = previous->getAtlasIndex() + previous->getTotalParticles();
  }
  insertChild(system, atlasIndex);
  system->setBatchNode(this);
}

// Fails on a negative count or when the total would pass MAX_CAPACITY. For example, 400 quads in
// an atlas of capacity 500 with a count of 150 need 550, so the atlas grows to 550 and quads 400
// to 549 are filled empty.
bool ParticleBatchNode::makeRoom(int count) {
  if (!_textureAtlas) return false;
  const ssize_t needed = _textureAtlas->getTotalQuads() + count;
  if (count < 0 || needed > TextureAtlas::MAX_CAPACITY) {
    log("ParticleBatchNode: %d more quads do not fit the atlas's %lld; refused", count,
        static_cast<long long>(TextureAtlas::MAX_CAPACITY));
    return false;
  }
  // Spare capacity already covers the request, so nothing changes.
  if (needed <= _textureAtlas->getCapacity()) return true;
  if (!_textureAtlas->resizeCapacity(needed)) {
    log("ParticleBatchNode: the atlas cannot grow to %lld quads", static_cast<long long>(needed));
    return false;
  }
  _textureAtlas->fillWithEmptyQuadsFromIndex(needed - count, count);
  return true;
}

void ParticleBatchNode::insertChild(ParticleSystem* system, int index) {
  if (!system || !_textureAtlas) return;
  // An index equal to the quad total appends after the last range.
  if (index < 0 || index > _textureAtlas->getTotalQuads()) {
    log("ParticleBatchNode::insertChild: index %d is outside 0..%lld; refused", index,
        static_cast<long long>(_textureAtlas->getTotalQuads()));
    return;
  }
  const int count = system->getTotalParticles();
  if (!makeRoom(count)) return;
  system->setAtlasIndex(index);
  // Quads from the index onward move up by count to open a gap for the new range. Appending needs
  // no move.
  if (index < _textureAtlas->getTotalQuads()) _textureAtlas->moveQuadsFromIndex(index, index + count);
  _textureAtlas->increaseTotalQuadsWith(count);
  // Renumbering makes every child's atlas index match its place in child order again.
  updateAllAtlasIndexes();
}

// First checks that the child's current range lies inside the atlas. Growing shifts the quads
// behind the range up by the difference and empties the opened quads. Shrinking removes the tail
// of the range and empties as many quads at the atlas end. For example, start 10, old 50 and count
// 70 move quads from 60 to 80 and empty quads 60 to 79.
bool ParticleBatchNode::resizeChildRange(ParticleSystem* system, int count) {
  if (!_textureAtlas || !system || _children.getIndex(system) < 0) {
    log("ParticleBatchNode: only a child's range can be resized");
    return false;
  }
  const int old = system->getTotalParticles();
  const int start = system->getAtlasIndex();
  if (count < 0 || start < 0 || start + old > _textureAtlas->getTotalQuads()) {
    log("ParticleBatchNode: the range at %d of %d quads is not in the atlas", start, old);
    return false;
  }
  if (count > old) {
    if (!makeRoom(count - old)) return false;
    _textureAtlas->moveQuadsFromIndex(start + old, start + count);
    _textureAtlas->increaseTotalQuadsWith(count - old);
    _textureAtlas->fillWithEmptyQuadsFromIndex(start + old, count - old);
  } else if (count < old) {
    _textureAtlas->removeQuadsAtIndex(start + count, old - count);
    _textureAtlas->fillWithEmptyQuadsFromIndex(_textureAtlas->getTotalQuads(), old - count);
  }
  // Counts this system's range as count, because its own particle total is not changed here.
  int index = 0;
  for (Node* child : _children) {
    ParticleSystem* s = systemOf(child);
    s->setAtlasIndex(index);
    index += s == system ? count : s->getTotalParticles();
  }
  return true;
}

void ParticleBatchNode::updateAllAtlasIndexes() {
  int index = 0;
  for (Node* child : _children) {
    ParticleSystem* system = systemOf(child);
    system->setAtlasIndex(index);
    index += system->getTotalParticles();
  }
}

// Ignores null and non-child nodes. The child's quads are removed, and the same number of empty
// quads is filled at the atlas end. The child is then detached so it draws by itself, and the
// remaining ranges are renumbered.
void ParticleBatchNode::removeChild(Node* child, bool cleanup) {
  if (!child || _children.getIndex(child) < 0) return;
  ParticleSystem* system = systemOf(child);
  if (_textureAtlas) {
    _textureAtlas->removeQuadsAtIndex(system->getAtlasIndex(), system->getTotalParticles());
    _textureAtlas->fillWithEmptyQuadsFromIndex(_textureAtlas->getTotalQuads(), system->getTotalParticles());
  }
  system->setBatchNode(nullptr);
  Node::removeChild(child, cleanup);
  updateAllAtlasIndexes();
}

void ParticleBatchNode::removeChildAtIndex(int index, bool cleanup) {
  // On an empty node the logged upper bound reads -1.
  if (index < 0 || index >= _children.size()) {
    log("ParticleBatchNode::removeChildAtIndex: index %d is outside 0..%lld; refused", index,
        static_cast<long long>(_children.size()) - 1);
    return;
  }
  removeChild(_children.at(index), cleanup);
}

// Every child is detached before the base removal, and the atlas is emptied afterward.
void ParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
  for (Node* child : _children) systemOf(child)->setBatchNode(nullptr);
  Node::removeAllChildrenWithCleanup(cleanup);
  if (_textureAtlas) _textureAtlas->removeAllQuads();
}

// An unchanged z does nothing. The new position counts the children whose z is at most zOrder.
// When the child moves toward the end, its own slot was counted, so the count drops by one. For
// example, z orders [0,2,5] with the first child moving to z 3 give a count of 2, minus 1, which
// is 1.
void ParticleBatchNode::reorderChild(Node* child, int zOrder) {
  if (!child || zOrder == child->getLocalZOrder()) return;
  const ssize_t oldPos = _children.getIndex(child);
  if (oldPos < 0) return;
  ssize_t newPos = 0;
  while (newPos < _children.size() && _children.at(newPos)->getLocalZOrder() <= zOrder) ++newPos;
  if (oldPos < newPos) --newPos;
  if (oldPos != newPos) {
    // The retain keeps the child alive while erase drops the vector's reference.
    child->retain();
    _children.erase(_children.begin() + oldPos);
    _children.insert(newPos, child);
    child->release();
    ParticleSystem* system = systemOf(child);
    // The old index is read before renumbering, and the child's quads then move from it to the new
    // index.
    const int oldIndex = system->getAtlasIndex();
    updateAllAtlasIndexes();
    if (_textureAtlas)
      _textureAtlas->moveQuadsFromIndex(oldIndex, system->getTotalParticles(), system->getAtlasIndex());
    // Rewrites the child's quads immediately at their new place.
    system->updateWithNoTime();
  }
  child->setLocalZOrder(zOrder);
}

// Zeroes x and y on all four corners so the quad covers no area. Texture coordinates and colour
// are left as they were.
void ParticleBatchNode::disableParticle(int quadIndex) {
  if (!_textureAtlas || quadIndex < 0 || quadIndex >= _textureAtlas->getTotalQuads()) {
    log("ParticleBatchNode::disableParticle: quad %d is outside the atlas; refused", quadIndex);
    return;
  }
  V3F_C4B_T2F_Quad& quad = _textureAtlas->getQuads()[quadIndex];
  for (V3F_C4B_T2F* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
    v->vertices.x = 0.0f;
    v->vertices.y = 0.0f;
  }
}

void ParticleBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // The children are never visited: they write into the atlas.
  if (_visible) visitAlone(renderer, parentTransform, parentFlags);
}

void ParticleBatchNode::draw(Renderer* renderer, const Mat4&, uint32_t flags) {
  // Without a texture (an image that did not load) nothing is drawn.
  if (!renderer || !_textureAtlas || _textureAtlas->getTotalQuads() == 0 || !_textureAtlas->getTexture()) return;
  // One command covers every quad, using the node's blend function, shader and transform.
  _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, _modelViewTransform, flags);
  renderer->addCommand(&_batchCommand);
}

Texture2D* ParticleBatchNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

// A texture without premultiplied alpha switches the default premultiplied blend to
// non-premultiplied. Any other blend is kept.
void ParticleBatchNode::setTexture(Texture2D* texture) {
  if (!_textureAtlas) return;
  _textureAtlas->setTexture(texture);
  if (texture && !texture->hasPremultipliedAlpha() && sameBlend(_blendFunc, BlendFunc::ALPHA_PREMULTIPLIED))
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

// The new atlas is retained before the old one is released. Passing the current atlas again does
// nothing.
void ParticleBatchNode::setTextureAtlas(TextureAtlas* atlas) {
  if (!atlas) {
    log("ParticleBatchNode::setTextureAtlas: a null atlas is refused; the children write into the current one");
    return;
  }
  if (atlas == _textureAtlas) return;
  atlas->retain();
  KT_SAFE_RELEASE(_textureAtlas);
  _textureAtlas = atlas;
}

}  // namespace kite
