-- The sprites scene's settings, random start and motion, shared by the Kite
-- scene (main.lua) and its LOVE twin (bench/peers/love-sprites) so that both
-- do the same Lua work per sprite.
local motion = {}

-- The value of the environment setting `name`, or `default` when it is unset
-- or `valid(text)` returns nil for it (then told through `say`).
function motion.setting(name, default, valid, say)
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

function motion.positiveInteger(text)
    local n = tonumber(text)
    if n and n >= 1 and n == math.floor(n) then
        return n
    end
end

-- A setting's reader that takes only the numbers given.
function motion.oneOf(...)
    local allowed = {...}
    return function(text)
        local n = tonumber(text)
        for _, value in ipairs(allowed) do
            if n == value then
                return n
            end
        end
    end
end

-- The sprite count (KITE_BENCH_SPRITES, default 1000) and the texture side
-- (KITE_BENCH_TEXTURE, 32 or 2, default 32).
function motion.settings(say)
    local count = motion.setting("KITE_BENCH_SPRITES", 1000, motion.positiveInteger, say)
    local side = motion.setting("KITE_BENCH_TEXTURE", 32, motion.oneOf(32, 2), say)
    return count, side
end

-- How the sprites look: the texels' alpha (KITE_BENCH_ALPHA, 1 or 0.5,
-- default 1) and whether every sprite is drawn in motion.TINT
-- (KITE_BENCH_TINT, 0 or 1, default 0).
function motion.look(say)
    local alpha = motion.setting("KITE_BENCH_ALPHA", 1, motion.oneOf(1, 0.5), say)
    local tinted = motion.setting("KITE_BENCH_TINT", false, function(text)
        if text == "0" then
            return false
        elseif text == "1" then
            return true
        end
    end, say)
    return alpha, tinted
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
