// A skeletal animation read from a model file: curves per bone name, kept
// once per file and animation name by Animation3DCache.
#pragma once

#include <string>
#include <unordered_map>

#include "3d/AnimationCurve.h"
#include "foundation/Ref.h"

namespace kite {

struct Animation3DData;

class Animation3D : public Ref {
 public:
  // One bone's channels; each retained, null when the bone has no such keys.
  struct Curve {
    Curve() = default;
    ~Curve();
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;
    AnimationCurve<3>* translateCurve = nullptr;
    AnimationCurve<4>* rotCurve = nullptr;
    AnimationCurve<3>* scaleCurve = nullptr;
  };

  // The cached animation for the file and name, else a newly loaded one; null on failure.
  static Animation3D* create(const std::string& filename, const std::string& animationName = "");

  bool initWithFile(const std::string& filename, const std::string& animationName);
  bool init(const Animation3DData& data);

  Curve* getBoneCurveByName(const std::string& name) const;
  const std::unordered_map<std::string, Curve*>& getBoneCurves() const { return _boneCurves; }
  float getDuration() const { return _duration; }

  Animation3D() = default;
  ~Animation3D() override;

 protected:
  std::unordered_map<std::string, Curve*> _boneCurves;
  float _duration = 0;
};

// Every loaded animation by "full path#name"; entries stay for the process.
class Animation3DCache {
 public:
  static Animation3DCache* getInstance();

  Animation3D* getAnimation(const std::string& key) const;
  // Stores and retains the animation unless the key is present.
  void addAnimation(const std::string& key, Animation3D* animation);

  ~Animation3DCache();

 private:
  Animation3DCache() = default;
  std::unordered_map<std::string, Animation3D*> _animations;
};

}  // namespace kite
