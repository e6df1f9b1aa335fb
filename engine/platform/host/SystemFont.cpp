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
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>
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

}  // namespace

// The most recently used values of a bounded cache, by key: an entry found
// or put moves to the front; past the bound on the entries' summed costs the
// least recently used go (the newest always stays).
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class RecentCache {
 public:
  explicit RecentCache(size_t bound) : _bound(bound) {}

  // Null when the key has no entry.
  Value* find(const Key& key) {
    const auto found = _index.find(key);
    if (found == _index.end()) return nullptr;
    _entries.splice(_entries.begin(), _entries, found->second);
    return &found->second->value;
  }

  Value& put(const Key& key, Value value, size_t cost = 1) {
    const auto old = _index.find(key);
    if (old != _index.end()) {
      _total -= old->second->cost;
      _entries.erase(old->second);
      _index.erase(old);
    }
    _entries.push_front({key, std::move(value), cost});
    _index.emplace(key, _entries.begin());
    _total += cost;
    while (_total > _bound && _entries.size() > 1) {
      _total -= _entries.back().cost;
      _index.erase(_entries.back().key);
      _entries.pop_back();
    }
    return _entries.front().value;
  }

  void clear() {
    _index.clear();
    _entries.clear();
    _total = 0;
  }

 private:
  struct Entry {
    Key key;
    Value value;
    size_t cost;
  };
  size_t _bound;
  size_t _total = 0;
  std::list<Entry> _entries;  // most recently used first
  std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> _index;
};

// Source-over of one colour at a coverage onto premultiplied pixels. What
// each coverage gives is worked out once, with the same arithmetic a pixel
// would use, so each pixel comes out as it would alone.
class Blender {
 public:
  explicit Blender(const float color[4]) {
    std::memcpy(_color, color, sizeof(_color));
    for (int coverage = 0; coverage < 256; ++coverage) prepare(static_cast<unsigned char>(coverage));
  }
  bool blends(const float color[4]) const { return std::memcmp(_color, color, sizeof(_color)) == 0; }

  // Blends a run of pixels at their coverages.
  void blendRow(unsigned char* pixel, const unsigned char* coverage, int count) const {
    for (int i = 0; i < count; ++i, pixel += 4) {
      uint32_t bytes;
      std::memcpy(&bytes, pixel, 4);
      if (bytes == 0) {
        // Over nothing the result is the source alone (nothing where it is skipped).
        std::memcpy(pixel, &_overNothing[coverage[i]], 4);
        continue;
      }
      const Entry& e = _entries[coverage[i]];
      if (e.skip) continue;
      for (int c = 0; c < 4; ++c) {
        const float value = e.source255[c] + pixel[c] * e.remaining;
        pixel[c] = static_cast<unsigned char>(std::min(255.0f, value + 0.5f));
      }
    }
  }

 private:
  struct Entry {
    bool skip;
    float remaining;  // 1 - alpha
    float source255[4];
  };

  void prepare(unsigned char coverage) {
    Entry& e = _entries[coverage];
    _overNothing[coverage] = 0;
    const float alpha = _color[3] * (coverage / 255.0f);
    e.skip = alpha <= 0.0f;
    if (e.skip) return;
    const float source[4] = {_color[0] * alpha, _color[1] * alpha, _color[2] * alpha, alpha};
    e.remaining = 1.0f - alpha;
    unsigned char overNothing[4];
    for (int c = 0; c < 4; ++c) {
      e.source255[c] = source[c] * 255.0f;
      const float value = e.source255[c] + 0 * e.remaining;
      overNothing[c] = static_cast<unsigned char>(std::min(255.0f, value + 0.5f));
    }
    std::memcpy(&_overNothing[coverage], overNothing, 4);
  }

  float _color[4];
  Entry _entries[256];
  uint32_t _overNothing[256];  // the bytes of the source alone at each coverage
};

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

}  // namespace

// FreeType's library, freed after the last face made with it. Faces are made
// and dropped one at a time (FreeType's rule for a library shared by threads).
struct SharedLibrary {
  FT_Library library = nullptr;
  std::mutex faces;
  ~SharedLibrary() {
    if (library) FT_Done_FreeType(library);
  }
};

