-- frames: 40
-- size: 64 48

-- Physics changes asked from a contact handler, inside the step: a ball moved
-- into another physics scene (which then runs), a ball removed, and one added,
-- wait until the step ends and apply then.
local t = require("testlib")
if not t.has("kt.PhysicsBody", "kt.EventListenerPhysicsContact") then
    t.skip("needs the physics tables")
    return
end

local director, scene = t.runPhysicsScene(400)
local other = kt.Scene:createWithPhysics()
other:retain()

local function add(parent, body, x, y)
    local node = kt.Node:create()
    node:setPosition(x, y)
    node:setPhysicsBody(body)
    body:setContactTestBitmask(-1)
    parent:addChild(node)
    return node
end
add(scene, kt.PhysicsBody:createEdgeSegment({x = 0, y = 10}, {x = 64, y = 10}), 0, 0)
local moved = add(scene, kt.PhysicsBody:createCircle(3), 10, 20)
local removed = add(scene, kt.PhysicsBody:createCircle(3), 32, 20)
local adder = add(scene, kt.PhysicsBody:createCircle(3), 54, 20)

local done, added = {}, nil
local listener = kt.EventListenerPhysicsContact:create()
listener:registerScriptHandler(function(contact)
    local a, b = contact:getShapeA():getBody():getNode(), contact:getShapeB():getBody():getNode()
    for _, node in ipairs({a, b}) do
        if node == moved and not done.moved then
            done.moved = true
            moved:retain()
            moved:removeFromParent(false)
            other:addChild(moved)
            moved:release()
            director:pushScene(other)
        elseif node == removed and not done.removed then
            done.removed = true
            removed:removeFromParent()
        elseif node == adder and not done.added then
            done.added = true
            added = add(scene, kt.PhysicsBody:createBox({width = 4, height = 4}), 54, 40)
        end
    end
    return true
end, 53)
director:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, scene)

local frames, entry = 0, nil
entry = director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames < 30 then return end
    director:getScheduler():unscheduleScriptEntry(entry)
    t.check(done.moved and done.removed and done.added, "every handler ran")
    t.check(director:getRunningScene() == other and moved:getScene() == other, "the moved ball runs in the other scene")
    t.check(moved:getPhysicsBody():getWorld() == other:getPhysicsWorld(), "its body lies in the other world")
    t.check(added:getPhysicsBody():getWorld() == scene:getPhysicsWorld(), "the added body lies in the first world")
    director:popScene()
    other:release()
    t.done()
end, 0, false)
