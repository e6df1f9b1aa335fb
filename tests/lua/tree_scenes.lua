-- frames: 130
-- size: 64 48

-- Scene changes asked from a scene's own exit or cleanup are applied once its
-- teardown has ended, and a scene a render texture visited stays alive until
-- the frame that draws the visit.
local t = require("testlib")

local director = kt.Director:getInstance()
local root = kt.Scene:create()
root:retain()
director:runWithScene(root)

local function named(name, events)
    local scene = kt.Scene:create()
    scene:addChild(kt.LayerColor:create({r = 200, g = 0, b = 0, a = 255}))
    scene:addChild(kt.Sprite:create("res/ship.png"))
    if events then
        scene:registerScriptHandler(function(event) events[#events + 1] = name .. "." .. event end)
    end
    return scene
end

-- Each case runs over frames: its steps, one a frame, then a check of the
-- running scene; then the stack goes back to the root.
local cases = {}
local asks = {
    replace = function(state) director:replaceScene(state.last) end,
    pop = function() director:popScene() end,
    popToLevel = function() director:popToSceneStackLevel(1) end,
    push = function(state) director:pushScene(state.last) end,
}
-- The running scene's handlers run as the next one replaces it; the pending
-- one's cleanup as another replaces it before it ran; a stacked one's as the
-- stack is popped down to the root.
local ran = "first.enter first.enterTransitionFinish first.exitTransitionStart first.exit first.cleanup"
local teardowns = {
    {"running", "exit", ran, {"replace", "pop", "popToLevel"}},
    {"running", "cleanup", ran, {"replace", "pop", "popToLevel"}},
    {"pending", "cleanup", "first.cleanup", {"replace", "pop", "popToLevel"}},
    {"stacked", "cleanup", ran, {"push", "popToLevel"}},
}
for _, teardown in ipairs(teardowns) do
    local who, event, want = teardown[1], teardown[2], teardown[3]
    for _, ask in ipairs(teardown[4]) do
        cases[#cases + 1] = {string.format("%s asked from the %s scene's %s", ask, who, event), function(state, step)
            if step == 1 then
                state.events = {}
                state.first = named("first", state.events)
                state.last = named("last")
                state.last:retain()
                local asked = false
                state.first:registerScriptHandler(function(name)
                    state.events[#state.events + 1] = "first." .. name
                    if name == event and not asked then
                        asked = true
                        asks[ask](state)
                    end
                end)
                if who ~= "pending" then
                    director:pushScene(state.first)
                else
                    state.first:retain()
                    director:pushScene(named("below"))
                end
            elseif step == 2 and who == "stacked" then
                director:pushScene(named("top"))
            elseif step == 3 then
                if who == "pending" then
                    director:replaceScene(state.first)
                    state.first:release()
                end
                if who == "stacked" then
                    director:popToSceneStackLevel(1)
                else
                    director:replaceScene(named("next"))
                end
            elseif step == 6 then
                local running = director:getRunningScene()
                state.last:release()
                local got = table.concat(state.events, " ")
                local kept = (ask == "replace" or ask == "push") and state.last or root
                return running == kept and got == want, got
            end
        end}
    end
end

-- A scene a render texture visited, then taken off the stack: the commands
-- queued for the texture are drawn after the scene left.
for _, ask in ipairs({"replace", "pop", "popToLevel"}) do
    cases[#cases + 1] = {"a render texture's visit, then " .. ask, function(state, step)
        if step == 1 then
            director:pushScene(named("drawn"))
        elseif step == 3 then
            local texture = kt.RenderTexture:create(32, 32)
            texture:beginWithClear(0, 0, 0, 1)
            director:getRunningScene():visit()
            texture:endToLua()
            state.last = named("after")
            state.last:retain()
            asks[ask](state)
        elseif step == 6 then
            local want = ask == "replace" and state.last or root
            local running = director:getRunningScene()
            state.last:release()
            return running == want, tostring(running)
        end
    end}
end

local index, step, states = 1, 0, {}
local entry
entry = director:getScheduler():scheduleScriptFunc(function()
    if index > #cases then
        director:getScheduler():unscheduleScriptEntry(entry)
        root:release()
        t.done()
        return
    end
    step = step + 1
    local state = states[index] or {}
    states[index] = state
    local ok, got = cases[index][2](state, step)
    if step == 6 then
        t.check(ok, cases[index][1] .. ": " .. tostring(got))
        director:popToRootScene()
    elseif step == 8 then
        index, step = index + 1, 0
    end
end, 0, false)
