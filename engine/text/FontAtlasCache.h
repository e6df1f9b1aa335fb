// Atlases shared between labels, keyed by the font's parameters. Every
// getter hands out one reference, given back with releaseFontAtlas.
#pragma once

#include <string>
#include <unordered_map>

namespace kite {

class Font;
class FontAtlas;
class Texture2D;
class Vec2;
struct _ttfConfig;

class FontAtlasCache {
 public:
  static FontAtlas* getFontAtlasTTF(const _ttfConfig* config);
  static FontAtlas* getFontAtlasFNT(const std::string& fntFilePath, const Vec2& imageOffset);
  static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
  static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
  static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                        int startCharMap);

  // False for an atlas the cache does not hold; the entry goes with its last user.
  static bool releaseFontAtlas(FontAtlas* atlas);
  static void purgeCachedData();

  static std::string generateFontName(const std::string& fontFileName, int size, bool useDistanceField);

 private:
  // The atlas held under the key, with one more reference, or null.
  static FontAtlas* cached(const std::string& key);
  // The font's new atlas stored under the key; null for a null font or atlas.
  static FontAtlas* store(const std::string& key, Font* font);
  static std::unordered_map<std::string, FontAtlas*> _atlasMap;
};

}  // namespace kite
