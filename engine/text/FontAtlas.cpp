/*
 * Builds and owns the glyph pages of one font and the per-character definitions that point into
 * them. For a FreeType font, the constructor sets up a page buffer in memory and an empty first
 * texture. prepareLetterDefinitions then maps new characters to glyph codes with conversionTable,
 * draws each glyph into the buffer at a moving cursor, and uploads only the rows it changed
 * through uploadRows. When a page fills, the buffer is cleared and reused for the next texture
 * slot, so only the newest page is ever written. The FontCharMap and FontFNT atlases fill their
 * definitions and textures themselves through addLetterDefinition and addTexture.
 */
#include "text/FontAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Log.h"
#include "renderer/Texture2D.h"
#include "text/FontFreeType.h"

namespace kite {

const int FontAtlas::CacheTextureWidth = 512;
const int FontAtlas::CacheTextureHeight = 512;
const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__kt_PURGE_FONTATLAS";
const char* const FontAtlas::CMD_RESET_FONTATLAS = "__kt_RESET_FONTATLAS";

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

}  // namespace

// Every kind of font is retained, but only a FreeType font gets a page buffer and a first texture;
// other atlases have no page data, so prepareLetterDefinitions refuses them.
FontAtlas::FontAtlas(Font& font) : _font(&font) {
  _font->retain();
  _fontFreeType = dynamic_cast<FontFreeType*>(_font);
  if (!_fontFreeType) return;

  _lineHeight = static_cast<float>(_font->getFontMaxHeight());
  _fontAscender = _fontFreeType->getFontAscender();
  _letterEdgeExtend = FontFreeType::LetterEdgeExtend;
  // A distance field needs room for the spread on both sides of the glyph, hence twice the spread.
  if (_fontFreeType->isDistanceFieldEnabled()) _letterPadding = 2 * FontFreeType::DistanceMapSpread;
  int bytesPerPixel = 1;
  const float outline = _fontFreeType->getOutlineSize();
  // An outline widens each line by the outline size at top and bottom, and it needs a second byte
  // per pixel, so AI88 replaces A8.
  if (outline > 0) {
    _lineHeight += 2 * outline;
    bytesPerPixel = 2;
    _pixelFormat = PixelFormat::AI88;
  }
  // A page is 512 x 512 pixels: 262144 bytes for A8 or 524288 for AI88. calloc leaves the buffer
  // zeroed, so the first page starts empty.
  _currentPageDataSize = CacheTextureWidth * CacheTextureHeight * bytesPerPixel;
  _currentPageData = static_cast<unsigned char*>(calloc(_currentPageDataSize, 1));
  if (!_currentPageData) {
    log("FontAtlas: no memory for a glyph page of %s", _fontFreeType->getFontName().c_str());
    _currentPageDataSize = 0;
    return;
  }
  addPage(0);
}

FontAtlas::~FontAtlas() {
  _font->release();
  relaseTextures();
  free(_currentPageData);
  // The converter is opened only by conversionTable, on the first GB2312 request, so it may never
  // exist.
  if (_iconv != kNoConverter) iconv_close(_iconv);
}

// The texture is filled from the current page buffer, so the buffer must be cleared before a fresh
// page is asked for.
bool FontAtlas::addPage(int slot) {
  auto* texture = new (std::nothrow) Texture2D();
  if (!texture) return false;
  if (_antialiasEnabled)
    texture->setAntiAliasTexParameters();
  else
    texture->setAliasTexParameters();
  if (!texture->initWithData(_currentPageData, _currentPageDataSize, _pixelFormat, CacheTextureWidth,
                             CacheTextureHeight, Size(CacheTextureWidth, CacheTextureHeight))) {
    log("FontAtlas: glyph page %d cannot be created", slot);
    texture->release();
    return false;
  }
  addTexture(texture, slot);
  texture->release();  // the atlas holds the only reference
  return true;
}

void FontAtlas::relaseTextures() {
  for (auto& page : _atlasTextures) page.second->release();
  _atlasTextures.clear();
}

void FontAtlas::addLetterDefinition(char16_t utf16Char, const FontLetterDefinition& letterDefinition) {
  // The high byte of a character picks one of 256 lazily made pages and the low byte picks a slot;
  // U+4E2D goes to page 0x4E, slot 0x2D.
  std::unique_ptr<LetterPage>& page = _letterPages[utf16Char >> 8];
  if (!page) page.reset(new LetterPage());
  const unsigned slot = utf16Char & 0xFF;
  // Only the first definition of a character counts; a later one replaces it without changing the
  // count.
  if (!page->defined[slot]) ++_letterCount;
  page->defined[slot] = true;
  page->letters[slot] = letterDefinition;
}

