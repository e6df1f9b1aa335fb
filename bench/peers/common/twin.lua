-- What the LOVE twins of the benchmark scenes share: their lines, their
-- settings, the files they read from outside LOVE's sandbox and the frame
-- loop. A twin's main.lua runs this file and gets the table back. It puts
-- bench/scenes on package.path, so the scenes' shared files load in LOVE as
-- in Kite ("common.settings", "sprites.src.motion"). The twin's folder
-- names it in every line it prints.
--   KITE_BENCH_FRAMES   the frames to run (default 120)
--   KITE_BENCH_CAPTURE  a PNG file to write the last frame to
local source = love.filesystem.getSource()
package.path = source .. "/../../scenes/?.lua;" .. package.path
local settings = require("common.settings")

local twin = {}
twin.NAME = source:match("([^/]+)/*$")
twin.SCENES = source .. "/../../scenes"
-- The fixed step of the scenes' motion, as the Kite client's --fixed-dt.
twin.DT = 0.0166667

function twin.say(text)
    io.stdout:write(twin.NAME, ": ", text, "\n")
    io.stdout:flush()
end

-- The file at `path`, read from outside LOVE's sandbox, as LOVE file data
-- called `name` (whose extension tells LOVE its kind).
function twin.fileData(path, name)
    local file = assert(io.open(path, "rb"), twin.NAME .. ": cannot open " .. path)
    local bytes = file:read("*a")
    file:close()
    return love.filesystem.newFileData(bytes, name)
end

-- The real-time clock in nanoseconds, as the Kite client reads it.
local ffi = require("ffi")
ffi.cdef [[
typedef struct { long tv_sec; long tv_nsec; } kite_timespec;
int clock_gettime(int clock, kite_timespec* now);
]]
local CLOCK_REALTIME = 0
local function realTimeNs()
    local now = ffi.new("kite_timespec")
    ffi.C.clock_gettime(CLOCK_REALTIME, now)
    return string.format("%d%09d", tonumber(now.tv_sec), tonumber(now.tv_nsec))
end

local frames = settings.read("KITE_BENCH_FRAMES", 120, settings.count(1), twin.say)
local capture = os.getenv("KITE_BENCH_CAPTURE")

-- Makes love.run the twins' frame loop: no sleep between frames, real time
-- for the figure. start(width, height) sets the scene up and returns
-- draw(f) and the lines that say what it draws, printed after the renderer.
-- draw(f) draws frame f (from 1) on the cleared screen and returns how many
-- `what` it drew. At exit it prints the milliseconds per frame after the
-- first frame (as the Kite client's --stats counts them):
--   NAME: stats: frames F, M ms/frame, WHAT N, draw calls D
-- Right after the first present it prints the real-time clock, which the
-- harness compares with the time it started the program:
--   NAME: first frame at T ns
function twin.run(what, start)
    function love.run()
        local width, height = love.graphics.getDimensions()
        local draw, lines = start(width, height)
        local name, version, vendor, device = love.graphics.getRendererInfo()
        twin.say(string.format("renderer %s %s, %s, %s", name, version, vendor, device))
        for _, line in ipairs(lines) do
            twin.say(line)
        end

        local done, first = 0, 0
        return function()
            love.event.pump()
            for event in love.event.poll() do
                if event == "quit" then
                    return 1
                end
            end
            love.graphics.origin()
            love.graphics.clear(0, 0, 0, 1)
            local drawn = draw(done + 1)
            local calls = love.graphics.getStats().drawcalls
            if capture and capture ~= "" and done + 1 >= frames then
                love.graphics.captureScreenshot(function(data)
                    local file = assert(io.open(capture, "wb"), twin.NAME .. ": cannot write " .. capture)
                    file:write(data:encode("png"):getString())
                    file:close()
                end)
            end
            love.graphics.present()
            done = done + 1
            local now = love.timer.getTime()
            if done == 1 then
                first = now
                twin.say("first frame at " .. realTimeNs() .. " ns")
            end
            if done >= frames then
                local ms = done > 1 and (now - first) * 1000 / (done - 1) or 0
                twin.say(string.format("stats: frames %d, %.3f ms/frame, %s %d, draw calls %d", done, ms, what,
                                       drawn, calls))
                return 0
            end
        end
    end
end

return twin
