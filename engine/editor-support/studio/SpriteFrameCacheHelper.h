// Keeps the sprite frames of the sheets that loaded armature data files use
// alive: one retained list of frames per sheet path.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kite {
class SpriteFrame;
}

namespace kitestudio {

class SpriteFrameCacheHelper {
 public:
  static SpriteFrameCacheHelper* getInstance();
  // Releases every frame still held, then deletes the helper.
  static void purge();

  // Adds the sheet's frames to the frame cache and retains them.
  void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath);
  // Removes the sheet's frames from the frame cache and releases them.
  void removeSpriteFrameFromFile(const std::string& plistPath);

  // Retains the frames named in the sheet's "frames", once per sheet path.
  void retainSpriteFrames(const std::string& plistPath);
  void releaseSpriteFrames(const std::string& plistPath);

 private:
  SpriteFrameCacheHelper() = default;
  ~SpriteFrameCacheHelper();

  // Entries may be null: names the frame cache did not know.
  std::map<std::string, std::vector<kite::SpriteFrame*>> _usingSpriteFrames;
};

}  // namespace kitestudio
