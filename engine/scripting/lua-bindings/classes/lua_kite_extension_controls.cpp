/*
 * Builds the Lua class tables of the extension control widgets and defines the extension unit that
 * the other extension files share. Control takes kt.Layer as its base by name, and each of the
 * eight other tables takes Control's table, so calling any subclass builder first builds Control
 * through luaClassExtControl. Each table is a function-local static: its builder chain runs once,
 * on the first call, and the register functions at the end only pass the result to
 * luaRegisterClass. Overloaded engine methods are bound under one Lua name, with B::of picking
 * each overload by its signature. ControlStepper's protected steps reach scripts through a small
 * helper struct.
 */
#include "scripting/lua-bindings/classes/lua_kite_extension_controls.h"

#include "extensions/Control.h"
#include "extensions/ControlButton.h"
#include "extensions/ControlColourPicker.h"
#include "extensions/ControlHuePicker.h"
#include "extensions/ControlPotentiometer.h"
#include "extensions/ControlSaturationBrightnessPicker.h"
#include "extensions/ControlSlider.h"
#include "extensions/ControlStepper.h"
#include "extensions/ControlSwitch.h"
#include "foundation/Touch.h"
#include "nodes/ProgressTimer.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrame.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "text/Label.h"
#include "ui/Scale9Sprite.h"

namespace kite {

// This is const at namespace scope and outside the anonymous namespace. Such a variable would have
// internal linkage on its own, but the extern declaration in the included header comes first and
// gives it external linkage. That lets the particle file, which includes the same header, register
// into this same unit.
const LuaUnit KT_LUA_UNIT_EXTENSION = {"kt", "kt.", "lua_kite_extension_"};

namespace {

using extension::Control;

// Control binds a default constructor and a static create along with its state and touch queries.
// Its table is the base handed to every control below, which is why those tables do not repeat
// setEnabled, isSelected or the other Control members.
const LuaClass& luaClassExtControl() {
  using C = Control;
  // The base is given as the type name kt.Layer rather than as a class table, so this file needs
  // no access to the Layer table's function. The subclasses below pass &luaClassExtControl()
  // instead.
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_EXTENSION, "Control", LuaNamedBase{"kt.Layer"})
                                    .constructor<>()
                                    .member("setEnabled", &C::setEnabled)
                                    .member("getState", &C::getState)
                                    .member("sendActionsForControlEvents", &C::sendActionsForControlEvents)
                                    .member("setSelected", &C::setSelected)
                                    .member("isEnabled", &C::isEnabled)
                                    .member("needsLayout", &C::needsLayout)
                                    .member("hasVisibleParents", &C::hasVisibleParents)
                                    .member("isSelected", &C::isSelected)
                                    .member("isTouchInside", &C::isTouchInside)
                                    .member("setHighlighted", &C::setHighlighted)
                                    .member("getTouchLocation", &C::getTouchLocation)
                                    .member("isHighlighted", &C::isHighlighted)
                                    .statics("create", &C::create)
                                    .build();
  return table;
}

const LuaClass& luaClassExtControlButton() {
  using C = extension::ControlButton;
  using B = LuaClassBuilder<C>;
  using Str = const std::string&;
  // Str keeps the overload signatures short. Each B::of names a full signature, because &C::create
  // alone would be ambiguous among the four forms: no argument, a Scale9Sprite, a Node with a
  // Scale9Sprite, and two strings with a float.
  static const LuaClass table =
      B(KT_LUA_UNIT_EXTENSION, "ControlButton", &luaClassExtControl())
          .constructor<>()
          .member("isPushed", &C::isPushed)
          .member("setTitleLabelForState", &C::setTitleLabelForState)
          .member("setAdjustBackgroundImage", &C::setAdjustBackgroundImage)
          .member("setTitleForState", &C::setTitleForState)
          .member("setLabelAnchorPoint", &C::setLabelAnchorPoint)
          .member("getLabelAnchorPoint", &C::getLabelAnchorPoint)
          .member("initWithBackgroundSprite", &C::initWithBackgroundSprite)
          .member("getTitleTTFSizeForState", &C::getTitleTTFSizeForState)
          .member("setTitleTTFForState", &C::setTitleTTFForState)
          .member("setTitleTTFSizeForState", &C::setTitleTTFSizeForState)
          .member("setTitleLabel", &C::setTitleLabel)
          .member("setPreferredSize", &C::setPreferredSize)
          .member("getCurrentTitleColor", &C::getCurrentTitleColor)
          .member("setZoomOnTouchDown", &C::setZoomOnTouchDown)
          .member("setBackgroundSprite", &C::setBackgroundSprite)
          .member("getBackgroundSpriteForState", &C::getBackgroundSpriteForState)
          .member("getHorizontalOrigin", &C::getHorizontalOrigin)
          .member("initWithTitleAndFontNameAndFontSize", &C::initWithTitleAndFontNameAndFontSize)
          .member("setTitleBMFontForState", &C::setTitleBMFontForState)
          .member("getScaleRatio", &C::getScaleRatio)
          .member("getTitleTTFForState", &C::getTitleTTFForState)
          .member("getBackgroundSprite", &C::getBackgroundSprite)
          .member("getTitleColorForState", &C::getTitleColorForState)
          .member("setTitleColorForState", &C::setTitleColorForState)
          .member("doesAdjustBackgroundImage", &C::doesAdjustBackgroundImage)
          .member("setBackgroundSpriteFrameForState", &C::setBackgroundSpriteFrameForState)
          .member("setBackgroundSpriteForState", &C::setBackgroundSpriteForState)
          .member("setScaleRatio", &C::setScaleRatio)
          .member("getTitleBMFontForState", &C::getTitleBMFontForState)
          .member("getTitleLabel", &C::getTitleLabel)
          .member("getPreferredSize", &C::getPreferredSize)
          .member("getVerticalMargin", &C::getVerticalMargin)
          .member("getTitleLabelForState", &C::getTitleLabelForState)
          .member("setMargins", &C::setMargins)
          .member("getCurrentTitle", &C::getCurrentTitle)
          .member("initWithLabelAndBackgroundSprite", &C::initWithLabelAndBackgroundSprite)
          .member("getZoomOnTouchDown", &C::getZoomOnTouchDown)
          .member("getTitleForState", &C::getTitleForState)
          .staticOverloads("create", B::of<C*()>(&C::create), B::of<C*(ui::Scale9Sprite*)>(&C::create),
                           B::of<C*(Node*, ui::Scale9Sprite*)>(&C::create), B::of<C*(Str, Str, float)>(&C::create))
          .build();
  return table;
}

const LuaClass& luaClassExtControlHuePicker() {
  using C = extension::ControlHuePicker;
  // With both constructor<>() and initWithTargetAndPos bound, a script can get a picker from the
  // static create, or construct one and then call the init member on it.
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_EXTENSION, "ControlHuePicker", &luaClassExtControl())
                                    .constructor<>()
                                    .member("initWithTargetAndPos", &C::initWithTargetAndPos)
                                    .member("setHue", &C::setHue)
                                    .member("getStartPos", &C::getStartPos)
                                    .member("getHue", &C::getHue)
                                    .member("getSlider", &C::getSlider)
                                    .member("setBackground", &C::setBackground)
                                    .member("setHuePercentage", &C::setHuePercentage)
                                    .member("getBackground", &C::getBackground)
                                    .member("getHuePercentage", &C::getHuePercentage)
                                    .member("setSlider", &C::setSlider)
                                    .statics("create", &C::create)
                                    .build();
  return table;
}

