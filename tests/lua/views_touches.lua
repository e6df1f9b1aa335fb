-- frames: 60
-- size: 64 48
-- A tap on the table view's top cell.
-- input: 0.1 touch_began 1 32 8
-- input: 0.15 touch_ended 1 32 8
-- A drag down the extension scroll view, released to glide.
-- input: 0.4 touch_began 2 32 4
-- input: 0.45 touch_moved 2 32 14
-- input: 0.5 touch_moved 2 32 24
-- input: 0.55 touch_moved 2 32 34
-- input: 0.6 touch_ended 2 32 34
-- A press on the button, moved and released.
-- input: 1.0 touch_began 3 32 24
-- input: 1.05 touch_moved 3 33 24
-- input: 1.1 touch_moved 3 34 24
-- input: 1.15 touch_ended 3 34 24
-- The same on a button whose press moves it into a scene that replaces its own.
-- input: 1.4 touch_began 4 32 24
-- input: 1.5 touch_moved 4 33 24
-- input: 1.55 touch_ended 4 33 24

-- Touch handlers that take away what the touch's later steps use: a table
-- view's cell-touched handler removes the view, an extension scroll view's
-- scroll handler removes it while it glides, and a button's press handler
-- takes away the camera the press was hit through: removes it, or replaces
-- the scene it belongs to (the press's moves then hit nothing, and its
-- release is a cancel).
local t = require("testlib")
if not t.has("kt.TableView", "kt.ScrollView", "ktui.Button", "kt.Camera") then
    t.skip("needs the view tables")
    return
end

local director, scene = t.runScene()
local heard = {}
local function log(...) heard[#heard + 1] = table.concat({...}, ",") end

-- 0.1 s: three 64 x 16 cells, the first at the top.
local tv = kt.TableView:create({width = 64, height = 48})
tv:registerScriptHandler(function() return 3 end, 8)
tv:registerScriptHandler(function() return 64, 16 end, 6)
tv:registerScriptHandler(function(view) return view:dequeueCell() or kt.TableViewCell:create() end, 7)
tv:setVerticalFillOrder(0)
tv:setDelegate()
tv:registerScriptHandler(function(view, cell)
    log("touched", cell:getIdx())
    view:removeFromParent()
end, 2)
scene:addChild(tv)
tv:reloadData()
tv = nil

-- 0.4 s: the scroll view, once the table went; its glide removes it.
local gliding = false
t.afterFrames(8, function()
    t.check(#scene:getChildren() == 1, "the tapped table view is gone")
    local sv = kt.ScrollView:create({width = 64, height = 48})
    sv:setContentSize({width = 64, height = 1000})
    sv:setDelegate()
    sv:registerScriptHandler(function()
        if not gliding then return end
        gliding = false
        log("glide")
        sv:removeFromParent()
    end, 0)
    scene:addChild(sv)
end)
-- Set once the finger is up (0.6 s).
t.afterFrames(20, function() gliding = true end)

-- A button whose press handler runs press(button) once.
local function button(name, press)
    local b = ktui.Button:create("res/ship.png")
    b:setPosition({x = 32, y = 24})
    b:addTouchEventListener(function(sender, code)
        log(name, code, tostring(sender:isHighlighted()))
        if code == 0 then press(sender) end
    end)
    return b
end

-- 1.0 s: a button seen through a camera of its own, which its press removes.
t.afterFrames(26, function()
    t.check(#scene:getChildren() == 1, "the gliding scroll view is gone")
    local camera = kt.Camera:create()
    scene:addChild(camera)
    scene:addChild(button("removed", function() camera:removeFromParent() end))
end)

-- 1.4 s: a button whose press moves it into a new scene that replaces its own.
t.afterFrames(38, function()
    scene:removeAllChildren()
    scene:addChild(button("switched", function(b)
        local next = kt.Scene:create()
        b:retain()
        b:removeFromParent()
        next:addChild(b)
        b:release()
        director:replaceScene(next)
    end))
end)

t.afterFrames(56, function()
    local got = table.concat(heard, " ")
    t.check(got == "touched,0 glide removed,0,true removed,1,false removed,1,false removed,3,false" ..
                   " switched,0,true switched,1,false switched,3,false",
            "the touches' handlers: " .. got)
    t.done()
end)
