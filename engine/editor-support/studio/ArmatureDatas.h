// The passive records an armature data file describes: skeletons and bones,
// bone displays, animations (movements, tracks, key frames) and per-image
// texture records with their collision contours.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "foundation/Map.h"
#include "foundation/Ref.h"
#include "foundation/Types.h"
#include "foundation/Vec2.h"
#include "foundation/Vector.h"

namespace kitestudio {

// A pose with colour: position, skews (radians, carrying the rotation), scales.
class BaseData : public kite::Ref {
 public:
  static BaseData* create();
  BaseData() = default;
  ~BaseData() override = default;

  virtual void copy(const BaseData* other);
  // This record becomes `to` minus `from`; `limit` takes the short way round.
  virtual void subtract(BaseData* from, BaseData* to, bool limit);
  virtual void setColor(const kite::Color4B& color);
  // Each channel saturated to 0..255.
  virtual kite::Color4B getColor();

  float x = 0;
  float y = 0;
  int zOrder = 0;
  float skewX = 0;
  float skewY = 0;
  float scaleX = 1;
  float scaleY = 1;
  float tweenRotation = 0;
  bool useColorInfo = false;
  int a = 255;
  int r = 255;
  int g = 255;
  int b = 255;
};

enum DisplayType {
  KT_DISPLAY_SPRITE = 0,
  KT_DISPLAY_ARMATURE = 1,
  KT_DISPLAY_PARTICLE = 2,
  KT_DISPLAY_NONE = 3,
};

class DisplayData : public kite::Ref {
 public:
  static DisplayData* create();
  // The name without everything from its last ".".
  static const std::string changeDisplayToTexture(const std::string& displayName);

  DisplayData() = default;
  ~DisplayData() override = default;
  virtual void copy(DisplayData* other);

  int displayType = KT_DISPLAY_NONE;
  std::string displayName;
};

class SpriteDisplayData : public DisplayData {
 public:
  static SpriteDisplayData* create();
  SpriteDisplayData() { displayType = KT_DISPLAY_SPRITE; }
  ~SpriteDisplayData() override = default;
  void copy(DisplayData* other) override;

  // The skin's transform relative to its bone.
  BaseData skinData;
};

class ArmatureDisplayData : public DisplayData {
 public:
  static ArmatureDisplayData* create();
  ArmatureDisplayData() { displayType = KT_DISPLAY_ARMATURE; }
  ~ArmatureDisplayData() override = default;
};

class ParticleDisplayData : public DisplayData {
 public:
  static ParticleDisplayData* create();
  ParticleDisplayData() { displayType = KT_DISPLAY_PARTICLE; }
  ~ParticleDisplayData() override = default;
};

// A bone's rest pose (the BaseData part), its names and its displays.
class BoneData : public BaseData {
 public:
  static BoneData* create();
  BoneData() = default;
  ~BoneData() override = default;
  virtual bool init();

  void addDisplayData(DisplayData* displayData);
  // The caller keeps the index within the list.
  DisplayData* getDisplayData(int index);

  std::string name;
  std::string parentName;
  kite::Vector<DisplayData*> displayDataList;
};

class ArmatureData : public kite::Ref {
 public:
  static ArmatureData* create();
  ArmatureData() = default;
  ~ArmatureData() override = default;
  bool init();

  void addBoneData(BoneData* boneData);
  BoneData* getBoneData(const std::string& boneName);

  std::string name;
  kite::Map<std::string, BoneData*> boneDataByName;
  float dataVersion = 0.1f;
};

// A key frame: its pose (the BaseData part) and what it starts.
class FrameData : public BaseData {
 public:
  static FrameData* create();
  FrameData() = default;
  ~FrameData() override;
  FrameData(const FrameData&) = delete;
  FrameData& operator=(const FrameData&) = delete;

  void copy(const BaseData* other) override;

  int frameIndex = 0;
  int duration = 1;
  int tweenEasing = 0;
  int easingParamCount = 0;
  float* easingParams = nullptr;  // owned, easingParamCount entries
  bool tweenFrame = true;
  int displayIndex = 0;
  kite::BlendFunc blendFunc = kite::BlendFunc::ALPHA_PREMULTIPLIED;
  std::string eventName;
  std::string movementName;
  std::string soundName;
  std::string soundEffectName;
};

// One bone's track of key frames within a movement.
class MovementBoneData : public kite::Ref {
 public:
  static MovementBoneData* create();
  MovementBoneData() = default;
  ~MovementBoneData() override = default;
  virtual bool init();

  void addFrameData(FrameData* frameData);
  FrameData* getFrameData(int index);

  float delay = 0;
  float scale = 1;
  float duration = 0;
  std::string name;
  kite::Vector<FrameData*> frameList;
};

class MovementData : public kite::Ref {
 public:
  static MovementData* create();
  MovementData() = default;
  ~MovementData() override = default;

  void addMovementBoneData(MovementBoneData* movBoneData);
  MovementBoneData* getMovementBoneData(const std::string& boneName);

  std::string name;
  int duration = 0;
  float scale = 1;
  int durationTo = 0;
  int durationTween = 0;
  bool loop = true;
  int tweenEasing = 0;
  kite::Map<std::string, MovementBoneData*> movementBoneDataByName;
};

class AnimationData : public kite::Ref {
 public:
  static AnimationData* create();
  AnimationData() = default;
  ~AnimationData() override = default;

  // Keeps the last movement of a name; the name is listed once per add.
  void addMovement(MovementData* movData);
  MovementData* getMovement(const std::string& movementName);
  ssize_t getMovementCount();

  std::string name;
  kite::Map<std::string, MovementData*> movementDataByName;
  std::vector<std::string> movementNames;
};

// A collision outline in the image's space.
class ContourData : public kite::Ref {
 public:
  static ContourData* create();
  ContourData() = default;
  ~ContourData() override = default;
  virtual bool init();
  virtual void addVertex(kite::Vec2& vertex);

  std::vector<kite::Vec2> vertexList;
};

class TextureData : public kite::Ref {
 public:
  static TextureData* create();
  TextureData() = default;
  ~TextureData() override = default;
  virtual bool init();

  void addContourData(ContourData* contourData);
  ContourData* getContourData(int index);

  float height = 0;
  float width = 0;
  float pivotX = 0.5f;
  float pivotY = 0.5f;
  std::string name;
  kite::Vector<ContourData*> contourDataList;
};

}  // namespace kitestudio
