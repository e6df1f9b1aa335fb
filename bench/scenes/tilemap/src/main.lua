-- Tile-map benchmark scene: a fast TMX map (ktexp.TMXTiledMap) of N x N
-- 32 x 32 tiles, one layer, under a camera scrolling at a constant speed at
-- 960 x 640. N comes from KITE_BENCH_MAP (default 500); with culling the
-- frame time does not depend on N. The map and its tileset are written into
-- the writable folder first. The client's --stats prints the frame time,
-- draw calls and vertices at exit.

function __G__TRACKBACK__(msg)
    release_print("LUA ERROR: " .. tostring(msg))
    release_print(debug.traceback())
    return msg
end

local DEFAULT_SIDE = 500
local TILE = 32
local SPEED_X, SPEED_Y = 300, 180  -- points per second

local function mapSide()
    local text = os.getenv("KITE_BENCH_MAP")
    if not text or text == "" then
        return DEFAULT_SIDE
    end
    local n = tonumber(text)
    if not n or n < 40 or n > 1000 or n ~= math.floor(n) then
        release_print("tilemap scene: KITE_BENCH_MAP '" .. text .. "' is not a side of 40 to 1000; using "
                      .. DEFAULT_SIDE)
        return DEFAULT_SIDE
    end
    return n
end

local function writeFile(path, text)
    local file = assert(io.open(path, "wb"))
    file:write(text)
    file:close()
end

-- Four 32 x 32 tiles in a row, one colour each: an uncompressed 32-bit TGA
-- (pixels as BGRA).
local function tilesetImage()
    local colours = {{200, 60, 60}, {60, 160, 60}, {60, 80, 200}, {200, 180, 60}}
    local row = {}
    for _, c in ipairs(colours) do
        local pixel = string.char(c[3], c[2], c[1], 255)
        row[#row + 1] = string.rep(pixel, TILE)
    end
    local width = TILE * #colours
    local header = string.char(0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, width % 256, math.floor(width / 256),
                               TILE, 0, 32, 8)
    return header .. string.rep(table.concat(row), TILE)
end

local B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
local function base64(bytes)
    local out = {}
    local byte, sub = string.byte, string.sub
    for i = 1, #bytes, 3 do
        local a, b, c = byte(bytes, i, i + 2)
        local n = a * 65536 + (b or 0) * 256 + (c or 0)
        local k1, k2 = math.floor(n / 262144) % 64, math.floor(n / 4096) % 64
        local k3, k4 = math.floor(n / 64) % 64, n % 64
        out[#out + 1] = sub(B64, k1 + 1, k1 + 1) .. sub(B64, k2 + 1, k2 + 1)
                        .. (b and sub(B64, k3 + 1, k3 + 1) or "=") .. (c and sub(B64, k4 + 1, k4 + 1) or "=")
    end
    return table.concat(out)
end

-- Every cell filled, the four tiles in diagonal stripes; GIDs as 32-bit
-- little-endian numbers.
local function mapText(side)
    local cells = {}
    for y = 0, side - 1 do
        for x = 0, side - 1 do
            cells[#cells + 1] = string.char(1 + (x + y) % 4, 0, 0, 0)
        end
    end
    return '<?xml version="1.0"?><map version="1.0" orientation="orthogonal" width="' .. side .. '" height="'
        .. side .. '" tilewidth="' .. TILE .. '" tileheight="' .. TILE .. '">'
        .. '<tileset name="stripes" firstgid="1" tilewidth="' .. TILE .. '" tileheight="' .. TILE .. '">'
        .. '<image source="tiles.tga"/></tileset>'
        .. '<layer name="ground" width="' .. side .. '" height="' .. side .. '"><data encoding="base64">'
        .. base64(table.concat(cells)) .. '</data></layer></map>'
end

local side = mapSide()
local director = kt.Director:getInstance()
local size = director:getWinSize()
local root = kt.FileUtils:getInstance():getWritablePath()
writeFile(root .. "tiles.tga", tilesetImage())
writeFile(root .. "map.tmx", mapText(side))
local map = ktexp.TMXTiledMap:create(root .. "map.tmx")
if not map then
    error("tilemap scene: the map did not load")
end

local scene = kt.Scene:create()
scene:addChild(map)
local camera = scene:getDefaultCamera()
local start = camera:getPosition3D()
-- The camera's centre bounces inside the map, half a view from its edges.
local extent = side * TILE
local minX, maxX = size.width / 2, extent - size.width / 2
local minY, maxY = size.height / 2, extent - size.height / 2
local x, y, vx, vy = minX, minY, SPEED_X, SPEED_Y
local function step(dt)
    x, y = x + vx * dt, y + vy * dt
    if x < minX or x > maxX then
        vx = -vx
        x = math.max(minX, math.min(maxX, x))
    end
    if y < minY or y > maxY then
        vy = -vy
        y = math.max(minY, math.min(maxY, y))
    end
    camera:setPosition3D({x = x, y = y, z = start.z})
end

director:getScheduler():scheduleScriptFunc(step, 0, false)
release_print("tilemap scene: " .. side .. "x" .. side .. " map at " .. size.width .. "x" .. size.height)
director:runWithScene(scene)
