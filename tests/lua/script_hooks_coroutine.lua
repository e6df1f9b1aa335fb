-- frames: 12
-- size: 64 48
-- Nothing is drawn (the scene holds plain nodes): the clear colour.
-- pixel: 32 24 0 0 0 4

-- The hooks that call back into Lua, each used from inside a coroutine: the
-- calls run on the engine's state, the coroutine's stack is left alone, and
-- what a hook keeps for later (a CallFunc's data) is released.
local t = require("testlib")
if not t.has("kt.Director", "kt.Scene", "kt.Node", "kt.CallFunc", "kt.Sequence", "kt.MenuItemFont") then
    t.skip("needs the director, scene, node, CallFunc, sequence and menu item tables")
    return
end

local director, scene = t.runScene()

-- Runs fn in a fresh coroutine with a few values of its own on the stack.
local function inCoroutine(what, fn)
    local co = coroutine.create(function(a, b, c)
        local results = {fn()}
        t.check(a == "a" and b == 2 and c == true, what .. ": the coroutine's own values are kept")
        return unpack(results)
    end)
    local ok, err = coroutine.resume(co, "a", 2, true)
    t.check(ok, what .. ": " .. tostring(err))
    return err
end

-- enumerateChildren: twelve children, each handed to the function; a result
-- that converts to a non-zero integer (2^32 saturates, it does not wrap) stops.
local parent = kt.Node:create()
scene:addChild(parent)
for i = 1, 12 do parent:addChild(kt.Node:create(), i, "child") end
inCoroutine("enumerateChildren", function()
    local tags = {}
    t.check(parent:enumerateChildren("child", function(c)
        tags[#tags + 1] = c:getLocalZOrder()
        return false
    end) == parent, "enumerateChildren returns its node")
    t.check(#tags == 12 and tags[12] == 12, "enumerateChildren saw " .. #tags .. " children")
    local seen = 0
    parent:enumerateChildren("child", function() seen = seen + 1; return 2 ^ 32 end)
    t.check(seen == 1, "a result of 2^32 stops the enumeration, seen " .. seen)
    seen = 0
    parent:enumerateChildren("child", function() seen = seen + 1; return 0 / 0 end)
    t.check(seen == 12, "a NaN result goes on, seen " .. seen)
end)

-- A CallFunc made in a coroutine: its data table reaches the function once
-- and is let go afterwards; that of one that never runs goes with the action.
local gone = setmetatable({}, {__mode = "k"})
local runs = {}
inCoroutine("CallFunc", function()
    local data = {name = "ran"}
    gone[data] = true
    local action = kt.CallFunc:create(function(target, d)
        runs[#runs + 1] = (target == parent) and (d and d.name or "no data") or "wrong target"
    end, data)
    parent:runAction(kt.Sequence:create(action, action:clone()))
    local unused = {}
    gone[unused] = true
    kt.CallFunc:create(function() end, unused)
end)

-- Handlers registered from a coroutine run later, on the engine's state.
local events = {}
local scheduled = 0
inCoroutine("registerScriptHandler", function()
    local n = kt.Node:create()
    n:registerScriptHandler(function(event) events[#events + 1] = event end)
    scene:addChild(n)
    n:scheduleUpdateWithPriorityLua(function(dt) events.update = (events.update or 0) + 1 end, 0)
    local scheduler = director:getScheduler()
    local entry
    entry = scheduler:scheduleScriptFunc(function()
        scheduled = scheduled + 1
        scheduler:unscheduleScriptEntry(entry)
    end, 0, false)
end)

-- A menu item's tap handler registered from a coroutine, activated from one.
local taps = {}
local item = kt.MenuItemFont:create("tap")
item:setTag(7)
inCoroutine("registerScriptTapHandler", function()
    item:registerScriptTapHandler(function(tag, sender) taps[#taps + 1] = tag end)
    item:activate()
end)
t.check(taps[1] == 7, "the tap handler got the tag")

t.afterFrames(6, function()
    collectgarbage("collect")
    collectgarbage("collect")
    t.check(#runs == 2 and runs[1] == "ran" and runs[2] == "no data",
            "the CallFunc ran with its data once: " .. table.concat(runs, ","))
    t.check(next(gone) == nil, "the CallFunc data made in a coroutine is released")
    t.check(events[1] == "enter" and (events.update or 0) > 0, "the node handlers ran")
    t.check(scheduled == 1, "the scheduled function ran once")
    t.done()
end)
