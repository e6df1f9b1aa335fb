/*
 * Holds one lazily created, process-wide registry: three name-keyed maps of armature, animation
 * and texture records, plus a RelativeData per data file path listing what that file registered.
 * Each add goes through claim, so one name is listed under at most one file entry. The file-info
 * methods create the entry for the path and hand the path to DataReaderHelper for reading.
 * removeArmatureFileInfo uses the entry to drop the file's records and the sheets no other entry
 * lists; destroyInstance purges both helpers and releases the manager.
 */
#include "editor-support/studio/ArmatureDataManager.h"

#include <algorithm>
#include <set>

#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/DataReaderHelper.h"
#include "editor-support/studio/SpriteFrameCacheHelper.h"

namespace kitestudio {

namespace {
// Null until the first getInstance and again after destroyInstance.
ArmatureDataManager* gDataManager = nullptr;
}

ArmatureDataManager* ArmatureDataManager::getInstance() {
  if (!gDataManager) {
    auto* manager = new ArmatureDataManager();
    // A failed init deletes the manager and leaves the pointer null, so the next call tries again.
    if (!manager->init()) {
      delete manager;
      return nullptr;
    }
    gDataManager = manager;
  }
  return gDataManager;
}

void ArmatureDataManager::destroyInstance() {
  // The helpers are purged before the manager goes; the pointer is nulled even when none was made.
  SpriteFrameCacheHelper::purge();
  DataReaderHelper::purge();
  if (gDataManager) gDataManager->release();
  gDataManager = nullptr;
}

ArmatureDataManager::~ArmatureDataManager() = default;

bool ArmatureDataManager::init() {
  // Only the three record maps are cleared; the file entries are kept.
  _armatureDatas.clear();
  _animationDatas.clear();
  _textureDatas.clear();
  return true;
}

RelativeData& ArmatureDataManager::claim(std::vector<std::string> RelativeData::*list,
                                         const std::string& id,
                                         const std::string& configFilePath) {
  // Example: "hero" added by a.json and then by b.json leaves a.json's list without "hero", so
  // unloading a.json keeps it.
  for (auto& [path, data] : _relativeDatas) {
    if (path == configFilePath) continue;
    auto& names = data.*list;
    names.erase(std::remove(names.begin(), names.end(), id), names.end());
  }
  // operator[] makes the entry for a new path; the empty path collects records added without a
  // file.
  return _relativeDatas[configFilePath];
}

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* armatureData,
                                          const std::string& configFilePath) {
  claim(&RelativeData::armatures, id, configFilePath).armatures.push_back(id);
  _armatureDatas.insert(id, armatureData);
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& id) {
  return _armatureDatas.at(id);
}

// The file entry still lists the name after this.
void ArmatureDataManager::removeArmatureData(const std::string& id) { _armatureDatas.erase(id); }

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* animationData,
                                           const std::string& configFilePath) {
  claim(&RelativeData::animations, id, configFilePath).animations.push_back(id);
  _animationDatas.insert(id, animationData);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& id) {
  return _animationDatas.at(id);
}

void ArmatureDataManager::removeAnimationData(const std::string& id) {
  _animationDatas.erase(id);
}

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* textureData,
                                         const std::string& configFilePath) {
  claim(&RelativeData::textures, id, configFilePath).textures.push_back(id);
  _textureDatas.insert(id, textureData);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& id) {
  return _textureDatas.at(id);
}

void ArmatureDataManager::removeTextureData(const std::string& id) { _textureDatas.erase(id); }

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
  // operator[] makes an empty entry, so the file is known before reading ends.
  _relativeDatas[configFilePath];
  // One flag is shared by every file: the latest file-info call decides its value.
  _autoLoadSpriteFile = true;
  DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& configFilePath,
                                                   kite::Ref* target,
                                                   kite::SEL_SCHEDULE selector) {
  _relativeDatas[configFilePath];
  _autoLoadSpriteFile = true;
  // Empty image and sheet paths: the sheets come from the data file itself.
  DataReaderHelper::getInstance()->addDataFromFileAsync("", "", configFilePath, target, selector);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath,
                                              const std::string& plistPath,
                                              const std::string& configFilePath) {
  _relativeDatas[configFilePath];
  _autoLoadSpriteFile = false;
  DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
  addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& imagePath,
                                                   const std::string& plistPath,
                                                   const std::string& configFilePath,
                                                   kite::Ref* target,
                                                   kite::SEL_SCHEDULE selector) {
  _relativeDatas[configFilePath];
  _autoLoadSpriteFile = false;
  DataReaderHelper::getInstance()->addDataFromFileAsync(imagePath, plistPath, configFilePath,
                                                        target, selector);
  // The given sheet is added now, while the data file is still being read.
  addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath,
                                                 const std::string& imagePath,
                                                 const std::string& configFilePath) {
  // Paths are appended per file and may repeat; removal checks each path once.
  _relativeDatas[configFilePath].plistFiles.push_back(plistPath);
  SpriteFrameCacheHelper::getInstance()->addSpriteFrameFromFile(plistPath, imagePath);
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
  // The reader forgets the path even when the manager has no entry for it.
  DataReaderHelper::getInstance()->removeConfigFile(configFilePath);
  auto it = _relativeDatas.find(configFilePath);
  if (it == _relativeDatas.end()) return;
  // The entry is moved out and erased first, so the check below sees only other files.
  const RelativeData data = std::move(it->second);
  _relativeDatas.erase(it);
  for (const auto& name : data.armatures) removeArmatureData(name);
  for (const auto& name : data.animations) removeAnimationData(name);
  for (const auto& name : data.textures) removeTextureData(name);
  // A sheet goes with the last loaded file that added it.
  const std::set<std::string> sheets(data.plistFiles.begin(), data.plistFiles.end());
  for (const auto& sheet : sheets) {
    const bool stillUsed = std::any_of(_relativeDatas.begin(), _relativeDatas.end(),
                                       [&](const auto& entry) {
                                         const auto& files = entry.second.plistFiles;
                                         return std::find(files.begin(), files.end(), sheet) !=
                                                files.end();
                                       });
    if (!stillUsed) SpriteFrameCacheHelper::getInstance()->removeSpriteFrameFromFile(sheet);
  }
}

bool ArmatureDataManager::isAutoLoadSpriteFile() { return _autoLoadSpriteFile; }

const RelativeData* ArmatureDataManager::getRelativeData(const std::string& configFilePath) const {
  auto it = _relativeDatas.find(configFilePath);
  // The pointer stays valid until that entry is erased.
  return it != _relativeDatas.end() ? &it->second : nullptr;
}

const kite::Map<std::string, ArmatureData*>& ArmatureDataManager::getArmatureDatas() const {
  return _armatureDatas;
}
const kite::Map<std::string, AnimationData*>& ArmatureDataManager::getAnimationDatas() const {
  return _animationDatas;
}
const kite::Map<std::string, TextureData*>& ArmatureDataManager::getTextureDatas() const {
  return _textureDatas;
}

}  // namespace kitestudio
