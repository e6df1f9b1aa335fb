-- frames: 12
-- size: 64 48
-- The particles sit behind the default camera's far side: the clear colour.
-- pixel: 2 2 0 0 0 4

-- The 3D particle systems in kt: a script-driven system made from a script
-- written here and started in a scene (its live count grows), accessors
-- read back, the base system's pause and resume rules, a missing script,
-- the pool and its particles, and the texts of the refused arguments.
local t = require("testlib")
if not t.has("kt.PUParticleSystem3D", "kt.ParticleSystem3D", "kt.Director", "kt.Scene") then
    t.skip("needs the 3D particle tables")
    return
end
local errors, values = t.errors, t.values
local f = string.format
local MEMBER, OVERLOADED_STATIC, INVALID = t.MEMBER, t.OVERLOADED_STATIC, t.INVALID

local root = kt.FileUtils:getInstance():getWritablePath()
local path = root .. "fx/scripts/spray.pu"
os.execute("mkdir -p " .. root .. "fx/scripts")
local file = assert(io.open(path, "w"))
file:write([[
system spray
{
    technique t
    {
        visual_particle_quota 40
        renderer Billboard
        {
        }
        emitter Point
        {
            emission_rate 200
            time_to_live 10
            velocity 0
        }
    }
}
]])
file:close()

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

local fx = kt.PUParticleSystem3D:create(path)
t.check(fx ~= nil and tolua.type(fx) == "kt.PUParticleSystem3D", "create from a script")
scene:addChild(fx)
fx:startParticleSystem()

local empty = kt.PUParticleSystem3D:create()
local base = kt.ParticleSystem3D:new()
local state = base:getState()
values("accessors and states", {
    {"a missing script", function() return kt.PUParticleSystem3D:create(root .. "none.pu") end, nil},
    {"no script: an empty system", function() return empty:getAliveParticleCount() end, 0},
    {"emitted system quota", function() return empty:setEmittedSystemQuota(7):getEmittedSystemQuota() end, 7},
    {"emitted emitter quota", function() return empty:setEmittedEmitterQuota(9):getEmittedEmitterQuota() end, 9},
    {"marked for emission", function() return empty:setMarkedForEmission(true):isMarkedForEmission() end, true},
    {"particle quota", function() return empty:setParticleQuota(33):getParticleQuota() end, 33},
    {"a huge particle quota is clamped", function() return empty:setParticleQuota(4294967295):getParticleQuota() end,
     65536},
    {"material name", function() return empty:setMaterialName("m"):getMaterialName() end, "m"},
    {"default width", function() return empty:setDefaultWidth(3):getDefaultWidth() end, 3},
    {"no parent system", function() return empty:getParentParticleSystem() end, nil},
    {"a clone keeps its type", function() return tolua.type(fx:clone()) end, "kt.PUParticleSystem3D"},
    {"addAffector of nil", function() return base:addAffector(nil) end, base},
    {"pause before start keeps the state", function() return base:pauseParticleSystem():getState() end, state},
    {"resume of a stopped system", function() return base:resumeParticleSystem():getState() end, state},
    {"started", function() return base:startParticleSystem():getState() ~= state end, true},
    {"the pool's type", function() return tolua.type(fx:getParticlePool()) end, "kt.ParticlePool"},
    {"an empty pool's list", function() return #empty:getParticlePool():getActiveDataList() end, 0},
})

errors("counts and conversions", {
    {"create, three texts", function() kt.PUParticleSystem3D:create("a", "b", "c") end,
     f(OVERLOADED_STATIC, "kt.PUParticleSystem3D:create", 3, 2)},
    {"create, a table", function() kt.PUParticleSystem3D:create({}) end,
     f(OVERLOADED_STATIC, "kt.PUParticleSystem3D:create", 1, 2)},
    {"makeParticleLocal, nil", function() fx:makeParticleLocal(nil) end,
     f(INVALID, "lua_kite_extension_PUParticleSystem3D_makeParticleLocal")},
    {"makeParticleLocal, nothing", function() fx:makeParticleLocal() end,
     f(MEMBER, "kt.PUParticleSystem3D:makeParticleLocal", 0, 1)},
    {"forceEmission, nil", function() fx:forceEmission(nil, 1) end,
     f(INVALID, "lua_kite_extension_PUParticleSystem3D_forceEmission")},
    {"addListener, nil", function() fx:addListener(nil) end,
     f(INVALID, "lua_kite_extension_PUParticleSystem3D_addListener")},
    {"copyAttributesTo, nil", function() fx:copyAttributesTo(nil) end,
     f(INVALID, "lua_kite_extension_PUParticleSystem3D_copyAttributesTo")},
    {"new, one", function() kt.ParticleSystem3D:new(1) end, f(MEMBER, "kt.ParticleSystem3D:ParticleSystem3D", 1, 0)},
    {"getParticlePool, one", function() fx:getParticlePool(1) end,
     f(MEMBER, "kt.ParticleSystem3D:getParticlePool", 1, 0)},
    {"getActiveDataList, one", function() fx:getParticlePool():getActiveDataList(1) end,
     f(MEMBER, "kt.ParticlePool:getActiveParticleList", 1, 0)},
})

local scheduler = director:getScheduler()
local ticks, entry, first = 0, nil, nil
entry = scheduler:scheduleScriptFunc(function()
    ticks = ticks + 1
    -- The particles live in the technique, the system's child; the system's
    -- own pool stays empty.
    local technique = fx:getChildren()[1]
    if ticks == 2 then
        first = technique:getAliveParticleCount()
    elseif ticks == 8 then
        scheduler:unscheduleScriptEntry(entry)
        t.check(fx:getState() ~= state, "the started system runs")
        t.check(tolua.type(technique) == "kt.PUParticleSystem3D", "the technique's type")
        local now = technique:getAliveParticleCount()
        t.check(first > 0 and now > first, "the live count grows: " .. first .. " then " .. now)
        t.check(fx:getAliveParticleCount() == 0, "the system's own pool")
        t.done()
    end
end, 0, false)
