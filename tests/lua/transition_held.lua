-- frames: 40
-- size: 64 48
-- The scene asked for mid-transition runs at the end: all green.
-- pixel: 1 1 0 255 0 4
-- pixel: 32 24 0 255 0 4
-- pixel: 62 46 0 255 0 4

-- replaceScene from a scheduled function while a transition runs: held until
-- the transition has handed over, then applied; every scene gets each of its
-- handlers once (the sanitised client catches a freed transition).
local t = require("testlib")
if not t.has("kt.TransitionMoveInL") then
    t.skip("needs the transition tables")
    return
end

local director = kt.Director:getInstance()
local events = {}
local function colourScene(name, r, g, b)
    local scene = kt.Scene:create()
    scene:addChild(kt.LayerColor:create({r = r, g = g, b = b, a = 255}))
    scene:registerScriptHandler(function(event) table.insert(events, name .. "." .. event) end)
    return scene
end

local a = colourScene("a", 255, 0, 0)
local b = colourScene("b", 0, 0, 255)
local c = colourScene("c", 0, 255, 0)
director:runWithScene(a)
-- Held across frames: the autorelease pool would take them.
b:retain()
c:retain()

local frames, entry = 0, nil
entry = director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 2 then
        director:replaceScene(kt.TransitionMoveInL:create(0.5, b))
    elseif frames == 6 then
        t.check(tolua.type(director:getRunningScene()) == "kt.TransitionMoveInL", "the transition runs")
        director:replaceScene(c)
        t.check(tolua.type(director:getRunningScene()) == "kt.TransitionMoveInL", "the change is held")
    elseif frames == 35 then
        director:getScheduler():unscheduleScriptEntry(entry)
        b:release()
        c:release()
        t.check(director:getRunningScene() == c, "the held scene runs")
        local got = table.concat(events, " ")
        local want = "a.enter a.enterTransitionFinish a.exitTransitionStart b.enter a.exit b.enterTransitionFinish "
            .. "a.cleanup b.exitTransitionStart b.exit b.cleanup c.enter c.enterTransitionFinish"
        t.check(got == want, "handler order: " .. got)
        t.done()
    end
end, 0, false)
