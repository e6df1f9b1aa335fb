/*
 * Implements the armature data records. Each create() allocates a record and hands it to the
 * autorelease pool; types with an init() run it first. BaseData holds a pose and a colour, and its
 * copy() and subtract() give a frame's values or the difference between two frames. The container
 * records (bones, armatures, movements, animations, textures) keep their children in kite::Vector
 * by index or in kite::Map keyed by the child's name, so a child's name must be set before it is
 * added.
 */
#include "editor-support/studio/ArmatureDatas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kitestudio {

namespace {

// A new record, autoreleased.
template <class T>
T* autoreleased() {
  // No init() is called here, so this is used only for types that need none.
  auto* record = new T();
  record->autorelease();
  return record;
}

// A new record whose init() ran, autoreleased; null when init fails.
template <class T>
T* initialised() {
  auto* record = new T();
  // A failed init frees the record at once rather than handing a half-built one to the pool; each
  // init() shown here returns true.
  if (!record->init()) {
    delete record;
    return nullptr;
  }
  record->autorelease();
  return record;
}

// Saturates rather than wraps, so 300 gives 255 and -4 gives 0.
uint8_t channel(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

constexpr double kPi = 3.14159265358979323846;

}  // namespace

BaseData* BaseData::create() { return autoreleased<BaseData>(); }

void BaseData::copy(const BaseData* other) {
  x = other->x;
  y = other->y;
  zOrder = other->zOrder;
  skewX = other->skewX;
  skewY = other->skewY;
  scaleX = other->scaleX;
  scaleY = other->scaleY;
  tweenRotation = other->tweenRotation;
  useColorInfo = other->useColorInfo;
  a = other->a;
  r = other->r;
  g = other->g;
  b = other->b;
}

// Works field by field as to minus from: to.x 10 and from.x 4 give x 6. zOrder and tweenRotation
// are not touched here.
void BaseData::subtract(BaseData* from, BaseData* to, bool limit) {
  x = to->x - from->x;
  y = to->y - from->y;
  scaleX = to->scaleX - from->scaleX;
  scaleY = to->scaleY - from->scaleY;
  skewX = to->skewX - from->skewX;
  skewY = to->skewY - from->skewY;

  // If any of the three records uses colour, the colour difference is kept and the flag is set;
  // otherwise the channels are zeroed so a colourless delta changes nothing.
  if (useColorInfo || from->useColorInfo || to->useColorInfo) {
    a = to->a - from->a;
    r = to->r - from->r;
    g = to->g - from->g;
    b = to->b - from->b;
    useColorInfo = true;
  } else {
    a = r = g = b = 0;
    useColorInfo = false;
  }

  // Each skew is corrected once toward the shorter way round: a difference of 5.0 rad is above pi,
  // so it becomes 5.0 - 6.283 = -1.283.
  if (limit) {
    const float turn = static_cast<float>(2 * kPi);
    for (float* skew : {&skewX, &skewY}) {
      if (static_cast<double>(*skew) > kPi) *skew -= turn;
      if (static_cast<double>(*skew) < -kPi) *skew += turn;
    }
  }

  // This runs after the limit step, so the added whole turns are not folded back: tweenRotation 1
  // adds 2*pi to skewX and takes 2*pi from skewY, which matches the opposite sign Bone uses for
  // skewY.
  if (to->tweenRotation != 0) {
    const double turns = 2 * kPi * static_cast<double>(to->tweenRotation);
    skewX = static_cast<float>(skewX + turns);
    skewY = static_cast<float>(skewY - turns);
  }
}

void BaseData::setColor(const kite::Color4B& color) {
  r = color.r;
  g = color.g;
  b = color.b;
  a = color.a;
}

// The int channels may hold differences or out-of-range values, so each one is clamped on the way
// out.
kite::Color4B BaseData::getColor() { return {channel(r), channel(g), channel(b), channel(a)}; }

DisplayData* DisplayData::create() { return autoreleased<DisplayData>(); }

// Drops the part after the last dot anywhere in the string: "hero.png" gives "hero", "a.b.png"
// gives "a.b", and a name with no dot is returned unchanged.
const std::string DisplayData::changeDisplayToTexture(const std::string& displayName) {
  const size_t dot = displayName.find_last_of('.');
  return dot == std::string::npos ? displayName : displayName.substr(0, dot);
}

void DisplayData::copy(DisplayData* other) {
  displayName = other->displayName;
  displayType = other->displayType;
}

SpriteDisplayData* SpriteDisplayData::create() { return autoreleased<SpriteDisplayData>(); }

void SpriteDisplayData::copy(DisplayData* other) {
  DisplayData::copy(other);
  // The skin transform is copied only from another sprite display; for any other source this
  // record keeps its own skinData.
  if (auto* sprite = dynamic_cast<SpriteDisplayData*>(other)) skinData.copy(&sprite->skinData);
}

ArmatureDisplayData* ArmatureDisplayData::create() { return autoreleased<ArmatureDisplayData>(); }

ParticleDisplayData* ParticleDisplayData::create() { return autoreleased<ParticleDisplayData>(); }

BoneData* BoneData::create() { return initialised<BoneData>(); }
bool BoneData::init() { return true; }
void BoneData::addDisplayData(DisplayData* displayData) { displayDataList.pushBack(displayData); }
DisplayData* BoneData::getDisplayData(int index) { return displayDataList.at(index); }

ArmatureData* ArmatureData::create() { return initialised<ArmatureData>(); }
bool ArmatureData::init() { return true; }
void ArmatureData::addBoneData(BoneData* boneData) {
  // The key is the bone's name at the time of the add, so renaming the bone later does not re-key
  // it.
  boneDataByName.insert(boneData->name, boneData);
}
BoneData* ArmatureData::getBoneData(const std::string& boneName) {
  return boneDataByName.at(boneName);
}

FrameData* FrameData::create() { return autoreleased<FrameData>(); }

// easingParams is an array this record owns, allocated with new[] in copy().
FrameData::~FrameData() { delete[] easingParams; }

// Copies the BaseData part from any source, and the frame fields only when the source is a
// FrameData. frameIndex and the name strings keep their current values.
void FrameData::copy(const BaseData* other) {
  BaseData::copy(other);
  const auto* frame = dynamic_cast<const FrameData*>(other);
  if (!frame) return;
  duration = frame->duration;
  displayIndex = frame->displayIndex;
  tweenEasing = frame->tweenEasing;
  easingParamCount = frame->easingParamCount;
  // The old array is freed before the new one is made, so copying again does not leak.
  delete[] easingParams;
  easingParams = nullptr;
  if (easingParamCount > 0 && frame->easingParams) {
    easingParams = new float[easingParamCount];
    std::memcpy(easingParams, frame->easingParams, sizeof(float) * easingParamCount);
  } else {
    // The count is reset when the source has no array, so count and pointer always agree.
    easingParamCount = 0;
  }
  blendFunc = frame->blendFunc;
  tweenFrame = frame->tweenFrame;
}

MovementBoneData* MovementBoneData::create() { return initialised<MovementBoneData>(); }
bool MovementBoneData::init() { return true; }
void MovementBoneData::addFrameData(FrameData* frameData) { frameList.pushBack(frameData); }
FrameData* MovementBoneData::getFrameData(int index) { return frameList.at(index); }

MovementData* MovementData::create() { return autoreleased<MovementData>(); }
void MovementData::addMovementBoneData(MovementBoneData* movBoneData) {
  movementBoneDataByName.insert(movBoneData->name, movBoneData);
}
MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName) {
  return movementBoneDataByName.at(boneName);
}

AnimationData* AnimationData::create() { return autoreleased<AnimationData>(); }
void AnimationData::addMovement(MovementData* movData) {
  movementDataByName.insert(movData->name, movData);
  // movementNames gets one entry for each add, even when the name repeats.
  movementNames.push_back(movData->name);
}
MovementData* AnimationData::getMovement(const std::string& movementName) {
  return movementDataByName.at(movementName);
}
// Counts the map's entries, not movementNames, so the two sizes can differ.
ssize_t AnimationData::getMovementCount() { return movementDataByName.size(); }

ContourData* ContourData::create() { return initialised<ContourData>(); }
bool ContourData::init() { return true; }
// push_back stores a copy of the vertex, not a reference to the caller's.
void ContourData::addVertex(kite::Vec2& vertex) { vertexList.push_back(vertex); }

TextureData* TextureData::create() { return initialised<TextureData>(); }
bool TextureData::init() { return true; }
void TextureData::addContourData(ContourData* contourData) { contourDataList.pushBack(contourData); }
ContourData* TextureData::getContourData(int index) { return contourDataList.at(index); }

}  // namespace kitestudio
