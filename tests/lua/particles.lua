-- frames: 3
-- size: 64 48
-- A quad system from a table, drawing the ship image as one 40-point
-- particle at the centre: the ship's teal body.
-- pixel: 32 24 20 160 150 12

local t = require("testlib")
if not t.has("kt.ParticleSystemQuad", "kt.ParticleBatchNode", "kt.ParticleFire", "kt.Director", "kt.Scene") then
    t.skip("needs the particle tables")
    return
end

-- One still particle of the ship image.
local settings = {
    maxParticles = 1, duration = -1, emitterType = 0, particleLifespan = 1000, angle = 0,
    startParticleSize = 40, finishParticleSize = -1, sourcePositionx = 32, sourcePositiony = 24,
    startColorRed = 1, startColorGreen = 1, startColorBlue = 1, startColorAlpha = 1,
    finishColorRed = 1, finishColorGreen = 1, finishColorBlue = 1, finishColorAlpha = 1,
    blendFuncSource = 1, blendFuncDestination = 771, textureFileName = "res/ship.png",
}
local fromTable = kt.ParticleSystemQuad:create(settings)
t.check(fromTable ~= nil and tolua.type(fromTable) == "kt.ParticleSystemQuad", "create with a table")
t.check(fromTable:getTotalParticles() == 1 and fromTable:getLife() == 1000, "the table's values")
t.check(fromTable:getTexture() ~= nil, "the table's texture")
fromTable:setPositionType(2)
fromTable:setEmissionRate(1000)

-- The same keys as a property-list file.
local root = kt.FileUtils:getInstance():getWritablePath()
local lines = {'<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0"><dict>'}
for key, value in pairs(settings) do
    local kind = type(value) == "string" and "string" or "real"
    lines[#lines + 1] = string.format("<key>%s</key><%s>%s</%s>", key, kind, tostring(value), kind)
end
lines[#lines + 1] = "</dict></plist>"
local file = assert(io.open(root .. "one.plist", "w"))
file:write(table.concat(lines, "\n"))
file:close()
local fromFile = kt.ParticleSystemQuad:create(root .. "one.plist")
t.check(fromFile ~= nil and fromFile:getStartSize() == 40, "create with a file")
local none = kt.ParticleSystemQuad:create(root .. "none.plist")
t.check(none ~= nil and none:getTotalParticles() == 0, "no file: a system of capacity 0")
t.check(kt.ParticleSystemQuad:create():getTotalParticles() == 150, "create with nothing")

-- The 43 property pairs, each set and read back.
local s = kt.ParticleSystemQuad:createWithTotalParticles(5)
local floats = {"Angle", "AngleVar", "Duration", "EmissionRate", "EndRadius", "EndRadiusVar", "EndSize",
    "EndSizeVar", "EndSpin", "EndSpinVar", "Life", "LifeVar", "RadialAccel", "RadialAccelVar", "RotatePerSecond",
    "RotatePerSecondVar", "Speed", "SpeedVar", "StartRadius", "StartRadiusVar", "StartSize", "StartSizeVar",
    "StartSpin", "StartSpinVar", "TangentialAccel", "TangentialAccelVar"}
local pairsChecked = 0
local function roundTrip(name, value, same, prefix)
    local setter, getter = s["set" .. name], s[(prefix or "get") .. name]
    local returned = setter(s, value)
    local ok = returned == s and same(getter(s), value)
    t.check(ok, "property " .. name)
    pairsChecked = pairsChecked + 1
end
local function equal(a, b) return a == b end
local function fields(a, b)
    for k, v in pairs(b) do if math.abs(a[k] - v) > 1e-6 then return false end end
    return true
end
for i, name in ipairs(floats) do roundTrip(name, 0.5 + i, equal) end
for _, name in ipairs({"StartColor", "StartColorVar", "EndColor", "EndColorVar"}) do
    roundTrip(name, {r = 0.25, g = 0.5, b = 0.75, a = 1}, fields)
end
for _, name in ipairs({"Gravity", "PosVar", "SourcePosition"}) do roundTrip(name, {x = 3, y = -4}, fields) end
roundTrip("AtlasIndex", 0, equal)
roundTrip("TotalParticles", 4, equal)
roundTrip("PositionType", 2, equal)
roundTrip("EmitterMode", 1, equal)
roundTrip("AutoRemoveOnFinish", true, equal, "is")
roundTrip("BlendAdditive", true, equal, "is")
roundTrip("RotationIsDir", true, equal)
local spot = kt.ParticleSun:create():getTexture()
roundTrip("Texture", spot, equal)
local batch = kt.ParticleBatchNode:createWithTexture(spot)
roundTrip("BatchNode", batch, equal)
roundTrip("BlendFunc", {src = 1, dst = 1}, function(a, b) return a.src == b.src and a.dst == b.dst end)
s:setBatchNode(nil)
t.check(pairsChecked == 43, "43 pairs, checked " .. pairsChecked)
t.check(s:setAngle(45.5) == s and s:getAngle() == 45.5, "45.5 round-trips")

-- The two-number blend function returns nothing, on the base and the batch.
t.check(select("#", s:setBlendFunc(770, 771)) == 0, "setBlendFunc(770, 771) returns nothing")
local blend = s:getBlendFunc()
t.check(blend.src == 770 and blend.dst == 771, "setBlendFunc(770, 771) set the blend")
t.check(s:setBlendFunc({src = 1, dst = 771}) == s, "setBlendFunc with a table returns the system")
t.check(select("#", batch:setBlendFunc(1, 1)) == 0 and batch:getBlendFunc().dst == 1, "the batch's blend")

-- Batch nodes: default capacity from a file, children, a nil atlas kept.
local fromImage = kt.ParticleBatchNode:create("res/ship.png")
t.check(fromImage ~= nil and fromImage:getTexture() ~= nil, "batch from an image file")
local child = kt.ParticleSystemQuad:createWithTotalParticles(3)
fromImage:addChild(child)
t.check(child:getBatchNode() == fromImage and child:getAtlasIndex() == 0, "a batched child")
t.check(fromImage:setTextureAtlas(nil) == fromImage, "setTextureAtlas(nil) returns the batch")
t.check(fromImage:getTextureAtlas() == nil, "an atlas has no table: getTextureAtlas gives nil")
fromImage:removeChildAtIndex(0, true)
t.check(fromImage:getChildrenCount() == 0 and child:getBatchNode() == nil, "removeChildAtIndex")

-- The effects.
local rain = kt.ParticleRain:create()
t.check(tolua.type(rain) == "kt.ParticleRain" and rain:getTotalParticles() == 1000, "ParticleRain:create")
t.check(kt.ParticleRain:createWithTotalParticles(10):getTotalParticles() == 10, "createWithTotalParticles")
local fire = kt.ParticleFire:new()
t.check(fire:getTotalParticles() == 0, "new leaves the effect uninitialised")
t.check(fire:init() == true and fire:getTotalParticles() == 250, "init of the fire effect")
local snow = kt.ParticleSnow:new()
t.check(snow:initWithTotalParticles(20) == true and snow:getEmissionRate() == 10, "initWithTotalParticles")
t.check(kt.ParticleExplosion:create():getDuration() > 0, "the explosion stops by itself")

local scene = kt.Scene:create()
scene:addChild(fromTable)
kt.Director:getInstance():runWithScene(scene)
t.done()
