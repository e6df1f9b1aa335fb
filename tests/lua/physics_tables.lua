-- frames: 20
-- size: 64 48
-- Bodies only, no debug drawing: the clear colour.
-- pixel: 32 24 0 0 0 4

-- The 2D physics classes in kt against the binding contract: a body dropped
-- in a physics scene and read back after fixed steps, the creates' default
-- materials and borders, bit masks, dynamic result types, and the exact
-- wrong-count and invalid-argument texts.
local t = require("testlib")
if not t.has("kt.PhysicsBody", "kt.PhysicsWorld", "kt.PhysicsShapeCircle", "kt.Scene", "kt.Director") then
    t.skip("needs the physics tables")
    return
end
local errors, values = t.errors, t.values
local f = string.format
local MEMBER, STATIC, OVERLOADED_STATIC, INVALID = t.MEMBER, t.STATIC, t.OVERLOADED_STATIC, t.INVALID

local director = kt.Director:getInstance()
local scene = kt.Scene:createWithPhysics()
t.check(scene ~= nil and tolua.type(scene) == "kt.Scene", "createWithPhysics")
director:runWithScene(scene)
local world = scene:getPhysicsWorld()
t.check(tolua.type(world) == "kt.PhysicsWorld", "the scene's world")
world:setGravity({x = 0, y = -100})

local ball = kt.Node:create()
ball:setPosition(32, 40)
local body = kt.PhysicsBody:createCircle(4)
ball:setPhysicsBody(body)
scene:addChild(ball)
local floorNode = kt.Node:create()
floorNode:setPhysicsBody(kt.PhysicsBody:createEdgeSegment({x = 0, y = 0}, {x = 64, y = 0}))
scene:addChild(floorNode)

local near = function(a, b) return math.abs(a - b) < 1e-4 end
local circle = kt.PhysicsShapeCircle:create(3)
local box = kt.PhysicsShapeBox:create({width = 4, height = 2})
local boxBody = kt.PhysicsBody:createBox({width = 4, height = 4})
local bare = kt.PhysicsBody:create()

