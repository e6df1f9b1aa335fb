-- frames: 12
-- size: 64 48
-- A touch at (12, 14) from the top left, after the scene runs.
-- input: 0.1 touch_began 3 12 14
-- input: 0.15 touch_ended 3 12 14
-- The back key pressed and released.
-- input: 0.2 key_down 7
-- input: 0.25 key_up 7
-- release_print joins its arguments with tabs and consults no metamethod; print writes nothing.
-- log: [LUA-print] kinds\t1.5\tnil\tfalse\ttable\ttable\tfunction\tthread\tuserdata
-- nolog: this line is printed by print
-- Nothing is drawn (the scene holds a plain node): the clear colour.
-- pixel: 32 24 0 0 0 4

-- The scripting core from a script: the print functions, require through the
-- search paths (".luac" before ".lua"), errors reaching __G__TRACKBACK__
-- without harming later calls, and the script events (node events, schedule,
-- CallFunc, touch listeners with a replaced handler, keyboard listeners) with
-- their arguments.
local t = require("testlib")
if not t.has("kt.FileUtils", "kt.Director", "kt.Scene", "kt.Node", "kt.CallFunc",
             "kt.EventListenerTouchOneByOne", "kt.EventListenerKeyboard") then
    t.skip("needs the file utilities, director, scene, node, CallFunc and listener tables")
    return
end

release_print("kinds", 1.5, nil, false, {}, setmetatable({}, {__tostring = function() return "x" end}),
              print, coroutine.create(function() end), kt.Director:getInstance())
print("this line is printed by print")
t.check(select("#", print("x")) == 0 and select("#", release_print()) == 0, "print functions return nothing")

-- Modules written into the writable folder, which the search paths hold as
-- "res/", "src/" and itself, in that order.
local utils = kt.FileUtils:getInstance()
local root = utils:getWritablePath()
local function write(path, text)
    local file = assert(io.open(root .. path, "wb"))
    file:write(text)
    file:close()
end
utils:createDirectory(root .. "res")
utils:createDirectory(root .. "src/pkg")
write("src/both.luac", "return 'luac'")
write("src/both.lua", "return 'lua'")
write("src/pkg/inner.lua", "return 'inner'")
write("res/order.lua", "return 'res'")
write("src/order.lua", "return 'src'")
write("res/across.lua", "return 'lua in res'")
write("src/across.luac", "return 'luac in src'")
write("src/counted.lua", "loads = (loads or 0) + 1 return loads")
write("src/broken.lua", "return )")

local cases = {
    {"both", "luac"},
    {"pkg.inner", "inner"},
    {"order", "res"},
    {"across", "luac in src"},
    {"both.lua", "luac"},
}
for _, case in ipairs(cases) do
    local ok, value = pcall(require, case[1])
    t.check(ok and value == case[2], string.format("require %q: expected %q, got %s", case[1], case[2], tostring(value)))
end
t.check(require("counted") == 1 and require("counted") == 1 and loads == 1, "a module runs once")
-- A module that does not compile fails require with its own error, file and
-- line; a missing one lists the places looked in, the search paths among them.
local ok, message = pcall(require, "broken")
message = tostring(message)
t.check(not ok and message:find("error loading module 'broken' from file '" .. root .. "src/broken.lua':", 1, true)
        and message:find("broken%.lua:1: unexpected symbol") and not message:find("not found", 1, true),
        "a broken module's compile error: " .. message)
ok, message = pcall(require, "nowhere")
message = tostring(message)
t.check(not ok and message:find("module 'nowhere' not found:", 1, true)
        and message:find("no file 'nowhere.luac' or 'nowhere.lua' in the search paths " .. root .. "res/", 1, true),
        "a missing module: " .. message)
-- Chunks are named after their files in full, modules and the entry alike.
write("src/where.lua", "return debug.getinfo(1, 'S').source")
t.check(require("where") == "@" .. root .. "src/where.lua", "a module's source: " .. tostring(require("where")))
t.check(debug.getinfo(1, "S").source == "@" .. root .. "src/script_core.lua",
        "the entry's source: " .. debug.getinfo(1, "S").source)

