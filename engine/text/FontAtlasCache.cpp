/*
 * Shares one atlas per set of font parameters among its callers. Each getter builds a key with
 * generateFontName. When the key is known, it returns the stored atlas with one more reference;
 * otherwise it asks a newly made font for its atlas and stores that. The map holds no reference of
 * its own: the first caller keeps the creation reference, and releaseFontAtlas drops the entry
 * when the last holder gives the atlas back.
 */
#include "text/FontAtlasCache.h"

#include <cstdio>

#include "foundation/Vec2.h"
#include "renderer/Texture2D.h"
#include "text/FontAtlas.h"
#include "text/FontCharMap.h"
#include "text/FontFNT.h"
#include "text/FontFreeType.h"
#include "text/TTFConfig.h"

namespace kite {

std::unordered_map<std::string, FontAtlas*> FontAtlasCache::_atlasMap;

std::string FontAtlasCache::generateFontName(const std::string& fontFileName, int size, bool useDistanceField) {
  std::string name = fontFileName;
  // The key joins the name, an optional marker and the size: "a.ttf" at 24 with a distance field
  // gives "a.ttfdf24".
  if (useDistanceField) name += "df";
  return name + std::to_string(size);
}

FontAtlas* FontAtlasCache::cached(const std::string& key) {
  auto found = _atlasMap.find(key);
  if (found == _atlasMap.end()) return nullptr;
  found->second->retain();
  return found->second;
}

FontAtlas* FontAtlasCache::store(const std::string& key, Font* font) {
  if (!font) return nullptr;
  FontAtlas* atlas = font->createFontAtlas();
  if (!atlas) return nullptr;
  // The new atlas is stored without an extra retain, so the returned pointer carries its only
  // reference.
  _atlasMap[key] = atlas;
  return atlas;
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const _ttfConfig* config) {
  if (!config) return nullptr;
  // An outline of one or more turns the distance field off, so the key never has both.
  const bool useDistanceField = config->distanceFieldEnabled && config->outlineSize < 1;
  const std::string key = generateFontName(config->fontFilePath, config->fontSize, useDistanceField) +
                          "_outline_" + std::to_string(config->outlineSize);
  if (FontAtlas* atlas = cached(key)) return atlas;
  FontFreeType* font = FontFreeType::create(config->fontFilePath, config->fontSize, config->glyphs,
                                            config->customGlyphs, useDistanceField, config->outlineSize);
  // The atlas takes over the font's reference (given back on failure too).
  return store(key, font);
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fntFilePath, const Vec2& imageOffset) {
  const std::string key = generateFontName(fntFilePath, 0, false);
  if (FontAtlas* atlas = cached(key)) return atlas;
  return store(key, FontFNT::create(fntFilePath, imageOffset));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile) {
  const std::string key = generateFontName(plistFile, 0, false);
  if (FontAtlas* atlas = cached(key)) return atlas;
  return store(key, FontCharMap::create(plistFile));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                               int startCharMap) {
  if (!texture) return nullptr;
  char name[64];
  // The key covers the texture and the cell layout, so the same image cut into different cells
  // gets its own atlas.
  snprintf(name, sizeof(name), "name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap);
  const std::string key = generateFontName(name, 0, false);
  if (FontAtlas* atlas = cached(key)) return atlas;
  return store(key, FontCharMap::create(texture, itemWidth, itemHeight, startCharMap));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap) {
  char name[250];
  snprintf(name, sizeof(name), "name:%s_%d_%d_%d", charMapFile.c_str(), itemWidth, itemHeight, startCharMap);
  const std::string key = generateFontName(name, 0, false);
  if (FontAtlas* atlas = cached(key)) return atlas;
  return store(key, FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap));
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
  if (!atlas) return false;
  for (auto it = _atlasMap.begin(); it != _atlasMap.end(); ++it) {
    if (it->second != atlas) continue;
    // Erasing only at one reference means this release is the last. The entry is removed before
    // release, which may destroy the atlas.
    if (atlas->getReferenceCount() == 1) _atlasMap.erase(it);
    atlas->release();
    return true;
  }
  return false;
}

void FontAtlasCache::purgeCachedData() {
  // Labels give atlases back while the events run.
  const auto atlases = _atlasMap;
  for (auto& entry : atlases) {
    // One that was given back meanwhile is gone.
    auto still = _atlasMap.find(entry.first);
    if (still != _atlasMap.end() && still->second == entry.second) entry.second->purgeTexturesAtlas();
  }
}

}  // namespace kite
