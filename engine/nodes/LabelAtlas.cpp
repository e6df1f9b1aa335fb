/*
 * Builds a text label from cells of a character-map image. Each byte of the string, minus a start
 * character, picks one cell. setString sizes the texture atlas, then updateAtlasValues fills one
 * quad per byte: texture coordinates from the cell's place in the image, and positions laid side
 * by side one item width apart. updateColor repaints the quads that are already written. The
 * initWithString forms all end in the texture form, which sets the start character before the
 * first setString so the first mapping uses it.
 */
#include "nodes/LabelAtlas.h"

#include <algorithm>
#include <new>

#include "app/Director.h"
#include "foundation/StringUtils.h"
#include "nodes/CharMapFile.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace kite {

// Returns an autoreleased label with no texture atlas; setString does nothing on it until an
// initWithString form succeeds.
LabelAtlas* LabelAtlas::create() {
  auto* label = new (std::nothrow) LabelAtlas();
  if (label) label->autorelease();
  return label;
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap) {
  // On a failed init the label is deleted, not autoreleased, and null is returned.
  auto* label = new (std::nothrow) LabelAtlas();
  if (label && label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) {
    label->autorelease();
    return label;
  }
  delete label;
  return nullptr;
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& fntFile) {
  auto* label = new (std::nothrow) LabelAtlas();
  if (label && label->initWithString(string, fntFile)) {
    label->autorelease();
    return label;
  }
  delete label;
  return nullptr;
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap) {
  // The texture comes from the shared cache, so labels naming the same image share one texture.
  Texture2D* texture = _director->getTextureCache()->addImage(charMapFile);
  return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap) {
  // The atlas is made with room for one quad per byte of the initial string.
  if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(string.size()))) return false;
  _mapStartChar = startCharMap;
  setString(string);
  return true;
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& fntFile) {
  CharMapFile description;
  if (!readCharMapFile(fntFile, description)) return false;
  const float scale = _director->getContentScaleFactor();
  // The file gives cell sizes in pixels; dividing by the content scale factor gives points, e.g.
  // 32 pixels at scale 2 is 16 points.
  const float pointsWide = static_cast<float>(description.itemWidth) / scale;
  const float pointsHigh = static_cast<float>(description.itemHeight) / scale;
  // Keeps only values in [0, 2^31), so the casts below to unsigned and then int keep the value;
  // NaN fails both comparisons, and a zero scale gives an infinite or NaN size, so both are
  // refused.
  auto fits = [](float points) { return points >= 0.0f && points < 2147483648.0f; };
  if (!fits(pointsWide) || !fits(pointsHigh)) {
    log("LabelAtlas: cells of %d x %d pixels at scale %g refused", description.itemWidth, description.itemHeight,
        static_cast<double>(scale));
    return false;
  }
  // The casts truncate fractional points, e.g. 33 pixels at scale 2 gives 16.
  const auto width = static_cast<unsigned int>(pointsWide);
  const auto height = static_cast<unsigned int>(pointsHigh);
  // Without its image the label has nothing to draw from.
  return initWithString(string, description.imagePath, static_cast<int>(width), static_cast<int>(height),
                        description.firstChar);
}

void LabelAtlas::setString(const std::string& label) {
  if (!_textureAtlas) return;
  // The atlas grows only when the string has more bytes than it holds quads; shorter strings reuse
  // the existing quads.
  const auto length = static_cast<ssize_t>(label.size());
  if (length > _textureAtlas->getTotalQuads()) _textureAtlas->resizeCapacity(length);
  _string = label;
  updateAtlasValues();
  // The width is one item width per byte, e.g. "123" with 16-point items is 48 by the item height.
  setContentSize(Size(static_cast<float>(length * _itemWidth), static_cast<float>(_itemHeight)));
  // Limits drawing to this string's quads even when the atlas still holds more from a longer
  // earlier string.
  _quadsToDraw = length;
}

