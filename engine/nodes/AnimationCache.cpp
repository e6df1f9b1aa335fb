/*
 * Keeps a process-wide registry of named animations and loads them from property-list
 * dictionaries. A file is resolved and read into a ValueMap. Its optional "properties" entry gives
 * the format (1 when absent) and sprite sheets to load into the sprite-frame cache. The parser for
 * that format then builds each animation from frame names found in the sprite-frame cache and
 * registers it under its key. Malformed animations are logged and skipped one at a time while the
 * rest still load; a malformed "properties" entry or an unknown format stops the whole file.
 */
#include "nodes/AnimationCache.h"

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "nodes/Animation.h"
#include "nodes/SpriteFrame.h"
#include "nodes/SpriteFrameCache.h"

namespace kite {

namespace {

AnimationCache* s_sharedAnimationCache = nullptr;

// Used below to require that a key exists with one exact type, for example "animations" as a
// dictionary.
bool has(const ValueMap& map, const char* key, Value::Type type) {
  return valueForKey(map, key).getType() == type;
}

// Any of the four numeric types passes, so "delay" or "format" may be written as integers or
// floats.
bool isNumber(const Value& v) {
  switch (v.getType()) {
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
      return true;
    default:
      return false;
  }
}

}  // namespace

AnimationCache* AnimationCache::getInstance() {
  // Created on first use; destroyInstance releases it and resets the pointer, so a later call
  // creates a fresh registry.
  if (!s_sharedAnimationCache) {
    s_sharedAnimationCache = new AnimationCache();
    s_sharedAnimationCache->init();
  }
  return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance() { KT_SAFE_RELEASE_NULL(s_sharedAnimationCache); }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
  _animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name) {
  // An empty name is ignored.
  if (name.empty()) return;
  _animations.erase(name);
}

Animation* AnimationCache::getAnimation(const std::string& name) { return _animations.at(name); }

void AnimationCache::addAnimationsWithFile(const std::string& plist) {
  FileUtils* files = FileUtils::getInstance();
  std::string fullPath = files->fullPathForFilename(plist);
  // An unresolved path is treated like an empty file, and both are logged the same way.
  ValueMap dictionary = fullPath.empty() ? ValueMap() : files->getValueMapFromFile(fullPath);
  if (dictionary.empty()) {
    log("AnimationCache: animation file %s could not be read", plist.c_str());
    return;
  }
  addAnimationsWithDictionary(dictionary, plist);
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary,
                                                 const std::string& plist) {
  if (!has(dictionary, "animations", Value::Type::MAP)) {
    log("AnimationCache: %s has no \"animations\" dictionary", plist.c_str());
    return;
  }
  const ValueMap& animations = valueForKey(dictionary, "animations").asValueMap();

  // Format 1 applies when there is no "properties" entry at all.
  int version = 1;
  const Value& properties = valueForKey(dictionary, "properties");
  if (properties.getType() != Value::Type::NONE) {
    // A "properties" entry that is present but not a dictionary, or lacks a numeric "format",
    // rejects the whole file.
    if (properties.getType() != Value::Type::MAP ||
        !isNumber(valueForKey(properties.asValueMap(), "format"))) {
      log("AnimationCache: %s has no \"format\" in its \"properties\"", plist.c_str());
      return;
    }
    const ValueMap& props = properties.asValueMap();
    version = valueForKey(props, "format").asInt();
    const Value& sheets = valueForKey(props, "spritesheets");
    if (sheets.getType() == Value::Type::VECTOR) {
      FileUtils* files = FileUtils::getInstance();
      for (const Value& sheet : sheets.asValueVector()) {
        // Each sheet name is resolved relative to the plist, so its frames can be found by name in
        // the parsers below.
        std::string path = files->fullPathFromRelativeFile(sheet.asString(), plist);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path);
      }
    } else if (sheets.getType() != Value::Type::NONE) {
      log("AnimationCache: \"spritesheets\" of %s is not an array", plist.c_str());
    }
  }

  // Only formats 1 and 2 are parsed; any other number is logged and nothing is added.
  switch (version) {
    case 1:
      parseVersion1(animations);
      break;
    case 2:
      parseVersion2(animations);
      break;
    default:
      log("AnimationCache: %s has animation format %d, which is not known", plist.c_str(), version);
      break;
  }
}

