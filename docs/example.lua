-- A ship drifts across the screen; a touch turns it and says where it landed.

-- Errors in callbacks come here; without this function they pass unseen.
function __G__TRACKBACK__(message)
    release_print("LUA ERROR: " .. debug.traceback(tostring(message), 2))
    return message
end

local EVENT_TOUCH_BEGAN = 40
local director = kt.Director:getInstance()
local size = director:getWinSize()
local scene = kt.Scene:create()

local ship = kt.Sprite:create("ship.png")
ship:setPosition(size.width / 2, size.height / 2)
scene:addChild(ship)
local drift = kt.MoveBy:create(1.0, {x = size.width / 4, y = 0})
ship:runAction(kt.RepeatForever:create(kt.Sequence:create(drift, drift:reverse())))

local listener = kt.EventListenerTouchOneByOne:create()
listener:registerScriptHandler(function(touch)
    local where = touch:getLocation()
    ship:setRotation(ship:getRotation() + 90)
    release_print(string.format("touched at %d, %d", where.x, where.y))
    return true
end, EVENT_TOUCH_BEGAN)
scene:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, scene)
director:runWithScene(scene)
