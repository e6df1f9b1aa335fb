-- frames: 14
-- size: 64 48
-- A tap in the middle of the view, and the back key.
-- input: 0.1 touch_began 1 32 22
-- input: 0.15 touch_ended 1 32 22
-- input: 0.2 key_down 7

-- An error raised in a callback reaches __G__TRACKBACK__, whatever called it:
-- touch, key and mouse listeners, a scheduled function (called again on
-- every tick although it fails), CallFunc and a widget's click listener.
-- Without the handler the same errors pass silently and the game runs on.
local t = require("testlib")
if not t.has("ktui.Button", "kt.EventListenerMouse", "kt.EventMouse", "kt.CallFunc") then
    t.skip("needs the widget, mouse and CallFunc tables")
    return
end
local director, scene = t.runScene()
local dispatcher = scene:getEventDispatcher()

local testHandler = __G__TRACKBACK__
local caught = {}
function __G__TRACKBACK__(message)
    local from = tostring(message):match("callback_errors%.lua:%d+: from (%a+)$")
    if not from then return testHandler(message) end
    caught[from] = (caught[from] or 0) + 1
    return message
end

local touch = kt.EventListenerTouchOneByOne:create()
touch:registerScriptHandler(function() error("from touch") end, 40)
dispatcher:addEventListenerWithFixedPriority(touch, -1)

local keys = kt.EventListenerKeyboard:create()
keys:registerScriptHandler(function() error("from key") end, 38)
dispatcher:addEventListenerWithFixedPriority(keys, 1)

local mouse = kt.EventListenerMouse:new()
mouse:init()
mouse:registerScriptHandler(function() error("from mouse") end, 48)
dispatcher:addEventListenerWithFixedPriority(mouse, 1)

local button = ktui.Button:create("res/ship.png")
button:setPosition({x = 32, y = 24})
scene:addChild(button)
button:addClickEventListener(function() error("from click") end)

scene:runAction(kt.CallFunc:create(function() error("from action") end))

local scheduler = director:getScheduler()
local failing = scheduler:scheduleScriptFunc(function() error("from schedule") end, 0, false)

t.afterFrames(10, function()
    dispatcher:dispatchEvent(kt.EventMouse:new(1))
    for _, from in ipairs({"touch", "key", "mouse", "click", "action"}) do
        t.check(caught[from] == 1, from .. ": reached the handler " .. tostring(caught[from]) .. " times")
    end
    t.check((caught.schedule or 0) >= 5, "a failing scheduled function is called on: " .. tostring(caught.schedule))
    -- Without the handler: nothing is reported, nothing stops.
    __G__TRACKBACK__ = nil
    dispatcher:dispatchEvent(kt.EventMouse:new(1))
    local before = caught.schedule
    t.afterFrames(2, function()
        __G__TRACKBACK__ = testHandler
        scheduler:unscheduleScriptEntry(failing)
        t.check(caught.schedule == before, "no handler, no report")
        t.done()
    end)
end)
