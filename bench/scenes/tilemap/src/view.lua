-- What the tile-map scene and its LOVE twin (bench/peers/love-tilemap) share:
-- the settings, the tiles and their colours, each cell's tile and the
-- camera's motion. Settings from the environment:
--   KITE_BENCH_MAP       the map's side in cells, 40 to 1024 (default 500)
--   KITE_BENCH_MAP_KIND  "fast" (default, ktexp.TMXTiledMap) or "classic"
--                        (kt.TMXTiledMap); the LOVE twin draws either alike
local settings = require("common.settings")
local view = {}

view.TILE = 32
-- Four tiles in a row, one colour each (RGB).
view.COLOURS = {{200, 60, 60}, {60, 160, 60}, {60, 80, 200}, {200, 180, 60}}
local SPEED_X, SPEED_Y = 300, 180  -- points per second
local DEFAULT_SIDE = 500

function view.settings(say)
    local side = settings.read("KITE_BENCH_MAP", DEFAULT_SIDE, settings.count(40, 1024), say)
    local kind = settings.read("KITE_BENCH_MAP_KIND", "fast", settings.oneOf("fast", "classic"), say)
    return side, kind
end

-- The tile (1 to 4) of cell (x, y), both from 0, row 0 at the map's top:
-- diagonal stripes.
function view.tile(x, y)
    return 1 + (x + y) % 4
end

-- The camera's centre bounces inside the map, half a view from its edges,
-- in the map's space with y up (Kite's): step(dt) returns the new centre.
function view.camera(side, width, height)
    local extent = side * view.TILE
    local minX, maxX = width / 2, extent - width / 2
    local minY, maxY = height / 2, extent - height / 2
    local x, y, vx, vy = minX, minY, SPEED_X, SPEED_Y
    local camera = {}
    function camera.step(dt)
        x, y = x + vx * dt, y + vy * dt
        if x < minX or x > maxX then
            vx = -vx
            x = math.max(minX, math.min(maxX, x))
        end
        if y < minY or y > maxY then
            vy = -vy
            y = math.max(minY, math.min(maxY, y))
        end
        return x, y
    end
    return camera
end

return view
