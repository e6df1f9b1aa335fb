-- Sprites benchmark scene: N textured sprites, each moved and rotated every
-- frame. Settings come from the environment:
--   KITE_BENCH_SPRITES  N (default 1000)
--   KITE_BENCH_TEXTURE  texture side, 32 or 2 (default 32; res/sprite-S.png)
--   KITE_BENCH_ALPHA    texel alpha, 1 or 0.5 (default 1; res/sprite-S-a50.png)
--   KITE_BENCH_TINT     1: every sprite tinted and translucent (default 0)
--   KITE_BENCH_DRIVE    "lua" (default): Lua moves every sprite every frame;
--                       "actions": each sprite runs a repeating move and a
--                       repeating turn, no Lua per frame
-- The client's --stats prints the frame time, draw calls and vertices at exit.

-- The scenes' shared code is in bench/scenes/common.
package.path = debug.getinfo(1, "S").source:match("^@(.*/)") .. "../../?.lua;" .. package.path
local say = require("common.scene")("sprites scene")
local settings = require("common.settings")
local motion = require("motion")

local count, textureSide = motion.settings(say)
local drive = settings.read("KITE_BENCH_DRIVE", "lua", settings.oneOf("lua", "actions"), say)
local alpha, tinted = motion.look(say)
local textureFile = motion.textureFile(textureSide, alpha)
local tint = motion.TINT

local director = kt.Director:getInstance()
local size = director:getWinSize()
local width, height = size.width, size.height
local scene = kt.Scene:create()

local start = motion.start(count, width, height)
local sprites = {}
for i = 1, count do
    local sprite = kt.Sprite:create(textureFile)
    if not sprite then
        error("sprites scene: cannot load " .. textureFile)
    end
    sprite:setPosition(start.xs[i], start.ys[i])
    sprite:setRotation(start.angles[i])
    if tinted then
        sprite:setColor({r = tint.r, g = tint.g, b = tint.b})
        sprite:setOpacity(tint.a)
    end
    scene:addChild(sprite)
    sprites[i] = sprite
end

local advance = start.advance
local function step(dt)
    for i = 1, count do
        local x, y, angle = advance(i, dt)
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
        local x, y = start.xs[i], start.ys[i]
        local dx = clamp(x + start.vxs[i] * LEG, 0, width) - x
        local dy = clamp(y + start.vys[i] * LEG, 0, height) - y
        local sprite = sprites[i]
        sprite:runAction(kt.RepeatForever:create(kt.Sequence:create(
            kt.MoveBy:create(LEG, {x = dx, y = dy}), kt.MoveBy:create(LEG, {x = -dx, y = -dy}))))
        sprite:runAction(kt.RepeatForever:create(kt.RotateBy:create(LEG, start.spins[i] * LEG)))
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
say(string.format("%d sprites at %dx%d", count, width, height))
say(string.format("%dx%d texture, driven by %s", textureSide, textureSide, drive))
say(string.format("texels at alpha %g, %s", alpha, tinted and "tinted" or "not tinted"))
