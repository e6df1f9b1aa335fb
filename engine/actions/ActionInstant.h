// Actions that do their whole work in one update: visibility, removal,
// flipping, placing, and call-backs.
#pragma once

#include <functional>

#include "nodes/Action.h"

namespace kite {

// Base for one-tick actions; at this level clone and reverse return null, so each concrete
// subclass overrides both.
class ActionInstant : public FiniteTimeAction {
 public:
  ActionInstant* clone() const override { return nullptr; }
  ActionInstant* reverse() const override { return nullptr; }
  bool isDone() const override;
  void step(float dt) override;
  void update(float t) override;

 protected:
  ActionInstant() = default;
};

// Makes the target visible; its reverse is Hide, and Hide's reverse is Show.
class Show : public ActionInstant {
 public:
  static Show* create();
  Show* clone() const override;
  ActionInstant* reverse() const override;
  void update(float t) override;

 protected:
  Show() = default;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  Hide* clone() const override;
  ActionInstant* reverse() const override;
  void update(float t) override;

 protected:
  Hide() = default;
};

class ToggleVisibility : public ActionInstant {
 public:
  static ToggleVisibility* create();
  ToggleVisibility* clone() const override;
  ToggleVisibility* reverse() const override;
  void update(float t) override;

 protected:
  ToggleVisibility() = default;
};

// Detaches the target from its parent when it runs; clone and reverse both rebuild it with the
// same cleanup flag.
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool isNeedCleanUp = true);
  RemoveSelf* clone() const override;
  RemoveSelf* reverse() const override;
  void update(float t) override;

  bool init(bool isNeedCleanUp);

 protected:
  RemoveSelf() = default;

  // Handed to removeFromParentAndCleanup; defaults to true both here and in create.
  bool _isNeedCleanUp = true;
};

// Flips a sprite; any other target is left alone with a log line.
class FlipX : public ActionInstant {
 public:
  static FlipX* create(bool x);
  FlipX* clone() const override;
  FlipX* reverse() const override;
  void update(float t) override;

  bool initWithFlipX(bool x);
  bool getFlip() const { return _flipX; }

 protected:
  FlipX() = default;

  bool _flipX = false;
};

// Works like FlipX on the vertical axis: only a Sprite target is changed, and reverse sets the
// opposite flag.
class FlipY : public ActionInstant {
 public:
  static FlipY* create(bool y);
  FlipY* clone() const override;
  FlipY* reverse() const override;
  void update(float t) override;

  bool initWithFlipY(bool y);
  bool getFlip() const { return _flipY; }

 protected:
  FlipY() = default;

  bool _flipY = false;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& pos);
  Place* clone() const override;
  Place* reverse() const override;
  void update(float t) override;

  bool initWithPosition(const Vec2& pos);

 protected:
  Place() = default;

  // The absolute position written to the target; reverse writes the same position again.
  Vec2 _position;
};

// Calls _function on its single tick through execute, which subclasses override to call something
// else.
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(const std::function<void()>& func);

  CallFunc* clone() const override;
  // The clone, so subclasses reverse to their own copy.
  CallFunc* reverse() const override;
  void update(float t) override;
  virtual void execute();

  bool initWithTarget(Ref* target);
  Ref* getTargetCallback() const { return _selectorTarget; }
  void setTargetCallback(Ref* sel);

 protected:
  CallFunc() = default;
  ~CallFunc() override;

  // Retained while held and released on replacement or destruction; execute never calls it.
  Ref* _selectorTarget = nullptr;
  std::function<void()> _function;
};

// Calls a function that receives the node running the action; its execute ignores the base
// _function.
class CallFuncN : public CallFunc {
 public:
  static CallFuncN* create(const std::function<void(Node*)>& func);

  CallFuncN* clone() const override;
  void execute() override;

 protected:
  CallFuncN() = default;

  // Set by create and copied by clone when no selector target is held.
  std::function<void(Node*)> _functionN;
};

}  // namespace kite
