-- Grid benchmark scene: a 960 x 640 grid node holding coloured layers and
-- shapes, running Waves3D over a 32 x 24 grid for ever; with
-- KITE_BENCH_GRID=0 the same content runs without the grid node's effect.
-- The client's --stats prints the frame time, draw calls and vertices at exit.

-- The scenes' shared code is in bench/scenes/common.
package.path = debug.getinfo(1, "S").source:match("^@(.*/)") .. "../../?.lua;" .. package.path
local say = require("common.scene")("grid scene")

local withGrid = os.getenv("KITE_BENCH_GRID") ~= "0"
local director = kt.Director:getInstance()
local size = director:getWinSize()
local scene = kt.Scene:create()
local holder = withGrid and kt.NodeGrid:create() or kt.Node:create()
holder:addChild(kt.LayerColor:create({r = 40, g = 60, b = 120, a = 255}, size.width, size.height))
local shapes = kt.DrawNode:create()
for i = 0, 15 do
    local x = (i % 4) * size.width / 4
    local y = math.floor(i / 4) * size.height / 4
    shapes:drawSolidRect({x = x + 20, y = y + 20}, {x = x + size.width / 4 - 20, y = y + size.height / 4 - 20},
                         {r = (i % 3) / 2, g = (i % 5) / 4, b = 0.5, a = 1})
end
holder:addChild(shapes)
scene:addChild(holder)
if withGrid then
    holder:runAction(kt.RepeatForever:create(kt.Waves3D:create(2, {width = 32, height = 24}, 4, 20)))
end
say((withGrid and "with" or "without") .. " grid at " .. size.width .. "x" .. size.height)
director:runWithScene(scene)