const LuaClass& luaClassExtControlSaturationBrightnessPicker() {
  using C = extension::ControlSaturationBrightnessPicker;
  // Apart from the init step, only getters are bound, so this table lets scripts read saturation,
  // brightness and the sprites but not set them.
  static const LuaClass table =
      LuaClassBuilder<C>(KT_LUA_UNIT_EXTENSION, "ControlSaturationBrightnessPicker", &luaClassExtControl())
          .constructor<>()
          .member("getShadow", &C::getShadow)
          .member("initWithTargetAndPos", &C::initWithTargetAndPos)
          .member("getStartPos", &C::getStartPos)
          .member("getOverlay", &C::getOverlay)
          .member("getSlider", &C::getSlider)
          .member("getBackground", &C::getBackground)
          .member("getSaturation", &C::getSaturation)
          .member("getBrightness", &C::getBrightness)
          .statics("create", &C::create)
          .build();
  return table;
}

const LuaClass& luaClassExtControlColourPicker() {
  using C = extension::ControlColourPicker;
  // Both value-changed handlers are bound as ordinary members and take the engine methods'
  // arguments as they are.
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_EXTENSION, "ControlColourPicker", &luaClassExtControl())
                                    .constructor<>()
                                    .member("hueSliderValueChanged", &C::hueSliderValueChanged)
                                    .member("getHuePicker", &C::getHuePicker)
                                    .member("getcolourPicker", &C::getcolourPicker)
                                    .member("setBackground", &C::setBackground)
                                    .member("setcolourPicker", &C::setcolourPicker)
                                    .member("colourSliderValueChanged", &C::colourSliderValueChanged)
                                    .member("setHuePicker", &C::setHuePicker)
                                    .member("getBackground", &C::getBackground)
                                    .statics("create", &C::create)
                                    .build();
  return table;
}

