-- frames: 4
-- log: Node::addChild: refused a child whose tree would be deeper than 1000 levels
-- A script that chains nodes far deeper than trees may be: the chain stops at
-- the bound, and the client enters, draws and clears it.

local t = require("testlib")
local director, scene = t.runScene()
local last, levels = scene, 1
for _ = 1, 50000 do
    local node = kt.Node:create()
    last:addChild(node)
    if node:getParent() ~= last then break end
    last, levels = node, levels + 1
end
t.check(levels == 1000, "the chain has " .. levels .. " levels")
t.afterFrames(2, function()
    t.check(last:isRunning(), "the deepest node entered")
    scene:removeAllChildren()
    t.done()
end)
