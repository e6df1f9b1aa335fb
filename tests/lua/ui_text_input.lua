-- frames: 30
-- size: 64 48
-- Typing into the attached text field, then a tap on the edit box and one
-- beside it.
-- input: 0.1 text ab
-- input: 0.2 backspace
-- input: 0.4 touch_began 1 32 24
-- input: 0.45 touch_ended 1 32 24
-- input: 0.6 touch_began 2 2 2
-- input: 0.65 touch_ended 2 2 2

-- ktui's text input from a script: the text field's listener codes for
-- typed input (attach, insert, delete, then the detach when the tap beside
-- the edit box puts the keyboard away), the edit box's Lua handler (began,
-- ended, return) and the release of the handler it replaces.
local t = require("testlib")
if not t.has("ktui.TextField", "ktui.EditBox") then
    t.skip("needs the ktui text input tables")
    return
end

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

local heard = {}
local function log(...) table.insert(heard, table.concat({...}, ",")) end

local field = ktui.TextField:create("type", "Arial", 10)
field:setPosition({x = 32, y = 42})
scene:addChild(field)
field:addEventListener(function(sender, code)
    t.check(sender == field, "the text field's listener gets the field")
    log("field", code)
end)

local box = ktui.EditBox:create({width = 40, height = 20}, "res/ship.png")
box:setPosition({x = 32, y = 24})
scene:addChild(box)
-- The first handler is released when the second replaces it.
local released = setmetatable({}, {__mode = "k"})
local function register(tag)
    local fn = function(name, sender)
        t.check(sender == box, "the edit box's handler gets the box")
        log(tag, name)
    end
    released[fn] = tag
    box:registerScriptEditBoxHandler(fn)
end
register("first")
register("box")
t.check(box:getScriptEditBoxHandler() ~= 0, "the box holds the handler")

local frames, entry = 0, nil
entry = director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 1 then
        -- Once the field is in the running scene.
        field:attachWithIME()
    elseif frames == 2 then
        collectgarbage("collect")
        local left = {}
        for _, tag in pairs(released) do table.insert(left, tag) end
        t.check(#left == 1 and left[1] == "box", "only the second handler is held: " .. table.concat(left, " "))
    elseif frames == 27 then
        director:getScheduler():unscheduleScriptEntry(entry)
        local got = table.concat(heard, " ")
        t.check(got == "field,0 field,2 field,3 box,began box,ended box,return field,1", "events: " .. got)
        t.check(field:getString() == "a", "typed text: " .. field:getString())
        box:unregisterScriptEditBoxHandler()
        t.check(box:getScriptEditBoxHandler() == 0, "unregistered")
        collectgarbage("collect")
        t.check(next(released) == nil, "no handler held after unregistering")
        t.done()
    end
end, 0, false)
