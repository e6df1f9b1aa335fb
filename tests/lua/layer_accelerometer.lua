-- frames: 10
-- input: 0.1 accel 0.5 -0.25 1
-- Acceleration lines of the input file reach a layer's Lua handler in the
-- client (a landscape view: the axes turned to the screen's).
local t = require("testlib")
local scene = kt.Scene:create()
local layer = kt.Layer:create()
scene:addChild(layer)
local samples = {}
layer:registerScriptAccelerateHandler(function(x, y, z, timestamp)
    samples[#samples + 1] = {x, y, z, timestamp}
end)
layer:setAccelerometerEnabled(true)
kt.Director:getInstance():runWithScene(scene)
t.afterFrames(8, function()
    t.check(#samples == 1, "one sample, got " .. #samples)
    local s = samples[1] or {0, 0, 0, 0}
    t.check(math.abs(s[3] - 1) < 1e-6 and math.abs(math.abs(s[1]) + math.abs(s[2]) - 0.75) < 1e-6,
            string.format("the sample's axes: %g %g %g", s[1], s[2], s[3]))
    t.check(math.abs(s[4] - 0.1) < 1e-6, "its timestamp " .. tostring(s[4]))
    t.done()
end)
