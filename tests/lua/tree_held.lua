-- frames: 45
-- size: 64 48
-- A press on the menu seen through the second camera, moved after the camera went.
-- input: 0.2 touch_began 1 32 24
-- input: 0.5 touch_moved 1 33 24
-- input: 0.6 touch_ended 1 33 24
-- A tap for the layer whose touches were turned on again.
-- input: 1.0 touch_began 2 10 10
-- input: 1.05 touch_ended 2 10 10

-- What a node points at without holding it, gone under it: a layer's touch
-- listener that the dispatcher let go, a menu's camera removed while a touch
-- it began is still moving.
local t = require("testlib")

local director, scene = t.runScene()

local camera = kt.Camera:create()
camera:setCameraFlag(2)
camera:setDepth(1)
scene:addChild(camera)
local tapped = 0
local item = kt.MenuItemFont:create("M")
item:registerScriptTapHandler(function() tapped = tapped + 1 end)
local menu = kt.Menu:create(item)
menu:setPosition(32, 24)
menu:setCameraMask(2, true)
scene:addChild(menu)

local layer = kt.Layer:create()
scene:addChild(layer, -1)
local layerTouches = 0
layer:registerScriptTouchHandler(function(event, x)
    if event ~= "began" or x > 20 then return false end
    layerTouches = layerTouches + 1
    return true
end)
layer:setTouchEnabled(true)

-- The press began at frame 6; the camera goes at frame 9 and is freed after
-- the next draw.
t.afterFrames(9, function()
    t.check(item:isSelected(), "the press selected the item")
    camera:removeFromParent()
    camera = nil
end)

-- The dispatcher lets go of the layer's listener; the layer turns touches off
-- and on again.
t.afterFrames(12, function() layer:getEventDispatcher():removeEventListenersForTarget(layer) end)
t.afterFrames(15, function()
    layer:setTouchEnabled(false)
    layer:setTouchEnabled(true)
end)

t.afterFrames(40, function()
    t.check(tapped == 0, "no tap once the camera that saw the press is gone: " .. tapped)
    t.check(not item:isSelected(), "the item let go of the press")
    t.check(layerTouches == 1, "the layer's touches after turning them on again: " .. layerTouches)
    t.done()
end)
