-- frames: 45
-- size: 64 48
-- A green box dropped in a physics scene comes to rest on a red static floor.
-- The box sits on the floor, centred: green.
-- pixel: 32 34 0 255 0 8
-- Where the box started, empty after the fall: the clear colour.
-- pixel: 32 8 0 0 0 4
-- The floor below the box: red.
-- pixel: 32 44 255 0 0 8
-- The floor's right end, beside the box: red.
-- pixel: 60 44 255 0 0 8

local t = require("testlib")
if not t.has("kt.PhysicsBody", "kt.PhysicsWorld", "kt.DrawNode", "kt.Scene", "kt.Director") then
    t.skip("needs the physics tables")
    return
end

local director, scene = t.runPhysicsScene(300)

-- A node drawing a w by h rectangle centred on its position, carried by a box body.
local function block(x, y, w, h, color, dynamic)
    local node = kt.DrawNode:create()
    node:drawSolidRect({x = -w / 2, y = -h / 2}, {x = w / 2, y = h / 2}, color)
    node:setPosition(x, y)
    local body = kt.PhysicsBody:createBox({width = w, height = h}, {density = 1, restitution = 0, friction = 1})
    body:setDynamic(dynamic)
    node:setPhysicsBody(body)
    scene:addChild(node)
    return body
end

block(32, 4, 64, 8, {r = 1, g = 0, b = 0, a = 1}, false)
local box = block(32, 40, 12, 12, {r = 0, g = 1, b = 0, a = 1}, true)

local scheduler = director:getScheduler()
local ticks, entry = 0, nil
entry = scheduler:scheduleScriptFunc(function()
    ticks = ticks + 1
    if ticks == 40 then
        scheduler:unscheduleScriptEntry(entry)
        local p = box:getPosition()
        t.check(math.abs(p.y - 14) < 1, "the box rests on the floor: " .. p.y)
        t.done()
    end
end, 0, false)