// A stroker made when a glyph first needs it, for one draw.
class LazyStroker {
 public:
  LazyStroker(FT_Library library, float width) : _library(library), _radius(static_cast<FT_Fixed>(width * 32)) {}
  ~LazyStroker() {
    if (_stroker) FT_Stroker_Done(_stroker);
  }
  LazyStroker(const LazyStroker&) = delete;
  LazyStroker& operator=(const LazyStroker&) = delete;
  FT_Fixed radius() const { return _radius; }
  // Null when FreeType cannot make one.
  FT_Stroker get() {
    if (!_stroker && !_failed) {
      _failed = FT_Stroker_New(_library, &_stroker) != 0;
      if (_failed) {
        _stroker = nullptr;
      } else {
        FT_Stroker_Set(_stroker, _radius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
      }
    }
    return _stroker;
  }

 private:
  FT_Library _library;
  FT_Fixed _radius;
  FT_Stroker _stroker = nullptr;
  bool _failed = false;
};

// One opened face at one size, shared by the fonts that use it, with what
// its glyphs' loads and renderings gave. `mutex` is held while a font uses
// the face.
struct SystemFont::Face {
  // What loading a character gave: whether it loaded, its advance (26.6).
  struct Metrics {
    bool loaded = false;
    FT_Pos advance = 0;
  };
  // A character's glyph rendered at a horizontal offset (26.6, within the
  // pixel) with a stroke radius (16.16, -1 without a stroke).
  struct BitmapKey {
    char32_t ch;
    FT_Pos originX;
    FT_Fixed stroke;
    bool operator==(const BitmapKey& other) const {
      return ch == other.ch && originX == other.originX && stroke == other.stroke;
    }
  };
  struct BitmapKeyHash {
    size_t operator()(const BitmapKey& key) const {
      size_t hash = std::hash<char32_t>()(key.ch);
      hash = hash * 131 + static_cast<size_t>(key.originX);
      return hash * 131 + std::hash<FT_Fixed>()(key.stroke);
    }
  };
  struct Bitmap {
    // NO_GLYPH: FreeType gave no glyph to render (the pen stays); NO_BITMAP:
    // it rendered none (nothing drawn, the pen advances).
    enum class State : uint8_t { NO_GLYPH, NO_BITMAP, DRAWN };
    State state = State::NO_GLYPH;
    int left = 0;
    int top = 0;
    unsigned int width = 0;
    unsigned int rows = 0;
    std::vector<unsigned char> coverage;  // rows x width, empty unless grey
  };
  // Characters whose metrics are kept, and pairs whose kerning is; all are
  // dropped when it is reached.
  static constexpr size_t kMaxMetrics = 4096;
  // Bytes of rendered glyphs kept, the least recently drawn dropped first.
  static constexpr size_t kMaxBitmapBytes = 256 * 1024;

  std::shared_ptr<SharedLibrary> library;
  FT_Face face = nullptr;
  std::mutex mutex;
  std::unordered_map<char32_t, Metrics> metrics;
  std::unordered_map<uint64_t, FT_Pos> kernings;  // the pair's characters, high one first
  RecentCache<BitmapKey, Bitmap, BitmapKeyHash> bitmaps{kMaxBitmapBytes};
  // The blends of the last colours drawn (a text, its outline, its shadow).
  std::unique_ptr<Blender> blenders[4];
  size_t nextBlender = 0;

  ~Face() {
    if (!face) return;
    std::lock_guard<std::mutex> lock(library->faces);
    FT_Done_Face(face);
  }

  // The calls below need the mutex held.
  Metrics metricsOf(char32_t ch) {
    const auto found = metrics.find(ch);
    if (found != metrics.end()) return found->second;
    if (metrics.size() >= kMaxMetrics) metrics.clear();
    Metrics made;
    made.loaded = FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0;
    if (made.loaded) made.advance = face->glyph->advance.x;
    metrics.emplace(ch, made);
    return made;
  }

  Blender& blenderFor(const float color[4]) {
    for (auto& blender : blenders)
      if (blender && blender->blends(color)) return *blender;
    std::unique_ptr<Blender>& slot = blenders[nextBlender];
    nextBlender = (nextBlender + 1) % 4;
    slot = std::make_unique<Blender>(color);
    return *slot;
  }

