/*
 * Builds the Lua class tables for the studio key frames, action objects and action manager, and
 * exposes one registration function per class. Each luaClass accessor assembles its table with a
 * LuaClassBuilder chain inside a function-local static, so the table is made on the first call and
 * the same object is returned after that. The move, scale, rotation, tint and fade frame tables
 * take &luaClassActionFrame() as their base, which builds the frame table before any of them. The
 * frame, object and manager tables instead name kt.Ref as their base by string. Registering
 * kts.ActionFrame also attaches setEasingParameter, which reads a Lua array into a float vector on
 * the stack.
 */
#include "scripting/lua-bindings/classes/lua_kite_studio_uiactions.h"

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "editor-support/studio/ActionFrame.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/ActionNode.h"
#include "editor-support/studio/ActionObject.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"

namespace kite {
namespace {

namespace ks = kitestudio;

// getAction is overloaded in C++, so B::of fixes the exact signature of each form: one takes a
// float and a frame pointer, the other the float alone. Without a target type, the address of an
// overloaded member cannot be taken.
const LuaClass& luaClassActionFrame() {
  using C = ks::ActionFrame;
  using B = LuaClassBuilder<C>;
  static const LuaClass table =
      B(KT_LUA_UNIT_STUDIO, "ActionFrame", LuaNamedBase{"kt.Ref"})
          .constructor<>()
          .memberOverloads("getAction", B::of<ActionInterval*(float, C*)>(&C::getAction),
                           B::of<ActionInterval*(float)>(&C::getAction))
          .member("getFrameType", &C::getFrameType)
          .member("setFrameTime", &C::setFrameTime)
          .member("setEasingType", &C::setEasingType)
          .member("getFrameTime", &C::getFrameTime)
          .member("getFrameIndex", &C::getFrameIndex)
          .member("setFrameType", &C::setFrameType)
          .member("setFrameIndex", &C::setFrameIndex)
          // setEasingParameter is hand-written (below)
          .member("getEasingType", &C::getEasingType)
          .build();
  return table;
}

// Pairs the getAction forms as the base frame does, but the second parameter of the two-argument
// form is spelled ks::ActionFrame*, because C here is the rotation frame.
const LuaClass& luaClassActionRotationFrame() {
  using C = ks::ActionRotationFrame;
  using B = LuaClassBuilder<C>;
  static const LuaClass table =
      B(KT_LUA_UNIT_STUDIO, "ActionRotationFrame", &luaClassActionFrame())
          .constructor<>()
          .member("setRotation", &C::setRotation)
          .memberOverloads("getAction", B::of<ActionInterval*(float, ks::ActionFrame*)>(&C::getAction),
                           B::of<ActionInterval*(float)>(&C::getAction))
          .member("getRotation", &C::getRotation)
          .build();
  return table;
}

// getAction is bound with a plain member pointer, which compiles only while the fade frame's own
// getAction has one form. Another overload would need B::of, as in the rotation frame. The tint,
// move and scale frames below bind getAction the same way.
const LuaClass& luaClassActionFadeFrame() {
  using C = ks::ActionFadeFrame;
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_STUDIO, "ActionFadeFrame", &luaClassActionFrame())
                                    .constructor<>()
                                    .member("getOpacity", &C::getOpacity)
                                    .member("getAction", &C::getAction)
                                    .member("setOpacity", &C::setOpacity)
                                    .build();
  return table;
}

const LuaClass& luaClassActionObject() {
  using C = ks::ActionObject;
  using B = LuaClassBuilder<C>;
  // play has a form taking a CallFunc* and one taking nothing. Both are pinned by signature and
  // bound under the single Lua name play.
  static const LuaClass table =
      B(KT_LUA_UNIT_STUDIO, "ActionObject", LuaNamedBase{"kt.Ref"})
          .constructor<>()
          .member("setCurrentTime", &C::setCurrentTime)
          .member("pause", &C::pause)
          .member("setName", &C::setName)
          .member("setUnitTime", &C::setUnitTime)
          .member("getTotalTime", &C::getTotalTime)
          .member("getName", &C::getName)
          .member("stop", &C::stop)
          .memberOverloads("play", B::of<void(CallFunc*)>(&C::play), B::of<void()>(&C::play))
          .member("getCurrentTime", &C::getCurrentTime)
          .member("removeActionNode", &C::removeActionNode)
          .member("getLoop", &C::getLoop)
          .member("addActionNode", &C::addActionNode)
          .member("getUnitTime", &C::getUnitTime)
          .member("isPlaying", &C::isPlaying)
          .member("updateToFrameByTime", &C::updateToFrameByTime)
          .member("setLoop", &C::setLoop)
          .member("simulationActionUpdate", &C::simulationActionUpdate)
          .build();
  return table;
}

const LuaClass& luaClassActionManagerEx() {
  using C = ks::ActionManagerEx;
  using B = LuaClassBuilder<C>;
  using Name = const char*;
  // Lists no constructor, unlike the other tables here. Scripts get the manager from the static
  // getInstance, and playActionByName takes two const char* names with or without a trailing
  // CallFunc*.
  static const LuaClass table =
      B(KT_LUA_UNIT_STUDIO, "ActionManagerEx", LuaNamedBase{"kt.Ref"})
          .member("stopActionByName", &C::stopActionByName)
          .member("getActionByName", &C::getActionByName)
          .memberOverloads("playActionByName", B::of<ks::ActionObject*(Name, Name, CallFunc*)>(&C::playActionByName),
                           B::of<ks::ActionObject*(Name, Name)>(&C::playActionByName))
          .member("releaseActions", &C::releaseActions)
          .statics("destroyInstance", &C::destroyInstance)
          .statics("getInstance", &C::getInstance)
          .build();
  return table;
}

const LuaClass& luaClassActionTintFrame() {
  using C = ks::ActionTintFrame;
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_STUDIO, "ActionTintFrame", &luaClassActionFrame())
                                    .constructor<>()
                                    .member("getColor", &C::getColor)
                                    .member("getAction", &C::getAction)
                                    .member("setColor", &C::setColor)
                                    .build();
  return table;
}

