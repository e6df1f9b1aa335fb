-- frames: 20
-- input: 0.2 touch_began 1 32 24
-- input: 0.3 touch_ended 1 32 24
-- script: docs/example.lua
-- The README's example runs as a game's entry script and answers the touch.
-- log: touched at 31, 23
local t = require("testlib")
require("example")
t.afterFrames(12, function()
    local turned = false
    for _, child in ipairs(kt.Director:getInstance():getRunningScene():getChildren()) do
        turned = turned or (tolua.type(child) == "kt.Sprite" and child:getRotation() == 90)
    end
    t.check(turned, "the touch turned the ship")
    t.done()
end)
