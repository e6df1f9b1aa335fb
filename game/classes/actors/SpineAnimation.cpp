/*
 * Wraps one spine::SkeletonAnimation child per node. Files are loaded with a fall-back to a
 * missing-effect asset, and scripts can play actions, tint, swap shaders and attach nested effect
 * animations under integer ids. update advances the node's own skeleton and every live effect by
 * the same step, and removes effects whose track 0 has finished. The skeleton and effects are held
 * weakly, so they read null once removed elsewhere. The default shader stays retained until
 * destruction.
 */
#include "classes/actors/SpineAnimation.h"

#include <new>
#include <string>
#include <vector>

#include "editor-support/spine/AnimationState.h"
#include "editor-support/spine/Skeleton.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "foundation/FileUtils.h"
#include "foundation/KeepAlive.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"

using namespace kite;

namespace {

const char* kMissingEffect = "anim/effect/eff_effect_miss/eff_effect_miss";

// Uses the same name for folder and file: "fire" gives anim/effect/fire/fire.
std::string effectPath(const char* name) {
  const std::string text = name ? name : "";
  return "anim/effect/" + text + "/" + text;
}

}  // namespace

SpineAnimation* SpineAnimation::create(const char* path, float scale) {
  auto* node = new (std::nothrow) SpineAnimation();
  if (!node) return nullptr;
  node->init(path, scale);
  node->autorelease();
  return node;
}

SpineAnimation::SpineAnimation() = default;

SpineAnimation::~SpineAnimation() {
  // Releases the retain taken in init.
  KT_SAFE_RELEASE(_defaultProgram);
  for (auto& entry : _effects)
    if (SpineAnimation* effect = entry.second) effect->removeFromParent();
  _effects.clear();
}

bool SpineAnimation::init(const char* path, float scale) {
  // A second init on a node that already has a skeleton is refused.
  if (_skeleton) return false;
  auto* files = FileUtils::getInstance();
  std::string base = path ? path : "";
  std::string atlas = base + ".atlas";
  std::string candidate;
  // Without the atlas, the missing-effect asset is used and only its .json is tried. With the
  // atlas, .ktbi is preferred and .json is the fall-back: for example, anim/hero/hero with no
  // .ktbi loads anim/hero/hero.json.
  if (!files->isFileExist(atlas)) {
    base = kMissingEffect;
    atlas = base + ".atlas";
    candidate = base + ".json";
  } else {
    candidate = base + ".ktbi";
  }
  const std::string skeletonFile = files->isFileExist(candidate) ? candidate : base + ".json";

  // Loads at scale 1 and puts the requested scale on the skeleton node. The content size comes
  // from the unscaled skeleton data cut to whole units, so a width of 120.7 gives 120.
  spine::SkeletonAnimation* skeleton = spine::SkeletonAnimation::createWithFile(skeletonFile, atlas, 1.0f);
  if (!skeleton) return false;
  _skeleton = skeleton;
  skeleton->setScale(scale);
  const spSkeletonData* data = skeleton->getSkeleton()->data;
  setContentSize(Size(static_cast<float>(static_cast<int>(data->width)),
                      static_cast<float>(static_cast<int>(data->height))));
  // Kept and retained so useDefaultShader can put it back after useShader.
  _defaultProgram = skeleton->getGLProgram();
  KT_SAFE_RETAIN(_defaultProgram);
  addChild(skeleton);
  return true;
}

// Spine listeners run inside these calls and may remove the skeleton or this
// node: both are held for the call.
bool SpineAnimation::setAction(const char* name, bool loop) {
  spine::SkeletonAnimation* skeleton = _skeleton;
  if (!skeleton) return false;
  KeepAlive hold(this, skeleton);
  // Returns the bones to the setup pose before the new animation starts, and the tiny update
  // applies its first frame at once.
  skeleton->setToSetupPose();
  skeleton->setAnimation(0, name ? name : "", loop);
  skeleton->update(0.001f);
  return true;
}

bool SpineAnimation::setNextAction(const char* name, bool loop) {
  spine::SkeletonAnimation* skeleton = _skeleton;
  if (!skeleton) return false;
  // Queues on track 0 after the current entry with no delay; false when spine added no entry.
  return skeleton->addAnimation(0, name ? name : "", loop, 0) != nullptr;
}

