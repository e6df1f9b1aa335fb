// Interval actions that change one property of a node over their duration:
// rotation, position, skew, scale, visibility, opacity and colour, and a
// number fed to a call-back.
#pragma once

#include <cstdint>
#include <functional>

#include "actions/ActionInterval.h"
#include "foundation/Types.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"

namespace kite {

// Keeps the rotation goal and the per-run start and difference as Vec3 angles. The constructor is
// protected, so instances come only from the create overloads or from subclasses.
class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float dstAngleX, float dstAngleY);
  static RotateTo* create(float duration, float dstAngle);
  static RotateTo* create(float duration, const Vec3& dstAngle3D);

  // The return types narrow the base ones (covariant), so a caller holding a RotateTo gets a
  // RotateTo copy or reverse without a cast.
  RotateTo* clone() const override;
  RotateTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool initWithDuration(float duration, float dstAngleX, float dstAngleY);
  bool initWithDuration(float duration, const Vec3& dstAngle3D);

  // Reduces start to one turn and the difference to the shortest way.
  static void calculateAngles(float& startAngle, float& diffAngle, float dstAngle);

 protected:
  RotateTo() = default;

  // Starts false; the Vec3 fields below have no initialiser here and take Vec3's own default.
  bool _is3D = false;
  Vec3 _dstAngle;
  Vec3 _startAngle;
  Vec3 _diffAngle;
};

// Unlike RotateTo it stores no destination or difference, only the change and a start angle.
class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float deltaAngle);
  static RotateBy* create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
  static RotateBy* create(float duration, const Vec3& deltaAngle3D);

  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool initWithDuration(float duration, float deltaAngle);
  bool initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
  bool initWithDuration(float duration, const Vec3& deltaAngle3D);

 protected:
  RotateBy() = default;

  bool _is3D = false;
  Vec3 _deltaAngle;
  Vec3 _startAngle;
};

// Moves by an offset; several running at once add their offsets.
class MoveBy : public ActionInterval {
 public:
  // Both 2D and 3D offsets are accepted, but every stored field is a Vec3, so a Vec2 offset is
  // widened on the way in.
  static MoveBy* create(float duration, const Vec2& deltaPosition);
  static MoveBy* create(float duration, const Vec3& deltaPosition);

  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool initWithDuration(float duration, const Vec2& deltaPosition);
  bool initWithDuration(float duration, const Vec3& deltaPosition);

 protected:
  MoveBy() = default;

  Vec3 _positionDelta;
  Vec3 _startPosition;
  // Kept apart from _startPosition, so the position at the start and the position last written can
  // differ.
  Vec3 _previousPosition;
};

// MoveTo overrides startWithTarget but not update, so each frame still runs MoveBy::update on the
// inherited offset and positions. The absolute goal in _endPosition can only affect motion through
// what is set at start.
class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  static MoveTo* create(float duration, const Vec3& position);

  MoveTo* clone() const override;
  MoveTo* reverse() const override;
  void startWithTarget(Node* target) override;

  bool initWithDuration(float duration, const Vec2& position);
  bool initWithDuration(float duration, const Vec3& position);

 protected:
  MoveTo() = default;

  Vec3 _endPosition;
};

// Keeps the goal skew, the skew at start and the per-axis change; all eight floats begin at zero.
class SkewTo : public ActionInterval {
 public:
  static SkewTo* create(float t, float sx, float sy);

  SkewTo* clone() const override;
  SkewTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool initWithDuration(float t, float sx, float sy);

 protected:
  SkewTo() = default;

  float _skewX = 0.0f;
  float _skewY = 0.0f;
  float _startSkewX = 0.0f;
  float _startSkewY = 0.0f;
  float _endSkewX = 0.0f;
  float _endSkewY = 0.0f;
  float _deltaX = 0.0f;
  float _deltaY = 0.0f;
};

