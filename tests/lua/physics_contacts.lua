-- frames: 40
-- size: 64 48
-- Bodies only, no debug drawing: the clear colour.
-- pixel: 32 24 0 0 0 4

-- Contact handlers of the 2D physics under fixed steps: a begin handler
-- refusing its pair lets a ball through the floor, one returning nothing
-- lets pairs pass too, one answering true keeps its ball on the floor while
-- its pre-solve handler changes the friction; post-solve and separate run.
-- Then the world's queries, joints of every kind and the values of objects
-- that are gone.
local t = require("testlib")
if not t.has("kt.PhysicsBody", "kt.PhysicsWorld", "kt.EventListenerPhysicsContact", "kt.PhysicsJointPin") then
    t.skip("needs the physics tables")
    return
end
local errors, values = t.errors, t.values
local f = string.format
local MEMBER, STATIC, OVERLOADED_STATIC, INVALID = t.MEMBER, t.STATIC, t.OVERLOADED_STATIC, t.INVALID

local director, scene = t.runPhysicsScene()
local world = scene:getPhysicsWorld()
world:setGravity({x = 0, y = -400})

local function add(body, x, y)
    local node = kt.Node:create()
    node:setPosition(x, y)
    node:setPhysicsBody(body)
    body:setContactTestBitmask(-1)
    scene:addChild(node)
    return body
end
local floor = add(kt.PhysicsBody:createEdgeSegment({x = 0, y = 10}, {x = 64, y = 10}), 0, 0)
local refused = add(kt.PhysicsBody:createCircle(3), 10, 30)
local silent = add(kt.PhysicsBody:createCircle(3), 32, 30)
local kept = add(kt.PhysicsBody:createCircle(3), 54, 30)

local calls = {begin = 0, pre = 0, post = 0, separate = 0}
local friction, view
local function ball(contact)
    local a, b = contact:getShapeA():getBody(), contact:getShapeB():getBody()
    return a == floor and b or a
end
local listener = kt.EventListenerPhysicsContact:create()
listener:registerScriptHandler(function(contact)
    calls.begin = calls.begin + 1
    if calls.begin == 1 then
        t.check(contact:getPreContactData() == nil, "no pre-contact data before a pre-solve")
    end
    local which = ball(contact)
    if which == refused then return false end
    if which == kept then return true end
end, 53)
listener:registerScriptHandler(function(contact, solve)
    calls.pre = calls.pre + 1
    t.check(tolua.type(solve) == "kt.PhysicsContactPreSolve", "the pre-solve view")
    solve:setFriction(0.75)
    friction = solve:getFriction()
    view = solve
    return 1
end, 54)
listener:registerScriptHandler(function(contact, solve)
    calls.post = calls.post + 1
    t.check(tolua.type(solve) == "kt.PhysicsContactPostSolve", "the post-solve view")
end, 55)
listener:registerScriptHandler(function(contact)
    calls.separate = calls.separate + 1
    t.check(contact:getEventCode() > 0, "the event code")
end, 56)
listener:registerScriptHandler(function() calls.other = true end, 99)
director:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, scene)

-- Joints of every kind, made by construct between two free bodies.
local ja = add(kt.PhysicsBody:createBox({width = 2, height = 2}), 20, 100)
local jb = add(kt.PhysicsBody:createBox({width = 2, height = 2}), 24, 100)
local p0, p1 = {x = 20, y = 100}, {x = 24, y = 100}
local joints = {
    {"kt.PhysicsJointPin", kt.PhysicsJointPin:construct(ja, jb, p0)},
    {"kt.PhysicsJointPin", kt.PhysicsJointPin:construct(ja, jb, p0, p1)},
    {"kt.PhysicsJointFixed", kt.PhysicsJointFixed:construct(ja, jb, p0)},
    {"kt.PhysicsJointLimit", kt.PhysicsJointLimit:construct(ja, jb, p0, p1)},
    {"kt.PhysicsJointLimit", kt.PhysicsJointLimit:construct(ja, jb, p0, p1, 1, 5)},
    {"kt.PhysicsJointDistance", kt.PhysicsJointDistance:construct(ja, jb, p0, p1)},
    {"kt.PhysicsJointSpring", kt.PhysicsJointSpring:construct(ja, jb, p0, p1, 10, 1)},
    {"kt.PhysicsJointGroove", kt.PhysicsJointGroove:construct(ja, jb, p0, p1, p1)},
    {"kt.PhysicsJointRotarySpring", kt.PhysicsJointRotarySpring:construct(ja, jb, 10, 1)},
    {"kt.PhysicsJointRotaryLimit", kt.PhysicsJointRotaryLimit:construct(ja, jb)},
    {"kt.PhysicsJointRotaryLimit", kt.PhysicsJointRotaryLimit:construct(ja, jb, 0, 1)},
    {"kt.PhysicsJointRatchet", kt.PhysicsJointRatchet:construct(ja, jb, 0, 1)},
    {"kt.PhysicsJointGear", kt.PhysicsJointGear:construct(ja, jb, 0, 2)},
    {"kt.PhysicsJointMotor", kt.PhysicsJointMotor:construct(ja, jb, 1)},
}
local typesOk = true
for _, j in ipairs(joints) do
    typesOk = typesOk and tolua.type(j[2]) == j[1] and j[2]:getWorld() == nil
