-- frames: 14
-- size: 64 48

-- A node let go of by a handler inside one of its own calls, with nothing
-- else holding it: the call ends on the node it began on. A list view's
-- refresh moves its container and the scroll handler removes the view; a
-- child's removal (a RemoveSelf action) runs the child's exit, which removes
-- the layout it is leaving. And a list view whose layout, done in its own
-- visit, has the handler remove it before anything else was drawn.
local t = require("testlib")

local director, scene = t.runScene()

local list = ktui.ListView:create()
list:setContentSize({width = 40, height = 30})
list:setDirection(1)
local moved, armed = 0, false
list:addScrollViewEventListener(function()
    if not armed then return end
    armed = false
    moved = moved + 1
    list:removeFromParent()
end)
scene:addChild(list)

local layout = ktui.Layout:create()
local child = kt.Node:create()
local exits = 0
child:registerScriptHandler(function(event)
    if event ~= "exit" then return end
    exits = exits + 1
    layout:removeFromParent()
end)
layout:addChild(child)
scene:addChild(layout)

local drawn = ktui.ListView:create()
drawn:setContentSize({width = 40, height = 30})
drawn:setDirection(1)
local drawnMoves, drawnArmed = 0, false
drawn:addScrollViewEventListener(function()
    if not drawnArmed then return end
    drawnArmed = false
    drawnMoves = drawnMoves + 1
    drawn:removeFromParent()
end)

scene:addChild(drawn)
t.afterFrames(6, function()
    local item = ktui.Layout:create()
    item:setContentSize({width = 40, height = 80})
    drawn:pushBackCustomItem(item)
    drawnArmed = true
end)

t.afterFrames(2, function()
    local item = ktui.Layout:create()
    item:setContentSize({width = 40, height = 80})
    list:pushBackCustomItem(item)
    armed = true
    list:refreshView()
    child:runAction(kt.Sequence:create(kt.DelayTime:create(0.05), kt.RemoveSelf:create()))
end)

t.afterFrames(10, function()
    t.check(moved >= 1, "the list view's handler ran: " .. moved)
    t.check(exits == 1, "the child's exit ran once: " .. exits)
    t.check(drawnMoves == 1, "the drawn list view's handler ran: " .. drawnMoves)
    t.check(scene:getChildrenCount() == 1, "only the camera is left: " .. scene:getChildrenCount())
    t.done()
end)
