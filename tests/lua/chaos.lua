-- frames: 36
-- size: 64 48
-- fixtures: armature
-- fixtures: spine
-- fixtures: layouts
-- fixtures: particles
-- fixtures: studio_readers
-- Touches across the view while the calls run, so touch paths meet what they made.
-- input: 0.10 touch_began 1 32 24
-- input: 0.15 touch_moved 1 30 20
-- input: 0.20 touch_ended 1 28 16
-- input: 0.30 touch_began 2 5 5
-- input: 0.35 touch_cancelled 2 5 5
-- input: 0.45 touch_began 3 60 44
-- input: 0.50 touch_moved 3 10 40
-- input: 0.55 touch_moved 3 10 2
-- input: 0.60 touch_ended 3 10 2
-- input: 0.70 touch_began 4 32 24
-- input: 0.72 touch_began 5 16 12
-- input: 0.75 touch_moved 4 40 30
-- input: 0.78 touch_ended 5 16 12
-- input: 0.80 touch_ended 4 40 30
-- nolog: runtime error

-- Random hostile calls into every class table of kt, ktui, kts, sp, ktexp,
-- the game's and the channel's tables (and the gl table): many calls a frame
-- over many frames, with nil, wrong types, NaN, infinities, huge and negative
-- numbers, long and path-like strings, tables of the wrong shape, objects of
-- other classes and functions that call back into the tables. What the calls
-- return joins a running scene (nodes added, actions run, listeners and
-- components attached), so updates, drawing, callbacks and shutdown run on it.
-- Deterministic per seed: KITE_CHAOS_SEED (default 1). Every call is logged as
-- "chaos <frame>.<call> <entry>(<arguments>)" so a failing run can be replayed.
-- KITE_CHAOS_STOP=N makes no calls after call N (to find the call a later
-- fault needs); KITE_CHAOS_SKIP leaves entries out, KITE_CHAOS_FOCUS favours some.
local t = require("testlib")

local FRAMES = 30
local CALLS_PER_FRAME = 150
local CALLBACK_CALLS = 2     -- calls a callback makes
local MAX_DEPTH = 2          -- callbacks calling back into callbacks
local seed = tonumber(os.getenv("KITE_CHAOS_SEED") or "1") or 1
local stopAfter = tonumber(os.getenv("KITE_CHAOS_STOP") or "") or math.huge
-- KITE_CHAOS_SKIP: entries (comma-separated) left out of this run, for triage.
local skipped = {}
for name in (os.getenv("KITE_CHAOS_SKIP") or ""):gmatch("[^,]+") do skipped[name] = true end

local director = kt.Director:getInstance()
local files = kt.FileUtils:getInstance()
local ROOT = files:getWritablePath()
local SANDBOX = ROOT .. "chaos/"
files:createDirectory(SANDBOX)
local saved = {
    scheduler = director:getScheduler(),
    actions = director:getActionManager(),
    dispatcher = director:getEventDispatcher(),
}

-- ---------------------------------------------------------------- exclusions
-- Entries never called, with the reason. Names are "<table>.<entry>"; a bare
-- entry name is left out in every table.
local EXCLUDED = {
    retain = "script-managed reference counting",
    release = "script-managed reference counting",
    autorelease = "script-managed reference counting",
    ["kt.Director.popScene"] = "popping the last scene ends the director",
    ["kt.Director.popToSceneStackLevel"] = "level 0 ends the director",
    ["kt.Director.endToLua"] = "ends the director",
    ["kt.Director.restart"] = "restarts the game: the run ends",
    ["kt.GLView.end"] = "ends the view and the main loop",
    ["PlatformBridge.exitApp"] = "exits the process",
    ["kt.Console.wait"] = "sleeps the main thread for the seconds given",
    ["kt.Console.listenOnFileDescriptor"] = "reads a descriptor the test does not own",
    -- Objects the script owns and gives back (script-managed counting): a
    -- dropped one is a leak by design.
    ["BaseMessage.createSendMessage"] = "a message the script releases or sends",
    ["BaseMessage.createReceiveMessage"] = "a message the script releases",
    ["BaseMessage.createReceiveMessageByMsg"] = "a message the script releases",
    ["kt.Bundle3D.createBundle"] = "a bundle the script destroys with destroyBundle",
    ["kt.RenderTexture.newImage"] = "an image the script releases",
}