end
t.check(typesOk, "each construct gives its kind, in no world yet")
local spring = joints[7][2]
for _, j in ipairs(joints) do world:addJoint(j[2]) end

values("joints", {
    {"a spring's stiffness", function() return spring:setStiffness(20):getStiffness() end, 20},
    {"a spring's anchor", function() return spring:setAnchr1({x = 1, y = 2}):getAnchr1().y end, 2},
    {"body A of a joint", function() return spring:getBodyA() end, ja},
    {"tags", function() return spring:setTag(5):getTag() end, 5},
    {"the body's joints", function() return #ja:getJoints() end, #joints},
    {"their types", function() return tolua.type(ja:getJoints()[1]) end, "kt.PhysicsJointPin"},
    {"no joints", function() return #kt.PhysicsBody:create():getJoints() end, 0},
})

errors("joint and listener texts", {
    {"pin construct, five", function() kt.PhysicsJointPin:construct(ja, jb, p0, p1, p1) end,
     f(OVERLOADED_STATIC, "kt.PhysicsJointPin:construct", 5, 3)},
    {"spring construct, five", function() kt.PhysicsJointSpring:construct(ja, jb, p0, p1, 1) end,
     f(STATIC, "kt.PhysicsJointSpring:construct", 5, 6)},
    {"rotary limit construct, three", function() kt.PhysicsJointRotaryLimit:construct(ja, jb, 1) end,
     f(OVERLOADED_STATIC, "kt.PhysicsJointRotaryLimit:construct", 3, 4)},
    {"motor construct, a nil body", function() kt.PhysicsJointMotor:construct(nil, jb, 1) end,
     f(INVALID, "lua_kite_physics_PhysicsJointMotor_construct")},
    {"pin construct, a nil body", function() kt.PhysicsJointPin:construct(ja, nil, p0) end,
     f(OVERLOADED_STATIC, "kt.PhysicsJointPin:construct", 3, 3)},
    {"addJoint, a shape", function() world:addJoint(kt.PhysicsShapeCircle:create(1)) end,
     f(INVALID, "lua_kite_physics_PhysicsWorld_addJoint")},
    {"hitTest, one", function() kt.EventListenerPhysicsContactWithGroup:create(1):hitTest(nil) end,
     f(MEMBER, "kt.EventListenerPhysicsContactWithGroup:hitTest", 1, 2)},
    {"registerScriptHandler, one", function() listener:registerScriptHandler(print) end,
     "'registerScriptHandler' has wrong number of arguments: 1, was expecting 2\n"},
    {"getJoints, one", function() ja:getJoints(1) end, f(MEMBER, "getJoints", 1, 0)},
    {"createPolygon, nothing", function() kt.PhysicsBody:createPolygon() end, f(STATIC, "createPolygon", 0, 2)},
    {"calculateMoment, one", function() kt.PhysicsShapePolygon:calculateMoment(1) end,
     f(STATIC, "calculateMoment", 1, 3)},
    {"calculateMoment, a text mass", function() kt.PhysicsShapePolygon:calculateMoment("m", {{x = 0, y = 0}}) end,
     f(INVALID, "lua_kite_physics_PhysicsShapePolygon_calculateMoment")},
    {"rayCast, two", function() world:rayCast(print, p0) end, f(MEMBER, "rayCast", 2, 4)},
    {"queryRect, one", function() world:queryRect(print) end, f(MEMBER, "queryRect", 1, 3)},
})

local square = {{x = -2, y = -2}, {x = 2, y = -2}, {x = 2, y = 2}, {x = -2, y = 2}}
local poly = kt.PhysicsBody:createPolygon(square)
values("point lists", {
    {"a polygon body", function() return tolua.type(poly:getFirstShape()) end, "kt.PhysicsShapePolygon"},
    {"its default density", function() return math.abs(poly:getFirstShape():getDensity() - 0.1) < 1e-6 end, true},
    {"its points", function() return #poly:getFirstShape():getPoints() end, 4},
    {"a polygon shape has no mass", function() return kt.PhysicsShapePolygon:create(square):getMass() end, 0},
    {"an edge chain", function() return tolua.type(kt.PhysicsShapeEdgeChain:create(square, {density = 1})) end,
     "kt.PhysicsShapeEdgeChain"},
    {"an empty list gives nil", function() return kt.PhysicsBody:createPolygon({}) end, nil},
    {"a box has 4 points", function() return #kt.PhysicsShapeBox:create({width = 1, height = 1}):getPoints() end, 4},
    {"area", function() return kt.PhysicsShapePolygon:calculateArea(square) end, 16},
    {"centre", function() return kt.PhysicsShape:getPolyonCenter(square).x end, 0},
    {"debug mask constant", function() return kt.PhysicsWorld.DEBUGDRAW_ALL end, 7},
    {"infinity", function() return PHYSICS_INFINITY end, math.huge},
    {"the world's scene", function() return world:getScene() end, scene},
})

local scheduler = director:getScheduler()
local ticks, entry = 0, nil
entry = scheduler:scheduleScriptFunc(function()
    ticks = ticks + 1
    if ticks ~= 30 then return end
    scheduler:unscheduleScriptEntry(entry)
    t.check(refused:getPosition().y < 0, "a refused pair passes: " .. refused:getPosition().y)
    t.check(silent:getPosition().y < 0, "no answer passes too: " .. silent:getPosition().y)
    t.check(kept:getPosition().y > 10, "an accepted pair collides: " .. kept:getPosition().y)
    t.check(calls.begin >= 3 and calls.pre > 0 and calls.post > 0 and calls.separate > 0,
            f("handlers ran: %d %d %d %d", calls.begin, calls.pre, calls.post, calls.separate))
    t.check(math.abs(friction - 0.75) < 1e-6, "the pre-solve friction")
    t.check(calls.other == nil, "kind 99 registers nothing")
    t.check(not pcall(function() return view:getFriction() end), "a view after its handler is gone")

    -- Ray casts: true goes on, nil stops after the first hit.
    local hits = 0
    world:rayCast(function(w, info)
        hits = hits + 1
        t.check(w == world and info.shape ~= nil and info.fraction >= 0, "a ray-cast hit")
        return true
    end, {x = 54, y = 40}, {x = 54, y = 0})
    t.check(hits == 2, "every hit visited: " .. hits)
    hits = 0
    world:rayCast(function() hits = hits + 1 end, {x = 54, y = 40}, {x = 54, y = 0})
    t.check(hits == 1, "nil stops: " .. hits)
    local found = {}
    world:queryRect(function(w, shape) found[#found + 1] = shape; return true end,
                    {x = 0, y = 0, width = 64, height = 48})
    t.check(#found >= 2, "queryRect finds the floor and the kept ball")
    local at = kept:getPosition()
    local point = nil
    world:queryPoint(function(w, shape) point = shape; return true end, at)
    t.check(point ~= nil and point:getBody() == kept, "queryPoint")
    t.check(world:getShape(at):getBody() == kept and #world:getShapes(at) == 1, "getShape, getShapes")

    -- A joint removed with destroy leaves a value that raises.
    world:removeJoint(spring, true)
    t.check(not pcall(function() return spring:getTag() end), "a destroyed joint raises")
    t.done()
end, 0, false)
