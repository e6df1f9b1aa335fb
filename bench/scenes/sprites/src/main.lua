-- Sprites benchmark scene: N textured sprites, each moved and rotated every
-- frame. Settings come from the environment:
--   KITE_BENCH_SPRITES  N (default 1000)
--   KITE_BENCH_TEXTURE  texture side, 32 or 2 (default 32; res/sprite-S.png)
--   KITE_BENCH_DRIVE    "lua" (default): Lua moves every sprite every frame;
--                       "actions": each sprite runs a repeating move and a
--                       repeating turn, no Lua per frame
-- The client's --stats prints the frame time, draw calls and vertices at exit.

function __G__TRACKBACK__(msg)
    release_print("LUA ERROR: " .. tostring(msg))
    release_print(debug.traceback())
    return msg
end

-- The value of a setting, or its default when unset or not one of `valid`
-- (then logged). `valid(text)` returns the value or nil.
local function setting(name, default, valid)
    local text = os.getenv(name)
    if not text or text == "" then
        return default
    end
    local value = valid(text)
    if value == nil then
        release_print("sprites scene: " .. name .. " '" .. text .. "' is not valid; using "
                      .. tostring(default))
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
local textureSide = setting("KITE_BENCH_TEXTURE", 32, function(text)
    local n = tonumber(text)
    if n == 32 or n == 2 then
        return n
    end
end)
local drive = setting("KITE_BENCH_DRIVE", "lua", function(text)
    if text == "lua" or text == "actions" then
        return text
    end
end)
local textureFile = string.format("sprite-%d.png", textureSide)

local director = kt.Director:getInstance()
local size = director:getWinSize()
local width, height = size.width, size.height
local scene = kt.Scene:create()

-- State per sprite in flat arrays: position, velocity (points/s), angle and
-- spin (degrees/s). Fixed seed, so every run is the same scene.
local sprites, xs, ys, vxs, vys, angles, spins = {}, {}, {}, {}, {}, {}, {}
math.randomseed(12345)
for i = 1, count do
    local sprite = kt.Sprite:create(textureFile)
    if not sprite then
        error("sprites scene: cannot load " .. textureFile)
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

-- The action-driven variant: over each leg of LEG seconds a sprite moves
-- where its velocity takes it (kept inside the view) and back, and turns at
-- its spin, for ever.
local LEG = 2
local function clamp(v, low, high)
    return v < low and low or (v > high and high or v)
end
local function runActions()
    for i = 1, count do
        local dx = clamp(xs[i] + vxs[i] * LEG, 0, width) - xs[i]
        local dy = clamp(ys[i] + vys[i] * LEG, 0, height) - ys[i]
        local sprite = sprites[i]
        sprite:runAction(kt.RepeatForever:create(kt.Sequence:create(
            kt.MoveBy:create(LEG, {x = dx, y = dy}), kt.MoveBy:create(LEG, {x = -dx, y = -dy}))))
        sprite:runAction(kt.RepeatForever:create(kt.RotateBy:create(LEG, spins[i] * LEG)))
    end
end

if drive == "actions" then
    runActions()
else
    director:getScheduler():scheduleScriptFunc(step, 0, false)
end
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
release_print(string.format("sprites scene: %d sprites at %dx%d", count, width, height))
release_print(string.format("sprites scene: %dx%d texture, driven by %s", textureSide, textureSide,
                            drive))
