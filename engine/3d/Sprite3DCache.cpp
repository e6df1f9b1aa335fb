/*
 * Keeps one lazily made, process-wide cache whose map owns every entry it accepts. Removing an
 * entry, clearing the cache or destroying it deletes that entry, and the entry's destructor frees
 * its node and material records.
 */
#include "3d/Sprite3DCache.h"

#include <new>

#include "3d/Bundle3DData.h"
#include "3d/MeshVertexData.h"
#include "foundation/ScriptSupport.h"
#include "renderer/GLProgramState.h"

namespace kite {

namespace {
Sprite3DCache* s_sprite3DCache = nullptr;
}  // namespace

Sprite3DCache::Sprite3DData::~Sprite3DData() {
  delete nodeDatas;
  delete materialDatas;
}

Sprite3DCache* Sprite3DCache::getInstance() {
  // Made on first use; if the allocation fails this returns null and the next call tries again.
  if (!s_sprite3DCache) s_sprite3DCache = new (std::nothrow) Sprite3DCache();
  return s_sprite3DCache;
}

void Sprite3DCache::destroyInstance() {
  if (s_sprite3DCache) ScriptEngineManager::sendObjectGone(s_sprite3DCache);  // script values of it read as no object
  delete s_sprite3DCache;
  s_sprite3DCache = nullptr;
}

Sprite3DCache::~Sprite3DCache() { removeAllSprite3DData(); }

Sprite3DCache::Sprite3DData* Sprite3DCache::getSpriteData(const std::string& key) const {
  const auto it = _entries.find(key);
  return it == _entries.end() ? nullptr : it->second;
}

bool Sprite3DCache::addSprite3DData(const std::string& key, Sprite3DData* spritedata) {
  // A null entry or a key already present is refused and stays the caller's to free, so the first
  // entry stored for a path is kept.
  if (!spritedata || _entries.count(key)) return false;
  _entries.emplace(key, spritedata);
  return true;
}

void Sprite3DCache::removeSprite3DData(const std::string& key) {
  const auto it = _entries.find(key);
  if (it == _entries.end()) return;
  delete it->second;
  _entries.erase(it);
}

void Sprite3DCache::removeAllSprite3DData() {
  for (auto& entry : _entries) delete entry.second;
  _entries.clear();
}

}  // namespace kite
