-- frames: 12
-- size: 64 48
-- A tap on the edit box and an "i" typed, no Return: while it edits, the
-- frame shows the native field over the box, its caret in the box's font
-- colour after the typed text.
-- input: 0.1 touch_began 1 32 24
-- input: 0.15 touch_ended 1 32 24
-- input: 0.2 text i
-- The red caret, 2 wide, after the "i" (box from x 12, field 5 in, "i" 4 wide).
-- pixel: 21 23 255 0 0 40
-- pixel: 22 23 255 0 0 40

local t = require("testlib")
if not t.has("ktui.EditBox") then
    t.skip("needs the ktui edit box")
    return
end

local _, scene = t.runScene()
local box = ktui.EditBox:create({width = 40, height = 20}, "res/ship.png")
box:setPosition({x = 32, y = 24})
box:setFontColor({r = 255, g = 0, b = 0, a = 255})
scene:addChild(box)

t.afterFrames(10, function()
    t.check(box:getText() == "i", "the field's text: " .. box:getText())
    t.done()
end)
