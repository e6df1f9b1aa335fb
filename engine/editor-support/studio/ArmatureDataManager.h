// The process-wide registry of armature data: skeletons, animations and
// texture records by name, and for each data file what it brought in, so
// that one call unloads a file's records and sheets. Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Map.h"
#include "foundation/Ref.h"

namespace kitestudio {

class AnimationData;
class ArmatureData;
class TextureData;

// What one data file registered.
struct RelativeData {
  std::vector<std::string> plistFiles;
  std::vector<std::string> armatures;
  std::vector<std::string> animations;
  std::vector<std::string> textures;
};

class ArmatureDataManager : public kite::Ref {
 public:
  static ArmatureDataManager* getInstance();
  static void destroyInstance();

  ~ArmatureDataManager() override;
  virtual bool init();

  // Registers under `id` for the data file (the empty path collects records
  // added without a file). A name registered again belongs to the newest file.
  void addArmatureData(const std::string& id, ArmatureData* armatureData,
                       const std::string& configFilePath = "");
  ArmatureData* getArmatureData(const std::string& id);
  void removeArmatureData(const std::string& id);

  void addAnimationData(const std::string& id, AnimationData* animationData,
                        const std::string& configFilePath = "");
  AnimationData* getAnimationData(const std::string& id);
  void removeAnimationData(const std::string& id);

  void addTextureData(const std::string& id, TextureData* textureData,
                      const std::string& configFilePath = "");
  TextureData* getTextureData(const std::string& id);
  void removeTextureData(const std::string& id);

  // Reads a data file (once until it is removed) and the sheets it names.
  void addArmatureFileInfo(const std::string& configFilePath);
  // Reads it on the loading thread; `selector` gets the batch's progress.
  void addArmatureFileInfoAsync(const std::string& configFilePath, kite::Ref* target,
                                kite::SEL_SCHEDULE selector);
  // Reads a data file and adds the sheet given here.
  void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                           const std::string& configFilePath);
  void addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                const std::string& configFilePath, kite::Ref* target,
                                kite::SEL_SCHEDULE selector);

  // Adds the sheet's frames for the data file and keeps them alive.
  void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                              const std::string& configFilePath = "");

  // Removes the file's records and the sheets no other loaded file uses.
  virtual void removeArmatureFileInfo(const std::string& configFilePath);

  bool isAutoLoadSpriteFile();
  // What the data file registered, or null when it has no entry.
  const RelativeData* getRelativeData(const std::string& configFilePath) const;

  const kite::Map<std::string, ArmatureData*>& getArmatureDatas() const;
  const kite::Map<std::string, AnimationData*>& getAnimationDatas() const;
  const kite::Map<std::string, TextureData*>& getTextureDatas() const;

 private:
  ArmatureDataManager() = default;
  // The entry of the path, made when missing; `list` of every other entry
  // forgets `id`.
  RelativeData& claim(std::vector<std::string> RelativeData::*list, const std::string& id,
                      const std::string& configFilePath);

  kite::Map<std::string, ArmatureData*> _armatureDatas;
  kite::Map<std::string, AnimationData*> _animationDatas;
  kite::Map<std::string, TextureData*> _textureDatas;
  bool _autoLoadSpriteFile = false;
  std::unordered_map<std::string, RelativeData> _relativeDatas;
};

}  // namespace kitestudio
