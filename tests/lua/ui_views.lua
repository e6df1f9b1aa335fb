-- frames: 4
-- size: 64 48
-- The platform views draw nothing of their own: the clear colour.
-- pixel: 32 24 0 0 0 4
-- The should-start callback lets a load through only for true or a number
-- other than 0.
-- log: web view: would show http://127.0.0.1/true
-- log: web view: would show http://127.0.0.1/one
-- nolog: web view: would show http://127.0.0.1/false
-- nolog: web view: would show http://127.0.0.1/zero
-- nolog: web view: would show http://127.0.0.1/nothing
-- nolog: web view: would show http://127.0.0.1/no-function

-- ktexp's platform views from a script: the web view's should-start
-- callback deciding each load, the video player's event codes, and the
-- release of a video listener's function when it is replaced or its player
-- is gone.
local t = require("testlib")
if not t.has("ktexp.WebView", "ktexp.VideoPlayer") then
    t.skip("needs the ktexp view tables")
    return
end

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

local web = ktexp.WebView:create()
scene:addChild(web)
local answers = {["true"] = true, one = 1, ["false"] = false, zero = 0}
local asked = {}
web:setOnShouldStartLoading(function(view, url)
    t.check(view == web, "the callback gets the web view")
    local key = url:match("[^/]+$")
    table.insert(asked, key)
    return answers[key]
end)
for _, key in ipairs({"true", "one", "false", "zero", "nothing"}) do
    web:loadURL("http://127.0.0.1/" .. key)
end
t.check(table.concat(asked, " ") == "true one false zero nothing", "asked: " .. table.concat(asked, " "))
t.check(web:canGoBack() and not web:canGoForward(), "two loads in the history")
-- A value that is not a function stops every load.
local stopped = ktexp.WebView:create()
stopped:setOnShouldStartLoading(42)
stopped:loadURL("http://127.0.0.1/no-function")

local codes = {}
local player = ktexp.VideoPlayer:create()
scene:addChild(player)
player:setURL("http://127.0.0.1/movie.mp4")
player:addEventListener(function(sender, code)
    t.check(sender == player and tolua.type(sender) == "ktexp.VideoPlayer", "the listener gets the player")
    table.insert(codes, code)
end)
player:play()
player:pause()
player:stop()
player:onPlayEvent(3)
t.check(table.concat(codes, " ") == "0 1 2 3", "video codes: " .. table.concat(codes, " "))

-- Weakly held: a listener's function is gone once nothing else holds it.
local held = setmetatable({}, {__mode = "k"})
local function listen(target, tag)
    local fn = function() end
    held[fn] = tag
    target:addEventListener(fn)
end
listen(player, "replaced")
listen(player, "kept")
-- Not added anywhere: gone at the end of this frame.
listen(ktexp.VideoPlayer:create(), "player gone")

local frames, entry = 0, nil
entry = director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 2 then
        director:getScheduler():unscheduleScriptEntry(entry)
        collectgarbage("collect")
        local left = {}
        for _, tag in pairs(held) do table.insert(left, tag) end
        t.check(#left == 1 and left[1] == "kept", "listeners held: " .. table.concat(left, " "))
        t.done()
    end
end, 0, false)
