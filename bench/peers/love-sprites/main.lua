-- The twin of bench/scenes/sprites for LOVE: the same N sprites from the same
-- texture file and the same random start, each moved (bouncing off the
-- edges) and rotated from Lua every frame with the same fixed step, drawn at
-- 960 x 640. Settings from the environment, as the Kite scene reads them:
--   KITE_BENCH_SPRITES  N (default 1000)
--   KITE_BENCH_TEXTURE  texture side, 32 or 2 (default 32)
--   KITE_BENCH_FRAMES   frames to run (default 120)
-- Prints its renderer, then at exit the milliseconds per frame after the
-- first frame (as the Kite client's --stats), the sprites drawn in the last
-- frame and LOVE's draw calls for it:
--   love-sprites: stats: frames F, M ms/frame, sprites S, draw calls D

local DT = 0.0166667

local function say(text)
    io.stdout:write("love-sprites: ", text, "\n")
    io.stdout:flush()
end

local function setting(name, default, valid)
    local text = os.getenv(name)
    if not text or text == "" then
        return default
    end
    local value = valid(text)
    if value == nil then
        say(name .. " '" .. text .. "' is not valid; using " .. tostring(default))
        return default
    end
    return value
end

local function positiveInteger(text)
    local n = tonumber(text)
    if n and n >= 1 and n == math.floor(n) then
        return n
    end
end

local count = setting("KITE_BENCH_SPRITES", 1000, positiveInteger)
local frames = setting("KITE_BENCH_FRAMES", 120, positiveInteger)
local side = setting("KITE_BENCH_TEXTURE", 32, function(text)
    local n = tonumber(text)
    if n == 32 or n == 2 then
        return n
    end
end)

-- The Kite scene's own texture file, read from outside LOVE's sandbox.
local function loadTexture()
    local path = love.filesystem.getSource() .. "/../../scenes/sprites/res/sprite-" .. side .. ".png"
    local file = assert(io.open(path, "rb"), "love-sprites: cannot open " .. path)
    local bytes = file:read("*a")
    file:close()
    local data = love.image.newImageData(love.filesystem.newFileData(bytes, "sprite.png"))
    return love.graphics.newImage(data)
end

local image, width, height
local xs, ys, vxs, vys, angles, spins = {}, {}, {}, {}, {}, {}
local drawn = 0

-- Kite's y axis points up: positions are kept as in the Kite scene and
-- flipped when drawn; both engines turn clockwise for a positive angle.
local function setUp()
    image = loadTexture()
    width, height = love.graphics.getDimensions()
    math.randomseed(12345)
    for i = 1, count do
        xs[i] = math.random() * width
        ys[i] = math.random() * height
        vxs[i] = (math.random() * 2 - 1) * 150
        vys[i] = (math.random() * 2 - 1) * 150
        angles[i] = math.random() * 360
        spins[i] = (math.random() * 2 - 1) * 180
    end
    local name, version, vendor, device = love.graphics.getRendererInfo()
    say(string.format("renderer %s %s, %s, %s", name, version, vendor, device))
    say(string.format("%d sprites at %dx%d, %dx%d texture", count, width, height, side, side))
end

local function step(dt)
    for i = 1, count do
        local x = xs[i] + vxs[i] * dt
        local y = ys[i] + vys[i] * dt
        if x < 0 then
            x, vxs[i] = -x, -vxs[i]
        elseif x > width then
            x, vxs[i] = 2 * width - x, -vxs[i]
        end
        if y < 0 then
            y, vys[i] = -y, -vys[i]
        elseif y > height then
            y, vys[i] = 2 * height - y, -vys[i]
        end
        xs[i], ys[i] = x, y
        angles[i] = (angles[i] + spins[i] * dt) % 360
    end
end

local function draw()
    local graphics = love.graphics
    local rad = math.rad
    local half = side / 2
    drawn = 0
    for i = 1, count do
        graphics.draw(image, xs[i], height - ys[i], rad(angles[i]), 1, 1, half, half)
        drawn = drawn + 1
    end
end

-- The frame loop: no sleep between frames, the fixed step for the motion,
-- real time for the figure.
function love.run()
    setUp()
    local done, first = 0, 0
    return function()
        love.event.pump()
        for name in love.event.poll() do
            if name == "quit" then
                return 1
            end
        end
        step(DT)
        love.graphics.origin()
        love.graphics.clear(0, 0, 0, 1)
        draw()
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
