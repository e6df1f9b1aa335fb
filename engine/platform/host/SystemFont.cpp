#include "platform/host/SystemFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <list>
#include <mutex>
#include <utility>

#include "foundation/StringUtils.h"

namespace kite::host {

const char* const SystemFont::DEFAULT_FAMILY = "DejaVu Sans";

namespace {

bool sameFamily(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Source-over of one colour at the given coverage onto a premultiplied pixel.
void blendPixel(unsigned char* pixel, const float color[4], unsigned char coverage) {
  const float alpha = color[3] * (coverage / 255.0f);
  if (alpha <= 0.0f) return;
  const float source[4] = {color[0] * alpha, color[1] * alpha, color[2] * alpha, alpha};
  for (int c = 0; c < 4; ++c) {
    const float value = source[c] * 255.0f + pixel[c] * (1.0f - alpha);
    pixel[c] = static_cast<unsigned char>(std::min(255.0f, value + 0.5f));
  }
}

}  // namespace

namespace {

// The fontconfig match of a family: a font of that family, else nothing.
std::string matchFontFile(const std::string& family) {
  if (family.empty() || !FcInit()) return {};
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return {};

  // fontconfig always offers some font; only one of the family asked for counts.
  std::string path;
  FcChar8* matchedFamily = nullptr;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
      sameFamily(reinterpret_cast<const char*>(matchedFamily), family) &&
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    path = reinterpret_cast<const char*>(file);
  FcPatternDestroy(match);
  return path;
}

// FreeType's library, freed after the last face made with it.
struct SharedLibrary {
  FT_Library library = nullptr;
  ~SharedLibrary() {
    if (library) FT_Done_FreeType(library);
  }
};

// One opened face at one size, shared by the fonts that use it.
struct SharedFace {
  std::shared_ptr<SharedLibrary> library;
  FT_Face face = nullptr;
  ~SharedFace() {
    if (face) FT_Done_Face(face);
  }
};

// The matches and faces of the recent families and sizes, most recent first,
// bounded; guarded by one mutex (FreeType's library is not thread-safe while
// faces are made or dropped).
class FontCache {
 public:
  static constexpr size_t kMaxMatches = 64;
  static constexpr size_t kMaxFaces = 16;

  std::string fontFile(const std::string& family) {
    std::lock_guard<std::mutex> lock(_mutex);
    return fontFileLocked(family);
  }

  std::shared_ptr<SharedFace> face(const std::string& family, float size, FT_Library* library) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto it = _faces.begin(); it != _faces.end(); ++it) {
      if (it->family != family || it->size != size) continue;
      _faces.splice(_faces.begin(), _faces, it);
      *library = _library->library;
      return _faces.front().face;
    }
    const std::string path = fontFileLocked(family);
    if (path.empty()) return nullptr;
    if (!_library) {
      auto made = std::make_shared<SharedLibrary>();
      if (FT_Init_FreeType(&made->library) != 0) {
        made->library = nullptr;
        return nullptr;
      }
      _library = std::move(made);
    }
    auto shared = std::make_shared<SharedFace>();
    shared->library = _library;
    // FreeType reads the file as it needs it.
    if (FT_New_Face(_library->library, path.c_str(), 0, &shared->face) != 0) {
      shared->face = nullptr;
      return nullptr;
    }
    const FT_F26Dot6 size26 = static_cast<FT_F26Dot6>(size * 64);
    if (FT_Set_Char_Size(shared->face, size26, size26, 72, 72) != 0) return nullptr;
    _faces.push_front({family, size, shared});
    if (_faces.size() > kMaxFaces) _faces.pop_back();
    *library = _library->library;
    return shared;
  }

  void clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _matches.clear();
    _faces.clear();
  }

 private:
  std::string fontFileLocked(const std::string& family) {
    for (auto it = _matches.begin(); it != _matches.end(); ++it) {
      if (it->first != family) continue;
      _matches.splice(_matches.begin(), _matches, it);
      return _matches.front().second;
    }
    _matches.emplace_front(family, matchFontFile(family));
    if (_matches.size() > kMaxMatches) _matches.pop_back();
    return _matches.front().second;
  }

  struct Entry {
    std::string family;
    float size;
    std::shared_ptr<SharedFace> face;
  };
  std::mutex _mutex;
  std::shared_ptr<SharedLibrary> _library;
  std::list<std::pair<std::string, std::string>> _matches;
  std::list<Entry> _faces;
};

FontCache& fontCache() {
  static FontCache cache;
  return cache;
}

}  // namespace

std::string SystemFont::findFontFile(const std::string& family) { return fontCache().fontFile(family); }

void SystemFont::forgetCachedFonts() { fontCache().clear(); }

SystemFont::~SystemFont() = default;

bool SystemFont::open(const std::string& family, float size) {
  if (!(size > 0.0f)) return false;
  FT_Library library = nullptr;
  std::shared_ptr<SharedFace> shared = fontCache().face(family, size, &library);
  if (!shared) return false;
  _face = shared->face;
  _library = library;
  _held = std::move(shared);
  return true;
}

int SystemFont::lineHeight() const {
  FT_Face face = static_cast<FT_Face>(_face);
  return static_cast<int>((face->size->metrics.height + 63) >> 6);
}

