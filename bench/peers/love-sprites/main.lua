-- The twin of bench/scenes/sprites for LOVE: the scene's own settings, random
-- start and per-sprite motion (its src/motion.lua) and texture file, each
-- sprite moved and turned from Lua every frame with the same fixed step and
-- drawn at 960 x 640. Settings from the environment, as the Kite scene reads
-- them (KITE_BENCH_SPRITES, KITE_BENCH_TEXTURE, KITE_BENCH_ALPHA,
-- KITE_BENCH_TINT), and KITE_BENCH_FRAMES, the
-- frames to run (default 120). Prints its renderer, then at exit the
-- milliseconds per frame after the first frame (as the Kite client's --stats
-- counts them), the sprites drawn in the last frame and LOVE's draw calls:
--   love-sprites: stats: frames F, M ms/frame, sprites S, draw calls D

local DT = 0.0166667
local scene = love.filesystem.getSource() .. "/../../scenes/sprites"
local motion = dofile(scene .. "/src/motion.lua")

local function say(text)
    io.stdout:write("love-sprites: ", text, "\n")
    io.stdout:flush()
end

local count, side = motion.settings(say)
local alpha, tinted = motion.look(say)
local frames = motion.setting("KITE_BENCH_FRAMES", 120, motion.positiveInteger, say)

-- The Kite scene's texture file, read from outside LOVE's sandbox.
local function loadTexture()
    local path = scene .. "/res/" .. motion.textureFile(side, alpha)
    local file = assert(io.open(path, "rb"), "love-sprites: cannot open " .. path)
    local bytes = file:read("*a")
    file:close()
    local data = love.image.newImageData(love.filesystem.newFileData(bytes, "sprite.png"))
    return love.graphics.newImage(data)
end

-- Kite's y axis points up: y is flipped when drawn; both engines turn
-- clockwise for a positive angle. Returns the sprites drawn.
local function stepAndDraw(image, height, advance)
    local draw, rad = love.graphics.draw, math.rad
    local half = side / 2
    for i = 1, count do
        local x, y, angle = advance(i, DT)
        draw(image, x, height - y, rad(angle), 1, 1, half, half)
    end
    return count
end

-- The frame loop: no sleep between frames, the fixed step for the motion,
-- real time for the figure.
function love.run()
    local image = loadTexture()
    local width, height = love.graphics.getDimensions()
    local advance = motion.start(count, width, height).advance
    local name, version, vendor, device = love.graphics.getRendererInfo()
    say(string.format("renderer %s %s, %s, %s", name, version, vendor, device))
    say(string.format("%d sprites at %dx%d, %dx%d texture", count, width, height, side, side))
    say(string.format("texels at alpha %g, %s", alpha, tinted and "tinted" or "not tinted"))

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
        if tinted then
            local tint = motion.TINT
            love.graphics.setColor(tint.r / 255, tint.g / 255, tint.b / 255, tint.a / 255)
        end
        local drawn = stepAndDraw(image, height, advance)
        local calls = love.graphics.getStats().drawcalls
        love.graphics.present()
        done = done + 1
        local now = love.timer.getTime()
        if done == 1 then
            first = now
        end
        if done >= frames then
            local ms = done > 1 and (now - first) * 1000 / (done - 1) or 0
            say(string.format("stats: frames %d, %.3f ms/frame, sprites %d, draw calls %d", done, ms,
                              drawn, calls))
            return 0
        end
    end
end