-- Entries whose string (or number) arguments name files to write or remove,
-- or servers to reach: each such argument is replaced by a path inside the
-- test's own folder, a URL of 127.0.0.1 or a loopback address. Each spec lists
-- the kinds by position after the receiver; positions past the list are paths.
local CONFINED = {
    ["kt.FileUtils.createDirectory"] = {},
    ["kt.FileUtils.removeDirectory"] = {},
    ["kt.FileUtils.removeFile"] = {},
    ["kt.FileUtils.renameFile"] = {},
    ["kt.FileUtils.writeStringToFile"] = {},
    ["kt.FileUtils.writeToFile"] = {},
    ["kt.FileUtils.writeValueMapToFile"] = {},
    ["kt.FileUtils.writeValueVectorToFile"] = {},
    ["kt.FileUtils.setWritablePath"] = {"dir"},
    ["kt.Image.saveToFile"] = {},
    ["kt.RenderTexture.saveToFile"] = {},
    ["kt.utils.captureScreen"] = {},
    ["kt.AssetsManager.create"] = {"url", "url", "path"},
    ["kt.AssetsManager.new"] = {"url", "url", "path"},
    ["kt.AssetsManager.setPackageUrl"] = {"url"},
    ["kt.AssetsManager.setVersionFileUrl"] = {"url"},
    ["kt.AssetsManager.setStoragePath"] = {"dir"},
    ["kt.AssetsManagerEx.create"] = {"path", "dir"},
    ["kt.AssetsManagerEx.new"] = {"path", "dir"},
    ["kt.XMLHttpRequest.open"] = {"keep", "url"},
    ["kt.WebSocket.create"] = {"url"},
    ["kt.WebSocket.createByAProtocol"] = {"url", "keep"},
    ["kt.WebSocket.createByProtocolArray"] = {"url", "keep"},
    ["kt.Console.setBindAddress"] = {"host"},
    ["SocketMsgService.connectServerDomain"] = {"host"},
    ["SocketMsgService.connectServerIPAddr"] = {"host"},
    ["HttpMsgService.requestUploadFile"] = {"url", "path"},
    ["HttpDownload.requestDownloadFile"] = {"url", "path"},
    ["FileDataFromDLServer.requestDownloadFile"] = {"url", "path"},
    ["FileDataFromDLServer.getFileDataFromServer"] = {"url", "path"},
    ["LoadResources.create"] = {"url", "url", "dir"},
    ["UtilityTools.fileRename"] = {},
    ["UtilityTools.createDirectory"] = {},
}

-- Arguments adjusted so a call cannot stop the test's own frame entry.
local entryId
local GUARDS = {
    ["kt.Scheduler.unscheduleScriptEntry"] = function(args, n)
        for i = 1, n do
            local v = tonumber(args[i])
            if v and v == v and math.abs(v - entryId) < 2 then args[i] = v + 1000 end
        end
    end,
}

-- Faults not mended yet: left out until then. A key with "*" is a pattern
-- ("*" standing for a name).
local PENDING = {
}
local function isPending(full)
    if PENDING[full] then return true end
    for key in pairs(PENDING) do
        if key:find("*", 1, true) and full:find("^" .. key:gsub("%.", "%%."):gsub("%*", "[%%w_]+") .. "$") then
            return true
        end
    end
    return false
end

-- ------------------------------------------------------------------ random
local state = bit.tobit(seed * 2654435761 + 12345)
if state == 0 then state = 1 end
local function rnd()
    state = bit.bxor(state, bit.lshift(state, 13))
    state = bit.bxor(state, bit.rshift(state, 17))
    state = bit.bxor(state, bit.lshift(state, 5))
    return (state % 4294967296) / 4294967296
