-- frames: 40
-- size: 64 48
-- A d-pad right press for each case.
-- input: 0.2 key_down 160
-- input: 0.25 key_up 160
-- input: 0.5 key_down 160
-- input: 0.55 key_up 160

-- Focus listeners that, inside a d-pad move from button a to button b of a
-- row, remove b (the focused widget, which takes the navigation with it), or
-- turn the navigation off. A second listener still hears the move with b
-- alive, and b goes once the move has ended.
local t = require("testlib")
if not t.has("ktui.HBox", "ktui.Button", "kt.EventListenerFocus") then
    t.skip("needs the ktui tables")
    return
end

local director, scene = t.runScene()
local heard = {}
local function log(...) heard[#heard + 1] = table.concat({...}, ",") end

-- {name, what the first listener does with the widget getting the focus}
local cases = {
    {"removed", function(got) got:removeFromParent() end},
    {"navigation off", function() ktui.Widget:enableDpadNavigation(false) end},
}

local current
local first = kt.EventListenerFocus:create()
first:registerScriptHandler(function(lost, got)
    if current and got == current.b then current[2](got) end
end)
local second = kt.EventListenerFocus:create()
second:registerScriptHandler(function(lost, got)
    if current and got == current.b then log(current[1], tolua.type(got)) end
end)
local dispatcher = director:getEventDispatcher()
dispatcher:addEventListenerWithFixedPriority(first, 1)
dispatcher:addEventListenerWithFixedPriority(second, 2)

-- Case i's row is made at frame 9i - 5, its press comes at 0.3i - 0.1 s.
for i, case in ipairs(cases) do
    t.afterFrames(9 * i - 5, function()
        scene:removeAllChildren()
        local row = ktui.HBox:create()
        row:setContentSize({width = 64, height = 48})
        scene:addChild(row)
        case.a, case.b = ktui.Button:create("res/ship.png"), ktui.Button:create("res/ship.png")
        for _, b in ipairs({case.a, case.b}) do
            b:setFocusEnabled(true)
            row:addChild(b)
        end
        ktui.Widget:enableDpadNavigation(true)
        case.a:requestFocus()
        current = case
    end)
end

t.afterFrames(36, function()
    local got = table.concat(heard, " ")
    t.check(got == "removed,ktui.Button navigation off,ktui.Button", "the second listener heard: " .. got)
    t.check(cases[2].a:getCurrentFocusedWidget() == cases[2].b, "b keeps the focus once the navigation is off")
    t.check(not pcall(function() return cases[1].b:getName() end), "the removed button is gone")
    t.done()
end)
