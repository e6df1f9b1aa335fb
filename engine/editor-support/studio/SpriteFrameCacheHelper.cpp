/*
 * Holds one retained list of sprite frames per sheet path, on top of the global frame cache, so
 * those frames stay alive while their sheet is in use. Adding a sheet loads it into the cache and
 * then retains the frames its plist names. Removing a sheet drops it from the cache and releases
 * that list. The lazily made instance owns every list until purge deletes it.
 */
#include "editor-support/studio/SpriteFrameCacheHelper.h"

#include "foundation/FileUtils.h"
#include "foundation/Value.h"
#include "nodes/SpriteFrame.h"
#include "nodes/SpriteFrameCache.h"

namespace kitestudio {

namespace {
SpriteFrameCacheHelper* gFrameHelper = nullptr;
}

SpriteFrameCacheHelper* SpriteFrameCacheHelper::getInstance() {
  if (!gFrameHelper) gFrameHelper = new SpriteFrameCacheHelper();
  return gFrameHelper;
}

void SpriteFrameCacheHelper::purge() {
  delete gFrameHelper;
  gFrameHelper = nullptr;
}

SpriteFrameCacheHelper::~SpriteFrameCacheHelper() {
  for (auto& entry : _usingSpriteFrames)
    for (kite::SpriteFrame* frame : entry.second)
      if (frame) frame->release();
}

void SpriteFrameCacheHelper::addSpriteFrameFromFile(const std::string& plistPath,
                                                    const std::string& imagePath) {
  kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
  retainSpriteFrames(plistPath);
}

void SpriteFrameCacheHelper::removeSpriteFrameFromFile(const std::string& plistPath) {
  kite::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistPath);
  releaseSpriteFrames(plistPath);
}

void SpriteFrameCacheHelper::retainSpriteFrames(const std::string& plistPath) {
  // A path already listed is skipped. Retaining a sheet twice therefore holds each frame once, and
  // one release frees it.
  if (_usingSpriteFrames.count(plistPath)) return;
  std::vector<kite::SpriteFrame*> frames;
  kite::FileUtils* files = kite::FileUtils::getInstance();
  const std::string fullPath = files->fullPathForFilename(plistPath);
  // A path not found on the search paths gives an empty map, and the path is still recorded with
  // an empty list.
  const kite::ValueMap sheet =
      fullPath.empty() ? kite::ValueMap() : files->getValueMapFromFile(fullPath);
  auto it = sheet.find("frames");
  if (it != sheet.end() && it->second.getType() == kite::Value::Type::MAP) {
    kite::SpriteFrameCache* cache = kite::SpriteFrameCache::getInstance();
    for (const auto& entry : it->second.asValueMap()) {
      kite::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
      if (frame) frame->retain();
      frames.push_back(frame);
    }
  }
  _usingSpriteFrames.emplace(plistPath, std::move(frames));
}

void SpriteFrameCacheHelper::releaseSpriteFrames(const std::string& plistPath) {
  auto it = _usingSpriteFrames.find(plistPath);
  if (it == _usingSpriteFrames.end()) return;
  for (kite::SpriteFrame* frame : it->second)
    if (frame) frame->release();
  _usingSpriteFrames.erase(it);
}

}  // namespace kitestudio
