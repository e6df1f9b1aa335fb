/*
 * Opens a font file through FreeType at one pixel size and turns its glyphs into bitmaps for a
 * font atlas. createFontObject loads the file's bytes into a cache shared by every font of the
 * same name, opens a memory face on them, picks a character map and sets the size. getGlyphBitmap
 * renders one glyph; with an outline it merges the stroked border from getGlyphBitmapWithOutline
 * and the glyph into two-byte pixels, and renderCharAt then copies that result into an atlas page.
 * The FreeType library is shared: each open face and stroker counts as a user, and
 * shutdownFreeType waits until that count is zero.
 */
#include "text/FontFreeType.h"

#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>

#include "app/Director.h"
#include "foundation/Data.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "foundation/Utils.h"
#include "text/DistanceMap.h"
#include "text/FontAtlas.h"
#include "text/ftf/FtfModule.h"

namespace kite {

FT_Library FontFreeType::_FTlibrary = nullptr;
bool FontFreeType::_FTInitialized = false;
const char* FontFreeType::_glyphNEHE = "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~ ";
// Both strings are UTF-8; createFontAtlas converts the chosen one to UTF-16 before the atlas
// prepares its letters.
const char* FontFreeType::_glyphASCII = "\"!#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~¡¢£¤¥¦§¨©ª«¬­®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþ ";

namespace {

// Bytes of one font file and the number of fonts holding them; the destructor erases the entry
// when the count drops to 0.
struct DataRef {
  Data data;
  int referenceCount = 0;
};

// Keyed by the font name exactly as passed, so the same file at several sizes shares one copy of
// its bytes.
std::unordered_map<std::string, DataRef> s_cacheFontData;

// Faces and strokers alive; the library is closed only when this is 0.
int s_libraryUsers = 0;
// Set when shutdown is asked for while faces or strokers remain; getFTLibrary clears it so a
// library handed out again is not closed by a later libraryUserGone.
bool s_shutdownPending = false;

float contentScale() { return Director::getInstance()->getContentScaleFactor(); }

}  // namespace

// A failed FT_Init_FreeType leaves _FTInitialized false and returns null, so the next call tries
// again.
FT_Library FontFreeType::getFTLibrary() {
  if (!_FTInitialized) {
    if (FT_Init_FreeType(&_FTlibrary) != 0) return nullptr;
    _FTInitialized = true;
  }
  s_shutdownPending = false;
  return _FTlibrary;
}

void FontFreeType::shutdownFreeType() {
  if (!_FTInitialized) return;
  if (s_libraryUsers > 0) {
    log("FontFreeType: %d face(s) still open, FreeType is closed when the last one goes", s_libraryUsers);
    s_shutdownPending = true;
    return;
  }
  FT_Done_FreeType(_FTlibrary);
  _FTlibrary = nullptr;
  _FTInitialized = false;
}

// Called once for each face or stroker that was counted in s_libraryUsers; the last one to go runs
// a shutdown that was put off.
void FontFreeType::libraryUserGone() {
  --s_libraryUsers;
  if (s_libraryUsers == 0 && s_shutdownPending) {
    s_shutdownPending = false;
    shutdownFreeType();
  }
}

// Callers pass sizes that already include padding; with a PageSide of 512, a 512-pixel side fits
// and 513 does not.
bool FontFreeType::glyphFitsPage(long width, long height) {
  if (width <= PageSide && height <= PageSide) return true;
  log("FontFreeType: a glyph of %ld x %ld pixels does not fit a %d x %d page", width, height, PageSide,
      PageSide);
  return false;
}

int FontFreeType::getSharedDataCount(const std::string& fontName) {
  auto it = s_cacheFontData.find(fontName);
  return it == s_cacheFontData.end() ? 0 : it->second.referenceCount;
}

// On failure delete runs the destructor, which undoes whatever createFontObject got through: the
// shared-data count, and the face if one was opened.
FontFreeType* FontFreeType::create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline) {
  auto* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, outline);
  if (!font) return nullptr;
  font->_usedGlyphs = glyphs;
  if (glyphs == GlyphCollection::CUSTOM && customGlyphs) font->_customGlyphs = customGlyphs;
  if (!font->createFontObject(fontName, fontSize)) {
    delete font;
    return nullptr;
  }
  return font;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _distanceFieldEnabled(distanceFieldEnabled) {
  if (outline > 0) {
    // Outlined glyphs are two bytes per pixel; a distance field cannot be made of them.
    _distanceFieldEnabled = false;
    _outlineSize = outline * contentScale();
    FT_Library library = getFTLibrary();
    if (library && FT_Stroker_New(library, &_stroker) == 0) {
      ++s_libraryUsers;
      // The stroker radius is in 26.6 fixed point: an outline of 2 at content scale 2 gives 4
      // pixels, passed as 256.
      FT_Stroker_Set(_stroker, utils::truncateToInt32(_outlineSize * 64.0), FT_STROKER_LINECAP_ROUND,
                     FT_STROKER_LINEJOIN_ROUND, 0);
    } else {
      _stroker = nullptr;
    }
  }
}

