-- frames: 40
-- fixtures: armature
-- An armature from a data file played by the director: its bones move, the
-- movement and frame handlers get their events (complete 1, loop end 2; a
-- replaced or nil handler stays silent), a background load calls back at
-- once for a loaded file and later for a new one, replaced handlers leave no
-- function behind, and the hand-written entries' messages.
local t = require("testlib")
if not t.has("kts.ArmatureDataManager", "kts.Armature", "kts.ArmatureAnimation", "kts.Bone", "kts.Skin") then
    t.skip("needs the armature tables")
    return
end

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

local manager = kts.ArmatureDataManager:getInstance()
t.check(next(manager:getArmatureDatas()) == nil, "an empty registry gives an empty table")
manager:addArmatureFileInfo("armature/hero.json")
t.check(tolua.type(manager:getArmatureDatas().Hero) == "kts.ArmatureData", "the file's armature is registered")

local function functionCount()
    local n = 0
    for _ in pairs(debug.getregistry()["toluafix_refid_function_mapping"]) do n = n + 1 end
    return n
end

local function armature()
    local a = kts.Armature:create("Hero")
    scene:addChild(a)
    return a
end
local walker, runner, replaced, silenced = armature(), armature(), armature(), armature()
local moves, frameEvents, firstCalls, secondCalls, silencedCalls = {}, {}, 0, 0, 0
local function record(list)
    return function(...) list[#list + 1] = {...} end
end
local function has(list, want)
    for _, e in ipairs(list) do
        local same = true
        for i, v in ipairs(want) do
            if not rawequal(e[i], v) then same = false end
        end
        if same then return true end
    end
    return false
end

local walkerMoves, runnerMoves = {}, {}
walker:getAnimation():setMovementEventCallFunc(record(walkerMoves))
walker:getAnimation():setFrameEventCallFunc(record(frameEvents))
runner:getAnimation():setMovementEventCallFunc(record(runnerMoves))
replaced:getAnimation():setMovementEventCallFunc(function() firstCalls = firstCalls + 1 end)
replaced:getAnimation():setMovementEventCallFunc(function() secondCalls = secondCalls + 1 end)
silenced:getAnimation():setMovementEventCallFunc(function() silencedCalls = silencedCalls + 1 end)
silenced:getAnimation():setMovementEventCallFunc(nil)

local animation = walker:getAnimation()
-- A movement start reaches the handler inside play, which still returns the animation.
t.check(rawequal(animation:play("walk"), animation) and has(walkerMoves, {walker, 0, "walk"}),
        "play with the name alone")
runner:getAnimation():play("once")
replaced:getAnimation():play("once")
silenced:getAnimation():play("once")
t.check(animation:getCurrentMovementID() == "walk", "walk plays")
t.check(animation:getMovementCount() == 2, "two movements")

local dic = walker:getBoneDic()
t.check(tolua.type(dic.body) == "kts.Bone" and tolua.type(dic.arm) == "kts.Bone", "getBoneDic by bone name")
t.check(rawequal(walker:getBone("arm"):getParentBone(), dic.body), "arm hangs under body")
local function bodyX() return walker:getBone("body"):getNodeToArmatureTransform()[13] end
local startX = bodyX()
local skin = walker:getBone("body"):getDisplayRenderNode()
t.check(tolua.type(skin) == "kts.Skin", "the body shows a skin")
local skinX = skin:getNodeToWorldTransformAR()[13]

-- An animation the armature holds survives the frame it was made in.
local held = kts.Armature:create("Hero")
scene:addChild(held)
local own = kts.ArmatureAnimation:create(held)
held:setAnimation(own)
own:setAnimationData(manager:getAnimationData("Hero"))
own:play("walk")

-- Replaced handlers release their functions with their wrappers.
local spare = kts.Armature:create("Hero"):getAnimation()
local before = functionCount()
for _ = 1, 10000 do spare:setFrameEventCallFunc(function() end) end
t.check(functionCount() == before + 1, "10,000 replaced frame handlers leave one function")
spare:setMovementEventCallFunc(function() end)
spare:setMovementEventCallFunc(5)
t.check(functionCount() == before + 1, "a handler that is no function replaces and keeps nothing")

local loadedCalls, newCalls, asyncDuring = {}, {}, nil
manager:addArmatureFileInfoAsync("armature/hero.json", function(p) loadedCalls[#loadedCalls + 1] = p end)
t.check(#loadedCalls == 1 and loadedCalls[1] == 1, "a loaded file calls back with 1 before returning")
manager:addArmatureFileInfoAsync("armature/crate.json", function(p) newCalls[#newCalls + 1] = p end)
asyncDuring = #newCalls

t.values("calls", {
    {"play defaults", function() return rawequal(animation:playWithIndex(0), animation) end, true},
    {"Skin of a missing image", function() return kts.Skin:create("armature/missing.png") end, nil},
    {"empty Skin", function() return tolua.type(kts.Skin:create()) end, "kts.Skin"},
    {"pause is no entry", function()
        local ok, message = pcall(function() animation:pause() end)
        return not ok and message:find("attempt to call method 'pause'", 1, true) ~= nil
    end, true},
    {"setIgnoreMovementBoneData(0)", function()
        local b = walker:getBone("arm")
        b:setIgnoreMovementBoneData(0)
        local on = b:getIgnoreMovementBoneData()
        b:setIgnoreMovementBoneData(nil)
        return on and not b:getIgnoreMovementBoneData()
    end, true},
})
animation:play("walk")

local function count(name, argc, expected)
    return string.format("%s has wrong number of arguments: %d, was expecting %d\n", name, argc, expected)
end
local A, M, B = "'%s' function of ArmatureAnimation", "'addArmatureFileInfoAsync' function of ArmatureDataManager",
                "'%sIgnoreMovementBoneData' function of Bone "
t.errors("messages", {
    {"play with four", function() animation:play("walk", 1, 1, 1) end,
     string.format(t.MEMBER, "kts.ArmatureAnimation:play", 4, 1)},
    {"playWithNames given a string", function() animation:playWithNames("walk") end,
     string.format(t.INVALID, "lua_kite_studio_ArmatureAnimation_playWithNames")},
    {"addArmatureFileInfo with two", function() manager:addArmatureFileInfo("a", "b") end,
     string.format(t.MEMBER, "kts.ArmatureDataManager:addArmatureFileInfo", 2, 1)},
    {"addArmatureFileInfo with a table", function() manager:addArmatureFileInfo({}) end,
     string.format(t.MEMBER, "kts.ArmatureDataManager:addArmatureFileInfo", 1, 1)},
    {"Armature create with a number", function() kts.Armature:create("Hero", 5) end,
     string.format(t.OVERLOADED_STATIC, "kts.Armature:create", 2, 2)},
    {"movement handler, none", function() animation:setMovementEventCallFunc() end,
     count(A:format("setMovementEventCallFunc"), 0, 1)},
    {"frame handler, two", function() animation:setFrameEventCallFunc(print, print) end,
     count(A:format("setFrameEventCallFunc"), 2, 1)},
    {"async with three", function() manager:addArmatureFileInfoAsync("a", "b", print) end, count(M, 3, 4)},
    {"async with one", function() manager:addArmatureFileInfoAsync(print) end, count(M, 1, 4)},
    {"async file a table", function() manager:addArmatureFileInfoAsync({}, print) end, count(M, 2, 4)},
    {"set flag, none", function() walker:getBone("arm"):setIgnoreMovementBoneData() end, count(B:format("set"), 0, 1)},
    {"get flag, one", function() walker:getBone("arm"):getIgnoreMovementBoneData(1) end, count(B:format("get"), 1, 0)},
})

local ticks = 0
local entry
entry = director:getScheduler():scheduleScriptFunc(function()
    ticks = ticks + 1
    if ticks < 30 then return end
    director:getScheduler():unscheduleScriptEntry(entry)
    t.check(bodyX() ~= startX, "the body bone moved")
    t.check(skin:getNodeToWorldTransformAR()[13] ~= skinX, "the body's skin moved with it")
    t.check(has(walkerMoves, {walker, 0, "walk"}), "walk started: (armature, 0, name)")
    t.check(has(walkerMoves, {walker, 2, "walk"}), "walk looped: (armature, 2, name)")
    t.check(has(runnerMoves, {runner, 1, "once"}), "once completed: (armature, 1, name)")
    t.check(not has(runnerMoves, {runner, 2, "once"}), "once never loops")
    t.check(firstCalls == 0 and secondCalls > 0, "the second movement handler replaced the first")
    t.check(silencedCalls == 0, "a nil handler silences the movement events")
    t.check(#frameEvents > 0 and has(frameEvents, {walker:getBone("arm"), "hit", 3}),
            "frame events: (bone, name, key frame)")
    t.check(type(frameEvents[1][4]) == "number", "frame events carry the current frame")
    t.check(rawequal(held:getAnimation(), own) and own:getCurrentMovementID() == "walk",
            "a set animation is held")
    t.check(asyncDuring == 0 and #newCalls == 1 and newCalls[1] > 0 and newCalls[1] <= 1,
            "a new file calls back later, once")
    t.check(tolua.type(manager:getArmatureData("Crate")) == "kts.ArmatureData", "the background load added its data")
    t.done()
end, 0, false)