end
local function pick(list) return list[math.floor(rnd() * #list) + 1] end
local function chance(p) return rnd() < p end

-- ------------------------------------------------------------------ entries
local function isClass(v) return type(v) == "table" and rawget(v, ".isclass") ~= nil end
local function sortedKeys(tbl)
    local keys = {}
    for k in pairs(tbl) do if type(k) == "string" then keys[#keys + 1] = k end end
    table.sort(keys)
    return keys
end

local entries, classes, classByMeta = {}, {}, {}
local function addEntries(tableName, tbl, functions, class)
    for _, name in ipairs(sortedKeys(functions)) do
        local fn = rawget(functions, name)
        local full = tableName .. "." .. name
        if type(fn) == "function" and not name:find("^[%._]") and name ~= "tolua_ubox"
            and not EXCLUDED[name] and not EXCLUDED[full] and not isPending(full) and not skipped[full] then
            entries[#entries + 1] = {name = full, fn = fn, class = class, expected = {}, self = {0, 0}}
        end
    end
end
local function addTable(tableName, tbl)
    if isClass(tbl) then
        local mt = getmetatable(tbl)
        local class = {name = tableName, table = tbl, meta = mt, objects = {}}
        classes[#classes + 1] = class
        classByMeta[mt] = class
        addEntries(tableName, tbl, mt, class)
    elseif type(tbl) == "table" then
        addEntries(tableName, tbl, tbl, nil)
    end
end
for _, module in ipairs({"kt", "ktui", "kts", "sp", "ktexp", "tovarn"}) do
    local m = _G[module]
    if type(m) == "table" then
        for _, k in ipairs(sortedKeys(m)) do addTable(module .. "." .. k, m[k]) end
    end
end
-- The game's classes live in the global table.
for _, k in ipairs(sortedKeys(_G)) do
    if isClass(_G[k]) then addTable(k, _G[k]) end
end
addTable("gl", gl)

local NODE, ACTION, LISTENER, COMPONENT, SCENE = getmetatable(kt.Node), getmetatable(kt.Action),
    getmetatable(kt.EventListener), getmetatable(kt.Component), getmetatable(kt.Scene)

-- ------------------------------------------------------------------ objects
local ids, nextId = setmetatable({}, {__mode = "k"}), 0
local recent = {}          -- objects in the order they came, bounded
local sceneNodes = {}      -- nodes added to the scene (bounded)
local MAX_RECENT, MAX_PER_CLASS, MAX_NODES = 200, 6, 120

local function kinds(obj)
    local list, mt = {}, getmetatable(obj)
    local guard = 0
    while type(mt) == "table" and guard < 64 do
        list[#list + 1] = mt
        mt = getmetatable(mt)
        guard = guard + 1
    end
    return list
end
local function kindOf(obj, meta)
    for _, mt in ipairs(kinds(obj)) do if mt == meta then return true end end
    return false
end
local function bounded(list, value, max)
    if #list < max then list[#list + 1] = value else list[math.floor(rnd() * max) + 1] = value end
end

local SOCKET = getmetatable(kt.WebSocket)
local sockets = setmetatable({}, {__mode = "k"})
local function remember(obj)
    if type(obj) ~= "userdata" or ids[obj] then return false end
    nextId = nextId + 1
    ids[obj] = nextId
    if kindOf(obj, SOCKET) then sockets[obj] = true end
    bounded(recent, obj, MAX_RECENT)
    for _, mt in ipairs(kinds(obj)) do
        local class = classByMeta[mt]
        if class then bounded(class.objects, obj, MAX_PER_CLASS) end
    end
    return true
end

-- --------------------------------------------------------------- arguments
local nan, inf = 0 / 0, math.huge
local NUMBERS = {0, 1, -1, 2, 3, 7, 0.5, -0.5, 255, 256, 65535, 65536, 1e6, 1e10, -1e10, 2 ^ 31 - 1, 2 ^ 31,
                 -2 ^ 31, -2 ^ 31 - 1, 2 ^ 32, 2 ^ 53, 2 ^ 63, 1e300, -1e300, 1e-310, nan, inf, -inf, math.pi}
local LONG = string.rep("x", 5000)
local VERY_LONG = string.rep("ab", 20000)
local STRINGS = {
    "", "a", "name", "ship.png", "extensions/KTControlColourPickerSpriteSheet.plist",
    "spine/hero.json", "spine/hero.atlas", "spine/hero.png", "armature/hero.json", "armature/crate.json",
    "layouts/tree.json", "layouts/tree.ksb", "layouts/ui.ktbi", "particles/fire.png",
    "studio_readers/scene.json", "studio_readers/ui_frame.json", "studio_readers/ui_frame.ksb",
    ROOT .. "spine/hero.json", ROOT .. "armature/hero.json", ROOT .. "layouts/tree.json", ROOT,
    "../../../../../../etc/passwd", "/etc/passwd", "/proc/self/status", "/", ".", "..", "/tmp/",
    "a/b/../../c", "~/x", "C:\\Windows\\win.ini", "file:///etc/passwd", "http://127.0.0.1:9/x",
    "ws://127.0.0.1:9/", "wss://127.0.0.1:9/x", string.rep("a/", 2000), "\0", "a\0b", "%s%s%s%n%d",
    "\255\254\253", "\240\159\152\128", "-1", "nan", "1e309", "0x7fffffff", "true", LONG, VERY_LONG,
    "Arial", "Marker Felt", "fonts/none.ttf", "default", "ShaderPositionTextureColor_noMVP",
}

local tables
local hostile
local makeCallback

local function deep(n)
    local root = {}
    local node = root
    for _ = 1, n do
        local child = {}
        node[1] = child
        node.x = 1
        node = child
    end
    return root
end
local big = {}
for i = 1, 10000 do big[i] = i * 0.5 end
local selfish = {}
selfish[1] = selfish
selfish.x = selfish
local throwing = setmetatable({}, {__index = function() error("index of a hostile table") end})
tables = {
    function() return {} end,
    function() return {1, 2, 3} end,
    function() return {x = 1, y = 2} end,
    function() return {x = nan, y = inf, z = -inf} end,
    function() return {width = -1, height = 1e30} end,
    function() return {r = 300, g = -5, b = nan, a = 1e10} end,
    function() return {x = 1, y = 2, width = 3, height = 4} end,
    function() return {"a", "b", {}} end,
    function() return {x = "a", y = {}} end,
    function() return {[1000000] = 1} end,
    function() return big end,
    function() return selfish end,
    function() return throwing end,
    function() return deep(3000) end,
    function() return {hostile(1), hostile(1), hostile(1)} end,
    function() return {key = hostile(1), [hostile(1) or 1] = hostile(1)} end,
}

local function anyObject()
    if #recent == 0 then return nil end
    return pick(recent)
end
local function objectOf(class)
    if class and #class.objects > 0 then return pick(class.objects) end
    return anyObject()
end

-- One hostile value; depth bounds the values nested in tables.
function hostile(depth)
    depth = depth or 0
    local r = rnd()
    if r < 0.08 then return nil
    elseif r < 0.12 then return chance(0.5)
    elseif r < 0.30 then return pick(NUMBERS)
    elseif r < 0.38 then return math.floor(rnd() * 12) - 2
    elseif r < 0.42 then return (rnd() - 0.5) * 2000
    elseif r < 0.56 then return pick(STRINGS)
    elseif r < 0.66 then
        if depth > 1 then return {} end
        return pick(tables)(depth + 1)
    elseif r < 0.86 then return anyObject()
    elseif r < 0.90 then return pick(classes).table
    elseif r < 0.96 then return makeCallback(depth)
    elseif r < 0.98 then return coroutine.create(function() end)
    else return kt
    end
end

local LOOPBACK_URLS = {"http://127.0.0.1:9/", "https://127.0.0.1:9/", "ws://127.0.0.1:9/", "wss://127.0.0.1:1/",
                       "ws://[::1]:9/", "ws://127.0.0.1:99999999/", "ws://127.0.0.1:-1/", "ws://127.0.0.1:/",
                       "http://127.0.0.1:9/?q=", "127.0.0.1:9/"}
local function confine(kind, v)
    if type(v) ~= "string" and type(v) ~= "number" then return v end
    local s = tostring(v):gsub("[^%w_%-%./]", "_"):gsub("%.%.+", "_"):gsub("^/+", "")
    s = s:sub(1, 300)
    if kind == "keep" then return v
    elseif kind == "url" then
        -- Every form names 127.0.0.1 (or ::1) as the host to any parser,
        -- the script's text only ever after the first "/" of the path.
        return pick(LOOPBACK_URLS) .. s
    elseif kind == "host" then
        return pick({"127.0.0.1", "::1"})
    elseif kind == "dir" then
        return SANDBOX .. s .. (chance(0.7) and "/" or "")
    end
    return SANDBOX .. s
end

-- ------------------------------------------------------------------ calling
local stats = {calls = 0, errors = 0, objects = 0}
local frame, callInFrame, depthNow = 0, 0, 0

local function describe(v)
    local ty = type(v)
    if ty == "string" then
        local s = string.format("%q", v:sub(1, 40)):gsub("\n", "n")
        return #v > 40 and s .. "..(" .. #v .. ")" or s
    elseif ty == "userdata" then
        return "#" .. tostring(ids[v] or "?") .. " " .. tostring(tolua.type(v))
    elseif ty == "table" then
        if isClass(v) then
            local class = classByMeta[getmetatable(v)]
            return "class " .. (class and class.name or "?")
        end
        if v == kt then return "kt" end
        return "table"
    elseif ty == "function" then return "fn"
    elseif ty == "thread" then return "co"
    end
    return tostring(v)
end

local restoreInvariants
local adopt

local function callOne(entry)
    local args, n = {}, 0
    -- The receiver: the class table, an object of the class, or anything.
    if entry.class then
        local r, self = rnd(), nil
        local staticWins, memberWins = entry.self[1], entry.self[2]
        local pStatic = (staticWins + 1) / (staticWins + memberWins + 2)
        if r < 0.1 then self = hostile(1)
        elseif chance(pStatic) then self = entry.class.table
        else self = objectOf(entry.class) end
        n = 1
        args[1] = self
    end
    -- The argument count: one the entry asked for before, or any.
    local count
    if #entry.expected > 0 and chance(0.8) then count = pick(entry.expected) else count = math.floor(rnd() * 6) end
    local spec = CONFINED[entry.name]
    for i = 1, count do
        local v = hostile(0)
        if spec then v = confine(spec[i] or "path", v) end
        args[n + i] = v
    end
    n = n + count
    local guard = GUARDS[entry.name]
    if guard then guard(args, n) end
    stats.calls = stats.calls + 1
    local parts = {}
    for i = 1, n do parts[i] = describe(args[i]) end
    release_print(string.format("chaos %d.%d %s(%s)", frame, callInFrame, entry.name, table.concat(parts, ", ")))
    local results = {pcall(entry.fn, unpack(args, 1, n))}
    restoreInvariants()
    if not results[1] then
        stats.errors = stats.errors + 1
        local message = tostring(results[2])
        release_print(string.format("chaos %d.%d error", frame, callInFrame))
        local expected = message:match("was expecting (%-?%d+)")
        if expected then
            local e = tonumber(expected) - (entry.class and 0 or 0)
            if e >= 0 and e <= 8 then
                local known = false
                for _, k in ipairs(entry.expected) do known = known or k == e end
                if not known then entry.expected[#entry.expected + 1] = e end
            end
        end
        return
    end
    if entry.class then
        if args[1] == entry.class.table then entry.self[1] = entry.self[1] + 1
        elseif type(args[1]) == "userdata" then entry.self[2] = entry.self[2] + 1 end
    end
    for i = 2, math.min(#results, 4) do
        if adopt(results[i]) then
            release_print(string.format("chaos %d.%d -> %s", frame, callInFrame, describe(results[i])))
        end
    end
end

-- KITE_CHAOS_FOCUS: a Lua pattern; half the calls go to the entries it matches.
local focus = {}
if os.getenv("KITE_CHAOS_FOCUS") then
    for _, entry in ipairs(entries) do
        if entry.name:find(os.getenv("KITE_CHAOS_FOCUS")) then focus[#focus + 1] = entry end
    end
end

local finished = false
local function chaosCall()
    if finished or stats.calls >= stopAfter then return end
    local entry = (#focus > 0 and chance(0.5)) and pick(focus) or pick(entries)
    if depthNow > 0 or not chance(0.03) then
        callOne(entry)
    else
        -- Now and then from a coroutine, as game code often does.
        local co = coroutine.create(callOne)
        local ok, err = coroutine.resume(co, entry)
        if not ok then release_print("chaos harness: " .. tostring(err)) end
    end
end

-- A function for scripts' callbacks: it makes a few calls of its own and
-- answers with anything.
function makeCallback(depth)
    local calls = math.floor(rnd() * (CALLBACK_CALLS + 1))
    local answer = rnd()
    return function(...)
        for i = 1, math.min(select("#", ...), 4) do
            local v = select(i, ...)
            if type(v) == "userdata" then remember(v) end
        end
        if depthNow < MAX_DEPTH then
            depthNow = depthNow + 1
            for _ = 1, calls do
                local ok, err = pcall(chaosCall)
                if not ok then release_print("chaos harness: " .. tostring(err)) end
            end
            depthNow = depthNow - 1
        end
        if answer < 0.4 then return nil
        elseif answer < 0.5 then return true
        elseif answer < 0.6 then return false
        elseif answer < 0.75 then return pick(NUMBERS)
        elseif answer < 0.85 then return anyObject()
        elseif answer < 0.95 then return 1, 2
        else return "s" end
    end
end

-- What a call gave joins the running scene.
function adopt(v)
    if not remember(v) then return false end
    stats.objects = stats.objects + 1
    local scene = director:getRunningScene()
    local parent = (#sceneNodes > 0 and chance(0.7)) and pick(sceneNodes) or scene
    if not parent then return true end
    if kindOf(v, NODE) and not kindOf(v, SCENE) then
        if pcall(parent.addChild, parent, v) then bounded(sceneNodes, v, MAX_NODES) end
    elseif kindOf(v, ACTION) then
        pcall(parent.runAction, parent, v)
    elseif kindOf(v, LISTENER) then
        local dispatcher = director:getEventDispatcher()
        pcall(dispatcher.addEventListenerWithSceneGraphPriority, dispatcher, v, parent)
    elseif kindOf(v, COMPONENT) then
        pcall(parent.addComponent, parent, v)
    end
    return true
end

-- What the calls must not take from the test itself: the frames it runs on
-- and its folder.
function restoreInvariants()
    if director:isPaused() then director:resume() end
    if director:getScheduler() ~= saved.scheduler then director:setScheduler(saved.scheduler) end
    if director:getActionManager() ~= saved.actions then director:setActionManager(saved.actions) end
    if director:getEventDispatcher() ~= saved.dispatcher then director:setEventDispatcher(saved.dispatcher) end
    local scale = saved.scheduler:getTimeScale()
    if not (scale >= 0.01 and scale <= 100) then saved.scheduler:setTimeScale(1) end
    local fu = kt.FileUtils:getInstance()
    local writable = fu:getWritablePath()
    if writable:sub(1, #ROOT) ~= ROOT or writable:find("..", 1, true) then fu:setWritablePath(ROOT) end
    director:startAnimation()
end

-- ------------------------------------------------------------------ running
local scene = kt.Scene:create()
director:runWithScene(scene)
release_print(string.format("chaos: seed %d, %d entries of %d tables", seed, #entries, #classes))

local function step()
    frame = frame + 1
    if frame > FRAMES then
        finished = true  -- callbacks from here on make no calls
        saved.scheduler:unscheduleScriptEntry(entryId)
        -- pending: h2.8: a socket Lua still holds at exit is collected after
        -- the scheduler is gone (and one left open keeps its connection
        -- context to the end); the test closes its sockets and lets go of them.
        for ws in pairs(sockets) do pcall(ws.close, ws) end
        for _, list in ipairs({recent, sceneNodes}) do
            for i = #list, 1, -1 do
                if kindOf(list[i], SOCKET) then table.remove(list, i) end
            end
        end
        for _, class in ipairs(classes) do
            if class.meta == SOCKET then class.objects = {} end
        end
        collectgarbage()
        collectgarbage()
        release_print(string.format("chaos: seed %d done: %d calls (%d errors), %d objects", seed, stats.calls,
                                    stats.errors, stats.objects))
        t.done()
        return
    end
    for i = 1, CALLS_PER_FRAME do
        callInFrame = i
        local ok, err = pcall(chaosCall)
        if not ok then release_print("chaos harness: " .. tostring(err)) end
    end
    if frame % 10 == 0 then collectgarbage() end
end
entryId = saved.scheduler:scheduleScriptFunc(step, 0, false)
