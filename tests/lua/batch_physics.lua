-- frames: 45
-- size: 64 48
-- A green sprite drawn by a batch node falls with its body onto a red static
-- floor: the batch moves its children after their bodies.
-- The sprite rests on the floor, centred: green.
-- pixel: 32 30 0 255 0 8
-- Where the sprite started, empty after the fall: the clear colour.
-- pixel: 32 8 0 0 0 4

local t = require("testlib")
if not t.has("kt.PhysicsBody", "kt.SpriteBatchNode", "kt.DrawNode", "kt.Scene") then
    t.skip("needs the physics and batch tables")
    return
end

local director, scene = t.runPhysicsScene(300)

local floor = kt.DrawNode:create()
floor:drawSolidRect({x = -32, y = -4}, {x = 32, y = 4}, {r = 1, g = 0, b = 0, a = 1})
floor:setPosition(32, 4)
local floorBody = kt.PhysicsBody:createBox({width = 64, height = 8}, {density = 1, restitution = 0, friction = 1})
floorBody:setDynamic(false)
floor:setPhysicsBody(floorBody)
scene:addChild(floor)

local white = kt.Sprite:create():getTexture()
local batch = kt.SpriteBatchNode:createWithTexture(white)
scene:addChild(batch)
local sprite = kt.Sprite:createWithTexture(white, {x = 0, y = 0, width = 12, height = 12})
sprite:setColor({r = 0, g = 255, b = 0})
sprite:setPosition(32, 40)
local body = kt.PhysicsBody:createBox({width = 12, height = 12}, {density = 1, restitution = 0, friction = 1})
sprite:setPhysicsBody(body)
batch:addChild(sprite)

t.afterFrames(40, function()
    local p = body:getPosition()
    t.check(math.abs(p.y - 14) < 1, "the body rests on the floor: " .. p.y)
    t.check(math.abs(sprite:getPositionY() - p.y) < 0.5,
            "the batched sprite follows its body: " .. sprite:getPositionY() .. " against " .. p.y)
    t.done()
end)
