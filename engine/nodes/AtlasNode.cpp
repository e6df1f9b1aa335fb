/*
 * Draws cells of one texture through a TextureAtlas of quads. Initialisation wraps the texture in
 * a new atlas, counts how many cells of the given size fit per row and column, and picks the blend
 * function from whether the texture has premultiplied alpha. Each draw submits the first
 * _quadsToDraw quads, capped at the atlas capacity, as one batched command. When opacity modifies
 * RGB, the colour passed to Node is the requested colour scaled by opacity while getColor returns
 * the unscaled one.
 */
#include "nodes/AtlasNode.h"

#include <algorithm>
#include <new>

#include "app/Director.h"
#include "foundation/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace kite {

AtlasNode* AtlasNode::create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender) {
  auto* node = new (std::nothrow) AtlasNode();
  // A failed initialiser, including a missing texture, deletes the node and returns null.
  if (node && node->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender)) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

AtlasNode::AtlasNode() = default;

AtlasNode::~AtlasNode() {
  KT_SAFE_RELEASE(_textureAtlas);
}

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender) {
  // A failed load gives a null texture, which initWithTexture rejects.
  Texture2D* texture = _director->getTextureCache()->addImage(tile);
  return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender) {
  if (!texture) {
    log("AtlasNode: no texture to take %d x %d cells from", tileWidth, tileHeight);
    return false;
  }
  _itemWidth = tileWidth;
  _itemHeight = tileHeight;
  // These defaults are overwritten below by updateBlendFunc and updateOpacityModifyRGB according
  // to the texture.
  _colorUnmodified = Color3B::WHITE;
  _isOpacityModifyRGB = true;
  _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

  auto* atlas = new (std::nothrow) TextureAtlas();
  if (!atlas) return false;
  atlas->initWithTexture(texture, itemsToRender);
  KT_SAFE_RELEASE(_textureAtlas);
  _textureAtlas = atlas;

  // Must follow the atlas assignment: it reads the texture through the atlas.
  updateBlendFunc();
  updateOpacityModifyRGB();
  calculateMaxItems();
  _quadsToDraw = itemsToRender;
  setGLProgramState(
      GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
  return true;
}

void AtlasNode::calculateMaxItems() {
  Texture2D* texture = getTexture();
  // A missing texture or a non-positive cell size gives zero counts and avoids dividing by zero.
  if (!texture || _itemWidth <= 0 || _itemHeight <= 0) {
    _itemsPerColumn = _itemsPerRow = 0;
    return;
  }
  const Size size = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
  // Counts truncate: a 256 x 100 texture with 32 x 32 cells gives 3 per column and 8 per row.
  _itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
  _itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
}

void AtlasNode::updateBlendFunc() {
  Texture2D* texture = getTexture();
  if (texture && texture->hasPremultipliedAlpha()) {
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setOpacityModifyRGB(true);
  } else {
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setOpacityModifyRGB(false);
  }
}

void AtlasNode::updateOpacityModifyRGB() {
  Texture2D* texture = getTexture();
  _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

Texture2D* AtlasNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

void AtlasNode::setTexture(Texture2D* texture) {
  if (!_textureAtlas) return;
  _textureAtlas->setTexture(texture);
  // The blend mode follows the new texture; the per-row and per-column counts are not recomputed.
  updateBlendFunc();
  updateOpacityModifyRGB();
}

void AtlasNode::setTextureAtlas(TextureAtlas* textureAtlas) {
  if (textureAtlas == _textureAtlas) return;
  // Retained before the old atlas is released.
  KT_SAFE_RETAIN(textureAtlas);
  KT_SAFE_RELEASE(_textureAtlas);
  _textureAtlas = textureAtlas;
}

// In premultiplied mode the stored colour is the opacity-scaled one, so the unscaled colour is
// returned instead.
const Color3B& AtlasNode::getColor() const { return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor(); }

void AtlasNode::setColor(const Color3B& color) {
  _colorUnmodified = color;
  Color3B tmp = color;
  if (_isOpacityModifyRGB) {
    // Premultiplies by opacity: red 200 at opacity 128 gives 200 * 128 / 255 = 100 in integer
    // arithmetic.
    tmp.r = static_cast<uint8_t>(tmp.r * _displayedOpacity / 255);
    tmp.g = static_cast<uint8_t>(tmp.g * _displayedOpacity / 255);
    tmp.b = static_cast<uint8_t>(tmp.b * _displayedOpacity / 255);
  }
  Node::setColor(tmp);
}

void AtlasNode::setOpacity(uint8_t opacity) {
  Node::setOpacity(opacity);
  // The stored colour was scaled by the old opacity, so it is rescaled from the unscaled colour.
  if (_isOpacityModifyRGB) setColor(_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool isOpacityModifyRGB) {
  // Read under the old mode so the unscaled colour carries over, then reapplied with or without
  // scaling under the new one.
  const Color3B color = getColor();
  _isOpacityModifyRGB = isOpacityModifyRGB;
  setColor(color);
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!renderer || !_textureAtlas) return;
  Texture2D* texture = _textureAtlas->getTexture();
  // Texture name 0 is passed when the atlas has no texture; the quad count never exceeds the atlas
  // capacity.
  _quadCommands.add(renderer, _globalZOrder, texture ? texture->getName() : 0, _glProgramState, _blendFunc,
                    _textureAtlas->getQuads(), std::min(_quadsToDraw, _textureAtlas->getCapacity()), transform,
                    flags);
}

}  // namespace kite
