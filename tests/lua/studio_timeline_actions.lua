-- frames: 4
-- An unfiled clip and a frame position outside the list are refused.
-- log: kts.ActionTimeline:getAnimationInfo: no clip named "missing"
-- log: kts.Timeline:insertFrame: index 5 outside 0 ... 1 refused
-- log: kts.Timeline:insertFrame: index -1 outside 0 ... 1 refused

-- The action timeline, its timelines, tag records, node and cache: clips
-- through their table conversions, the play overloads, frame lists under
-- their own types, the shared cache emptied when it goes, and the frame-event
-- function (event frames under their type, released when replaced or when its
-- action goes, called inside a binding without touching its result).
local t = require("testlib")
if not t.has("kts.ActionTimeline.addAnimationInfo", "kts.Timeline.getFrames", "kts.ActionTimelineCache.getInstance",
             "kts.ActionTimeline.setFrameEventCallFunc", "kts.EventFrame.create") then
    t.skip("needs the action timeline tables")
    return
end
local errors, values, f = t.errors, t.values, string.format
local MEMBER, STATIC, INVALID = t.MEMBER, t.STATIC, t.INVALID

local functionCount = t.functionCount

-- Clips: the Lua table read with its truncations and defaults.
local action = kts.ActionTimeline:create()
local function clip(name)
    local c = action:getAnimationInfo(name)
    return c and f("%s %d %d", c.name, c.startIndex, c.endIndex) or "none"
end
values("clips", {
    {"a clip", function() action:addAnimationInfo({name = "walk", startIndex = 0, endIndex = 30}) return clip("walk") end,
     "walk 0 30"},
    {"filed", function() return action:IsAnimationInfoExists("walk") end, true},
    {"the first clip of a name stays", function()
        action:addAnimationInfo({name = "walk", startIndex = 4, endIndex = 5}) return clip("walk") end, "walk 0 30"},
    {"indexes truncated toward zero", function()
        action:addAnimationInfo({name = "run", startIndex = 2.9, endIndex = -2.9}) return clip("run") end, "run 2 -2"},
    {"a numeric string index, no name", function() action:addAnimationInfo({startIndex = "5"}) return clip("") end,
     " 5 0"},
    {"a number name", function() action:addAnimationInfo({name = 7, endIndex = {}}) return clip("7") end, "7 0 0"},
    {"fields read through __index", function()
        action:addAnimationInfo(setmetatable({}, {__index = {name = "meta", endIndex = 3}})) return clip("meta") end,
     "meta 0 3"},
    {"a clip not filed", function() return clip("missing") end, "none"},
    {"removed", function() action:removeAnimationInfo("walk") return action:IsAnimationInfoExists("walk") end, false},
    {"play of a missing clip changes nothing", function()
        action:play("missing", true) return action:isPlaying() end, false},
    {"play of a clip", function()
        action:play("run", false) return f("%d %d %s", action:getStartFrame(), action:getEndFrame(), tostring(action:isPlaying())) end,
     "2 -2 true"},
    {"gotoFrameAndPlay with start, end and loop", function()
        action:gotoFrameAndPlay(1, 9, false) return f("%d %d %d", action:getStartFrame(), action:getEndFrame(), action:getCurrentFrame()) end,
     "1 9 1"},
    {"gotoFrameAndPlay with four", function()
        action:gotoFrameAndPlay(0, 8, 3, true) return action:getCurrentFrame() end, 3},
    {"setCurrentFrame outside the range is ignored", function() return action:setCurrentFrame(20):getCurrentFrame() end, 3},
    {"gotoFrameAndPause", function() action:gotoFrameAndPause(2) return action:isPlaying() end, false},
    {"time speed", function() return action:setTimeSpeed(0.5):getTimeSpeed() end, 0.5},
    {"a last-frame function is counted, not kept", function()
        return action:setLastFrameCallFunc(function() end) end, action},
    {"init", function() return kts.ActionTimeline:new():init() end, true},
    {"tag record from create", function() return kts.ActionTimelineData:create(3):getActionTag() end, 3},
    {"tag record from new", function() return kts.ActionTimelineData:new():getActionTag() end, 0},
    {"tag record init", function() local d = kts.ActionTimelineData:new() return d:init(8) and d:getActionTag() end, 8},
})

