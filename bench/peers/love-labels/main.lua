-- The twin of bench/scenes/labels for LOVE: the scene's own settings, font,
-- places and texts (its src/texts.lua) at 960 x 640, each label's text
-- printed anew every frame with love.graphics.print. Settings from the
-- environment, as the Kite scene reads them (KITE_BENCH_LABELS), and
-- KITE_BENCH_FRAMES, the frames to run (default 120); KITE_BENCH_CAPTURE, a
-- PNG file to write the last frame to. Prints its renderer, then at exit the
-- milliseconds per frame after the first frame (as the Kite client's --stats
-- counts them) and LOVE's draw calls:
--   love-labels: stats: frames F, M ms/frame, labels N, draw calls D

local scene = love.filesystem.getSource() .. "/../../scenes/labels"
local texts = dofile(scene .. "/src/texts.lua")

local function say(text)
    io.stdout:write("love-labels: ", text, "\n")
    io.stdout:flush()
end

local count = texts.settings(say)
local frames = tonumber(os.getenv("KITE_BENCH_FRAMES") or "") or 120
local capture = os.getenv("KITE_BENCH_CAPTURE")

local function font()
    local file = assert(io.open(texts.FONT, "rb"), "love-labels: cannot open " .. texts.FONT)
    local bytes = file:read("*a")
    file:close()
    return love.graphics.newFont(love.filesystem.newFileData(bytes, "font.ttf"), texts.SIZE)
end

function love.run()
    love.graphics.setFont(font())
    local width, height = love.graphics.getDimensions()
    local places = {}
    for i = 1, count do
        local x, y = texts.place(i, width)
        places[i] = {x, y}
    end
    local name, version, vendor, device = love.graphics.getRendererInfo()
    say(string.format("renderer %s %s, %s, %s", name, version, vendor, device))
    say(string.format("%d labels at %dx%d", count, width, height))

    local print, text = love.graphics.print, texts.text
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
        local f = done + 1
        for i = 1, count do
            local at = places[i]
            print(text(i, f), at[1], at[2])
        end
        local calls = love.graphics.getStats().drawcalls
        if capture and capture ~= "" and done + 1 >= frames then
            love.graphics.captureScreenshot(function(data)
                local out = assert(io.open(capture, "wb"), "love-labels: cannot write " .. capture)
                out:write(data:encode("png"):getString())
                out:close()
            end)
        end
        love.graphics.present()
        done = done + 1
        local now = love.timer.getTime()
        if done == 1 then
            first = now
        end
        if done >= frames then
            local ms = done > 1 and (now - first) * 1000 / (done - 1) or 0
            say(string.format("stats: frames %d, %.3f ms/frame, labels %d, draw calls %d", done, ms, count, calls))
            return 0
        end
    end
end
