// The shared registry of named sprite frames, filled from sprite-sheet
// property lists (layouts 0 to 3) or by hand, with a table of alias names.
#pragma once

#include <set>
#include <string>

#include "foundation/Map.h"
#include "foundation/Ref.h"
#include "foundation/Value.h"

namespace kite {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache : public Ref {
 public:
  static SpriteFrameCache* getInstance();
  static void destroyInstance();

  SpriteFrameCache() = default;
  ~SpriteFrameCache() override;
  bool init();

  // The texture named by the sheet's metadata, else the sheet's name with ".png".
  void addSpriteFramesWithFile(const std::string& plist);
  void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
  void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
  void addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
  void addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture);
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

  void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);
  // By name, else by alias; null when neither is known.
  SpriteFrame* getSpriteFrameByName(const std::string& name);

  void removeSpriteFrames();
  // Frames held by the cache alone.
  void removeUnusedSpriteFrames();
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFramesFromFile(const std::string& plist);
  void removeSpriteFramesFromFileContent(const std::string& plistContent);
  void removeSpriteFramesFromDictionary(ValueMap& dictionary);
  void removeSpriteFramesFromTexture(Texture2D* texture);

 protected:
  Map<std::string, SpriteFrame*> _spriteFrames;
  ValueMap _spriteFramesAliases;
  std::set<std::string>* _loadedFileNames = nullptr;
};

}  // namespace kite