// Inherits SkewTo's fields and does not override update, so every frame runs SkewTo::update; only
// creation, copying, reversing, start and init are its own.
class SkewBy : public SkewTo {
 public:
  static SkewBy* create(float t, float deltaSkewX, float deltaSkewY);

  SkewBy* clone() const override;
  SkewBy* reverse() const override;
  void startWithTarget(Node* target) override;

  bool initWithDuration(float t, float deltaSkewX, float deltaSkewY);

 protected:
  SkewBy() = default;
};

// Motion here is 2D only: every position field is a Vec2, unlike the Vec3 fields of MoveBy.
class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float duration, const Vec2& position, float height, int jumps);

  JumpBy* clone() const override;
  JumpBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  // False, storing nothing, for a negative jump count.
  bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

 protected:
  JumpBy() = default;

  Vec2 _startPosition;
  Vec2 _delta;
  float _height = 0.0f;
  int _jumps = 0;
  Vec2 _previousPos;
};

// Same pattern as MoveTo: JumpBy::update runs each frame, and _endPosition is kept beside the
// inherited _delta.
class JumpTo : public JumpBy {
 public:
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);

  JumpTo* clone() const override;
  JumpTo* reverse() const override;
  void startWithTarget(Node* target) override;

  bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

 protected:
  JumpTo() = default;

  Vec2 _endPosition;
};

// A plain aggregate, so it can be brace-initialised; note that the end point comes first in member
// order, before the two control points.
struct _ktBezierConfig {
  Vec2 endPosition;
  Vec2 controlPoint_1;
  Vec2 controlPoint_2;
};

// Holds the curve config, the start position and the previous frame's position, all in 2D.
class BezierBy : public ActionInterval {
 public:
  static BezierBy* create(float t, const _ktBezierConfig& c);

  BezierBy* clone() const override;
  BezierBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool initWithDuration(float t, const _ktBezierConfig& c);

 protected:
  BezierBy() = default;

  _ktBezierConfig _config;
  Vec2 _startPosition;
  Vec2 _previousPosition;
};

// _toConfig is a second config held beside the inherited _config; frames run BezierBy::update.
class BezierTo : public BezierBy {
 public:
  static BezierTo* create(float t, const _ktBezierConfig& c);

  BezierTo* clone() const override;
  BezierTo* reverse() const override;
  void startWithTarget(Node* target) override;

  bool initWithDuration(float t, const _ktBezierConfig& c);

 protected:
  BezierTo() = default;

  _ktBezierConfig _toConfig;
};

// All scale fields start at 1 and all deltas at 0, so an unstarted instance holds unit scale and
// zero change.
class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float s);
  static ScaleTo* create(float duration, float sx, float sy);
  static ScaleTo* create(float duration, float sx, float sy, float sz);

  ScaleTo* clone() const override;
  ScaleTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool initWithDuration(float duration, float s);
  bool initWithDuration(float duration, float sx, float sy);
  bool initWithDuration(float duration, float sx, float sy, float sz);

 protected:
  ScaleTo() = default;

  float _scaleX = 1.0f;
  float _scaleY = 1.0f;
  float _scaleZ = 1.0f;
  float _startScaleX = 1.0f;
  float _startScaleY = 1.0f;
  float _startScaleZ = 1.0f;
  float _endScaleX = 1.0f;
  float _endScaleY = 1.0f;
  float _endScaleZ = 1.0f;
  float _deltaX = 0.0f;
  float _deltaY = 0.0f;
  float _deltaZ = 0.0f;
};

// Declares no initWithDuration of its own, so calls to it resolve to the three ScaleTo overloads;
// only create, clone, reverse and startWithTarget differ from ScaleTo.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float s);
  static ScaleBy* create(float duration, float sx, float sy);
  static ScaleBy* create(float duration, float sx, float sy, float sz);

  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
  void startWithTarget(Node* target) override;

 protected:
  ScaleBy() = default;
};

// Alone among the classes here it overrides stop, and it keeps a bool in _originalState beside the
// count.
class Blink : public ActionInterval {
 public:
  static Blink* create(float duration, int blinks);

