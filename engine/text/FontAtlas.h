// Glyph pages of one font and the letter definitions that point into them.
#pragma once

#include <sys/types.h>

#include <iconv.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/PixelFormat.h"
#include "foundation/Ref.h"

namespace kite {

class Font;
class FontFreeType;
class Texture2D;

struct FontLetterDefinition {
  float u = 0.0f;  // points
  float v = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float offsetX = 0.0f;  // pixels
  float offsetY = 0.0f;
  int textureID = 0;
  bool validDefinition = false;
  int xAdvance = 0;  // pixels
};

class FontAtlas : public Ref {
 public:
  static const int CacheTextureWidth;
  static const int CacheTextureHeight;
  static const char* const CMD_PURGE_FONTATLAS;
  static const char* const CMD_RESET_FONTATLAS;

  // Retains the font; a TrueType font also gets its first, empty page.
  explicit FontAtlas(Font& font);
  ~FontAtlas() override;

  void addLetterDefinition(char16_t utf16Char, const FontLetterDefinition& letterDefinition);
  // False when the character has no definition (out untouched), else its valid flag.
  bool getLetterDefinitionForChar(char16_t utf16Char, FontLetterDefinition& letterDefinition);
  // The character's definition, valid or not, or null when it has none.
  const FontLetterDefinition* findLetterDefinition(char16_t utf16Char) const {
    const LetterPage* page = _letterPages[utf16Char >> 8].get();
    if (!page) return nullptr;
    const unsigned slot = utf16Char & 0xFF;
    return page->defined[slot] ? &page->letters[slot] : nullptr;
  }

  void addTexture(Texture2D* texture, int slot);
  Texture2D* getTexture(int slot);
  size_t getTextureCount() const { return _atlasTextures.size(); }

  void setLineHeight(float newHeight) { _lineHeight = newHeight; }
  float getLineHeight() const { return _lineHeight; }

  // Renders the characters of the text that have no definition yet (TrueType
  // atlases only); false when nothing new was rendered.
  bool prepareLetterDefinitions(const std::u16string& utf16String);

  // Asks the labels of a TrueType atlas with more than one page to rebuild it.
  void purgeTexturesAtlas();
  void relaseTextures();

  Font* getFont() const { return _font; }

 private:
  using CodeTable = std::unordered_map<char16_t, unsigned short>;
  // The definitions of 256 consecutive characters; a label looks up every
  // letter of each text it is given, so the table is indexed, not hashed.
  struct LetterPage {
    FontLetterDefinition letters[256];
    bool defined[256] = {};
  };

  // The glyph code asked of the font for every character.
  void conversionTable(const std::u16string& newChars, CodeTable& table);
  // Creates the next empty page; false (with a log line) when GL refuses it.
  bool addPage(int slot);
  void uploadRows(int startRow, int rows);

  std::unordered_map<ssize_t, Texture2D*> _atlasTextures;
  std::unique_ptr<LetterPage> _letterPages[256];
  size_t _letterCount = 0;  // characters with a definition
  float _lineHeight = 0.0f;
  Font* _font = nullptr;
  FontFreeType* _fontFreeType = nullptr;
  iconv_t _iconv = reinterpret_cast<iconv_t>(-1);
  bool _iconvTried = false;

  int _currentPage = 0;
  unsigned char* _currentPageData = nullptr;
  int _currentPageDataSize = 0;
  float _currentPageOrigX = 0.0f;
  float _currentPageOrigY = 0.0f;
  int _letterPadding = 0;
  int _letterEdgeExtend = 0;
  int _fontAscender = 0;
  bool _antialiasEnabled = true;
  int _currLineHeight = 0;
  PixelFormat _pixelFormat = PixelFormat::A8;
};

}  // namespace kite
