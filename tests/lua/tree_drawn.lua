-- frames: 60
-- size: 64 48

-- Nodes that leave a tree while commands for it wait to be drawn stay alive
-- until the frame is drawn: a layout's background image removed or replaced,
-- a nine-slice sprite's pieces rebuilt, and a camera removed while the scene
-- renders. Each change is made after a render texture visited the node, and
-- from a draw handler drawn before it. The same for what a script draws
-- outside the tree and lets go of.
local t = require("testlib")
if not t.has("kt.GLNode", "kt.RenderTexture", "ktui.Layout", "ktui.Scale9Sprite") then
    t.skip("needs the GL node, render texture and ui tables")
    return
end

local director, scene = t.runScene()
local image = "res/ship.png"

-- {what, make the node, change it}
local changes = {
    {"a layout's background image removed", function()
        local layout = ktui.Layout:create()
        layout:setContentSize({width = 30, height = 20})
        layout:setBackGroundImage(image)
        return layout
    end, function(layout) layout:removeBackGroundImage() end},
    {"a layout's nine-slice background image replaced", function()
        local layout = ktui.Layout:create()
        layout:setContentSize({width = 30, height = 20})
        layout:setBackGroundImageScale9Enabled(true)
        layout:setBackGroundImage(image)
        return layout
    end, function(layout) layout:setBackGroundImage("res/extensions/KTControlColourPickerSpriteSheet.png") end},
    {"a nine-slice sprite's pieces dropped", function()
        local sprite = ktui.Scale9Sprite:create(image)
        sprite:setContentSize({width = 40, height = 30})
        return sprite
    end, function(sprite) sprite:setScale9Enabled(false) end},
    {"a nine-slice sprite's pieces rebuilt", function()
        local sprite = ktui.Scale9Sprite:create(image)
        sprite:setContentSize({width = 40, height = 30})
        return sprite
    end, function(sprite)
        sprite:updateWithSprite(kt.Sprite:create(image), {x = 0, y = 0, width = 8, height = 8}, false,
                                {x = 2, y = 2, width = 4, height = 4})
    end},
}

local cases = {}
for _, change in ipairs(changes) do
    cases[#cases + 1] = {change[1] .. " after a render texture's visit", function()
        local node = change[2]()
        scene:addChild(node)
        return function()
            local texture = kt.RenderTexture:create(32, 32)
            texture:beginWithClear(0, 0, 0, 1)
            node:visit()
            texture:endToLua()
            change[3](node)
        end
    end}
    cases[#cases + 1] = {change[1] .. " from a draw handler", function()
        local node = change[2]()
        local drawer = kt.GLNode:create()
        local armed = false
        drawer:registerScriptDrawHandler(function()
            if not armed then return end
            armed = false
            change[3](node)
        end)
        scene:addChild(node, 1)
        scene:addChild(drawer, 0)
        return function() armed = true end
    end}
end

-- What is drawn outside the tree, held by the script alone, let go of before
-- the frame is drawn: a render texture's own commands, a node it visited.
cases[#cases + 1] = {"a render texture outside the tree let go after its begin", function()
    local texture = kt.RenderTexture:create(16, 16)
    texture:retain()
    return function()
        texture:beginWithClear(0, 0, 0, 1)
        texture:endToLua()
        texture:release()
    end
end}
cases[#cases + 1] = {"a node outside the tree let go after a render texture's visit", function()
    local node = kt.Sprite:create(image)
    node:retain()
    return function()
        local texture = kt.RenderTexture:create(16, 16)
        texture:beginWithClear(0, 0, 0, 1)
        node:visit()
        texture:endToLua()
        node:release()
    end
end}

-- A second camera, drawn after the default one, removed by a handler drawn
-- through the default camera.
cases[#cases + 1] = {"a camera removed from a draw handler", function()
    local camera = kt.Camera:create()
    camera:setCameraFlag(2)
    camera:setDepth(1)
    scene:addChild(camera)
    local drawer = kt.GLNode:create()
    local armed = false
    drawer:registerScriptDrawHandler(function()
        if not armed then return end
        armed = false
        camera:removeFromParent()
    end)
    scene:addChild(drawer)
    return function() armed = true end
end}

-- One case every four frames: built, then changed two frames later (or armed
-- to change in the next draw), once the autorelease pool let go of what was made.
local frame, pending = 0, nil
local entry
entry = director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    local number, step = math.floor(frame / 4), frame % 4
    if number > #cases then
        director:getScheduler():unscheduleScriptEntry(entry)
        t.done()
    elseif number == 0 then
        return
    elseif step == 0 then
        for _, child in ipairs(scene:getChildren()) do
            if child ~= scene:getDefaultCamera() then child:removeFromParent() end
        end
        pending = cases[number][2]()
    elseif step == 2 and pending then
        pending()
        pending = nil
    end
end, 0, false)