void LabelAtlas::updateAtlasValues() {
  if (_itemsPerRow == 0 || !_textureAtlas) return;
  Texture2D* texture = _textureAtlas->getTexture();
  if (!texture) return;
  const auto length = static_cast<ssize_t>(_string.size());
  // The atlas may have failed to grow; only the quads it has are written.
  if (length > _textureAtlas->getCapacity()) return;
  const auto textureWide = static_cast<float>(texture->getPixelsWide());
  const auto textureHigh = static_cast<float>(texture->getPixelsHigh());
  // Texture coordinates are worked out in pixels, so item sizes in points are scaled up unless the
  // scale factor is ignored.
  const float scale = _ignoreContentScaleFactor ? 1.0f : _director->getContentScaleFactor();
  const float cellWide = static_cast<float>(_itemWidth) * scale;
  const float cellHigh = static_cast<float>(_itemHeight) * scale;

  V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
  const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
  const auto width = static_cast<float>(_itemWidth);
  const auto height = static_cast<float>(_itemHeight);
  for (ssize_t i = 0; i < length; ++i) {
    // The subtraction wraps modulo 256 through unsigned char; with start character '0' (48), '5'
    // (53) gives cell 5, and a byte below the start wraps to a high cell.
    const auto cell = static_cast<unsigned char>(static_cast<unsigned char>(_string[i]) - _mapStartChar);
    // With 10 items per row, cell 5 gives row 5 and column 0; row picks the horizontal offset and
    // column the vertical one.
    const int row = cell % _itemsPerRow;
    const int column = cell / _itemsPerRow;
    // E.g. 32-pixel cells in a 320-pixel-wide texture: cell row 5 gives left 0.5 and right 0.6.
    const float left = static_cast<float>(row) * cellWide / textureWide;
    const float right = left + cellWide / textureWide;
    const float top = static_cast<float>(column) * cellHigh / textureHigh;
    const float bottom = top + cellHigh / textureHigh;

    V3F_C4B_T2F_Quad& quad = quads[i];
    // The top texture coordinate goes on the top vertices, so the cell at the image's top edge (v
    // = 0) is drawn upright.
    quad.tl.texCoords = {left, top};
    quad.tr.texCoords = {right, top};
    quad.bl.texCoords = {left, bottom};
    quad.br.texCoords = {right, bottom};
    // Positions stay in points, unscaled; quad i starts at i item widths.
    const float x = static_cast<float>(i) * width;
    quad.bl.vertices = Vec3(x, 0, 0);
    quad.br.vertices = Vec3(x + width, 0, 0);
    quad.tl.vertices = Vec3(x, height, 0);
    quad.tr.vertices = Vec3(x + width, height, 0);
    quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
  }
  if (length > 0) {
    _textureAtlas->setDirty(true);
    const ssize_t total = _textureAtlas->getTotalQuads();
    // The total only grows here, so a shorter string leaves the extra quads in the atlas while the
    // quad draw count set in setString hides them.
    if (length > total) _textureAtlas->increaseTotalQuadsWith(length - total);
  }
}

void LabelAtlas::updateColor() {
  if (!_textureAtlas) return;
  Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
  // With opacity modifying RGB, colours are premultiplied, e.g. red 200 at opacity 128 gives 200 *
  // 128/255, stored as 100.
  if (_isOpacityModifyRGB) {
    const float alpha = _displayedOpacity / 255.0f;
    color.r = static_cast<uint8_t>(color.r * alpha);
    color.g = static_cast<uint8_t>(color.g * alpha);
    color.b = static_cast<uint8_t>(color.b * alpha);
  }
  V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
  // Stops at whichever is smaller, the string length or the quads the atlas holds.
  const auto length = std::min(static_cast<ssize_t>(_string.size()), _textureAtlas->getTotalQuads());
  for (ssize_t i = 0; i < length; ++i) {
    quads[i].bl.colors = quads[i].br.colors = quads[i].tl.colors = quads[i].tr.colors = color;
    _textureAtlas->updateQuad(&quads[i], i);
  }
}

std::string LabelAtlas::getDescription() const {
  return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", _tag, _string.c_str());
}

}  // namespace kite
