-- frames: 12
-- size: 64 48
-- A script-driven 3D particle system whose one technique emits still
-- 16-point billboards at the view's centre.
-- The billboards at the centre: white.
-- pixel: 32 24 255 255 255 8
-- Outside the billboards, left and top: the clear colour.
-- pixel: 4 24 0 0 0 4
-- pixel: 32 4 0 0 0 4

local t = require("testlib")
if not t.has("kt.PUParticleSystem3D", "kt.Director", "kt.Scene") then
    t.skip("needs the 3D particle tables")
    return
end

local root = kt.FileUtils:getInstance():getWritablePath()
local path = root .. "gallery/scripts/still.pu"
os.execute("mkdir -p " .. root .. "gallery/scripts")
local file = assert(io.open(path, "w"))
file:write([[
system still
{
    technique t
    {
        visual_particle_quota 20
        default_particle_width 16
        default_particle_height 16
        renderer Billboard
        {
        }
        emitter Point
        {
            emission_rate 100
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
t.check(fx ~= nil, "the system from its script")
fx:setPosition(32, 24)
scene:addChild(fx)
fx:startParticleSystem()

local scheduler = director:getScheduler()
local ticks, entry = 0, nil
entry = scheduler:scheduleScriptFunc(function()
    ticks = ticks + 1
    if ticks == 8 then
        scheduler:unscheduleScriptEntry(entry)
        local technique = fx:getChildren()[1]
        t.check(technique ~= nil and technique:getAliveParticleCount() > 0, "the technique has particles")
        t.done()
    end
end, 0, false)