const LuaClass& luaClassExtControlPotentiometer() {
  using C = extension::ControlPotentiometer;
  // The touch steps potentiometerBegan, potentiometerMoved and potentiometerEnded are bound next
  // to the value, range and sprite accessors. A script can therefore call them directly, in
  // whatever order it chooses.
  static const LuaClass table =
      LuaClassBuilder<C>(KT_LUA_UNIT_EXTENSION, "ControlPotentiometer", &luaClassExtControl())
          .constructor<>()
          .member("setPreviousLocation", &C::setPreviousLocation)
          .member("setValue", &C::setValue)
          .member("getProgressTimer", &C::getProgressTimer)
          .member("getMaximumValue", &C::getMaximumValue)
          .member("angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint",
                  &C::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint)
          .member("potentiometerBegan", &C::potentiometerBegan)
          .member("setMaximumValue", &C::setMaximumValue)
          .member("getMinimumValue", &C::getMinimumValue)
          .member("setThumbSprite", &C::setThumbSprite)
          .member("getValue", &C::getValue)
          .member("getPreviousLocation", &C::getPreviousLocation)
          .member("distanceBetweenPointAndPoint", &C::distanceBetweenPointAndPoint)
          .member("potentiometerEnded", &C::potentiometerEnded)
          .member("setProgressTimer", &C::setProgressTimer)
          .member("setMinimumValue", &C::setMinimumValue)
          .member("getThumbSprite", &C::getThumbSprite)
          .member("initWithTrackSprite_ProgressTimer_ThumbSprite", &C::initWithTrackSprite_ProgressTimer_ThumbSprite)
          .member("potentiometerMoved", &C::potentiometerMoved)
          .statics("create", &C::create)
          .build();
  return table;
}

const LuaClass& luaClassExtControlSlider() {
  using C = extension::ControlSlider;
  using B = LuaClassBuilder<C>;
  using Str = const std::string&;
  // initWithSprites is bound in a four-sprite form and a three-sprite form under one Lua name,
  // told apart by argument count. Beyond value, minimum and maximum, the slider's separate allowed
  // range has its own getters and setters.
  static const LuaClass table =
      B(KT_LUA_UNIT_EXTENSION, "ControlSlider", &luaClassExtControl())
          .constructor<>()
          .member("setBackgroundSprite", &C::setBackgroundSprite)
          .member("getMaximumAllowedValue", &C::getMaximumAllowedValue)
          .memberOverloads("initWithSprites", B::of<bool(Sprite*, Sprite*, Sprite*, Sprite*)>(&C::initWithSprites),
                           B::of<bool(Sprite*, Sprite*, Sprite*)>(&C::initWithSprites))
          .member("getMinimumAllowedValue", &C::getMinimumAllowedValue)
          .member("getMaximumValue", &C::getMaximumValue)
          .member("getSelectedThumbSprite", &C::getSelectedThumbSprite)
          .member("setProgressSprite", &C::setProgressSprite)
          .member("setMaximumValue", &C::setMaximumValue)
          .member("getMinimumValue", &C::getMinimumValue)
          .member("setThumbSprite", &C::setThumbSprite)
          .member("getValue", &C::getValue)
          .member("getBackgroundSprite", &C::getBackgroundSprite)
          .member("getThumbSprite", &C::getThumbSprite)
          .member("setValue", &C::setValue)
          .member("locationFromTouch", &C::locationFromTouch)
          .member("setMinimumValue", &C::setMinimumValue)
          .member("setMinimumAllowedValue", &C::setMinimumAllowedValue)
          .member("getProgressSprite", &C::getProgressSprite)
          .member("setSelectedThumbSprite", &C::setSelectedThumbSprite)
          .member("setMaximumAllowedValue", &C::setMaximumAllowedValue)
          // Three arguments: sprites before files; four: files before sprites.
          .staticOverloads("create", B::of<C*(Sprite*, Sprite*, Sprite*)>(&C::create),
                           B::of<C*(Str, Str, Str)>(&C::create), B::of<C*(Str, Str, Str, Str)>(&C::create),
                           B::of<C*(Sprite*, Sprite*, Sprite*, Sprite*)>(&C::create))
          .build();
  return table;
}

