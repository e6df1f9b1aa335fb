-- The twin of bench/scenes/tilemap for LOVE: the scene's own settings,
-- tiles and camera motion (its src/view.lua) at 960 x 640; every frame a
-- SpriteBatch is filled with the tiles in view and drawn, as a LOVE game
-- draws a map larger than its window. The tiles are the scene's four
-- colours, drawn without filtering as Kite draws a map's. Settings from the
-- environment, as the Kite scene reads them (KITE_BENCH_MAP; the map's kind
-- changes nothing here), and KITE_BENCH_FRAMES, the frames to run (default
-- 120); KITE_BENCH_CAPTURE, a PNG file to write the last frame to (for
-- looking at it beside the Kite scene's --capture). Prints its renderer, then at exit the milliseconds per frame after
-- the first frame (as the Kite client's --stats counts them), the tiles
-- drawn in the last frame and LOVE's draw calls:
--   love-tilemap: stats: frames F, M ms/frame, tiles T, draw calls D

local DT = 0.0166667
local scene = love.filesystem.getSource() .. "/../../scenes/tilemap"
local view = dofile(scene .. "/src/view.lua")
local TILE = view.TILE

local function say(text)
    io.stdout:write("love-tilemap: ", text, "\n")
    io.stdout:flush()
end

local side = view.settings(say)
local frames = tonumber(os.getenv("KITE_BENCH_FRAMES") or "") or 120
local capture = os.getenv("KITE_BENCH_CAPTURE")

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

function love.run()
    local image = tileset()
    local width, height = love.graphics.getDimensions()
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
    local name, version, vendor, device = love.graphics.getRendererInfo()
    say(string.format("renderer %s %s, %s, %s", name, version, vendor, device))
    say(string.format("%dx%d map at %dx%d", side, side, width, height))

    local floor, max, min = math.floor, math.max, math.min
    local extent = side * TILE
    local done, first, drawn = 0, 0, 0
    return function()
        love.event.pump()
        for event in love.event.poll() do
            if event == "quit" then
                return 1
            end
        end
        -- The view's top left in the map's space, y down (row 0 at the top).
        local cx, cy = camera.step(DT)
        local left, top = cx - width / 2, extent - (cy + height / 2)
        local x0, x1 = max(0, floor(left / TILE)), min(side - 1, floor((left + width) / TILE))
        local y0, y1 = max(0, floor(top / TILE)), min(side - 1, floor((top + height) / TILE))
        batch:clear()
        drawn = 0
        for y = y0, y1 do
            local row = y * side + 1
            for x = x0, x1 do
                batch:add(quads[cells[row + x]], x * TILE, y * TILE)
                drawn = drawn + 1
            end
        end
        love.graphics.origin()
        love.graphics.clear(0, 0, 0, 1)
        love.graphics.draw(batch, -left, -top)
        local calls = love.graphics.getStats().drawcalls
        if capture and capture ~= "" and done + 1 >= frames then
            love.graphics.captureScreenshot(function(data)
                local file = assert(io.open(capture, "wb"), "love-tilemap: cannot write " .. capture)
                file:write(data:encode("png"):getString())
                file:close()
            end)
        end
        love.graphics.present()
        done = done + 1
        local now = love.timer.getTime()
        if done == 1 then
            first = now
        end
        if done >= frames then
            local ms = done > 1 and (now - first) * 1000 / (done - 1) or 0
            say(string.format("stats: frames %d, %.3f ms/frame, tiles %d, draw calls %d", done, ms, drawn, calls))
            return 0
        end
    end
end