// Format 1 shows each listed frame for one unit, with the animation's "delay" as the seconds per
// unit.
void AnimationCache::parseVersion1(const ValueMap& animations) {
  SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
  for (const auto& item : animations) {
    const std::string& name = item.first;
    if (item.second.getType() != Value::Type::MAP) {
      log("AnimationCache: animation %s is not a dictionary", name.c_str());
      continue;
    }
    const ValueMap& animationDict = item.second.asValueMap();
    const Value& delay = valueForKey(animationDict, "delay");
    if (!has(animationDict, "frames", Value::Type::VECTOR) || !isNumber(delay)) {
      log("AnimationCache: animation %s needs \"frames\" and \"delay\"", name.c_str());
      continue;
    }
    const ValueVector& frameNames = valueForKey(animationDict, "frames").asValueVector();
    if (frameNames.empty()) {
      log("AnimationCache: animation %s has no frames; not added", name.c_str());
      continue;
    }
    Vector<AnimationFrame*> frames(static_cast<ssize_t>(frameNames.size()));
    for (const Value& frameName : frameNames) {
      SpriteFrame* spriteFrame = frameCache->getSpriteFrameByName(frameName.asString());
      // Unknown names are dropped without a log: five names with two unknown give a three-frame
      // animation.
      if (!spriteFrame) continue;
      frames.pushBack(AnimationFrame::create(spriteFrame, 1, ValueMap()));
    }
    // An animation whose every frame name is unknown is not registered.
    if (frames.empty()) {
      log("AnimationCache: none of the frames of animation %s are known; not added", name.c_str());
      continue;
    }
    Animation* animation = Animation::create(frames, delay.asFloat(), 1);
    // Registered in the shared cache.
    AnimationCache::getInstance()->addAnimation(animation, name);
  }
}

void AnimationCache::parseVersion2(const ValueMap& animations) {
  SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
  for (const auto& item : animations) {
    const std::string& name = item.first;
    if (item.second.getType() != Value::Type::MAP) {
      log("AnimationCache: animation %s is not a dictionary", name.c_str());
      continue;
    }
    const ValueMap& animationDict = item.second.asValueMap();
    if (!has(animationDict, "frames", Value::Type::VECTOR)) {
      log("AnimationCache: animation %s needs \"frames\"", name.c_str());
      continue;
    }
    const Value& loopsValue = valueForKey(animationDict, "loops");
    const Value& restoreValue = valueForKey(animationDict, "restoreOriginalFrame");
    const Value& delayValue = valueForKey(animationDict, "delayPerUnit");
    // Absent keys fall back to one loop, no restore and 0 seconds per unit.
    int loops = loopsValue.getType() == Value::Type::NONE ? 1 : loopsValue.asInt();
    bool restoreOriginalFrame =
        restoreValue.getType() == Value::Type::NONE ? false : restoreValue.asBool();
    float delayPerUnit = delayValue.getType() == Value::Type::NONE ? 0.f : delayValue.asFloat();

    const ValueVector& frameArray = valueForKey(animationDict, "frames").asValueVector();
    if (frameArray.empty()) {
      log("AnimationCache: animation %s has no frames; not added", name.c_str());
      continue;
    }
    Vector<AnimationFrame*> frames(static_cast<ssize_t>(frameArray.size()));
    for (const Value& frameValue : frameArray) {
      // Entries that are not dictionaries, lack a string "spriteframe" or name an unknown sprite
      // frame are skipped without a log.
      if (frameValue.getType() != Value::Type::MAP) continue;
      const ValueMap& frameDict = frameValue.asValueMap();
      const Value& spriteFrameName = valueForKey(frameDict, "spriteframe");
      if (spriteFrameName.getType() != Value::Type::STRING) continue;
      SpriteFrame* spriteFrame = frameCache->getSpriteFrameByName(spriteFrameName.asString());
      if (!spriteFrame) continue;
      const Value& units = valueForKey(frameDict, "delayUnits");
      // A missing "delayUnits" gives 0, a frame that adds no time.
      float delayUnits = units.getType() == Value::Type::NONE ? 0.f : units.asFloat();
      const Value& notification = valueForKey(frameDict, "notification");
      const ValueMap& userInfo =
          notification.getType() == Value::Type::MAP ? notification.asValueMap() : ValueMapNull;
      frames.pushBack(AnimationFrame::create(spriteFrame, delayUnits, userInfo));
    }
    // Unlike format 1, this animation is registered even when every frame entry was skipped.
    Animation* animation =
        Animation::create(frames, delayPerUnit, static_cast<unsigned int>(loops));
    animation->setRestoreOriginalFrame(restoreOriginalFrame);
    AnimationCache::getInstance()->addAnimation(animation, name);
  }
}

}  // namespace kite