// The face is closed before the shared bytes can be erased, because a FreeType memory face reads
// from its buffer for as long as it is open.
FontFreeType::~FontFreeType() {
  if (_stroker) {
    FT_Stroker_Done(_stroker);
    libraryUserGone();
  }
  if (_fontRef) {
    FT_Done_Face(_fontRef);
    libraryUserGone();
  }
  if (_holdsData) {
    auto it = s_cacheFontData.find(_fontName);
    if (it != s_cacheFontData.end() && --it->second.referenceCount <= 0) s_cacheFontData.erase(it);
  }
}

bool FontFreeType::createFontObject(const std::string& fontName, int fontSize) {
  _fontName = fontName;
  // The count is raised before anything can fail, and _holdsData is set, so the destructor always
  // takes back exactly this one reference.
  DataRef& shared = s_cacheFontData[fontName];
  ++shared.referenceCount;
  _holdsData = true;
  // Only the first holder reads the file; while an entry that failed to load is still held, later
  // fonts of that name find null data and fail too.
  if (shared.referenceCount == 1) shared.data = FileUtils::getInstance()->getDataFromFile(fontName);
  if (shared.data.isNull()) return false;

  FT_Library library = getFTLibrary();
  if (!library) return false;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, shared.data.getBytes(), static_cast<FT_Long>(shared.data.getSize()), 0,
                         &face) != 0)
    return false;
  ++s_libraryUsers;
  // Stored before the checks below, so a later failure still leaves the face to be closed by the
  // destructor.
  _fontRef = face;
  if (ftf_load_face(face) != 0) return false;

  // Without a Unicode map the first charmap with a real encoding is used, and _encoding records
  // which one it was.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    FT_Encoding found = FT_ENCODING_NONE;
    for (int i = 0; i < face->num_charmaps; ++i) {
      if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
        found = face->charmaps[i]->encoding;
        break;
      }
    }
    if (found == FT_ENCODING_NONE) return false;
    _encoding = found;
    if (FT_Select_Charmap(face, _encoding) != 0) return false;
  }

  // 26.6 fixed point; a size that does not fit is refused.
  const double size = static_cast<double>(fontSize) * 64.0 * contentScale();
  if (!(size >= 0.0 && size <= static_cast<double>(std::numeric_limits<int>::max()))) {
    log("FontFreeType: font size %d is out of range", fontSize);
    return false;
  }
  // Example: size 20 at content scale 2 gives 20 * 64 * 2 = 2560, that is 40 whole pixels in 26.6.
  const auto charSize = static_cast<FT_F26Dot6>(size);
  if (ftf_set_char_size(face, charSize, charSize, 72, 72) != 0) return false;

  // Metrics are 26.6; shifting by 6 keeps whole pixels, so 3008 becomes 47.
  _lineHeight = static_cast<int>(face->size->metrics.height >> 6);
  return true;
}

FontAtlas* FontFreeType::createFontAtlas() {
  // Later calls return the same atlas and release nothing more.
  if (_fontAtlas) return _fontAtlas;
  auto* atlas = new (std::nothrow) FontAtlas(*this);
  if (!atlas || !atlas->getTexture(0)) {
    log("FontFreeType: no font atlas can be made for %s", _fontName.c_str());
    if (atlas) atlas->release();
    // After a null return this font has been released, so the caller must not use it again.
    release();
    return nullptr;
  }
  _fontAtlas = atlas;
  const char* glyphs = nullptr;
  switch (_usedGlyphs) {
    case GlyphCollection::NEHE: glyphs = _glyphNEHE; break;
    case GlyphCollection::ASCII: glyphs = _glyphASCII; break;
    case GlyphCollection::CUSTOM: glyphs = _customGlyphs.c_str(); break;
    // DYNAMIC prepares no letters in advance.
    case GlyphCollection::DYNAMIC: break;
  }
  std::u16string utf16;
  if (glyphs && StringUtils::UTF8ToUTF16(glyphs, utf16)) atlas->prepareLetterDefinitions(utf16);
  // The reference this font was created with passes to the atlas.
  release();
  return atlas;
}