bool FontAtlas::getLetterDefinitionForChar(char16_t utf16Char, FontLetterDefinition& letterDefinition) {
  const FontLetterDefinition* found = findLetterDefinition(utf16Char);
  if (!found) return false;
  // The definition is copied even when it is invalid, so callers still get its advance.
  letterDefinition = *found;
  return letterDefinition.validDefinition;
}

void FontAtlas::addTexture(Texture2D* texture, int slot) {
  if (!texture) return;
  // The new texture is retained before the old one is released, which keeps a texture alive when
  // it replaces itself in the same slot.
  texture->retain();
  auto found = _atlasTextures.find(slot);
  if (found != _atlasTextures.end()) {
    found->second->release();
    found->second = texture;
  } else {
    _atlasTextures[slot] = texture;
  }
}

Texture2D* FontAtlas::getTexture(int slot) {
  auto found = _atlasTextures.find(slot);
  return found == _atlasTextures.end() ? nullptr : found->second;
}

void FontAtlas::purgeTexturesAtlas() {
  // Atlases with at most one page, and atlases of fonts other than FreeType, are left as they are.
  if (!_fontFreeType || _atlasTextures.size() <= 1) return;
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  if (!dispatcher) return;
  // The first event may destroy this atlas; the second uses the address only.
  void* identity = this;
  dispatcher->dispatchCustomEvent(CMD_PURGE_FONTATLAS, identity);
  dispatcher->dispatchCustomEvent(CMD_RESET_FONTATLAS, identity);
}