void SpineAnimation::update(float dt) {
  spine::SkeletonAnimation* skeleton = _skeleton;
  if (!isVisible() || !skeleton) return;
  KeepAlive hold(this);
  // Time stored by setActionElapsed is added once to this frame's step and then cleared. For
  // example, 0.5 stored plus dt 0.016 advances 0.516.
  const float step = _actionElapsed + dt;
  _actionElapsed = 0;
  {
    KeepAlive holdSkeleton(skeleton);
    skeleton->update(step);
    // Terminated once track 0 has no current entry; a parent node polls this to drop finished
    // effects.
    _terminated = skeleton->getCurrent(0) == nullptr;
  }

  std::vector<int> finished;
  // Effects may be removed while updating: walk a copy of the ids.
  std::vector<int> ids;
  ids.reserve(_effects.size());
  for (const auto& entry : _effects) ids.push_back(entry.first);
  for (int id : ids) {
    auto found = _effects.find(id);
    SpineAnimation* effect = found == _effects.end() ? nullptr : found->second.get();
    if (!effect) continue;
    KeepAlive holdEffect(effect);
    effect->update(step);
    if (effect->isTerminated()) finished.push_back(id);
  }
  // Removal waits until every effect has been updated.
  for (int id : finished) removeEffectWithID(id);
}

void SpineAnimation::setActionSpeeder(float speed) {
  if (spine::SkeletonAnimation* skeleton = _skeleton) skeleton->setTimeScale(speed);
}

void SpineAnimation::tint(int red, int green, int blue) {
  spine::SkeletonAnimation* skeleton = _skeleton;
  if (!skeleton) return;
  // Each channel keeps only its low byte, so 256 tints as 0 and -1 as 255.
  skeleton->setColor(Color3B(static_cast<uint8_t>(red & 0xFF), static_cast<uint8_t>(green & 0xFF),
                              static_cast<uint8_t>(blue & 0xFF)));
}

void SpineAnimation::useShader(const char* programKey) {
  spine::SkeletonAnimation* skeleton = _skeleton;
  if (!skeleton || !programKey) return;
  // An unknown key leaves the current program in place.
  if (GLProgram* program = GLProgramCache::getInstance()->getGLProgram(programKey)) skeleton->setGLProgram(program);
}

void SpineAnimation::useDefaultShader() {
  if (spine::SkeletonAnimation* skeleton = _skeleton) skeleton->setGLProgram(_defaultProgram);
}

int SpineAnimation::addEffect(const char* name, int zOrder) {
  // Ids start at 1 and rise with each call, even when the effect could not be made.
  const int id = ++_effectCount;
  SpineAnimation* effect = SpineAnimation::create(effectPath(name).c_str(), 1.0f);
  if (!effect) {
    // Out of memory: an empty node holds the id's place.
    if (Node* placeholder = Node::create()) {
      placeholder->setTag(id);
      addChild(placeholder, zOrder);
    }
    return id;
  }
  effect->setTag(id);
  addChild(effect, zOrder);
  // Start plays once and Loop is queued to follow it; the effect is kept weakly so getEffectWithID
  // can find it.
  effect->setAction("Start", false);
  effect->setNextAction("Loop", true);
  _effects[id] = effect;
  return id;
}

SpineAnimation* SpineAnimation::getEffectWithID(int id) const {
  auto found = _effects.find(id);
  return found == _effects.end() ? nullptr : found->second.get();
}

void SpineAnimation::removeEffectWithID(int id) {
  // Removing the child by tag also covers the placeholder node of a failed addEffect; then the id
  // is forgotten.
  removeChildByTag(id, true);
  _effects.erase(id);
}

SpineAnimation* SpineActor::create(const char* name, float scale) {
  const std::string text = name ? name : "";
  // Uses the same name for folder and file: "hero" gives anim/hero/hero.
  return SpineAnimation::create(("anim/" + text + "/" + text).c_str(), scale);
}

SpineAnimation* SpineEffect::create(const char* name, float scale) {
  return SpineAnimation::create(effectPath(name).c_str(), scale);
}
