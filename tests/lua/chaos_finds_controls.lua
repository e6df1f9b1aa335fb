-- frames: 24
-- size: 64 48
-- A tap on each bare control (slider, switch, stepper) along the bottom.
-- input: 0.10 touch_began 1 7 41
-- input: 0.15 touch_moved 1 8 41
-- input: 0.20 touch_ended 1 8 41
-- input: 0.25 touch_began 2 27 41
-- input: 0.30 touch_moved 2 28 41
-- input: 0.35 touch_ended 2 28 41
-- input: 0.40 touch_began 3 47 41
-- input: 0.45 touch_moved 3 48 41
-- input: 0.50 touch_ended 3 48 41
-- log: Control: getTouchLocation without a touch
-- log: Control: isTouchInside without a touch
-- log: ControlStepper: updateLayoutUsingTouchLocation without its minus and plus sprites
-- log: ControlButton: refused a look for state 1 that cannot be its child

-- Call sequences the chaos test found faults in among the extension
-- controls: touch calls without a touch, controls from new or with parts
-- set to nil, a sub-control outliving its panel, repeated inits, and button
-- looks that are the button or lie above it.
local t = require("testlib")

local director, scene = t.runScene()
local function ship() return kt.Sprite:create("res/ship.png") end

-- No touch: the origin, or not inside.
t.values("no touch", {
    {"Control location", function() local p = kt.Control:create():getTouchLocation(nil) return p.x + p.y end, 0},
    {"Control inside", function() return kt.Control:create():isTouchInside(nil) end, false},
    {"switch location", function() local p = kt.ControlSwitch:new():locationFromTouch(nil) return p.x + p.y end, 0},
    {"slider location", function() local p = kt.ControlSlider:new():locationFromTouch(nil) return p.x + p.y end, 0},
    {"slider inside", function() return kt.ControlSlider:new():isTouchInside(nil) end, false},
    {"knob inside", function() return kt.ControlPotentiometer:new():isTouchInside(nil) end, false},
})

-- A stepper without its sprites highlights nothing.
kt.ControlStepper:new():updateLayoutUsingTouchLocation({x = 1, y = 1})
local stepper = kt.ControlStepper:create(ship(), ship())
stepper:setPlusSprite(nil)
stepper:updateLayoutUsingTouchLocation({x = 1000, y = 1})

-- A switch from new has no strip: its state is set all the same.
local switch = kt.ControlSwitch:new()
switch:setOn(true)
switch:setOn(false, true)
t.check(not switch:isOn(), "a bare switch is set")

-- Bare controls given the base init take touches (the taps above).
for i, name in ipairs({"ControlSlider", "ControlSwitch", "ControlStepper"}) do
    local control = kt[name]:new()
    control:init()
    control:setAnchorPoint({x = 0, y = 0})
    control:setContentSize({width = 10, height = 10})
    control:setPosition({x = 2 + (i - 1) * 20, y = 2})
    scene:addChild(control)
end

-- The hue picker moved out of its panel, the panel gone: a value change
-- reaches no panel.
local panel = kt.ControlColourPicker:create()
local hue = panel:getHuePicker()
hue:removeFromParent()
scene:addChild(hue)
panel = nil
collectgarbage()
t.afterFrames(1, function() hue:sendActionsForControlEvents(256) end)

-- Repeated inits keep nothing twice (the leak check at exit).
local again = kt.ControlColourPicker:create()
scene:addChild(again)
again:init()
again:getcolourPicker():initWithTargetAndPos(scene, {x = 0, y = 0})

-- Hues below zero give channels outside 0 to 1: the colour is held to bytes.
local red = kt.ControlColourPicker:create()
scene:addChild(red)
red:setColor({r = 255, g = 0, b = 0})
for _, h in ipairs({-30, -1e300}) do
    red:getHuePicker():setHue(h)
    red:hueSliderValueChanged(red:getHuePicker(), 256)
end
t.check(red:getColor().r == 255, "a hue below zero is a colour")

-- A button is not its own look.
local button = kt.ControlButton:create("b", "Arial", 12)
scene:addChild(button)
button:setTitleLabelForState(button, 1)
button:setColor({r = 10, g = 20, b = 30})
t.check(rawequal(button:getTitleLabelForState(1):getParent(), button), "the button keeps its own title")

-- A look a script moved above its button gets no colour back from it.
local below = kt.ControlButton:create("c", "Arial", 12)
local look = below:getTitleLabel()
look:removeFromParent()
scene:addChild(look)
look:addChild(below)
look:setCascadeColorEnabled(true)
below:setColor({r = 40, g = 50, b = 60})
-- The button holds its look and the look its child: the script ends the cycle.
below:removeFromParent()

-- A state's own look set again as it is.
local states = kt.ControlButton:create("d", "Arial", 12)
scene:addChild(states)
states:setTitleLabelForState(kt.Label:createWithSystemFont("h", "Arial", 12), 2)
states:setBackgroundSpriteForState(ktui.Scale9Sprite:create("res/ship.png"), 2)
t.afterFrames(1, function()
    states:setTitleLabelForState(states:getTitleLabelForState(2), 2)
    states:setBackgroundSpriteForState(states:getBackgroundSpriteForState(2), 2)
    t.check(states:getTitleLabelForState(2):getString() == "h", "the highlighted title stays")
end)

t.afterFrames(20, function() t.done() end)
