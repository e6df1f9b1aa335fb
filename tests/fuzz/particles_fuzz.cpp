// Particle property lists from untrusted bytes: the input is read as a
// property list and handed to a quad system, which then runs a few steps
// (textures, embedded images and quad writing included).
#include <cstdint>
#include <memory>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/FileUtils.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "platform/host/GLContext.h"
#include "renderer/Configuration.h"
#include "renderer/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<kite::host::GLContext> context = [] {
    auto made = kite::host::GLContext::createHeadless();
    if (made) kite::Configuration::getInstance()->gatherGPUInfo();
    kite::ParticleSystem::setMaxTotalParticles(5000);
    return made;
  }();
  kite::ValueMap dictionary =
      kite::FileUtils::getInstance()->getValueMapFromData(reinterpret_cast<const char*>(data), static_cast<int>(size));
  if (kite::ParticleSystemQuad* system = kite::ParticleSystemQuad::create(dictionary)) {
    for (int i = 0; i < 4; ++i) system->update(0.25f);
    system->updateWithNoTime();
    system->setTotalParticles(system->getTotalParticles() / 2);
    system->update(0.25f);
  }
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  kite::Director::getInstance()->getTextureCache()->removeAllTextures();
  return 0;
}