const LuaClass& luaClassActionMoveFrame() {
  using C = ks::ActionMoveFrame;
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_STUDIO, "ActionMoveFrame", &luaClassActionFrame())
                                    .constructor<>()
                                    .member("setPosition", &C::setPosition)
                                    .member("getAction", &C::getAction)
                                    .member("getPosition", &C::getPosition)
                                    .build();
  return table;
}

const LuaClass& luaClassActionScaleFrame() {
  using C = ks::ActionScaleFrame;
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_STUDIO, "ActionScaleFrame", &luaClassActionFrame())
                                    .constructor<>()
                                    .member("setScaleY", &C::setScaleY)
                                    .member("setScaleX", &C::setScaleX)
                                    .member("getScaleY", &C::getScaleY)
                                    .member("getScaleX", &C::getScaleX)
                                    .member("getAction", &C::getAction)
                                    .build();
  return table;
}

// setEasingParameter(array): the numbers among entries 1 to its length, in
// order (the shared float-list reader would read other text as 0).
// lua-form kts.ActionFrame:setEasingParameter (array of numbers)
int actionFrameSetEasingParameter(lua_State* L) {
  static const char* const function = "lua_kite_studio_ActionFrame_setEasingParameter";
  // Reads the receiver at stack index 1 as a kts.ActionFrame, passing function along as the name
  // of this binding.
  auto* frame = luaHookSelf<ks::ActionFrame>(L, "kts.ActionFrame", function);
  // argc counts the arguments after the receiver, so the one allowed argument sits at stack index
  // 2. A call with no argument, or with two tables, goes to luaWrongCount before anything else is
  // read.
  const int argc = luaMethodArgCount(L);
  if (argc != 1) return luaWrongCount(L, KT_LUA_COUNT_SP, "kts.ActionFrame:setEasingParameter", argc, 1);
  // A number or a string in place of the table goes to luaInvalidArguments.
  if (!lua_istable(L, 2)) return luaInvalidArguments(L, function);
  std::vector<float> parameters;
  // The raw length is read once, before the loop, so entries past it are never visited.
  const int length = static_cast<int>(lua_objlen(L, 2));
  for (int i = 1; i <= length; ++i) {
    // lua_rawgeti pushes t[i] without metamethods. The pop below keeps the stack height the same
    // each round, so index 2 and index -1 keep naming the table and the current entry.
    lua_rawgeti(L, 2, i);
    // The check is on lua_type, so a numeric string is skipped rather than converted. For example,
    // {0.5, "2", true, 3} yields the vector {0.5, 3}.
    if (lua_type(L, -1) == LUA_TNUMBER) parameters.push_back(static_cast<float>(lua_tonumber(L, -1)));
    lua_pop(L, 1);
  }
  // A table that is empty, or holds no numbers, passes an empty vector.
  frame->setEasingParameter(parameters);
  // Drops everything above the receiver and returns it as the one result, so
  // frame:setEasingParameter{1, 2} evaluates to frame and calls can be chained.
  lua_settop(L, 1);
  return 1;
}

}  // namespace
}  // namespace kite

// Registers the generated table first, then adds the hand-written setEasingParameter under the
// same class name, wrapped by luaGuarded. The result of luaRegisterClass is not passed on; 1 is
// returned.
int lua_register_kite_studio_ActionFrame(lua_State* L) {
  kite::luaRegisterClass(L, kite::luaClassActionFrame());
  kite::luaAddEntries(L, "kts.ActionFrame",
                      {{"setEasingParameter", kite::luaGuarded<kite::actionFrameSetEasingParameter>}});
  return 1;
}
// Each remaining registrar builds its table on first use, along with any base table it names, and
// returns whatever luaRegisterClass returns.
int lua_register_kite_studio_ActionRotationFrame(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassActionRotationFrame());
}
int lua_register_kite_studio_ActionFadeFrame(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassActionFadeFrame());
}
int lua_register_kite_studio_ActionObject(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassActionObject()); }
int lua_register_kite_studio_ActionManagerEx(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassActionManagerEx());
}
int lua_register_kite_studio_ActionTintFrame(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassActionTintFrame());
}
int lua_register_kite_studio_ActionMoveFrame(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassActionMoveFrame());
}
int lua_register_kite_studio_ActionScaleFrame(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassActionScaleFrame());
}