values("bodies, shapes and their defaults", {
    {"the node's body", function() return ball:getPhysicsBody() end, body},
    {"the body's node", function() return body:getNode() end, ball},
    {"the body's world", function() return tolua.type(body:getWorld()) end, "kt.PhysicsWorld"},
    {"the body in the world", function() return #world:getAllBodies() end, 2},
    {"a listed body's dynamic type", function() return tolua.type(world:getAllBodies()[1]) end, "kt.PhysicsBody"},
    {"a bare body's world", function() return bare:getWorld() end, nil},
    {"a circle's Lua type", function() return tolua.type(circle) end, "kt.PhysicsShapeCircle"},
    {"a body's first shape keeps its type", function() return tolua.type(boxBody:getFirstShape()) end,
     "kt.PhysicsShapeBox"},
    {"a box's type code", function() return box:getType() end, 2},
    {"body material, density", function() return near(boxBody:getFirstShape():getDensity(), 0.1) end, true},
    {"body material, restitution", function() return boxBody:getFirstShape():getRestitution() end, 0.5},
    {"body material, friction", function() return boxBody:getFirstShape():getFriction() end, 0.5},
    {"shape material", function()
        local m = circle:getMaterial()
        return m.density + m.restitution + m.friction
    end, 0},
    {"a shape of density 0 has no mass", function() return circle:getMass() end, 0},
    {"box size", function() return box:getSize().width end, 4},
    {"box points", function() return box:getPointsCount() end, 4},
    {"a bare body has no shape", function() return bare:getFirstShape() end, nil},
    {"nor shapes", function() return #bare:getShapes() end, 0},
    {"getCPBody returns the body", function() return bare:getCPBody() end, bare},
    {"default category mask", function() return bare:getCategoryBitmask() end, -1},
    {"a shape's default mask", function() return circle:getCategoryBitmask() end, -1},
    {"masks above 32 bits saturate", function() return circle:setCategoryBitmask(4294967295):getCategoryBitmask() end,
     2147483647},
    {"-1 sets every bit", function() return circle:setCategoryBitmask(-1):getCategoryBitmask() end, -1},
    {"setters chain", function() return circle:setDensity(1):setFriction(0.25):getFriction() end, 0.25},
    {"a numeric string converts", function() return circle:setDensity("2.5"):getDensity() end, 2.5},
    {"nil is false", function() return circle:setSensor(true):setSensor(nil):isSensor() end, false},
    {"create with a mass", function() return kt.PhysicsBody:create(2):getMass() end, 2},
    {"create with mass and moment", function() return kt.PhysicsBody:create(2, 7):getMoment() end, 7},
    {"addShape gives the shape", function() return tolua.type(bare:addShape(kt.PhysicsShapeCircle:create(1))) end,
     "kt.PhysicsShapeCircle"},
    {"addShape of nil adds nothing", function() return bare:addShape(nil) end, nil},
    {"removeShape by tag", function()
        bare:getFirstShape():setTag(7)
        return #bare:removeShape(7):getShapes()
    end, 0},
    {"removeShape of a shape", function()
        local s = bare:addShape(kt.PhysicsShapeCircle:create(1))
        return #bare:removeShape(s):getShapes()
    end, 0},
    {"linear damping of 0 leaves no damping", function() return bare:setLinearDamping(0):getLinearDamping() end, 0},
    {"setUpdateRate 0 changes nothing", function() return world:setUpdateRate(0):getUpdateRate() end,
     world:getUpdateRate()},
    {"a negative speed changes nothing", function() return world:setSpeed(-1):getSpeed() end, world:getSpeed()},
    {"world body by tag", function() return world:getBody(12345) end, nil},
    {"an edge segment body", function() return tolua.type(floorNode:getPhysicsBody():getFirstShape()) end,
     "kt.PhysicsShapeEdgeSegment"},
    {"a calculated circle area", function() return near(kt.PhysicsShapeCircle:calculateArea(1), math.pi) end, true},
})

errors("counts and conversions", {
    {"setDensity, nothing", function() circle:setDensity() end, f(MEMBER, "kt.PhysicsShape:setDensity", 0, 1)},
    {"setDensity, a text", function() circle:setDensity("abc") end,
     f(INVALID, "lua_kite_physics_PhysicsShape_setDensity")},
    {"body create, three numbers", function() kt.PhysicsBody:create(1, 2, 3) end,
     f(OVERLOADED_STATIC, "kt.PhysicsBody:create", 3, 2)},
    {"body create, a text", function() kt.PhysicsBody:create("x") end,
     f(OVERLOADED_STATIC, "kt.PhysicsBody:create", 1, 2)},
    {"removeShape, a boolean", function() bare:removeShape(true) end, f(MEMBER, "kt.PhysicsBody:removeShape", 1, 1)},
    {"applyImpulse, a number", function() bare:applyImpulse(1) end, f(MEMBER, "kt.PhysicsBody:applyImpulse", 1, 1)},
    {"removeAllShapes, two", function() bare:removeAllShapes(true, true) end,
     f(MEMBER, "kt.PhysicsBody:removeAllShapes", 2, 0)},
    {"circle create, nothing", function() kt.PhysicsShapeCircle:create() end,
     f(STATIC, "kt.PhysicsShapeCircle:create", 0, 1)},
    {"circle create, a number for the material", function() kt.PhysicsShapeCircle:create(1, 2) end,
     f(INVALID, "lua_kite_physics_PhysicsShapeCircle_create")},
    {"circle calculateMoment, one", function() kt.PhysicsShapeCircle:calculateMoment(1) end,
     f(STATIC, "kt.PhysicsShapeCircle:calculateMoment", 1, 2)},
    {"world removeBody, nil", function() world:removeBody(nil) end, f(MEMBER, "kt.PhysicsWorld:removeBody", 1, 1)},
    {"world removeJoint, nothing", function() world:removeJoint() end, f(MEMBER, "kt.PhysicsWorld:removeJoint", 0, 1)},
    {"createWithPhysics, one", function() kt.Scene:createWithPhysics(1) end,
     f(STATIC, "kt.Scene:createWithPhysics", 1, 0)},
    {"setPhysicsBody, a shape", function() ball:setPhysicsBody(circle) end,
     f(INVALID, "lua_kite_Node_setPhysicsBody")},
})

t.check(kt.PhysicsShapeEdgeBox:create({width = 4, height = 4}) ~= nil, "an edge box shape")
t.check(kt.PhysicsBody:createEdgeBox({width = 4, height = 4}) ~= nil, "an edge box body")

-- Edge boxes 20 wide: the body's has border 1, the shape's own border 0, so
-- a point half a unit outside the left edge touches only the first, though
-- both are in the world.
local function edgeBox(x, body)
    local node = kt.Node:create()
    node:setPosition(x, 200)
    body:setDynamic(false)
    node:setPhysicsBody(body)
    scene:addChild(node)
    return body
end
local bordered = edgeBox(200, kt.PhysicsBody:createEdgeBox({width = 20, height = 20}))
local bare0 = kt.PhysicsBody:create()
bare0:addShape(kt.PhysicsShapeEdgeBox:create({width = 20, height = 20}))
local borderless = edgeBox(300, bare0)
local function touches(x)
    local shape = world:getShape({x = x, y = 200})
    return shape and shape:getBody() or nil
end

-- The ball falls under gravity and comes to rest on the floor.
local scheduler = director:getScheduler()
local ticks, entry = 0, nil
entry = scheduler:scheduleScriptFunc(function()
    ticks = ticks + 1
    if ticks == 3 then
        local p = body:getPosition()
        t.check(p.y < 40, "the ball falls: " .. p.y)
        t.check(body:getVelocity().y < 0, "downwards")
    elseif ticks == 15 then
        scheduler:unscheduleScriptEntry(entry)
        t.check(touches(189.5) == bordered, "createEdgeBox has border 1")
        t.check(borderless:getWorld() ~= nil and touches(289.5) == nil, "the edge box shape has border 0")
        t.check(ball:getPositionY() < 40, "the node follows its body")
        t.done()
    end
end, 0, false)