float SystemFont::kerningOf(char32_t previous, char32_t ch) const {
  FT_Face face = static_cast<FT_Face>(_face);
  if (!previous || !FT_HAS_KERNING(face)) return 0.0f;
  FT_Vector kerning;
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, previous), FT_Get_Char_Index(face, ch), FT_KERNING_DEFAULT,
                     &kerning) != 0)
    return 0.0f;
  return kerning.x / 64.0f;
}

float SystemFont::advanceOf(char32_t previous, char32_t ch) const {
  FT_Face face = static_cast<FT_Face>(_face);
  float advance = kerningOf(previous, ch);
  if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x / 64.0f;
  return advance;
}

float SystemFont::widthOf(const std::u32string& text) const {
  float width = 0.0f;
  for (size_t i = 0; i < text.size(); ++i) width += advanceOf(i ? text[i - 1] : 0, text[i]);
  return width;
}

std::vector<SystemFont::Line> SystemFont::layout(const std::u32string& text, float boxWidth) const {
  std::vector<Line> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(U'\n', start);
    if (end == std::u32string::npos) end = text.size();
    Line line;
    size_t lastBreak = std::u32string::npos;  // where the text after the last space starts
    for (size_t i = start; i < end; ++i) {
      const char32_t ch = text[i];
      const char32_t previous = line.text.empty() ? 0 : line.text.back();
      const float advance = advanceOf(previous, ch);
      if (ch != U' ' && !line.text.empty() && line.width + advance > boxWidth) {
        // Wrap at the last space, or inside the word when it has none.
        std::u32string carry;
        if (lastBreak != std::u32string::npos) {
          carry = line.text.substr(lastBreak);
          line.text.erase(lastBreak);
        }
        while (!line.text.empty() && line.text.back() == U' ') line.text.pop_back();
        line.width = widthOf(line.text);
        lines.push_back(line);
        line.text = carry + ch;
        line.width = widthOf(line.text);
        lastBreak = std::u32string::npos;
        continue;
      }
      line.text.push_back(ch);
      line.width += advance;
      if (ch == U' ') lastBreak = line.text.size();
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

Size SystemFont::measure(const std::string& text, const Size& box) const {
  std::u32string utf32;
  if (!_face || !StringUtils::UTF8ToUTF32(text, utf32) || utf32.empty()) return Size();
  const float boxWidth = box.width > 0 ? box.width : static_cast<float>(INT_MAX);
  const float boxHeight = box.height > 0 ? box.height : static_cast<float>(INT_MAX);
  float width = 0.0f;
  const auto lines = layout(utf32, boxWidth);
  for (const auto& line : lines) width = std::max(width, line.width);
  const float height = std::min(static_cast<float>(lines.size()) * lineHeight(), boxHeight);
  return Size(std::ceil(width), std::ceil(height));
}

void SystemFont::draw(unsigned char* rgba, int width, int height, const std::string& text, const Rect& rect,
                      TextAlignment alignment, const float color[4], float strokeWidth) const {
  std::u32string utf32;
  if (!_face || !rgba || !StringUtils::UTF8ToUTF32(text, utf32)) return;
  FT_Face face = static_cast<FT_Face>(_face);
  FT_Stroker stroker = nullptr;
  if (strokeWidth > 0.0f) {
    if (FT_Stroker_New(static_cast<FT_Library>(_library), &stroker) != 0) return;
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(strokeWidth * 32), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
  }
  const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const auto lines = layout(utf32, rect.size.width > 0 ? rect.size.width : static_cast<float>(INT_MAX));
  float top = rect.origin.y;
  for (const auto& line : lines) {
    if (top >= rect.origin.y + rect.size.height) break;
    float penX = rect.origin.x;
    if (alignment == TextAlignment::RIGHT) penX += rect.size.width - line.width;
    if (alignment == TextAlignment::CENTER) penX += (rect.size.width - line.width) / 2;
    const int baseline = static_cast<int>(top) + ascender;
    char32_t previous = 0;
    for (char32_t ch : line.text) {
      penX += kerningOf(previous, ch);
      previous = ch;
      if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) != 0) continue;
      const float advance = face->glyph->advance.x / 64.0f;
      FT_Glyph glyph = nullptr;
      if (FT_Get_Glyph(face->glyph, &glyph) != 0) continue;
      if (stroker) FT_Glyph_Stroke(&glyph, stroker, 1);
      const FT_Vector origin = {static_cast<FT_Pos>((penX - std::floor(penX)) * 64), 0};
      if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
        auto bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        const int left = static_cast<int>(std::floor(penX)) + bitmapGlyph->left;
        const int glyphTop = baseline - bitmapGlyph->top;
        for (unsigned int y = 0; y < bitmap.rows && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY; ++y) {
          const int row = glyphTop + static_cast<int>(y);
          if (row < 0 || row >= height) continue;
          for (unsigned int x = 0; x < bitmap.width; ++x) {
            const int column = left + static_cast<int>(x);
            if (column < 0 || column >= width) continue;
            blendPixel(rgba + (static_cast<size_t>(row) * width + column) * 4, color,
                       bitmap.buffer[y * bitmap.pitch + x]);
          }
        }
      }
      FT_Done_Glyph(glyph);
      penX += advance;
    }
    top += lineHeight();
  }
  if (stroker) FT_Stroker_Done(stroker);
}

}  // namespace kite::host
