-- frames: 6
-- size: 64 48
-- fixtures: armature

-- Hand-written entries whose function lets go of what the call runs on: the
-- call ends on the object it began on, which goes once the call is over. A
-- recursive name search walks on into the node after the function ran; a
-- physics query goes on in the world of the scene the function let go of;
-- a background load of a file already asked for calls its function at once,
-- which ends the armature data manager the call goes on to fill.
local t = require("testlib")

local director, scene = t.runScene()

-- Each held by the script alone once the autorelease pool has let go of it.
local root = kt.Node:create()
root:retain()
for _, name in ipairs({"a", "b"}) do
    local child = kt.Node:create()
    child:setName(name)
    child:addChild(kt.Node:create())
    root:addChild(child)
end

local physicsScene = kt.Scene:createWithPhysics()
physicsScene:retain()
for x = 10, 30, 20 do
    local ball = kt.Node:create()
    ball:setPhysicsBody(kt.PhysicsBody:createCircle(5))
    ball:setPosition(x, 20)
    physicsScene:addChild(ball)
end

t.afterFrames(2, function()
    local found = {}
    root:enumerateChildren("//[ab]", function(child)
        found[#found + 1] = child:getName()
        if #found == 1 then root:release() end
    end)
    t.check(table.concat(found, ",") == "a,b", "both children were found: " .. table.concat(found, ","))
    local ok, err = pcall(root.getName, root)
    t.check(not ok and tostring(err):find("invalid 'self'", 1, true), "the node went after the call: " .. tostring(err))

    local hits = 0
    physicsScene:getPhysicsWorld():queryRect(function()
        hits = hits + 1
        if hits == 1 then physicsScene:release() end
        return true
    end, {x = 0, y = 0, width = 64, height = 48})
    t.check(hits == 2, "the query went on to the second shape: " .. hits)
    ok, err = pcall(physicsScene.getPhysicsWorld, physicsScene)
    t.check(not ok and tostring(err):find("invalid 'self'", 1, true), "the scene went after the query: " .. tostring(err))

    local manager = kts.ArmatureDataManager:getInstance()
    manager:addArmatureFileInfoAsync("armature/hero.json", function() end)
    local ended = 0
    manager:addArmatureFileInfoAsync("armature/hero.png", "armature/hero.plist", "armature/hero.json", function()
        ended = ended + 1
        kts.ArmatureDataManager:destroyInstance()
    end)
    t.check(ended == 1, "the function ran at once: " .. ended)
    t.check(kts.ArmatureDataManager:getInstance() ~= manager, "the manager was ended")
    t.done()
end)
