-- frames: 30
-- size: 64 48
-- After the fade only the blue incoming scene shows, corners and centre.
-- pixel: 1 1 0 0 255 4
-- pixel: 32 24 0 0 255 4
-- pixel: 62 46 0 0 255 4
-- Touches and a key during the fade (frames 2 to 11) are dropped; the touch
-- after it arrives.
-- input: 0.2 touch_began 1 10 10
-- input: 0.23 touch_ended 1 10 10
-- input: 0.25 key_down 7
-- input: 0.27 key_up 7
-- input: 0.6 touch_began 2 20 20
-- input: 0.63 touch_ended 2 20 20

-- kt.TransitionFade through red handed to replaceScene: the scenes' handlers
-- in the transition's order, events off during the effect, and the entries
-- of the transition tables.
local t = require("testlib")
if not t.has("kt.TransitionFade", "kt.TransitionSlideInR", "kt.TransitionEaseScene") then
    t.skip("needs the transition tables")
    return
end

local director = kt.Director:getInstance()
local function colourScene(r, g, b)
    local scene = kt.Scene:create()
    scene:addChild(kt.LayerColor:create({r = r, g = g, b = b, a = 255}))
    return scene
end

local events = {}
local function watch(scene, name)
    scene:registerScriptHandler(function(event) table.insert(events, name .. "." .. event) end)
end

local outgoing = colourScene(0, 255, 0)
watch(outgoing, "a")
director:runWithScene(outgoing)

-- The tables: types, duration, incoming scene, the slide action by dispatch.
local probe = kt.Scene:create()
local slideR = kt.TransitionSlideInR:create(1.5, probe)
t.check(tolua.type(slideR) == "kt.TransitionSlideInR", "SlideInR:create gives its own type")
t.check(math.abs(slideR:getDuration() - 1.5) < 1e-6, "getDuration: " .. tostring(slideR:getDuration()))
t.check(slideR:getInScene() == probe, "getInScene gives the scene given to create")
local function moved(action)
    local node = kt.Node:create()
    action:startWithTarget(node)
    action:update(1)
    return node:getPositionX()
end
local w = director:getWinSize().width
local right = moved(slideR:action())
local left = moved(kt.TransitionSlideInL:create(1.5, probe):action())
t.check(math.abs(right + (w - 0.5)) < 1e-3, "the right-hand slide moves left by the width: " .. tostring(right))
t.check(math.abs(left - (w - 0.5)) < 1e-3, "the left-hand slide moves right by the width: " .. tostring(left))
local eased = kt.TransitionEaseScene.easeActionWithAction(slideR, kt.MoveBy:create(1, {x = 1, y = 0}))
t.check(tolua.type(eased) == "kt.EaseOut", "the ease interface reached through self: " .. tolua.type(eased))

local incoming, fade = nil, nil
local frames, offFrames, entry = 0, 0, nil

local dispatcher = director:getEventDispatcher()
-- Listeners of fixed priority hear the host's input whatever scene runs.
local heard = {}
local touch = kt.EventListenerTouchOneByOne:create()
touch:registerScriptHandler(function(t, event)
    table.insert(heard, string.format("touch@%d", frames))
    return true
end, 40)
dispatcher:addEventListenerWithFixedPriority(touch, 1)
local keyboard = kt.EventListenerKeyboard:create()
keyboard:registerScriptHandler(function() table.insert(heard, string.format("key@%d", frames)) end, 38)
dispatcher:addEventListenerWithFixedPriority(keyboard, 1)
entry = director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 2 then
        -- Made once the outgoing scene runs, so it is the fade's outgoing scene.
        incoming = colourScene(0, 0, 255)
        watch(incoming, "b")
        fade = kt.TransitionFade:create(0.3, incoming, {r = 255, g = 0, b = 0})
        t.check(tolua.type(fade) == "kt.TransitionFade", "Fade:create gives its own type")
        director:replaceScene(fade)
    elseif director:getRunningScene() == fade then
        offFrames = offFrames + 1
        t.check(not dispatcher:isEnabled(), "the dispatcher is off during the effect")
    elseif frames > 2 and director:getRunningScene() == incoming and frames < 25 then
        t.check(dispatcher:isEnabled(), "the dispatcher is on again")
    elseif frames == 25 then
        director:getScheduler():unscheduleScriptEntry(entry)
        t.check(offFrames >= 8, "the effect ran for its duration: " .. offFrames .. " frames")
        local want = {"a.enter", "a.enterTransitionFinish", "a.exitTransitionStart", "b.enter", "a.exit",
                      "b.enterTransitionFinish", "a.cleanup"}
        local got = table.concat(events, " ")
        t.check(got == table.concat(want, " "), "handler order: " .. got)
        local at = #heard == 1 and tonumber(heard[1]:match("^touch@(%d+)$"))
        t.check(at and at > 12, "only the touch after the fade: " .. table.concat(heard, " "))
        t.done()
    end
end, 0, false)
