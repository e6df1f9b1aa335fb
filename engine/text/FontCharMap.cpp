/*
 * Builds a fixed-grid font from one image. The create overloads resolve a property list or a file
 * name to a texture. createFontAtlas then cuts that texture into equal cells and gives each cell
 * the next character code. The texture comes from the texture cache and becomes page 0 of the
 * atlas; the font has no kerning.
 */
#include "text/FontCharMap.h"

#include <new>

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Value.h"
#include "nodes/CharMapFile.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "text/FontAtlas.h"

namespace kite {

namespace {
constexpr int kLastCode = 0xFFFF;
}  // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile) {
  CharMapFile description;
  if (!readCharMapFile(plistFile, description)) return nullptr;
  return create(description.imagePath, description.itemWidth, description.itemHeight, description.firstChar);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(charMapFile);
  if (!texture) return nullptr;
  return create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
  if (!texture) return nullptr;
  auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startCharMap);
  if (font) font->autorelease();
  return font;
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
    : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight) {}

int* FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const {
  // There is no kerning table, so only the length is reported.
  outNumLetters = static_cast<int>(text.length());
  return nullptr;
}

FontAtlas* FontCharMap::createFontAtlas() {
  auto* atlas = new (std::nothrow) FontAtlas(*this);
  if (!atlas) return nullptr;
  // The cell sizes are checked before they are used to divide the texture size.
  if (_itemWidth <= 0 || _itemHeight <= 0) {
    log("FontCharMap: cells of %d x %d pixels cannot hold glyphs", _itemWidth, _itemHeight);
    atlas->release();
    return nullptr;
  }
  const Size size = _texture->getContentSizeInPixels();
  // Partial cells are dropped: a 256-pixel-high image with 24-pixel cells gives 10 rows.
  const int rows = static_cast<int>(size.height / static_cast<float>(_itemHeight));
  const int columns = static_cast<int>(size.width / static_cast<float>(_itemWidth));
  // One letter per cell, its codes counting up from the first character:
  // all of them must be 16-bit codes.
  const int64_t lastCode = int64_t(_mapStartChar) + int64_t(rows) * columns - 1;
  if (_mapStartChar < 0 || _mapStartChar > kLastCode || lastCode > kLastCode) {
    log("FontCharMap: %d x %d cells from character %d leave the codes 0 to %d", columns, rows, _mapStartChar,
        kLastCode);
    atlas->release();
    return nullptr;
  }
  atlas->setLineHeight(static_cast<float>(_itemHeight));

  const float scale = Director::getInstance()->getContentScaleFactor();
  FontLetterDefinition letter;
  // Width and height are in points, while xAdvance stays in pixels, as the definition fields are
  // laid out.
  letter.width = static_cast<float>(_itemWidth) / scale;
  letter.height = static_cast<float>(_itemHeight) / scale;
  letter.offsetX = 0;
  letter.offsetY = 0;
  letter.textureID = 0;
  letter.validDefinition = true;
  letter.xAdvance = _itemWidth;

  int code = _mapStartChar;
  // Codes are assigned row by row: the first cell of row 1 gets the start code plus the column
  // count.
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      letter.u = static_cast<float>(_itemWidth * column) / scale;
      letter.v = static_cast<float>(_itemHeight * row) / scale;
      atlas->addLetterDefinition(static_cast<char16_t>(code), letter);
      ++code;
    }
  }
  // addTexture retains the texture for the atlas.
  atlas->addTexture(_texture, 0);
  return atlas;
}

}  // namespace kite
