// A component that makes its owner run a per-frame update, so its own
// update is called every frame; the base of a game's controllers. Its input
// delegate part makes and removes input listeners.
#pragma once

#include <new>

#include "editor-support/studio/InputDelegate.h"
#include "foundation/Macros.h"
#include "foundation/ObjectFactory.h"
#include "nodes/Component.h"

namespace kitestudio {

class ComController : public kite::Component, public InputDelegate {
 public:
  static kite::ObjectFactory::TInfo Type;

  KT_CREATE_FUNC(ComController)
  static kite::Ref* createInstance();

  ComController();
  ~ComController() override;

  bool init() override;
  // With an owner, schedules the owner's update; never unschedules it.
  void onEnter() override;
  void onAdd() override;
  void onExit() override {}
  void onRemove() override {}
  void update(float) override {}
  bool isEnabled() const override { return _enabled; }
  void setEnabled(bool enabled) override { _enabled = enabled; }
};

}  // namespace kitestudio
