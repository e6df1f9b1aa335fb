// A TrueType or OpenType font at one pixel size, opened through FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Geometry.h"
#include "text/Font.h"

namespace kite {

// The characters an atlas renders when it is created.
enum class GlyphCollection : int32_t { DYNAMIC, NEHE, ASCII, CUSTOM };

class FontFreeType : public Font {
 public:
  static const int DistanceMapSpread = 3;
  // Side in pixels of one atlas page; a glyph cell must fit in it.
  static const int PageSide = 512;
  // Pixels added around every glyph cell on a page.
  static const int LetterEdgeExtend = 2;

  static const char* _glyphNEHE;
  static const char* _glyphASCII;

  // A complete font with one reference (not autoreleased), or null.
  static FontFreeType* create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                              const char* customGlyphs, bool distanceFieldEnabled = false,
                              int outline = 0);
  // Closes the library now, or as soon as the last face that uses it is gone.
  static void shutdownFreeType();
  static bool isFreeTypeInitialized() { return _FTInitialized; }

  // False, with a log line, when a width x height glyph (padding included) is
  // larger than an atlas page.
  static bool glyphFitsPage(long width, long height);

  FontAtlas* createFontAtlas() override;
  int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
  int getFontMaxHeight() const override { return _lineHeight; }

  bool createFontObject(const std::string& fontName, int fontSize);

  // The glyph's coverage, outWidth x outHeight bytes (two bytes per pixel with
  // an outline, then owned by the caller), or null for a glyph it cannot show.
  unsigned char* getGlyphBitmap(unsigned short code, long& outWidth, long& outHeight, Rect& outRect,
                                int& xAdvance);
  // Owned buffer (free) of the stroked border's coverage, or null.
  unsigned char* getGlyphBitmapWithOutline(unsigned short code, FT_BBox& bbox);
  // Copies a glyph into a page buffer of PageSide x PageSide pixels.
  void renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long width, long height);

  // A pair's kerning is asked of FreeType once and kept: pairs of characters
  // below kTabledChars in a table, the others up to kKeptKernings pairs (then
  // those are dropped and kept anew).
  int getHorizontalKerningForChars(unsigned short first, unsigned short second) const;
  static constexpr unsigned kTabledChars = 128;
  // How many times FreeType was asked for a pair's kerning.
  long getKerningLookups() const { return _kerningLookups; }
  static constexpr size_t kKeptKernings = 65536;
  int getFontAscender() const;

  bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
  float getOutlineSize() const { return _outlineSize; }
  FT_Encoding getEncoding() const { return _encoding; }
  GlyphCollection getUsedGlyphs() const { return _usedGlyphs; }
  const std::string& getCustomGlyphs() const { return _customGlyphs; }
  const std::string& getFontName() const { return _fontName; }

  // Number of fonts sharing the bytes of a file (0 when none is loaded).
  static int getSharedDataCount(const std::string& fontName);

 protected:
  FontFreeType(bool distanceFieldEnabled, int outline);
  ~FontFreeType() override;

 private:
  static FT_Library getFTLibrary();
  static void libraryUserGone();

  static FT_Library _FTlibrary;
  static bool _FTInitialized;

  FT_Face _fontRef = nullptr;
  // The face's kerning of the pair, asked of FreeType.
  int kerningOfFace(unsigned short first, unsigned short second) const;

  mutable std::unordered_map<uint32_t, int> _kernings;  // first << 16 | second
  // first * kTabledChars + second; kNotAsked until asked.
  mutable std::vector<int> _tabledKernings;
  static constexpr int kNotAsked = std::numeric_limits<int>::min();
  mutable long _kerningLookups = 0;
  FT_Stroker _stroker = nullptr;
  FT_Encoding _encoding = FT_ENCODING_UNICODE;
  std::string _fontName;
  bool _distanceFieldEnabled = false;
  float _outlineSize = 0.0f;
  int _lineHeight = 0;
  FontAtlas* _fontAtlas = nullptr;
  GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
  std::string _customGlyphs;
  bool _holdsData = false;
  // Repacked glyph pixels when FreeType's bitmap is not plain 8-bit rows.
  std::vector<unsigned char> _glyphPixels;
};

}  // namespace kite
