-- frames: 40
-- size: 64 48
-- log: Node::addChild: refused a scene as a child

-- Handlers that change the tree they are called from: a node's update that
-- removes it, a child's exit or cleanup that empties the scene, a node held
-- only by its action cleaned up, a sibling removed while its parent enters,
-- and a scene offered as a child.
local t = require("testlib")

local director, scene = t.runScene()

-- Each case builds in one frame and runs its handlers in the next ones, when
-- the autorelease pool no longer holds what it made: the tree holds it alone.
local cases = {}
local function case(name, setup, check)
    cases[#cases + 1] = {name, setup, check}
end

case("an update removes its own node", function(state)
    local node = kt.Node:create()
    scene:addChild(node)
    node:scheduleUpdateWithPriorityLua(function()
        state.calls = (state.calls or 0) + 1
        node:removeFromParent()
    end, 0)
end, function(state) return state.calls == 1 end)

for _, kind in ipairs({"exit", "cleanup"}) do
    case("a child's " .. kind .. " empties the scene", function(state)
        local holder = kt.Node:create()
        scene:addChild(holder)
        local child = kt.Node:create()
        holder:addChild(child)
        holder:addChild(kt.Node:create())
        child:registerScriptHandler(function(event)
            if event == kind and not state.done then
                state.done = true
                scene:removeAllChildren()
            end
        end)
        -- Only the scene holds the child's parent, which the handler lets go.
        state.remove = function()
            child:removeFromParent()
            state.left = scene:getChildren()
        end
    end, function(state)
        return state.done and #state.left == 1 and state.left[1] == scene:getDefaultCamera()
    end)
end

case("a node held only by its action is cleaned up", function(state)
    local node = kt.Node:create()
    node:retain()
    node:runAction(kt.RepeatForever:create(kt.RotateBy:create(1, 90)))
    node:release()
    node:scheduleUpdateWithPriorityLua(function() end, 0)
    state.remove = function() node:cleanup() end
end, function() return true end)

-- The sibling before the node that removes it has entered; the one after it
-- has not: either way it ends not running. A camera, gone once removed, no
-- longer lies in the scene's list that the next frame draws.
for _, order in ipairs({{-1, "enter exitTransitionStart exit cleanup"}, {1, "cleanup"}}) do  -- before or after it
    for _, make in ipairs({"Node", "Camera"}) do
        case(string.format("a %s added %s removed while its parent enters", make, order[1] < 0 and "before" or "after"), function(state)
            local parent = kt.Node:create()
            local first, second = kt.Node:create(), kt[make]:create()
            if order[1] < 0 then parent:addChild(second) end
            parent:addChild(first)
            if order[1] > 0 then parent:addChild(second) end
            local events = {}
            state.events = events
            if make == "Node" then
                second:retain()
                state.second = second
                second:registerScriptHandler(function(event) events[#events + 1] = event end)
            end
            first:registerScriptHandler(function(event)
                if event == "enter" then second:removeFromParent() end
            end)
            scene:addChild(parent)
        end, function(state)
            if not state.second then return true end
            local running = state.second:isRunning()
            state.second:release()
            local events = table.concat(state.events, " ")
            return t.check(not running and events == order[2], "events " .. events .. ", running " .. tostring(running))
        end)
    end
end

-- A scene under another node, the running one too: refused with a line.
local function refuseScenes()
    local other = kt.Scene:create()
    local host = kt.Node:create()
    host:addChild(other)
    t.check(other:getParent() == nil and host:getChildrenCount() == 0, "a scene is refused as a child")
    host:addChild(director:getRunningScene(), 1, "running")
    t.check(scene:getParent() == nil and host:getChildrenCount() == 0, "the running scene is refused as a child")
end

local states = {}
local frame = 0
local entry
entry = director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    local number, step = math.floor(frame / 3), frame % 3
    if number > #cases then
        director:getScheduler():unscheduleScriptEntry(entry)
        collectgarbage()
        refuseScenes()
        for i, c in ipairs(cases) do
            t.check(c[3](states[i]), c[1])
        end
        t.done()
    elseif number >= 1 then
        local state = states[number] or {}
        states[number] = state
        if step == 0 then
            cases[number][2](state)
        elseif step == 1 and state.remove then
            state.remove()
        end
    end
end, 0, false)
