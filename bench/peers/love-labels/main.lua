-- The twin of bench/scenes/labels for LOVE: the scene's own settings, font,
-- places and texts (its src/texts.lua) at 960 x 640, each label's text
-- printed anew every frame with love.graphics.print. Settings from the
-- environment, as the Kite scene reads them (KITE_BENCH_LABELS), and those
-- of every twin (bench/peers/common/twin.lua). Prints its renderer, then at
-- exit the milliseconds per frame and LOVE's draw calls:
--   love-labels: stats: frames F, M ms/frame, labels N, draw calls D

local twin = dofile(love.filesystem.getSource() .. "/../common/twin.lua")
local texts = require("labels.src.texts")

local count = texts.settings(twin.say)

twin.run("labels", function(width, height)
    love.graphics.setFont(love.graphics.newFont(twin.fileData(texts.FONT, "font.ttf"), texts.SIZE))
    local places = {}
    for i = 1, count do
        local x, y = texts.place(i, width)
        places[i] = {x, y}
    end
    local print, text = love.graphics.print, texts.text
    local function frame(f)
        for i = 1, count do
            local at = places[i]
            print(text(i, f), at[1], at[2])
        end
        return count
    end
    return frame, {string.format("%d labels at %dx%d", count, width, height)}
end)