void FontAtlas::conversionTable(const std::u16string& newChars, CodeTable& table) {
  switch (_fontFreeType->getEncoding()) {
    case FT_ENCODING_UNICODE:
      // Unicode fonts use the character itself as the glyph code.
      for (char16_t c : newChars) table.emplace(c, static_cast<unsigned short>(c));
      break;
    case FT_ENCODING_GB2312: {
      // Each character becomes two bytes, low byte first, as the little-endian UTF-16 input of the
      // converter expects.
      const size_t length = newChars.size() * 2;
      std::vector<char> input(length);
      for (size_t i = 0; i < newChars.size(); ++i) {
        input[2 * i] = static_cast<char>(newChars[i] & 0xFF);
        input[2 * i + 1] = static_cast<char>(newChars[i] >> 8);
      }
      std::vector<unsigned char> output(length, 0);
      // The converter is opened at most once. After a failure, the flag stops every later attempt,
      // and the output stays all zero.
      if (!_iconvTried) {
        _iconvTried = true;
        _iconv = iconv_open("gb2312", "utf-16le");
        if (_iconv == kNoConverter) log("FontAtlas: no converter from UTF-16 to GB2312");
      }
      if (_iconv != kNoConverter) {
        char* in = input.data();
        size_t inLeft = length;
        char* out = reinterpret_cast<char*>(output.data());
        // The output gets as many bytes as the input, since GB2312 writes one or two bytes per
        // character.
        size_t outLeft = length;
        iconv(_iconv, &in, &inLeft, &out, &outLeft);
        iconv(_iconv, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
      }
      // The cursor walks the converted bytes. Characters up to 0xFF take one byte; the others take
      // two, read high byte first, so bytes 0xD6 0xD0 give 0xD6D0. Without a converter these codes
      // come out as 0. A repeated character still moves the cursor, though emplace keeps its first
      // code.
      size_t cursor = 0;
      for (char16_t c : newChars) {
        if (c <= 0xFF) {
          table.emplace(c, static_cast<unsigned short>(c));
          cursor += 1;
        } else {
          table.emplace(c, static_cast<unsigned short>((output[cursor] << 8) | output[cursor + 1]));
          cursor += 2;
        }
      }
      break;
    }
    // Any other encoding gives an empty table, so prepareLetterDefinitions renders nothing and
    // returns false.
    default:
      break;
  }
}

void FontAtlas::uploadRows(int startRow, int rows) {
  Texture2D* page = getTexture(_currentPage);
  // The count is clamped to the page bottom, so an upload starting at row 500 covers at most 12
  // rows.
  rows = std::min(rows, CacheTextureHeight - startRow);
  if (!page || rows <= 0) return;
  // One row is the page width times the bytes per pixel, for example 1024 bytes for AI88.
  const int rowBytes = _currentPageDataSize / CacheTextureHeight;
  page->updateWithData(_currentPageData + startRow * rowBytes, 0, startRow, CacheTextureWidth, rows);
}

bool FontAtlas::prepareLetterDefinitions(const std::u16string& utf16String) {
  if (!_fontFreeType || !_currentPageData) return false;

  std::u16string newChars;
  // With no definitions yet, every character is new and the lookups are skipped. Otherwise, any
  // character with a definition, even an invalid one, is not rendered again.
  if (_letterCount == 0) {
    newChars = utf16String;
  } else {
    for (char16_t c : utf16String)
      if (!findLetterDefinition(c)) newChars.push_back(c);
  }
  CodeTable table;
  conversionTable(newChars, table);
  // This happens when every character is already known or the encoding is not handled.
  if (table.empty()) return false;

  const float scale = Director::getInstance()->getContentScaleFactor();
  const int padding = _letterPadding;
  const int extend = _letterEdgeExtend;
  const float width = static_cast<float>(CacheTextureWidth);
  const float height = static_cast<float>(CacheTextureHeight);
  // This is the first row the call may change; only rows from here down are uploaded.
  int startY = static_cast<int>(_currentPageOrigY);

  for (const auto& entry : table) {
    FontLetterDefinition definition;
    long bitmapWidth = 0, bitmapHeight = 0;
    Rect rect;
    int advance = 0;
    unsigned char* bitmap = _fontFreeType->getGlyphBitmap(entry.second, bitmapWidth, bitmapHeight, rect, advance);
    if (bitmap && bitmapWidth > 0 && bitmapHeight > 0) {
      definition.validDefinition = true;
      // Padding and edge extend enlarge the cell, and the offsets shift by half of each. With
      // padding 4 and extend 2, a 10-pixel-wide box at x = -1 gives width 16 and offsetX 2.
      definition.width = rect.size.width + padding + extend;
      definition.height = rect.size.height + padding + extend;
      definition.offsetX = rect.origin.x + padding / 2 + extend / 2;
      definition.offsetY = _fontAscender + rect.origin.y - padding / 2 - extend / 2;

      // What the font writes may be a pixel larger than the box it reports.
      const float extentWidth = std::max(static_cast<float>(bitmapWidth), rect.size.width) + padding + extend;
      const float extentHeight = std::max(static_cast<float>(bitmapHeight), rect.size.height) + padding + extend;
      // A cell that would pass the right edge starts a new row, placed below the tallest cell of
      // the current row.
      const bool newRow = _currentPageOrigX + extentWidth > width;
      if (newRow) {
        _currentPageOrigY += _currLineHeight;
        _currLineHeight = 0;
        _currentPageOrigX = 0;
      }
      // A full page, or a cell that would run past its bottom, moves on to a new page.
      if ((newRow && _currentPageOrigY + _lineHeight >= height) ||
          _currentPageOrigY + extentHeight > height) {
        // The changed rows of the old page are uploaded before the buffer is cleared for reuse; in
        // the other order they would be lost.
        uploadRows(startY, CacheTextureHeight - startY);
        _currentPageOrigX = 0;
        _currentPageOrigY = 0;
        _currLineHeight = 0;
        memset(_currentPageData, 0, _currentPageDataSize);
        ++_currentPage;
        // addPage uploads the cleared buffer as the new, empty texture.
        if (!addPage(_currentPage)) {
          // The last page stays full, so later glyphs try for a new one again.
          --_currentPage;
          _currentPageOrigY = height;
          if (_fontFreeType->getOutlineSize() > 0) free(bitmap);
          // The remaining characters of the table get no definition here, so a later call treats
          // them as new.
          return true;
        }
        // The new page is written from its top, so the final upload starts there.
        startY = 0;
      }
      // The row is as tall as its tallest cell, whether the box or the bitmap decides it.
      const int cellHeight = static_cast<int>(extentHeight) + 1;
      if (cellHeight > _currLineHeight) _currLineHeight = cellHeight;

      // The glyph is drawn at the cursor, moved by half the edge extend, so it sits inside its
      // cell.
      _fontFreeType->renderCharAt(_currentPageData, static_cast<int>(_currentPageOrigX) + extend / 2,
                                  static_cast<int>(_currentPageOrigY) + extend / 2, bitmap, bitmapWidth,
                                  bitmapHeight);

      // u and v are taken in pixels before the cursor moves on by the cell width plus a one-pixel
      // gap. Then all four values are turned into points: with a scale of 2, u = 100 becomes 50.
      definition.u = _currentPageOrigX;
      definition.v = _currentPageOrigY;
      definition.textureID = _currentPage;
      _currentPageOrigX += definition.width + 1;
      definition.u /= scale;
      definition.v /= scale;
      definition.width /= scale;
      definition.height /= scale;
    } else {
      // An empty bitmap is still a valid letter when it advances the pen; the cursor moves on by
      // one pixel either way.
      definition.validDefinition = advance != 0;
      _currentPageOrigX += 1;
    }
    definition.xAdvance = advance;
    addLetterDefinition(entry.first, definition);
  }

  // The upload covers startY down to the bottom of the current row, and at least one line height.
  // For example, startY 0, a cursor row of 40, lineHeight 20 and a row height of 24 give 64 rows.
  const int touched = static_cast<int>(_currentPageOrigY) - startY +
                      std::max(static_cast<int>(_lineHeight), _currLineHeight);
  uploadRows(startY, touched);
  return true;
}

}  // namespace kite
