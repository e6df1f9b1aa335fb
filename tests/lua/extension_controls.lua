-- frames: 20
-- size: 64 48
-- A finger down on the button, two drags inside it, then up inside.
-- input: 0.1 touch_began 1 32 24
-- input: 0.2 touch_moved 1 33 24
-- input: 0.4 touch_moved 1 34 24
-- input: 0.5 touch_ended 1 34 24
-- The button's background (ship.png) in the middle of the view: its teal body.
-- pixel: 40 20 20 160 150 6
-- Outside it: the clear colour.
-- pixel: 2 2 0 0 0 4

-- Control event handlers from a script: one function under the kinds of
-- touch-down and drag-inside, each call with the control and the whole mask
-- of the send; unregistering the mask drops touch-down only; value changes
-- raised inside a binding keep the binding's result.
local t = require("testlib")
if not t.has("kt.ControlButton", "kt.ControlSlider", "ktui.Scale9Sprite") then
    t.skip("needs the extension tables")
    return
end

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

local heard = {}
local button = kt.ControlButton:create(ktui.Scale9Sprite:create("res/ship.png"))
button:setPreferredSize({width = 32, height = 32})
button:setPosition({x = 32, y = 24})
scene:addChild(button)
button:registerControlEventHandler(function(sender, mask)
    t.check(sender == button and tolua.type(sender) == "kt.ControlButton", "the handler gets the button")
    heard[#heard + 1] = mask
end, 3)
-- Two bits sent at once: each bit's send calls both kinds with mask 3.
button:sendActionsForControlEvents(3)

local slider = kt.ControlSlider:create("res/ship.png", "res/ship.png", "res/ship.png")
slider:setMaximumValue(10)
local values = {}
slider:registerControlEventHandler(function(sender, mask) values[#values + 1] = mask .. ":" .. sender:getValue() end, 256)
t.check(slider:setValue(4) == slider, "setValue with a handler returns the slider")
t.check(table.concat(values, " ") == "256:4", "value changes: " .. table.concat(values, " "))
-- A handler that is not a function records id 0 and calls nothing.
slider:registerControlEventHandler(42, 256)
slider:setValue(5)
t.check(#values == 1, "a non-function handler calls nothing")

local frames, entry = 0, nil
entry = director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 9 then
        button:unregisterControlEventHandler(3)
    elseif frames == 18 then
        director:getScheduler():unscheduleScriptEntry(entry)
        local got = table.concat(heard, " ")
        t.check(got == "3 3 3 3 1 2 2", "control events: " .. got)
        t.done()
    end
end, 0, false)
