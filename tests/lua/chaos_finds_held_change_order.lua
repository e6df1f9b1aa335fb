-- frames: 8
-- Scene changes held from a teardown apply in the order asked, also when
-- applying one of them tears a scene down whose handler asks another: that
-- one goes behind those still waiting. Here the outgoing scene's cleanup
-- asks two replaces and a push; the second replace tears down the first
-- replace's scene, whose cleanup pops. The push comes first, so the pop
-- leaves the second replace's scene running; before, the pop overtook the
-- push, emptied the stack and ended the director.
local t = require("testlib")
local director, root = t.runScene()

local first, second, pushed, next = kt.Scene:create(), kt.Scene:create(), kt.Scene:create(), kt.Scene:create()
for _, scene in ipairs({first, second, pushed, next}) do scene:retain() end

local asked = {}
first:registerScriptHandler(function(event)
    if event == "cleanup" and not asked.pop then
        asked.pop = true
        director:popScene()
    end
end)
root:registerScriptHandler(function(event)
    if event == "cleanup" and not asked.replaces then
        asked.replaces = true
        director:replaceScene(first)
        director:replaceScene(second)
        director:pushScene(pushed)
    end
end)

t.afterFrames(1, function() director:replaceScene(next) end)
t.afterFrames(5, function()
    t.check(asked.replaces and asked.pop, "every change asked")
    t.check(director:getRunningScene() == second, "the second replace's scene runs")
    for _, scene in ipairs({first, second, pushed, next}) do scene:release() end
    t.done()
end)