  Blink* clone() const override;
  Blink* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

  // False, storing nothing, for a negative count.
  bool initWithDuration(float duration, int blinks);

 protected:
  Blink() = default;

  int _times = 0;
  bool _originalState = false;
};

class FadeTo : public ActionInterval {
 public:
  // Opacity is a uint8_t, so the goal lies from 0 to 255; a larger int passed in is reduced modulo
  // 256 at the call.
  static FadeTo* create(float duration, uint8_t opacity);

  FadeTo* clone() const override;
  FadeTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool initWithDuration(float duration, uint8_t opacity);

 protected:
  // Friendship lets FadeIn and FadeOut read the protected opacity fields through a FadeTo pointer,
  // such as their reverse partner. Plain inheritance only allows that access through their own
  // type.
  friend class FadeOut;
  friend class FadeIn;
  FadeTo() = default;

  uint8_t _toOpacity = 0;
  uint8_t _fromOpacity = 0;
};

// Fades to 255, or back to the opacity its reverse partner started from.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float d);

  FadeIn* clone() const override;
  // Returns FadeTo rather than FadeIn, so callers must not assume the reverse is another FadeIn.
  FadeTo* reverse() const override;
  void startWithTarget(Node* target) override;

  // The partner is kept alive as long as this action.
  void setReverseAction(FadeTo* ac);

 protected:
  FadeIn() = default;
  // The destructor is protected, so code outside the hierarchy cannot delete a FadeIn directly.
  // Only FadeIn and FadeOut declare destructors here, and both hold a partner pointer.
  ~FadeIn() override;

  // Null means no partner until setReverseAction is called.
  FadeTo* _reverseAction = nullptr;
};

// Fades to 0, or back to the opacity its reverse partner started from.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float d);

  FadeOut* clone() const override;
  // Typed as FadeTo, like FadeIn's reverse, so the result need not be a FadeOut.
  FadeTo* reverse() const override;
  void startWithTarget(Node* target) override;

  // The partner is kept alive as long as this action.
  void setReverseAction(FadeTo* ac);

 protected:
  FadeOut() = default;
  // Protected for the same reason as FadeIn's destructor: outside code cannot delete a FadeOut
  // directly.
  ~FadeOut() override;

  FadeTo* _reverseAction = nullptr;
};

// Start and goal are both Color3B, with no separate delta field, unlike TintBy.
class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
  static TintTo* create(float duration, const Color3B& color);

  TintTo* clone() const override;
  TintTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);

 protected:
  TintTo() = default;

  Color3B _to;
  Color3B _from;
};

// The deltas and start values are int16_t rather than uint8_t. This lets a change be negative and
// span -255 to 255, which one byte cannot hold.
class TintBy : public ActionInterval {
 public:
  static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

  TintBy* clone() const override;
  TintBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

 protected:
  TintBy() = default;

  int16_t _deltaR = 0;
  int16_t _deltaG = 0;
  int16_t _deltaB = 0;
  int16_t _fromR = 0;
  int16_t _fromG = 0;
  int16_t _fromB = 0;
};

// Feeds a number interpolated from `from` to `to` to a call-back.
class ActionFloat : public ActionInterval {
 public:
  // The call-back receives only the number, not the node.
  typedef std::function<void(float value)> ActionFloatCallback;

  static ActionFloat* create(float duration, float from, float to, ActionFloatCallback callback);

  ActionFloat* clone() const override;
  ActionFloat* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  // The call-back is taken by value, so a caller can either move its std::function in or have it
  // copied.
  bool initWithDuration(float duration, float from, float to, ActionFloatCallback callback);

 protected:
  ActionFloat() = default;

  float _from = 0.0f;
  float _to = 0.0f;
  // Held beside _from and _to and starts at zero until initialised.
  float _delta = 0.0f;
  ActionFloatCallback _callback;
};

}  // namespace kite