int FontFreeType::getFontAscender() const {
  return _fontRef ? static_cast<int>(_fontRef->size->metrics.ascender >> 6) : 0;
}

unsigned char* FontFreeType::getGlyphBitmap(unsigned short code, long& outWidth, long& outHeight,
                                            Rect& outRect, int& xAdvance) {
  // Zeroes the rect size and advance so callers see an empty glyph; outWidth and outHeight keep
  // whatever they already held.
  auto fail = [&]() -> unsigned char* {
    outRect.size.width = outRect.size.height = 0;
    xAdvance = 0;
    return nullptr;
  };
  if (!_fontRef) return fail();
  // A distance field is built from unhinted outlines.
  const FT_Int32 flags = _distanceFieldEnabled ? (FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT)
                                               : (FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT);
  if (ftf_load_char(_fontRef, code, flags) != 0) return fail();

  FT_GlyphSlot slot = _fontRef->glyph;
  const FT_Glyph_Metrics& metrics = slot->metrics;
  outRect.origin.x = static_cast<float>(metrics.horiBearingX >> 6);
  // Negated so the origin is the glyph's top relative to the baseline with y growing down: a
  // bearing of 12 pixels gives -12.
  outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
  outRect.size.width = static_cast<float>(metrics.width >> 6);
  outRect.size.height = static_cast<float>(metrics.height >> 6);
  xAdvance = static_cast<int>(metrics.horiAdvance >> 6);

  // Plain 8-bit rows are read in place; other layouts are repacked first.
  const FT_Bitmap& bitmap = slot->bitmap;
  outWidth = bitmap.width;
  outHeight = bitmap.rows;
  unsigned char* pixels = bitmap.buffer;
  // Such a bitmap is returned in place; the pointer then stays valid only until the next glyph is
  // loaded into the slot.
  const bool plainGrey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch == static_cast<int>(bitmap.width);
  if (!plainGrey && bitmap.buffer && outWidth > 0 && outHeight > 0) {
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
      log("FontFreeType: glyph %u of %s has an unsupported pixel mode", code, _fontName.c_str());
      return fail();
    }
    _glyphPixels.assign(outWidth * outHeight, 0);
    for (long y = 0; y < outHeight; ++y) {
      const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
      for (long x = 0; x < outWidth; ++x) {
        _glyphPixels[y * outWidth + x] = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY
                                             ? row[x]
                                             : ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      }
    }
    // _glyphPixels is reused by every call, so this pointer too is good only until the next call.
    pixels = _glyphPixels.data();
  }

  if (_outlineSize > 0 && pixels && outWidth > 0 && outHeight > 0) {
    // The coverage is copied because getGlyphBitmapWithOutline loads the glyph again, replacing
    // the slot bitmap that pixels may point to.
    auto* copy = static_cast<unsigned char*>(malloc(outWidth * outHeight));
    if (!copy) return fail();
    memcpy(copy, pixels, outWidth * outHeight);

    FT_BBox bbox;
    unsigned char* outline = getGlyphBitmapWithOutline(code, bbox);
    if (!outline) {
      free(copy);
      return fail();
    }

    // Glyph box in y-up pixels: with origin.y = -12 and height 15, maxY is 12 and minY is -3.
    const long glyphMinX = static_cast<long>(outRect.origin.x);
    const long glyphMaxX = glyphMinX + outWidth;
    const long glyphMaxY = static_cast<long>(-outRect.origin.y);
    const long glyphMinY = -outHeight - static_cast<long>(outRect.origin.y);

    const long outlineMinX = bbox.xMin >> 6;
    const long outlineMaxX = bbox.xMax >> 6;
    const long outlineMinY = bbox.yMin >> 6;
    const long outlineMaxY = bbox.yMax >> 6;
    const long outlineWidth = outlineMaxX - outlineMinX;
    const long outlineHeight = outlineMaxY - outlineMinY;

    // The blended cell is the union of both boxes: glyph x 1..9 and outline x -1..11 give
    // blendMinX -1 and blendWidth 12.
    const long blendMinX = std::min(glyphMinX, outlineMinX);
    const long blendMaxX = std::max(glyphMaxX, outlineMaxX);
    const long blendMinY = std::min(glyphMinY, outlineMinY);
    const long blendMaxY = std::max(glyphMaxY, outlineMaxY);
    const long blendWidth = blendMaxX - blendMinX;
    const long blendHeight = blendMaxY - blendMinY;

    outRect.origin.x = static_cast<float>(blendMinX);
    outRect.origin.y = static_cast<float>(static_cast<long>(_outlineSize) - blendMaxY);

    // Two bytes per pixel, outline coverage first and glyph coverage second; rows run from
    // blendMaxY downward, so a box whose top is lower starts at a later row.
    auto* blend = static_cast<unsigned char*>(calloc(blendWidth * blendHeight * 2, 1));
    if (!blend) {
      free(outline);
      free(copy);
      return fail();
    }
    for (long y = 0; y < outlineHeight; ++y) {
      const long row = blendMaxY - outlineMaxY + y;
      for (long x = 0; x < outlineWidth; ++x) {
        const long column = outlineMinX - blendMinX + x;
        blend[(row * blendWidth + column) * 2] = outline[y * outlineWidth + x];
      }
    }
    for (long y = 0; y < outHeight; ++y) {
      const long row = blendMaxY - glyphMaxY + y;
      for (long x = 0; x < outWidth; ++x) {
        const long column = glyphMinX - blendMinX + x;
        blend[(row * blendWidth + column) * 2 + 1] = copy[y * outWidth + x];
      }
    }

    outRect.size.width = static_cast<float>(blendWidth);
    outRect.size.height = static_cast<float>(blendHeight);
    outWidth = blendWidth;
    outHeight = blendHeight;
    free(outline);
    free(copy);
    pixels = blend;
  }

  // A distance map grows each side by DistanceMapSpread; a 40 x 40 glyph is checked as 40 + 6 + 2
  // = 48 pixels square.
  const long padding = _distanceFieldEnabled ? 2 * DistanceMapSpread : 0;
  if (!glyphFitsPage(outWidth + padding + LetterEdgeExtend, outHeight + padding + LetterEdgeExtend)) {
    // Only the outline path returns a malloc'ed buffer that the caller would own, so only that one
    // is freed here.
    if (_outlineSize > 0 && pixels) free(pixels);
    return fail();
  }
  return pixels;
}

