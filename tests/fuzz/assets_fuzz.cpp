// Game assets from untrusted bytes, read by file name through the paths a
// game uses: the texture cache (image file to GL texture), labels (outline
// fonts through the font atlas, bitmap fonts, character maps) and property
// lists (particle systems, sprite sheets). The first byte picks the path and
// the second its variant; the rest is the file.
#include <cstdint>
#include <string>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "nodes/SpriteFrameCache.h"
#include "particles-tilemaps/ParticleSystem.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "renderer/TextureCache.h"
#include "text/FontAtlasCache.h"
#include "text/Label.h"
#include "FuzzSupport.h"

namespace {

const char* const kImageNames[] = {"t.png", "t.jpg",  "t.webp",   "t.tiff",   "t.tga", "t.pvr",
                                   "t.pkm", "t.ktx",  "t.dds",    "t.pvr.ccz", "t.pvr.gz", "t.ktz"};

void readTexture(const std::string& path) {
  kite::TextureCache* cache = kite::Director::getInstance()->getTextureCache();
  cache->addImage(path);
}

void readLabel(uint8_t variant, const std::string& path) {
  const float size = float(1 + (variant & 0x3F));
  kite::Label* label = nullptr;
  switch (variant >> 6) {
    case 0: label = kite::Label::createWithTTF("Ag\xE4\xB8\x80 .", path, size); break;
    case 1:
      label = kite::Label::createWithTTF("Wy", path, size);
      if (label) label->enableOutline(kite::Color4B::RED, 1 + (variant & 3));
      break;
    case 2: label = kite::Label::createWithBMFont(path, "AB C"); break;
    default: label = kite::Label::createWithCharMap(path); break;
  }
  if (label) {
    label->getContentSize();
    label->setString("0123");
    label->getContentSize();
  }
}

void readPropertyList(uint8_t variant, const std::string& path) {
  if (variant & 1) {
    kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path);
    kite::SpriteFrameCache::getInstance()->removeSpriteFrames();
    return;
  }
  if (kite::ParticleSystemQuad* system = kite::ParticleSystemQuad::create(path)) {
    for (int i = 0; i < 3; ++i) system->update(0.25f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const bool ready = [] {
    kite::fuzz::headlessContext();
    kite::ParticleSystem::setMaxTotalParticles(5000);
    return true;
  }();
  (void)ready;
  const uint8_t path = data[0] % 3, variant = data[1];
  kite::fuzz::FuzzFolder folder("kite-assets");
  std::string name;
  switch (path) {
    case 0: name = kImageNames[variant % (sizeof kImageNames / sizeof kImageNames[0])]; break;
    case 1: name = (variant >> 6) == 2 ? "f.fnt" : (variant >> 6) == 3 ? "f.plist" : "f.ttf"; break;
    default: name = "p.plist"; break;
  }
  const std::string file = folder.file(name);
  if (!kite::fuzz::FuzzFolder::write(file, data + 2, size - 2)) return 0;
  switch (path) {
    case 0: readTexture(file); break;
    case 1: readLabel(variant, file); break;
    default: readPropertyList(variant, file); break;
  }
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  kite::FontAtlasCache::purgeCachedData();
  kite::Director::getInstance()->getTextureCache()->removeAllTextures();
  return 0;
}
