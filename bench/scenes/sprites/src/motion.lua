-- The sprites scene's settings, random start and motion, shared by the Kite
-- scene (main.lua) and its LOVE twin (bench/peers/love-sprites) so that both
-- do the same Lua work per sprite.
local settings = require("common.settings")
local motion = {}

-- The sprite count (KITE_BENCH_SPRITES, default 1000) and the texture side
-- (KITE_BENCH_TEXTURE, 32 or 2, default 32).
function motion.settings(say)
    local count = settings.read("KITE_BENCH_SPRITES", 1000, settings.count(1), say)
    local side = settings.read("KITE_BENCH_TEXTURE", 32, settings.oneOf(32, 2), say)
    return count, side
end

-- How the sprites look: the texels' alpha (KITE_BENCH_ALPHA, 1 or 0.5,
-- default 1) and whether every sprite is drawn in motion.TINT
-- (KITE_BENCH_TINT, 0 or 1, default 0).
function motion.look(say)
    local alpha = settings.read("KITE_BENCH_ALPHA", 1, settings.oneOf(1, 0.5), say)
    local tint = settings.read("KITE_BENCH_TINT", 0, settings.oneOf(0, 1), say)
    return alpha, tint == 1
end

-- The colour and opacity (0..255) of a tinted sprite: its alpha below 1 too.
motion.TINT = {r = 255, g = 160, b = 120, a = 200}

-- The texture file of that side and texel alpha, in the scene's res/.
function motion.textureFile(side, alpha)
    return string.format("sprite-%d%s.png", side, alpha == 1 and "" or "-a50")
end

-- The start of `count` sprites in a width x height view (y up), from a fixed
-- seed so every run is the same scene: per sprite a position, a velocity
-- (points/s), an angle and a spin (degrees/s, clockwise). `advance(i, dt)`
-- moves sprite i, bouncing off the edges of the view, turns it and returns
-- its new x, y and angle.
function motion.start(count, width, height)
    local xs, ys, vxs, vys, angles, spins = {}, {}, {}, {}, {}, {}
    math.randomseed(12345)
    for i = 1, count do
        xs[i] = math.random() * width
        ys[i] = math.random() * height
        vxs[i] = (math.random() * 2 - 1) * 150
        vys[i] = (math.random() * 2 - 1) * 150
        angles[i] = math.random() * 360
        spins[i] = (math.random() * 2 - 1) * 180
    end

    local function advance(i, dt)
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
        return x, y, angle
    end

    return {xs = xs, ys = ys, vxs = vxs, vys = vys, angles = angles, spins = spins,
            advance = advance}
end

return motion