unsigned char* FontFreeType::getGlyphBitmapWithOutline(unsigned short code, FT_BBox& bbox) {
  if (!_fontRef || !_stroker) return nullptr;
  if (ftf_load_char(_fontRef, code, FT_LOAD_NO_BITMAP) != 0) return nullptr;
  if (_fontRef->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(_fontRef->glyph, &glyph) != 0) return nullptr;

  unsigned char* result = nullptr;
  // Inside flag 0 keeps the border on the outside of the contour, and destroy flag 1 replaces
  // glyph with the stroked copy.
  FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1);
  if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    // Grid-fitted, so the box edges are whole pixels and the widths below lose nothing to the
    // shift.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
    const long width = (bbox.xMax - bbox.xMin) >> 6;
    const long rows = (bbox.yMax - bbox.yMin) >> 6;
    // An outline larger than an atlas page is refused before its bitmap is made.
    if (!glyphFitsPage(width, rows)) {
      FT_Done_Glyph(glyph);
      return nullptr;
    }
    // At least one byte is allocated, so an empty stroke still yields a buffer instead of null.
    result = static_cast<unsigned char*>(calloc(width * rows > 0 ? width * rows : 1, 1));

    FT_Bitmap target;
    memset(&target, 0, sizeof(target));
    target.buffer = result;
    target.width = static_cast<unsigned int>(width);
    target.rows = static_cast<unsigned int>(rows);
    target.pitch = static_cast<int>(width);
    target.num_grays = 256;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;

    FT_Raster_Params params;
    memset(&params, 0, sizeof(params));
    params.source = outline;
    params.target = &target;
    params.flags = FT_RASTER_FLAG_AA;
    // Moving the box's lower-left corner to the origin makes the outline land inside the target
    // bitmap.
    FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
    FT_Outline_Render(_FTlibrary, outline, &params);
  }
  FT_Done_Glyph(glyph);
  return result;
}

