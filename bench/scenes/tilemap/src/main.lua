-- Tile-map benchmark scene: a TMX map of N x N 32 x 32 tiles, one layer,
-- fast (ktexp.TMXTiledMap) or classic (kt.TMXTiledMap), under a camera
-- scrolling at a constant speed at 960 x 640. The settings, the tiles and
-- the motion are in view.lua, which the LOVE twin shares; with culling the
-- frame time does not depend on N. The map and its tileset are written into
-- the writable folder first. The client's --stats prints the frame time,
-- draw calls and vertices at exit.

-- The scenes' shared code is in bench/scenes/common.
package.path = debug.getinfo(1, "S").source:match("^@(.*/)") .. "../../?.lua;" .. package.path
local say = require("common.scene")("tilemap scene")

local view = require("view")
local TILE = view.TILE

local function writeFile(path, text)
    local file = assert(io.open(path, "wb"))
    file:write(text)
    file:close()
end

-- Four 32 x 32 tiles in a row, one colour each: an uncompressed 32-bit TGA
-- (pixels as BGRA).
local function tilesetImage()
    local colours = view.COLOURS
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
            cells[#cells + 1] = string.char(view.tile(x, y), 0, 0, 0)
        end
    end
    return '<?xml version="1.0"?><map version="1.0" orientation="orthogonal" width="' .. side .. '" height="'
        .. side .. '" tilewidth="' .. TILE .. '" tileheight="' .. TILE .. '">'
        .. '<tileset name="stripes" firstgid="1" tilewidth="' .. TILE .. '" tileheight="' .. TILE .. '">'
        .. '<image source="tiles.tga"/></tileset>'
        .. '<layer name="ground" width="' .. side .. '" height="' .. side .. '"><data encoding="base64">'
        .. base64(table.concat(cells)) .. '</data></layer></map>'
end

local side, kind = view.settings(say)
local director = kt.Director:getInstance()
local size = director:getWinSize()
local root = kt.FileUtils:getInstance():getWritablePath()
writeFile(root .. "tiles.tga", tilesetImage())
writeFile(root .. "map.tmx", mapText(side))
local map = (kind == "fast" and ktexp or kt).TMXTiledMap:create(root .. "map.tmx")
if not map then
    error("tilemap scene: the map did not load")
end

local scene = kt.Scene:create()
scene:addChild(map)
local camera = scene:getDefaultCamera()
local start = camera:getPosition3D()
local motion = view.camera(side, size.width, size.height)
local function step(dt)
    local x, y = motion.step(dt)
    camera:setPosition3D({x = x, y = y, z = start.z})
end

director:getScheduler():scheduleScriptFunc(step, 0, false)
say(side .. "x" .. side .. " " .. kind .. " map at " .. size.width .. "x" .. size.height)
director:runWithScene(scene)
