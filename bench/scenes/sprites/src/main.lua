-- Sprites benchmark scene: N textured 32 x 32 sprites, each moved and rotated
-- every frame. N comes from the environment variable KITE_BENCH_SPRITES
-- (default 1000). The client's --stats prints the frame time, draw calls and
-- vertices at exit.

function __G__TRACKBACK__(msg)
    release_print("LUA ERROR: " .. tostring(msg))
    release_print(debug.traceback())
    return msg
end

local DEFAULT_COUNT = 1000

local function spriteCount()
    local text = os.getenv("KITE_BENCH_SPRITES")
    if not text or text == "" then
        return DEFAULT_COUNT
    end
    local n = tonumber(text)
    if not n or n < 1 or n ~= math.floor(n) then
        release_print("sprites scene: KITE_BENCH_SPRITES '" .. text .. "' is not a count; using "
                      .. DEFAULT_COUNT)
        return DEFAULT_COUNT
    end
    return n
end

local count = spriteCount()
local director = kt.Director:getInstance()
local size = director:getWinSize()
local width, height = size.width, size.height
local scene = kt.Scene:create()

-- State per sprite in flat arrays: position, velocity (points/s), angle and
-- spin (degrees/s). Fixed seed, so every run is the same scene.
local sprites, xs, ys, vxs, vys, angles, spins = {}, {}, {}, {}, {}, {}, {}
math.randomseed(12345)
for i = 1, count do
    local sprite = kt.Sprite:create("sprite.png")
    if not sprite then
        error("sprites scene: cannot load sprite.png")
    end
    xs[i] = math.random() * width
    ys[i] = math.random() * height
    vxs[i] = (math.random() * 2 - 1) * 150
    vys[i] = (math.random() * 2 - 1) * 150
    angles[i] = math.random() * 360
    spins[i] = (math.random() * 2 - 1) * 180
    sprite:setPosition(xs[i], ys[i])
    sprite:setRotation(angles[i])
    scene:addChild(sprite)
    sprites[i] = sprite
end

-- Moves each sprite, bouncing off the edges of the view, and turns it.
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
        local angle = (angles[i] + spins[i] * dt) % 360
        angles[i] = angle
        local sprite = sprites[i]
        sprite:setPosition(x, y)
        sprite:setRotation(angle)
    end
end

director:getScheduler():scheduleScriptFunc(step, 0, false)
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
release_print(string.format("sprites scene: %d sprites at %dx%d", count, width, height))