-- Node events in order, handed the event name.
local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)
local events = {}
local watched = kt.Node:create()
watched:registerScriptHandler(function(event) table.insert(events, event) end)
scene:addChild(watched)

-- A touch listener whose began handler is replaced; its ended handler stays.
local touches = {}
local listener = kt.EventListenerTouchOneByOne:create()
listener:registerScriptHandler(function() table.insert(touches, "replaced began") return true end, 40)
listener:registerScriptHandler(function(touch, event)
    local p = touch:getLocation()
    table.insert(touches, {"ended", touch, event, p.x, p.y})
end, 42)
listener:registerScriptHandler(function(touch, event)
    table.insert(touches, {"began", touch, event})
    return true
end, 40)
scene:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, scene)

-- Keyboard handlers, handed the key code and the event.
local keys = {}
local keyboard = kt.EventListenerKeyboard:create()
for _, kind in ipairs({38, 39}) do
    keyboard:registerScriptHandler(function(code, event)
        table.insert(keys, string.format("%d:%d:%s", kind, code, tolua.type(event)))
    end, kind)
end
scene:getEventDispatcher():addEventListenerWithSceneGraphPriority(keyboard, scene)

local called = nil
watched:runAction(kt.CallFunc:create(function(target) called = target end))

local function expectTouches()
    if not t.check(#touches == 2, "two touch events, got " .. #touches) then return end
    local began, ended = touches[1], touches[2]
    t.check(began[1] == "began" and ended[1] == "ended", "the replacing began handler, then ended: "
            .. tostring(began[1]) .. ", " .. tostring(ended[1]))
    t.check(tolua.type(began[2]) == "kt.Touch" and rawequal(began[2], ended[2]), "one kt.Touch for both")
    t.check(tolua.type(began[3]) == "kt.EventTouch", "a kt.EventTouch")
    -- GL coordinates, origin bottom left (the conversion is float-exact only to about 0.05).
    t.check(math.abs(ended[4] - 12) < 0.1 and math.abs(ended[5] - 34) < 0.1,
            string.format("touch location %s, %s", ended[4], ended[5]))
end

-- A scheduled function that fails reaches the message handler with its
-- traceback; the scheduler and later calls carry on.
local handler = __G__TRACKBACK__
local caught = {}
function __G__TRACKBACK__(msg)
    if not tostring(msg):find("deliberate failure", 1, true) then return handler(msg) end
    table.insert(caught, {msg, debug.traceback()})
    return msg
end
local scheduler = director:getScheduler()
local failing = scheduler:scheduleScriptFunc(function() error("deliberate failure") end, 0, false)

local ticks, entry, dts = 0, nil, {}
entry = scheduler:scheduleScriptFunc(function(dt)
    ticks = ticks + 1
    table.insert(dts, dt)
    if ticks == 3 then
        scheduler:unscheduleScriptEntry(failing)
        __G__TRACKBACK__ = handler
        t.check(#caught >= 2, "each failing call reaches the handler: " .. #caught)
        local first = caught[1] or {}
        t.check(tostring(first[1]):find('script_core%.lua:%d+: deliberate failure$') ~= nil,
                "the error message: " .. tostring(first[1]))
        t.check(tostring(first[2]):find("stack traceback:", 1, true) ~= nil, "a traceback")
        t.check(math.abs(dts[2] - 1 / 30) < 1e-4, "the frame's dt: " .. tostring(dts[2]))
        t.check(rawequal(called, watched), "CallFunc is handed its target")
    elseif ticks == 9 then
        scheduler:unscheduleScriptEntry(entry)
        expectTouches()
        t.check(table.concat(keys, " ") == "38:7:kt.EventKeyboard 39:7:kt.EventKeyboard", "keys: " .. table.concat(keys, " "))
        watched:removeFromParent()
        local expected = "enter enterTransitionFinish exitTransitionStart exit cleanup"
        t.check(table.concat(events, " ") == expected, "node events: " .. table.concat(events, " "))
        t.done()
    end
end, 0, false)
