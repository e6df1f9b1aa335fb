#include "text/FontAtlasCache.h"

#include "foundation/Vec2.h"
#include "text/FontAtlas.h"
#include "text/FontFNT.h"
#include "text/FontFreeType.h"
#include "text/TTFConfig.h"

namespace kite {

std::unordered_map<std::string, FontAtlas*> FontAtlasCache::_atlasMap;

std::string FontAtlasCache::generateFontName(const std::string& fontFileName, int size, bool useDistanceField) {
  std::string name = fontFileName;
  if (useDistanceField) name += "df";
  return name + std::to_string(size);
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const _ttfConfig* config) {
  if (!config) return nullptr;
  const bool useDistanceField = config->distanceFieldEnabled && config->outlineSize < 1;
  const std::string key = generateFontName(config->fontFilePath, config->fontSize, useDistanceField) +
                          "_outline_" + std::to_string(config->outlineSize);
  auto found = _atlasMap.find(key);
  if (found != _atlasMap.end()) {
    found->second->retain();
    return found->second;
  }
  FontFreeType* font = FontFreeType::create(config->fontFilePath, config->fontSize, config->glyphs,
                                            config->customGlyphs, useDistanceField, config->outlineSize);
  if (!font) return nullptr;
  // The atlas takes over the font's reference.
  FontAtlas* atlas = font->createFontAtlas();
  if (!atlas) return nullptr;
  _atlasMap[key] = atlas;
  return atlas;
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fntFilePath, const Vec2& imageOffset) {
  const std::string key = generateFontName(fntFilePath, 0, false);
  auto found = _atlasMap.find(key);
  if (found != _atlasMap.end()) {
    found->second->retain();
    return found->second;
  }
  FontFNT* font = FontFNT::create(fntFilePath, imageOffset);
  if (!font) return nullptr;
  FontAtlas* atlas = font->createFontAtlas();
  if (!atlas) return nullptr;
  _atlasMap[key] = atlas;
  return atlas;
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
  if (!atlas) return false;
  for (auto it = _atlasMap.begin(); it != _atlasMap.end(); ++it) {
    if (it->second != atlas) continue;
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
