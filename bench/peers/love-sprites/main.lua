-- The twin of bench/scenes/sprites for LOVE: the scene's own settings, random
-- start and per-sprite motion (its src/motion.lua) and texture file, each
-- sprite moved and turned from Lua every frame with the same fixed step and
-- drawn at 960 x 640. Settings from the environment, as the Kite scene reads
-- them (KITE_BENCH_SPRITES, KITE_BENCH_TEXTURE, KITE_BENCH_ALPHA,
-- KITE_BENCH_TINT), and those of every twin (bench/peers/common/twin.lua).
-- Prints its renderer, then at exit the milliseconds per frame, the sprites
-- drawn in the last frame and LOVE's draw calls:
--   love-sprites: stats: frames F, M ms/frame, sprites S, draw calls D

local twin = dofile(love.filesystem.getSource() .. "/../common/twin.lua")
local motion = require("sprites.src.motion")

local count, side = motion.settings(twin.say)
local alpha, tinted = motion.look(twin.say)

-- The Kite scene's texture file.
local function loadTexture()
    local path = twin.SCENES .. "/sprites/res/" .. motion.textureFile(side, alpha)
    return love.graphics.newImage(love.image.newImageData(twin.fileData(path, "sprite.png")))
end

twin.run("sprites", function(width, height)
    local image = loadTexture()
    local advance = motion.start(count, width, height).advance
    local draw, rad = love.graphics.draw, math.rad
    local half, dt, tint = side / 2, twin.DT, motion.TINT
    -- Kite's y axis points up: y is flipped when drawn; both engines turn
    -- clockwise for a positive angle.
    local function frame()
        if tinted then
            love.graphics.setColor(tint.r / 255, tint.g / 255, tint.b / 255, tint.a / 255)
        end
        for i = 1, count do
            local x, y, angle = advance(i, dt)
            draw(image, x, height - y, rad(angle), 1, 1, half, half)
        end
        return count
    end
    return frame, {string.format("%d sprites at %dx%d, %dx%d texture", count, width, height, side, side),
                   string.format("texels at alpha %g, %s", alpha, tinted and "tinted" or "not tinted")}
end)
