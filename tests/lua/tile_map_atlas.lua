-- frames: 3
-- size: 64 48
-- A 2 x 1 map of 16 x 16 tiles at the bottom left: cell (0, 0) rewritten to
-- the first (green) item, cell (1, 0) empty.
-- pixel: 8 40 0 255 0 8
-- pixel: 24 40 0 0 0 4

local t = require("testlib")
if not t.has("kt.TileMapAtlas", "kt.Director", "kt.Scene") then
    t.skip("needs kt.TileMapAtlas")
    return
end

local root = kt.FileUtils:getInstance():getWritablePath()
-- An uncompressed 24-bit TGA; pixels given as {r, g, b}, stored as BGR.
local function writeTga(name, w, h, pixels)
    local bytes = {string.char(0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, w % 256, math.floor(w / 256), h % 256, math.floor(h / 256), 24, 0)}
    for _, p in ipairs(pixels) do bytes[#bytes + 1] = string.char(p[3], p[2], p[1]) end
    local file = assert(io.open(root .. name, "wb"))
    file:write(table.concat(bytes))
    file:close()
    return root .. name
end

-- Tile image 32 x 16: a green item, then a blue one.
local tilePixels = {}
for _ = 1, 16 do
    for x = 1, 32 do tilePixels[#tilePixels + 1] = x <= 16 and {0, 255, 0} or {0, 0, 255} end
end
local tile = writeTga("tiles.tga", 32, 16, tilePixels)
local map = writeTga("map.tga", 2, 1, {{1, 7, 9}, {0, 0, 0}})

local atlas = kt.TileMapAtlas:create(tile, map, 16, 16)
t.check(atlas ~= nil, "created")
local c = atlas:getTileAt({x = 0, y = 0})
t.check(c.r == 1 and c.g == 7 and c.b == 9, "getTileAt gives r, g and b")
t.check(atlas:setTile({r = 0, g = 2, b = 3}, {x = 0, y = 0}) == atlas, "setTile returns self")
c = atlas:getTileAt({x = 0, y = 0})
t.check(c.r == 0 and c.g == 2 and c.b == 3, "setTile stored the colour")
t.check(kt.TileMapAtlas:create(tile, root .. "none.tga", 16, 16) == nil, "no map, no node")

local MEMBER = "%s has wrong number of arguments: %d, was expecting %d \n"
local STATIC = "%s has wrong number of arguments: %d, was expecting %d\n "
local INVALID = "invalid arguments in function '%s'"
for _, case in ipairs({
    {function() atlas:getTileAt() end, string.format(MEMBER, "kt.TileMapAtlas:getTileAt", 0, 1)},
    {function() atlas:setTile({r = 1, g = 0, b = 0}) end, string.format(MEMBER, "kt.TileMapAtlas:setTile", 1, 2)},
    {function() atlas:setTile("x", {x = 0, y = 0}) end, string.format(INVALID, "lua_kite_TileMapAtlas_setTile")},
    {function() kt.TileMapAtlas:create(tile, map) end, string.format(STATIC, "kt.TileMapAtlas:create", 2, 4)},
}) do
    local ok, message = pcall(case[1])
    t.check(not ok and tostring(message):find(case[2], 1, true) ~= nil,
            "error " .. case[2] .. " got " .. tostring(message))
end

local scene = kt.Scene:create()
scene:addChild(atlas)
kt.Director:getInstance():runWithScene(scene)
t.done()
