// Atlases shared between labels, keyed by the font's parameters. Every
// getter hands out one reference, given back with releaseFontAtlas.
#pragma once

#include <string>
#include <unordered_map>

namespace kite {

class FontAtlas;
class Vec2;
struct _ttfConfig;

class FontAtlasCache {
 public:
  static FontAtlas* getFontAtlasTTF(const _ttfConfig* config);
  static FontAtlas* getFontAtlasFNT(const std::string& fntFilePath, const Vec2& imageOffset);

  // False for an atlas the cache does not hold; the entry goes with its last user.
  static bool releaseFontAtlas(FontAtlas* atlas);
  static void purgeCachedData();

  static std::string generateFontName(const std::string& fontFileName, int size, bool useDistanceField);

 private:
  static std::unordered_map<std::string, FontAtlas*> _atlasMap;
};

}  // namespace kite
