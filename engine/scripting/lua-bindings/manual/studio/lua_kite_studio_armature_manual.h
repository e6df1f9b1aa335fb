// The hand-written entries of the armature tables: movement and frame event
// handlers of an armature animation, the data manager's background load with
// a progress handler, and a bone's ignore-movement flag.
#pragma once

#include "editor-support/studio/ArmatureAnimation.h"
#include "foundation/Ref.h"

struct lua_State;

// Holds one Lua handler (kind 35 in the script handler registry, keyed by
// the wrapper's address) for an armature callback; never pushed to Lua.
class LuaArmatureWrapper : public kite::Ref {
 public:
  LuaArmatureWrapper() = default;
  // Drops its handler registrations and their functions.
  ~LuaArmatureWrapper() override;
  // The background load's progress selector.
  virtual void addArmatureFileInfoAsyncCallback(float percent);
};

namespace kite {

// An animation's callbacks that hand their events to the Lua engine for the
// function of handler (0: they do nothing). Each holds a wrapper of its own,
// freed with the last copy of the callback.
kitestudio::ArmatureAnimation::MovementListener luaArmatureMovementListener(int handler);
kitestudio::ArmatureAnimation::FrameListener luaArmatureFrameListener(int handler);

}  // namespace kite

// Adds the hand-written entries to the armature tables registered by then;
// returns 0.
int register_all_kite_studio_manual(lua_State* L);
