/*
 * Loads a named animation from a model file through Bundle3D and turns its keys into one Curve per
 * bone name, each holding retained AnimationCurves. create first asks Animation3DCache under a key
 * of full path and name, and only loads on a miss. initWithFile adds the new animation to the
 * cache, which retains it until the process ends.
 */
#include "3d/Animation3D.h"

#include <new>
#include <vector>

#include "3d/Bundle3D.h"
#include "3d/Bundle3DData.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace kite {

namespace {

// Built from the full path, so two relative names for the same file share one entry.
std::string animation3DKey(const std::string& fullPath, const std::string& name) {
  return fullPath + "#" + name;
}

Animation3D::Curve* animation3DCurveFor(std::unordered_map<std::string, Animation3D::Curve*>& curves,
                                        const std::string& bone) {
  // Inserts a null slot for a new name and fills it; the map owns the Curve until the animation is
  // destroyed.
  Animation3D::Curve*& curve = curves[bone];
  if (!curve) curve = new Animation3D::Curve();
  return curve;
}

// Flattens keys into one time per key and N floats per key; e.g. two Vec3 keys give 2 times and 6
// values. Null for an empty key list.
template <int N, typename Key, typename Fill>
AnimationCurve<N>* animation3DBuildCurve(const std::vector<Key>& keys, Fill fill) {
  if (keys.empty()) return nullptr;
  std::vector<float> times;
  std::vector<float> values;
  times.reserve(keys.size());
  values.reserve(keys.size() * N);
  for (const Key& key : keys) {
    times.push_back(key.time);
    fill(key, values);
  }
  auto* curve = AnimationCurve<N>::create(times.data(), values.data(), static_cast<int>(keys.size()));
  // The curve copies the arrays, so the vectors may go; the retain keeps the curve past its
  // autorelease.
  if (curve) curve->retain();
  return curve;
}

void animation3DFillVec3(const Animation3DData::Vec3Key& key, std::vector<float>& values) {
  values.insert(values.end(), {key.value.x, key.value.y, key.value.z});
}

}  // namespace

Animation3D::Curve::~Curve() {
  // Each channel was retained when built, so each is released here.
  if (translateCurve) translateCurve->release();
  if (rotCurve) rotCurve->release();
  if (scaleCurve) scaleCurve->release();
}

Animation3D::~Animation3D() {
  for (auto& entry : _boneCurves) delete entry.second;
}

Animation3D* Animation3D::create(const std::string& filename, const std::string& animationName) {
  const std::string key =
      animation3DKey(FileUtils::getInstance()->fullPathForFilename(filename), animationName);
  // A cached hit is returned as it is; the cache's retain keeps it alive.
  if (Animation3D* cached = Animation3DCache::getInstance()->getAnimation(key)) return cached;
  auto* animation = new (std::nothrow) Animation3D();
  if (animation && animation->initWithFile(filename, animationName)) {
    animation->autorelease();
    return animation;
  }
  // On failure the object was never cached, so deleting it leaves nothing dangling.
  delete animation;
  return nullptr;
}

bool Animation3D::initWithFile(const std::string& filename, const std::string& animationName) {
  const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
  Bundle3D* bundle = Bundle3D::createBundle();
  if (!bundle) {
    log("Animation3D: out of memory for the bundle of %s", filename.c_str());
    return false;
  }
  Animation3DData data;
  // Animation data is read only when the file loaded.
  bool ok = bundle->load(fullPath) && bundle->loadAnimationData(animationName, &data);
  if (ok) {
    init(data);
    // Stored under the same key create looks up, so later calls reuse this object.
    Animation3DCache::getInstance()->addAnimation(animation3DKey(fullPath, animationName), this);
  }
  // The bundle is destroyed on success and on failure alike.
  Bundle3D::destroyBundle(bundle);
  return ok;
}

bool Animation3D::init(const Animation3DData& data) {
  _duration = data.length;
  for (const auto& entry : data.translationKeys) {
    // A bone named in a key group gets a Curve even when its key list is empty; that Curve then
    // has no channel of this kind.
    Curve* curve = animation3DCurveFor(_boneCurves, entry.first);
    if (auto* built = animation3DBuildCurve<3>(entry.second, animation3DFillVec3)) {
      // A second key list for the same bone and channel replaces the first, releasing it.
      if (curve->translateCurve) curve->translateCurve->release();
      curve->translateCurve = built;
    }
  }
  for (const auto& entry : data.rotationKeys) {
    Curve* curve = animation3DCurveFor(_boneCurves, entry.first);
    auto fillQuat = [](const Animation3DData::QuatKey& key, std::vector<float>& values) {
      values.insert(values.end(), {key.value.x, key.value.y, key.value.z, key.value.w});
    };
    if (auto* built = animation3DBuildCurve<4>(entry.second, fillQuat)) {
      if (curve->rotCurve) curve->rotCurve->release();
      curve->rotCurve = built;
    }
  }
  for (const auto& entry : data.scaleKeys) {
    Curve* curve = animation3DCurveFor(_boneCurves, entry.first);
    if (auto* built = animation3DBuildCurve<3>(entry.second, animation3DFillVec3)) {
      if (curve->scaleCurve) curve->scaleCurve->release();
      curve->scaleCurve = built;
    }
  }
  return true;
}

Animation3D::Curve* Animation3D::getBoneCurveByName(const std::string& name) const {
  auto it = _boneCurves.find(name);
  return it == _boneCurves.end() ? nullptr : it->second;
}

Animation3DCache* Animation3DCache::getInstance() {
  // Built on first call and destroyed at exit, which releases every cached animation.
  static Animation3DCache instance;
  return &instance;
}

Animation3DCache::~Animation3DCache() {
  for (auto& entry : _animations) entry.second->release();
}

Animation3D* Animation3DCache::getAnimation(const std::string& key) const {
  auto it = _animations.find(key);
  return it == _animations.end() ? nullptr : it->second;
}

void Animation3DCache::addAnimation(const std::string& key, Animation3D* animation) {
  // The first animation stored under a key stays; null is ignored.
  if (!animation || _animations.count(key)) return;
  animation->retain();
  _animations.emplace(key, animation);
}

}  // namespace kite
