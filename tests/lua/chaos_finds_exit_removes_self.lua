-- frames: 4
-- A node whose "exit" or "cleanup" handler removes the node itself, as a
-- handler tidying up after itself does: the removal asked again from inside
-- the removal must end (one exit, one cleanup), not recurse until the stack
-- overflows.
local t = require("testlib")
local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

local cases = {}
for _, event in ipairs({"exit", "cleanup"}) do
    local node = kt.Node:create()
    scene:addChild(node)
    local case = {event = event, node = node, calls = 0}
    kt.Node.registerScriptHandler(node, function(name)
        if name == event then
            case.calls = case.calls + 1
            node:removeFromParent()
        end
    end)
    cases[#cases + 1] = case
end

t.afterFrames(1, function()
    for _, case in ipairs(cases) do
        case.node:removeFromParent()
        t.check(case.calls == 1, case.event .. " handler calls: " .. case.calls)
    end
    t.done()
end)
