-- frames: 6
-- size: 64 48
-- A sky box, a textured model and a terrain seen by the default camera; all
-- three show the ship image (its teal body where probed).
-- The sky box's far face at the view's centre: teal.
-- pixel: 32 24 20 160 150 16
-- The model, a 16-point textured square at the bottom left, outside the sky
-- box's face: teal.
-- pixel: 12 36 20 160 150 16
-- The terrain, stood upright at the top right, outside the sky box's face: teal.
-- pixel: 57 6 20 160 150 24
-- The left edge, covered by none of them: the clear colour.
-- pixel: 1 24 0 0 0 4

local t = require("testlib")
if not t.has("kt.Sprite3D", "kt.Terrain", "kt.Skybox", "kt.Director", "kt.Scene") then
    t.skip("needs the 3D tables")
    return
end

local root = kt.FileUtils:getInstance():getWritablePath()
local file = assert(io.open(root .. "quad.obj", "w"))
file:write("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n" ..
           "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n")
file:close()
local ship = "res/ship.png"

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

local sky = kt.Skybox:create(ship, ship, ship, ship, ship, ship)
t.check(sky ~= nil, "a sky box from six faces")
scene:addChild(sky)

local model = kt.Sprite3D:create(root .. "quad.obj", ship)
t.check(model ~= nil, "a model")
model:setCullFaceEnabled(false)
model:setPosition3D({x = 4, y = 4, z = 0})
model:setScale(16)
scene:addChild(model)

local terrain = kt.Terrain:create({
    _heightMapSrc = ship, _mapScale = 0.5, _mapHeight = 1,
    _detailMaps = {{_detailMapSrc = ship, _detailMapSize = 16}}, _detailMapAmount = 1,
})
t.check(terrain ~= nil, "a terrain")
terrain:setPosition3D({x = 56, y = 40, z = 0})
terrain:setRotation3D({x = 90, y = 0, z = 0})
scene:addChild(terrain)

local scheduler = director:getScheduler()
local ticks, entry = 0, nil
entry = scheduler:scheduleScriptFunc(function()
    ticks = ticks + 1
    if ticks == 4 then
        scheduler:unscheduleScriptEntry(entry)
        t.done()
    end
end, 0, false)