  // The kerning (26.6) of a pair; 0 when FreeType gives none.
  FT_Pos kerningOf(char32_t previous, char32_t ch) {
    const uint64_t pair = (static_cast<uint64_t>(previous) << 32) | ch;
    const auto found = kernings.find(pair);
    if (found != kernings.end()) return found->second;
    if (kernings.size() >= kMaxMetrics) kernings.clear();
    FT_Vector kerning;
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, previous), FT_Get_Char_Index(face, ch), FT_KERNING_DEFAULT,
                       &kerning) != 0)
      kerning.x = 0;
    kernings.emplace(pair, kerning.x);
    return kerning.x;
  }

  // Valid until the next call; null when a stroker is needed and cannot be made.
  const Bitmap* bitmapOf(char32_t ch, FT_Pos originX, LazyStroker* stroker) {
    const BitmapKey key{ch, originX, stroker ? stroker->radius() : -1};
    if (const Bitmap* kept = bitmaps.find(key)) return kept;
    FT_Stroker made = nullptr;
    if (stroker && !(made = stroker->get())) return nullptr;
    Bitmap rendered = render(ch, originX, made);
    const size_t bytes = entryBytes(rendered);
    return &bitmaps.put(key, std::move(rendered), bytes);
  }

 private:
  static size_t entryBytes(const Bitmap& bitmap) { return bitmap.coverage.size() + 96; }

  Bitmap render(char32_t ch, FT_Pos originX, FT_Stroker stroker) {
    Bitmap made;
    FT_Glyph glyph = nullptr;
    if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) != 0 || FT_Get_Glyph(face->glyph, &glyph) != 0) return made;
    made.state = Bitmap::State::NO_BITMAP;
    if (stroker) FT_Glyph_Stroke(&glyph, stroker, 1);
    const FT_Vector origin = {originX, 0};
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
      auto bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
      const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
      made.state = Bitmap::State::DRAWN;
      made.left = bitmapGlyph->left;
      made.top = bitmapGlyph->top;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        made.width = bitmap.width;
        made.rows = bitmap.rows;
        made.coverage.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
        for (unsigned int y = 0; y < bitmap.rows; ++y)
          for (unsigned int x = 0; x < bitmap.width; ++x)
            made.coverage[static_cast<size_t>(y) * bitmap.width + x] = bitmap.buffer[y * bitmap.pitch + x];
      }
    }
    FT_Done_Glyph(glyph);
    return made;
  }
};

namespace {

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

  std::shared_ptr<SystemFont::Face> face(const std::string& family, float size) {
    std::lock_guard<std::mutex> lock(_mutex);
    const FaceKey key{family, size};
    if (auto* kept = _faces.find(key)) return *kept;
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
    auto shared = std::make_shared<SystemFont::Face>();
    shared->library = _library;
    {
      std::lock_guard<std::mutex> faces(_library->faces);
      // FreeType reads the file as it needs it.
      if (FT_New_Face(_library->library, path.c_str(), 0, &shared->face) != 0) {
        shared->face = nullptr;
        return nullptr;
      }
    }
    const FT_F26Dot6 size26 = static_cast<FT_F26Dot6>(size * 64);
    if (FT_Set_Char_Size(shared->face, size26, size26, 72, 72) != 0) return nullptr;
    _faces.put(key, shared);
    return shared;
  }

  void clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _matches.clear();
    _faces.clear();
  }

 private:
  std::string fontFileLocked(const std::string& family) {
    if (const std::string* kept = _matches.find(family)) return *kept;
    return _matches.put(family, matchFontFile(family));
  }

  struct FaceKey {
    std::string family;
    float size;
    bool operator==(const FaceKey& other) const { return family == other.family && size == other.size; }
  };
  struct FaceKeyHash {
    size_t operator()(const FaceKey& key) const {
      return std::hash<std::string>()(key.family) * 131 + std::hash<float>()(key.size);
    }
  };
  std::mutex _mutex;
  std::shared_ptr<SharedLibrary> _library;
  RecentCache<std::string, std::string> _matches{kMaxMatches};
  RecentCache<FaceKey, std::shared_ptr<SystemFont::Face>, FaceKeyHash> _faces{kMaxFaces};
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
  std::shared_ptr<Face> shared = fontCache().face(family, size);
  if (!shared) return false;
  _face = std::move(shared);
  _laidOut.valid = false;
  return true;
}

int SystemFont::lineHeight() const {
  return static_cast<int>((_face->face->size->metrics.height + 63) >> 6);
}

float SystemFont::kerningOf(char32_t previous, char32_t ch) const {
  if (!previous || !FT_HAS_KERNING(_face->face)) return 0.0f;
  return _face->kerningOf(previous, ch) / 64.0f;
}

