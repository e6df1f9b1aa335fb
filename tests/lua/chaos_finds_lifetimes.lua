-- frames: 14
-- size: 64 48
-- A touch offered through both cameras of a second scene.
-- input: 0.2 touch_began 1 32 24
-- input: 0.25 touch_ended 1 32 24

-- Call sequences the chaos test found objects used after they went, each run
-- on its own: a scene's default camera a script took away, cameras a touch
-- handler removes, scroll views' inner containers and bars taken from their
-- protected children, menu items' labels and images and an edit box's labels
-- taken from their children.
local t = require("testlib")

local director, scene = t.runScene()

-- The default camera, held only by an action once out of the scene, goes
-- when the action ends: the scene and the camera class no longer give it.
local camera = scene:getDefaultCamera()
camera:runAction(kt.DelayTime:create(0))
camera:removeFromParent(false)
director:getActionManager():resumeTarget(camera)
camera = nil

-- Scroll views hold their inner container and scroll bars: taken from their
-- protected children and collected, they still hold and move children.
local scrollers = {}
for _, name in ipairs({"ScrollView", "ListView"}) do
    local view = ktui[name]:create()
    view:setContentSize({width = 40, height = 30})
    view:setDirection(3)
    scene:addChild(view)
    view:removeAllProtectedChildrenWithCleanup(true)
    scrollers[#scrollers + 1] = {name, view}
end
collectgarbage()
collectgarbage()

-- Menu items whose label or images a script took from their children, and
-- that went, no longer reach them.
local items = {kt.MenuItemFont:create("font"), kt.MenuItemLabel:create(kt.Label:create()),
               kt.MenuItemSprite:create(kt.Sprite:create("res/ship.png"), kt.Sprite:create("res/ship.png"),
                                        kt.Sprite:create("res/ship.png"))}
-- An edit box holds its text labels.
local box = ktui.EditBox:create({width = 20, height = 10}, "res/ship.png")
items[#items + 1] = box
for _, item in ipairs(items) do
    scene:addChild(item)
    item:removeAllChildren()
end
collectgarbage()
collectgarbage()
local function useItems()
    box:setText("typed")
    box:setPlaceHolder("p")
    box:setFontName("Arial")
    box:setPlaceholderFontSize(12)
    box:setContentSize({width = 30, height = 10})
    t.check(box:getText() == "typed", "the edit box's text after its labels went")
    for i = 1, 3 do
        local item = items[i]
        item:selected()
        item:unselected()
        item:setEnabled(false)
        item:setEnabled(true)
    end
    items[1]:setFontNameObj("Arial")
    items[1]:setFontSizeObj(20)
    items[2]:setString("x")
    t.check(items[2]:getLabel() == nil and items[3]:getNormalImage() == nil, "the items' parts are gone")
    items[3]:setNormalImage(kt.Sprite:create("res/ship.png"))
    items[3]:setDisabledImage(nil)
end

local function use(name, view)
    view:addChild(ktui.Layout:create())
    t.check(view:getChildrenCount() >= 1, name .. " holds children after its container went")
    t.check(view:getInnerContainer() ~= nil, name .. "'s container is still there")
    view:setInnerContainerSize({width = 80, height = 90})
    view:jumpToBottomRight()
    view:scrollToTop(0, false)
    view:setScrollBarWidth(4)
    t.check(view:getScrollBarWidth() >= 0, name .. "'s bar width")
    view:setScrollBarAutoHideEnabled(false)
    view:setDirection(1)
end
for _, s in ipairs(scrollers) do use(s[1], s[2]) end

t.afterFrames(2, function()
    useItems()
    t.check(scene:getDefaultCamera() == nil, "the scene's default camera is gone")
    t.check(kt.Camera:getDefaultCamera() == nil, "the running scene has no default camera")
    for _, s in ipairs(scrollers) do
        use(s[1], s[2])
        s[2]:removeFromParent()
    end
    -- A touch handler that removes every camera of the scene while the
    -- touch is offered through the first of them, and passes it on.
    local touched = kt.Scene:create()
    touched:addChild(kt.Camera:create())
    director:replaceScene(touched)
    local offers = 0
    local listener = kt.EventListenerTouchOneByOne:create()
    listener:registerScriptHandler(function()
        offers = offers + 1
        for _, node in ipairs(touched:getChildren()) do
            if tolua.type(node) == "kt.Camera" then node:removeFromParent() end
        end
        return false
    end, 40)
    touched:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, touched)
    t.afterFrames(8, function()
        t.check(offers >= 1, "the touch reached the handler")
        t.done()
    end)
end)
