-- Table-view benchmark scene: an extension table view (kt.TableView) of N
-- rows of 40 points at 960 x 640 whose data source is Lua, scrolled at a
-- constant speed, bouncing between its ends. N comes from KITE_BENCH_ROWS
-- (default 1000). Every 100 frames, at frame 3 and at exit it prints the Lua
-- data-source calls per frame and the milliseconds per frame so far; the calls
-- follow the cells coming into sight, not N. The client's --stats prints the
-- frame time, draw calls and vertices at exit.

-- The scenes' shared code is in bench/scenes/common.
package.path = debug.getinfo(1, "S").source:match("^@(.*/)") .. "../../?.lua;" .. package.path
local say = require("common.scene")("table view scene")

local DEFAULT_ROWS = 1000
local ROW = 40
local SPEED = 900  -- points per second

local clock = require("socket").gettime
local settings = require("common.settings")
local rows = settings.read("KITE_BENCH_ROWS", DEFAULT_ROWS, settings.count(1, 1000000), say)
local director = kt.Director:getInstance()
local size = director:getWinSize()
local calls = 0
local colours = {{r = 200, g = 60, b = 60, a = 255}, {r = 60, g = 160, b = 60, a = 255}}

local view = kt.TableView:create({width = size.width, height = size.height})
view:registerScriptHandler(function()
    calls = calls + 1
    return rows
end, 8)
view:registerScriptHandler(function()
    calls = calls + 1
    return size.width, ROW
end, 6)
view:registerScriptHandler(function(table, idx)
    calls = calls + 1
    local cell = table:dequeueCell()
    if not cell then
        cell = kt.TableViewCell:create()
        local band = kt.LayerColor:create(colours[1], size.width, ROW - 2)
        band:setTag(1)
        cell:addChild(band)
    end
    cell:getChildByTag(1):setColor(colours[idx % 2 + 1])
    return cell
end, 7)
view:setVerticalFillOrder(0)
view:reloadData()

local scene = kt.Scene:create()
scene:addChild(view)
local minY, maxY = view:minContainerOffset().y, view:maxContainerOffset().y
local y, vy = minY, SPEED
local frames, callsSoFar, started, last = 0, 0, nil, nil
local function report()
    say(string.format("frame %d, %.2f data-source calls per frame, %.3f ms per frame", frames,
                      callsSoFar / frames, (last - started) * 1000 / frames))
end
-- The totals once more when the client ends the scene.
scene:registerScriptHandler(function(event)
    if event == "exit" and frames > 0 then report() end
end)
local function step(dt)
    if not started then
        started = clock()
        calls = 0
    end
    y = y + vy * dt
    if y < minY or y > maxY then
        vy = -vy
        y = math.max(minY, math.min(maxY, y))
    end
    view:setContentOffset({x = 0, y = y})
    frames = frames + 1
    callsSoFar = calls
    last = clock()
    if frames % 100 == 0 or frames == 3 then report() end
end

director:getScheduler():scheduleScriptFunc(step, 0, false)
say(rows .. " rows at " .. size.width .. "x" .. size.height)
director:runWithScene(scene)