-- Timelines: frames under their own types, positions checked, deep clones.
local timeline = kts.Timeline:create()
local node = kt.Node:create()
t.check(tolua.type(kts.Timeline:new()) == "kts.Timeline" and timeline:getNode() == nil, "a timeline has no node")
local pos, ev = kts.PositionFrame:create(), kts.EventFrame:create():setEvent("hit")
timeline:setActionTag(4):addFrame(pos)
timeline:insertFrame(ev, 5)
timeline:insertFrame(ev, -1)
t.check(#timeline:getFrames() == 1, "positions outside the list are refused")
timeline:insertFrame(ev, 1)
local frames = timeline:getFrames()
t.check(#frames == 2 and tolua.type(frames[1]) == "kts.PositionFrame" and tolua.type(frames[2]) == "kts.EventFrame",
        "frames under their own types, in order")
t.check(timeline:setNode(node):getNode() == node and pos:getNode() == node, "the node goes to every frame")
local copy = timeline:clone()
local copied = copy:getFrames()
t.check(copy ~= timeline and copy:getActionTag() == 4 and copy:getNode() == nil and #copied == 2 and
        copied[2] ~= ev and copied[2]:getEvent() == "hit", "a clone copies the tag and every frame")
timeline:removeFrame(pos)
t.check(#timeline:getFrames() == 1 and pos:getTimeline() == nil, "a removed frame leaves its timeline")
action:addTimeline(timeline)
t.check(#action:getTimelines() == 1 and timeline:getActionTimeline() == action, "the action's timelines")
action:removeTimeline(timeline)
t.check(#action:getTimelines() == 0 and timeline:getActionTimeline() == nil, "removed again")

-- The timeline node records its root and action; a root is moved under it.
local root, holder = kt.Node:create(), kt.Node:create()
holder:addChild(root)
local tnode = kts.ActionTimelineNode:create(root, action)
t.check(tnode:getRoot() == root and root:getParent() == tnode and tnode:getActionTimeline() == action,
        "root and action recorded, the root moved")
local empty = kts.ActionTimelineNode:create(nil, nil)
t.check(empty:getRoot() == nil and empty:getActionTimeline() == nil, "nil root and action")

-- The shared cache: one user object; loaded actions cached, created ones cloned.
local cache = kts.ActionTimelineCache:getInstance()
t.check(tolua.type(cache) == "kts.ActionTimelineCache" and kts.ActionTimelineCache:getInstance() == cache,
        "one shared cache")
local json = '{"action": {"duration": 30, "speed": 2}}'
local loaded = cache:loadAnimationActionWithContent("walk.json", json)
t.check(tolua.type(loaded) == "kts.ActionTimeline" and loaded:getDuration() == 30 and loaded:getTimeSpeed() == 2,
        "an action from JSON text")
t.check(cache:loadAnimationActionWithFile("walk.json") == loaded, "the cached action itself")
local made = cache:createActionFromJson("walk.json")
t.check(made ~= loaded and made:getDuration() == 30, "a clone of the cached action")
t.check(kts.ActionTimelineCache:createAction("x.png") == nil, "no loader for the extension")
kts.ActionTimelineCache:destroyInstance()
local fresh = kts.ActionTimelineCache:getInstance()
t.check(fresh ~= cache and fresh:loadAnimationActionWithContent("run.json", json):getDuration() == 30,
        "a new cache after destroyInstance")

errors("timeline errors", {
    {"a clip from a string", function() action:addAnimationInfo("walk") end,
     f(INVALID, "lua_kite_studio_ActionTimeline_addAnimationInfo")},
    {"a last-frame function missing", function() action:setLastFrameCallFunc() end,
     f(MEMBER, "kts.ActionTimeline:setLastFrameCallFunc", 0, 1)},
    {"gotoFrameAndPlay with a string flag", function() action:gotoFrameAndPlay(0, "x") end,
     f(MEMBER, "kts.ActionTimeline:gotoFrameAndPlay", 2, 4)},
    {"gotoFrameAndPlay with five", function() action:gotoFrameAndPlay(0, 1, 2, true, 5) end,
     f(MEMBER, "kts.ActionTimeline:gotoFrameAndPlay", 5, 4)},
    {"a nil timeline", function() action:addTimeline(nil) end, f(INVALID, "lua_kite_studio_ActionTimeline_addTimeline")},
    {"a nil timeline removed", function() action:removeTimeline(nil) end,
     f(INVALID, "lua_kite_studio_ActionTimeline_removeTimeline")},
    {"a nil frame", function() timeline:addFrame(nil) end, f(INVALID, "lua_kite_studio_Timeline_addFrame")},
    {"a nil frame inserted", function() timeline:insertFrame(nil, 0) end, f(INVALID, "lua_kite_studio_Timeline_insertFrame")},
    {"a nil frame removed", function() timeline:removeFrame(nil) end, f(INVALID, "lua_kite_studio_Timeline_removeFrame")},
    {"the cache with an argument", function() kts.ActionTimelineCache:getInstance(1) end,
     f(STATIC, "kts.ActionTimelineCache:getInstance", 1, 0)},
    {"the cache with a dot", function() kts.ActionTimelineCache.getInstance() end,
     f(STATIC, "kts.ActionTimelineCache:getInstance", -1, 0)},
    {"a value of the destroyed cache", function() cache:purge() end,
     "invalid 'self' in function 'lua_kite_studio_ActionTimelineCache_purge'"},
    {"a frame-event function missing", function() action:setFrameEventCallFunc() end,
     "'setFrameEventCallFunc' function of ActionTimeline has wrong number of arguments: 0, was expecting 1\n"},
    {"a frame-event function on a node", function() kts.ActionTimeline.setFrameEventCallFunc(node, print) end,
     "invalid 'self' in function 'lua_kite_ActionTimeline_setFrameEventCallFunc'"},
})

-- Frame events: an action driving one timeline with event frames at 2 and 4.
local baseline = functionCount()
local function eventAction()
    local a = kts.ActionTimeline:create():setDuration(10)
    local tl = kts.Timeline:create()
    a:addTimeline(tl)
    tl:addFrame(kts.PositionFrame:create())
    tl:addFrame(kts.EventFrame:create():setEvent("two"):setFrameIndex(2))
    tl:addFrame(kts.EventFrame:create():setEvent("four"):setFrameIndex(4))
    tl:setNode(kt.Node:create())
    return a
end
local driven = eventAction()
local got = {}
driven:setFrameEventCallFunc(function(frame) got[#got + 1] = tolua.type(frame) .. " " .. frame:getEvent() end)
t.check(functionCount() == baseline + 1, "the frame-event function is kept")
driven:gotoFrameAndPlay(0, 10, false)
t.check(driven:step(3 / 60) == driven, "an event inside a binding leaves its result")
t.check(#got == 1 and got[1] == "kts.EventFrame two", "the first event frame, under its type: " .. table.concat(got, ","))
driven:step(2 / 60)
t.check(#got == 2 and got[2] == "kts.EventFrame four", "the second event frame")
for _ = 1, 10000 do
    driven:setFrameEventCallFunc(function() end)
end
t.check(functionCount() == baseline + 1, "replaced functions are released")
driven:setFrameEventCallFunc(nil)
t.check(functionCount() == baseline, "nil keeps no function")
driven:gotoFrameAndPlay(0, 10, false):step(5 / 60)
t.check(#got == 2, "nil silences the events")
-- A function set inside a coroutine runs on the main state after it is gone.
local fromCoroutine = 0
coroutine.wrap(function() driven:setFrameEventCallFunc(function() fromCoroutine = fromCoroutine + 1 end) end)()
driven:gotoFrameAndPlay(0, 10, false):step(3 / 60)
t.check(fromCoroutine == 1, "a function set in a coroutine is called")
driven:clearFrameEventCallFunc()
t.check(functionCount() == baseline, "cleared: released")
-- One whose action goes at the end of this frame.
eventAction():setFrameEventCallFunc(function() end)
t.check(functionCount() == baseline + 1, "kept while its action lives")

local director = kt.Director:getInstance()
director:runWithScene(kt.Scene:create())
local scheduler = director:getScheduler()
local ticks, entry, scheduled = 0, nil, 0
entry = scheduler:scheduleScriptFunc(function()
    ticks = ticks + 1
    if ticks < 2 then return end
    scheduler:unscheduleScriptEntry(entry)
    t.check(functionCount() == scheduled - 1, "released with its action: " .. scheduled - functionCount())
    t.done()
end, 0, false)
scheduled = functionCount()