void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long width,
                                long height) {
  if (!dest || !bitmap) return;
  const long spread = _distanceFieldEnabled ? 2 * DistanceMapSpread : 0;
  // The spread is included because a distance map is written 2 * DistanceMapSpread wider and
  // taller than the glyph.
  if (posX < 0 || posY < 0 || posX + width + spread > PageSide || posY + height + spread > PageSide) {
    log("FontFreeType: a glyph of %ld x %ld pixels at (%d, %d) runs past the page", width, height, posX, posY);
    // Distance field and outline are never both set (the constructor clears the first), so this is
    // the owned two-byte buffer.
    if (_outlineSize > 0 && !_distanceFieldEnabled) free(bitmap);
    return;
  }
  if (_distanceFieldEnabled) {
    unsigned char* map = makeDistanceMap(bitmap, width, height);
    const long mapWidth = width + 2 * DistanceMapSpread;
    const long mapHeight = height + 2 * DistanceMapSpread;
    for (long r = 0; r < mapHeight; ++r)
      memcpy(dest + (posY + r) * PageSide + posX, map + r * mapWidth, mapWidth);
    free(map);
  } else if (_outlineSize > 0) {
    // Outline pages hold two bytes per pixel, so offsets double: position (10, 3) starts at (10 +
    // 3 * 512) * 2 = 3092.
    const long base = (posX + posY * PageSide) * 2;
    for (long y = 0; y < height; ++y) {
      for (long x = 0; x < width; ++x) {
        const long index = base + y * PageSide * 2 + x * 2;
        dest[index] = bitmap[(y * width + x) * 2];
        dest[index + 1] = bitmap[(y * width + x) * 2 + 1];
      }
    }
    free(bitmap);
  } else {
    for (long y = 0; y < height; ++y) memcpy(dest + posX + (posY + y) * PageSide, bitmap + y * width, width);
  }
}

// Entry i is the kerning between letters i - 1 and i, so entry 0 stays 0; the caller frees the
// array with delete[]. With no face, outNumLetters is left untouched.
int* FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const {
  if (!_fontRef) return nullptr;
  outNumLetters = static_cast<int>(text.length());
  if (outNumLetters == 0) return nullptr;
  auto* sizes = new (std::nothrow) int[outNumLetters]();
  if (!sizes) return nullptr;
  if (FT_HAS_KERNING(_fontRef) && outNumLetters > 1) {
    for (int i = 1; i < outNumLetters; ++i) sizes[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
  }
  return sizes;
}

int FontFreeType::getHorizontalKerningForChars(unsigned short first, unsigned short second) const {
  if (!_fontRef) return 0;
  if (first < kTabledChars && second < kTabledChars) {
    // The 128 x 128 table is allocated on first use; kNotAsked marks empty slots because 0 is a
    // real kerning.
    if (_tabledKernings.empty()) _tabledKernings.assign(kTabledChars * kTabledChars, kNotAsked);
    int& kept = _tabledKernings[first * kTabledChars + second];
    if (kept == kNotAsked) kept = kerningOfFace(first, second);
    return kept;
  }
  // Example: the pair (300, 65) gets the key 300 << 16 | 65 = 19660865.
  const uint32_t pair = uint32_t(first) << 16 | second;
  const auto kept = _kernings.find(pair);
  if (kept != _kernings.end()) return kept->second;
  // Clearing the whole map keeps its memory bounded; the dropped pairs are simply asked for again.
  if (_kernings.size() >= kKeptKernings) _kernings.clear();
  const int amount = kerningOfFace(first, second);
  _kernings.emplace(pair, amount);
  return amount;
}

int FontFreeType::kerningOfFace(unsigned short first, unsigned short second) const {
  ++_kerningLookups;
  // A character missing from the face maps to index 0; then the second lookup is skipped and the
  // kerning is 0.
  const FT_UInt firstIndex = FT_Get_Char_Index(_fontRef, first);
  const FT_UInt secondIndex = firstIndex ? FT_Get_Char_Index(_fontRef, second) : 0;
  FT_Vector kerning;
  if (secondIndex && FT_Get_Kerning(_fontRef, firstIndex, secondIndex, FT_KERNING_DEFAULT, &kerning) == 0)
    return static_cast<int>(kerning.x >> 6);
  return 0;
}

}  // namespace kite
