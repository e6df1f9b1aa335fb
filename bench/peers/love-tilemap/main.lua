-- The twin of bench/scenes/tilemap for LOVE: the scene's own settings,
-- tiles and camera motion (its src/view.lua) at 960 x 640; every frame a
-- SpriteBatch is filled with the tiles in view and drawn, as a LOVE game
-- draws a map larger than its window. The tiles are the scene's four
-- colours, drawn without filtering as Kite draws a map's. Settings from the
-- environment, as the Kite scene reads them (KITE_BENCH_MAP; the map's kind
-- changes nothing here), and those of every twin (bench/peers/common/
-- twin.lua; its capture is for looking at the frame beside the Kite scene's
-- --capture). Prints its renderer, then at exit the milliseconds per frame,
-- the tiles drawn in the last frame and LOVE's draw calls:
--   love-tilemap: stats: frames F, M ms/frame, tiles T, draw calls D

local twin = dofile(love.filesystem.getSource() .. "/../common/twin.lua")
local view = require("tilemap.src.view")
local TILE = view.TILE

local side = view.settings(twin.say)

-- The four tiles in a row, as the Kite scene's tileset image.
local function tileset()
    local data = love.image.newImageData(TILE * #view.COLOURS, TILE)
    data:mapPixel(function(x)
        local c = view.COLOURS[math.floor(x / TILE) + 1]
        return c[1] / 255, c[2] / 255, c[3] / 255, 1
    end)
    local image = love.graphics.newImage(data)
    image:setFilter("nearest", "nearest")
    return image
end

twin.run("tiles", function(width, height)
    local image = tileset()
    local quads = {}
    for i = 1, #view.COLOURS do
        quads[i] = love.graphics.newQuad((i - 1) * TILE, 0, TILE, TILE, image:getDimensions())
    end
    local cells = {}
    for y = 0, side - 1 do
        for x = 0, side - 1 do
            cells[y * side + x + 1] = view.tile(x, y)
        end
    end
    -- Room for the most tiles a view can show.
    local batch = love.graphics.newSpriteBatch(image, (math.ceil(width / TILE) + 1) * (math.ceil(height / TILE) + 1),
                                               "stream")
    local camera = view.camera(side, width, height)
    local floor, max, min = math.floor, math.max, math.min
    local extent, dt = side * TILE, twin.DT
    local function frame()
        -- The view's top left in the map's space, y down (row 0 at the top).
        local cx, cy = camera.step(dt)
        local left, top = cx - width / 2, extent - (cy + height / 2)
        local x0, x1 = max(0, floor(left / TILE)), min(side - 1, floor((left + width) / TILE))
        local y0, y1 = max(0, floor(top / TILE)), min(side - 1, floor((top + height) / TILE))
        batch:clear()
        local drawn = 0
        for y = y0, y1 do
            local row = y * side + 1
            for x = x0, x1 do
                batch:add(quads[cells[row + x]], x * TILE, y * TILE)
                drawn = drawn + 1
            end
        end
        love.graphics.draw(batch, -left, -top)
        return drawn
    end
    return frame, {string.format("%dx%d map at %dx%d", side, side, width, height)}
end)
