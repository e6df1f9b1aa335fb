#include "renderer/TextureCache.h"

namespace kite {

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() = default;

void TextureCache::waitForQuit() { _needQuit = true; }

void TextureCache::removeUnusedTextures() {}

std::string TextureCache::getCachedTextureInfo() const { return std::string(); }

}  // namespace kite