float SystemFont::advanceOf(char32_t previous, char32_t ch) const {
  float advance = kerningOf(previous, ch);
  const Face::Metrics metrics = _face->metricsOf(ch);
  if (metrics.loaded) advance += metrics.advance / 64.0f;
  return advance;
}

float SystemFont::widthOf(const std::u32string& text) const {
  float width = 0.0f;
  for (size_t i = 0; i < text.size(); ++i) width += advanceOf(i ? text[i - 1] : 0, text[i]);
  return width;
}

const std::vector<SystemFont::Line>& SystemFont::layout(const std::string& utf8, const std::u32string& text,
                                                       float boxWidth) const {
  // A layout that wrapped nowhere holds for every box at least as wide as
  // the widest width it tested against its box.
  LaidOut& kept = _laidOut;
  if (kept.valid && kept.text == utf8 && (kept.boxWidth == boxWidth || (!kept.wrapped && kept.widest <= boxWidth)))
    return kept.lines;
  kept.valid = false;
  kept.wrapped = false;
  kept.widest = 0.0f;
  std::vector<Line>& lines = kept.lines;
  lines.clear();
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
      const bool tested = ch != U' ' && !line.text.empty();
      if (tested) kept.widest = std::max(kept.widest, line.width + advance);
      if (tested && line.width + advance > boxWidth) {
        kept.wrapped = true;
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
  kept.text = utf8;
  kept.boxWidth = boxWidth;
  kept.valid = true;
  return lines;
}

Size SystemFont::measure(const std::string& text, const Size& box) const {
  std::u32string utf32;
  if (!_face || !StringUtils::UTF8ToUTF32(text, utf32) || utf32.empty()) return Size();
  std::lock_guard<std::mutex> lock(_face->mutex);
  const float boxWidth = box.width > 0 ? box.width : static_cast<float>(INT_MAX);
  const float boxHeight = box.height > 0 ? box.height : static_cast<float>(INT_MAX);
  float width = 0.0f;
  const auto& lines = layout(text, utf32, boxWidth);
  for (const auto& line : lines) width = std::max(width, line.width);
  const float height = std::min(static_cast<float>(lines.size()) * lineHeight(), boxHeight);
  return Size(std::ceil(width), std::ceil(height));
}

void SystemFont::draw(unsigned char* rgba, int width, int height, const std::string& text, const Rect& rect,
                      TextAlignment alignment, const float color[4], float strokeWidth) const {
  std::u32string utf32;
  if (!_face || !rgba || !StringUtils::UTF8ToUTF32(text, utf32)) return;
  std::lock_guard<std::mutex> lock(_face->mutex);
  FT_Face face = _face->face;
  std::unique_ptr<LazyStroker> stroker;
  if (strokeWidth > 0.0f) stroker = std::make_unique<LazyStroker>(_face->library->library, strokeWidth);
  const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const auto& lines = layout(text, utf32, rect.size.width > 0 ? rect.size.width : static_cast<float>(INT_MAX));
  const Blender& blender = _face->blenderFor(color);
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
      const Face::Metrics metrics = _face->metricsOf(ch);
      if (!metrics.loaded) continue;
      const float advance = metrics.advance / 64.0f;
      const Face::Bitmap* bitmap =
          _face->bitmapOf(ch, static_cast<FT_Pos>((penX - std::floor(penX)) * 64), stroker.get());
      if (!bitmap) return;  // no stroker: nothing more can be drawn
      if (bitmap->state == Face::Bitmap::State::NO_GLYPH) continue;
      const int left = static_cast<int>(std::floor(penX)) + bitmap->left;
      const int glyphTop = baseline - bitmap->top;
      // The glyph's columns and rows inside the target.
      const long glyphWidth = static_cast<long>(bitmap->width);
      const long fromX = std::max(0L, -static_cast<long>(left));
      const long toX = std::min(glyphWidth, static_cast<long>(width) - left);
      const long fromY = std::max(0L, -static_cast<long>(glyphTop));
      const long toY = std::min(static_cast<long>(bitmap->rows), static_cast<long>(height) - glyphTop);
      for (long y = fromY; y < toY && fromX < toX; ++y) {
        blender.blendRow(rgba + (static_cast<size_t>(glyphTop + y) * width + left + fromX) * 4,
                         bitmap->coverage.data() + y * glyphWidth + fromX, static_cast<int>(toX - fromX));
      }
      penX += advance;
    }
    top += lineHeight();
  }
}

}  // namespace kite::host
