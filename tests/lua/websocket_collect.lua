-- frames: 40
-- Sockets made with odd URLs and protocols, then closed, or dropped and
-- collected, at once or from inside their own handlers, many times over.

local t = require("testlib")
if not t.has("kt.WebSocket") then
    t.skip("needs the network module")
    return
end

local OPEN, CLOSE, ERROR = 0, 2, 3
local URLS = {"", "ws://", "ws://[", "ws://[::1", "ws://127.0.0.1:", "ws://127.0.0.1:-1/",
              "ws://127.0.0.1:99999999999/", "ws://127.0.0.1:1/" .. string.rep("x", 5000), "127.0.0.1:9/", "a\0b"}
local MAKERS = {
    function(url) return kt.WebSocket:create(url) end,
    function(url) return kt.WebSocket:createByAProtocol(url, "") end,
    function(url) return kt.WebSocket:createByAProtocol(url, ", ,\r\n") end,
    function(url) return kt.WebSocket:createByAProtocol(url, string.rep("p", 5000)) end,
}

local BATCHES = 5
local live, nextKey, made = {}, 0, 0
local closes = {}  -- close handler calls of each socket closed at once
-- The handlers reach the socket through live, so a dropped one is collectable.
local function closeIn(key) return function() if live[key] then live[key]:close() end end end
local function collectIn(key) return function() live[key] = nil; collectgarbage() end end

local function onEvents(ws, fn)
    for _, kind in ipairs({OPEN, CLOSE, ERROR}) do ws:registerScriptHandler(fn, kind) end
end

local ACTIONS = {
    function(ws, key)
        closes[key] = 0
        ws:registerScriptHandler(function() closes[key] = closes[key] + 1 end, CLOSE)
        ws:close()  -- calls it, unless the socket failed first
    end,
    function(ws) collectgarbage() end,  -- ws is only this argument
    function(ws, key) live[key] = ws; onEvents(ws, closeIn(key)) end,
    function(ws, key) live[key] = ws; onEvents(ws, collectIn(key)) end,
}

local function batch()
    for _, url in ipairs(URLS) do
        for _, make in ipairs(MAKERS) do
            nextKey = nextKey + 1
            made = made + 1
            -- each row of makers meets the actions in a new order
            ACTIONS[(nextKey + math.floor(nextKey / #ACTIONS)) % #ACTIONS + 1](make(url), nextKey)
        end
    end
    collectgarbage()
end

local frames = 0
local scheduler = kt.Director:getInstance():getScheduler()
local entry
entry = scheduler:scheduleScriptFunc(function()
    frames = frames + 1
    if frames <= BATCHES then batch() return end
    if frames < 30 then return end
    scheduler:unscheduleScriptEntry(entry)
    for _, ws in pairs(live) do ws:close() end
    live = {}
    collectgarbage()
    collectgarbage()
    t.check(made == BATCHES * #URLS * #MAKERS, "sockets made: " .. made)
    local once, more = 0, 0
    for _, n in pairs(closes) do
        if n == 1 then once = once + 1 elseif n > 1 then more = more + 1 end
    end
    t.check(once > 0 and more == 0, "a close at once calls the close handler at most once: " .. once .. ", " .. more)
    t.done()
end, 0, false)
