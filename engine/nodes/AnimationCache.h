// The shared registry of named animations, filled by hand or from animation
// property lists (versions 1 and 2).
#pragma once

#include <string>

#include "foundation/Map.h"
#include "foundation/Ref.h"
#include "foundation/Value.h"

namespace kite {

class Animation;

class AnimationCache : public Ref {
 public:
  static AnimationCache* getInstance();
  static void destroyInstance();

  AnimationCache() = default;
  ~AnimationCache() override = default;
  bool init() { return true; }

  void addAnimation(Animation* animation, const std::string& name);
  void removeAnimation(const std::string& name);
  Animation* getAnimation(const std::string& name);

  void addAnimationsWithFile(const std::string& plist);
  // Sprite-sheet names in the dictionary are relative to plist.
  void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);

 protected:
  void parseVersion1(const ValueMap& animations);
  void parseVersion2(const ValueMap& animations);

  Map<std::string, Animation*> _animations;
};

}  // namespace kite
