-- frames: 3
-- size: 64 48

-- Widget calls a game script may make with nothing: a radio group cleared by
-- hand tells its listener nil.
local t = require("testlib")
if not t.has("ktui.RadioButtonGroup") then
    t.skip("needs the ktui tables")
    return
end

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

-- A cleared selection reaches the listener as nil, at index -1.
local group = ktui.RadioButtonGroup:create()
scene:addChild(group)
local radio = ktui.RadioButton:create()
group:addChild(radio)
group:addRadioButton(radio)
local heard = {}
group:addEventListener(function(rb, index, code)
    heard[#heard + 1] = {rb, index, code}
end)
group:setAllowedNoSelection(true)
group:setSelectedButton(nil)
t.check(#heard == 1 and heard[1][1] == nil and heard[1][2] == -1 and heard[1][3] == 0,
        "a cleared selection gives the listener (nil, -1, 0)")

t.afterFrames(2, function() t.done() end)
