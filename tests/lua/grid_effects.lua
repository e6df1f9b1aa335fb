-- frames: 24
-- size: 64 48
-- After the StopGrid the plain red layer shows again, unmoved, at its corners.
-- pixel: 1 1 255 0 0 4
-- pixel: 62 46 255 0 0 4

-- A grid node running a wave effect then StopGrid under the director; the
-- page turn, a manager of the script's own and the TurnOffTiles overloads.
local t = require("testlib")
if not t.has("kt.NodeGrid", "kt.Waves3D", "kt.StopGrid", "kt.PageTurn3D", "kt.ActionManager", "kt.TurnOffTiles") then
    t.skip("needs the grid tables")
    return
end

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

local grid = kt.NodeGrid:create()
grid:addChild(kt.LayerColor:create({r = 255, g = 0, b = 0, a = 255}, 64, 48))
local sprite = kt.Sprite:create("res/ship.png") or kt.Sprite:create()
sprite:setPosition(32, 24)
grid:addChild(sprite)
scene:addChild(grid)

-- The page turn and the overloads need no frames.
local page = kt.PageTurn3D:create(1, {width = 4, height = 4})
t.check(tolua.type(page) == "kt.PageTurn3D", "PageTurn3D:create gives its own type")
t.check(tolua.type(kt.TurnOffTiles:create(1, {width = 2, height = 2})) == "kt.TurnOffTiles", "two-argument create")
t.check(tolua.type(kt.TurnOffTiles:create(1, {width = 2, height = 2}, 7)) == "kt.TurnOffTiles", "seeded create")

-- A manager of the script's own advances only when its update is called.
local manager = kt.ActionManager:new()
local mover = kt.Node:create()
local move = kt.MoveBy:create(1, {x = 10, y = 0})
move:setTag(5)
manager:addAction(move, mover, false)
t.check(tolua.type(manager:getActionByTag(5, mover)) == "kt.MoveBy", "getActionByTag answers the action's own type")
t.check(manager:getNumberOfRunningActionsInTarget(mover) == 1, "one action runs")
manager:update(0)
manager:update(0.5)
local x = mover:getPosition()
t.check(math.abs(x - 5) < 1e-4, "the own manager moved the node half way: " .. tostring(x))
manager:removeAllActions()

local scheduler = director:getScheduler()
local ticks, entry = 0, nil
entry = scheduler:scheduleScriptFunc(function()
    ticks = ticks + 1
    if ticks == 1 then
        grid:runAction(kt.Sequence:create(kt.Waves3D:create(0.3, {width = 10, height = 10}, 5, 40), kt.StopGrid:create()))
    elseif ticks == 4 then
        local g = grid:getGrid()
        t.check(tolua.type(g) == "kt.Grid3D", "mid-effect the grid is a kt.Grid3D: " .. tolua.type(g))
        t.check(g:isActive(), "mid-effect the grid is active")
    elseif ticks == 18 then
        scheduler:unscheduleScriptEntry(entry)
        local g = grid:getGrid()
        t.check(g ~= nil and not g:isActive(), "after StopGrid the grid is installed and inactive")
        t.done()
    end
end, 0, false)