// The repeat and layout steps are protected in the engine; scripts may call them.
struct LuaControlStepperAccess : extension::ControlStepper {
  using extension::ControlStepper::startAutorepeat;
  using extension::ControlStepper::stopAutorepeat;
  using extension::ControlStepper::updateLayoutUsingTouchLocation;
};

// A only names the three protected members. A using-declaration makes them public in A without
// changing the class they belong to, so &A::startAutorepeat has the type of a pointer to a
// ControlStepper member and fits LuaClassBuilder<C>. No object of type A is ever made.
const LuaClass& luaClassExtControlStepper() {
  using C = extension::ControlStepper;
  using A = LuaControlStepperAccess;
  // setValue and setValueWithSendingEvent are separate entries. The three protected steps are the
  // only members taken through A; all the others go through C.
  static const LuaClass table = LuaClassBuilder<C>(KT_LUA_UNIT_EXTENSION, "ControlStepper", &luaClassExtControl())
                                    .constructor<>()
                                    .member("getMinusSprite", &C::getMinusSprite)
                                    .member("setValue", &C::setValue)
                                    .member("setStepValue", &C::setStepValue)
                                    .member("initWithMinusSpriteAndPlusSprite", &C::initWithMinusSpriteAndPlusSprite)
                                    .member("setValueWithSendingEvent", &C::setValueWithSendingEvent)
                                    .member("setMaximumValue", &C::setMaximumValue)
                                    .member("getMinusLabel", &C::getMinusLabel)
                                    .member("getPlusLabel", &C::getPlusLabel)
                                    .member("setWraps", &C::setWraps)
                                    .member("setMinusLabel", &C::setMinusLabel)
                                    .member("startAutorepeat", &A::startAutorepeat)
                                    .member("updateLayoutUsingTouchLocation", &A::updateLayoutUsingTouchLocation)
                                    .member("isContinuous", &C::isContinuous)
                                    .member("stopAutorepeat", &A::stopAutorepeat)
                                    .member("setMinimumValue", &C::setMinimumValue)
                                    .member("setPlusLabel", &C::setPlusLabel)
                                    .member("getValue", &C::getValue)
                                    .member("getPlusSprite", &C::getPlusSprite)
                                    .member("setPlusSprite", &C::setPlusSprite)
                                    .member("setMinusSprite", &C::setMinusSprite)
                                    .statics("create", &C::create)
                                    .build();
  return table;
}

const LuaClass& luaClassExtControlSwitch() {
  using C = extension::ControlSwitch;
  using B = LuaClassBuilder<C>;
  // setOn takes one or two booleans. initWithMaskSprite and create each take four sprites, with or
  // without two trailing labels. Each form is its own B::of entry under a shared Lua name.
  static const LuaClass table =
      B(KT_LUA_UNIT_EXTENSION, "ControlSwitch", &luaClassExtControl())
          .constructor<>()
          .memberOverloads("setOn", B::of<void(bool)>(&C::setOn), B::of<void(bool, bool)>(&C::setOn))
          .member("locationFromTouch", &C::locationFromTouch)
          .member("isOn", &C::isOn)
          .memberOverloads("initWithMaskSprite",
                           B::of<bool(Sprite*, Sprite*, Sprite*, Sprite*, Label*, Label*)>(&C::initWithMaskSprite),
                           B::of<bool(Sprite*, Sprite*, Sprite*, Sprite*)>(&C::initWithMaskSprite))
          .member("hasMoved", &C::hasMoved)
          .staticOverloads("create", B::of<C*(Sprite*, Sprite*, Sprite*, Sprite*)>(&C::create),
                           B::of<C*(Sprite*, Sprite*, Sprite*, Sprite*, Label*, Label*)>(&C::create))
          .build();
  return table;
}

}  // namespace

}  // namespace kite

// There is one wrapper per control, each handing its table to luaRegisterClass and returning that
// call's result. register_all_kite_extension calls them with Control ahead of the others.
int lua_register_kite_extension_Control(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassExtControl()); }
int lua_register_kite_extension_ControlButton(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtControlButton());
}
int lua_register_kite_extension_ControlHuePicker(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtControlHuePicker());
}
int lua_register_kite_extension_ControlSaturationBrightnessPicker(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtControlSaturationBrightnessPicker());
}
int lua_register_kite_extension_ControlColourPicker(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtControlColourPicker());
}
int lua_register_kite_extension_ControlPotentiometer(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtControlPotentiometer());
}
int lua_register_kite_extension_ControlSlider(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtControlSlider());
}
int lua_register_kite_extension_ControlStepper(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtControlStepper());
}
int lua_register_kite_extension_ControlSwitch(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClassExtControlSwitch());
}
