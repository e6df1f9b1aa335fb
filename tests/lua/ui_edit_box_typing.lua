-- frames: 30
-- size: 64 48
-- A tap on the edit box, then keys typed while it edits: they reach its
-- native text field, which holds at most five characters; return ends editing.
-- input: 0.1 touch_began 1 32 24
-- input: 0.15 touch_ended 1 32 24
-- input: 0.3 text abc
-- input: 0.35 text def
-- input: 0.4 backspace
-- input: 0.45 text xyz
-- input: 0.5 text q
-- input: 0.6 text \n
-- input: 0.7 text late

local t = require("testlib")
if not t.has("ktui.EditBox") then
    t.skip("needs the ktui edit box")
    return
end

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

local box = ktui.EditBox:create({width = 40, height = 20}, "res/ship.png")
box:setPosition({x = 32, y = 24})
box:setMaxLength(5)
scene:addChild(box)
local heard = {}
box:registerScriptEditBoxHandler(function(name, sender)
    if name == "changed" then
        table.insert(heard, name .. ":" .. sender:getText())
    else
        table.insert(heard, name)
    end
end)

t.afterFrames(27, function()
    local got = table.concat(heard, " ")
    t.check(got == "began changed:abc changed:ab changed:abxyz ended return",
            "events: " .. got)
    t.check(box:getText() == "abxyz", "the box's text: " .. box:getText())
    t.done()
end)
