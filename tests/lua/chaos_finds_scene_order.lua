-- frames: 8
-- Scene changes apply in the order they were asked, also when a later one
-- comes from the incoming scene's enter while one asked from the outgoing
-- scene's exit still waits. Here the exit pushes a scene and the enter pops
-- it again: the incoming scene stays, and the director does not end for a
-- stack the pop would otherwise have emptied.
local t = require("testlib")
local director, root = t.runScene()

local incoming, pushed = kt.Scene:create(), kt.Scene:create()
incoming:retain()
pushed:retain()
local entered = {}
pushed:registerScriptHandler(function(event) entered[#entered + 1] = "pushed." .. event end)

local asked = {}
root:registerScriptHandler(function(event)
    if event == "exit" and not asked.push then
        asked.push = true
        director:pushScene(pushed)
    end
end)
incoming:registerScriptHandler(function(event)
    if event == "enter" and not asked.pop then
        asked.pop = true
        director:popScene()
    end
end)

t.afterFrames(1, function() director:replaceScene(incoming) end)
t.afterFrames(5, function()
    t.check(asked.push and asked.pop, "both changes asked")
    t.check(director:getRunningScene() == incoming, "the incoming scene runs")
    t.check(#entered == 0, "the pushed scene, popped before it ran, never ran: " .. table.concat(entered, " "))
    incoming:release()
    pushed:release()
    t.done()
end)
