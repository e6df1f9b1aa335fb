-- Tovarn demo: a scene with the ship sprite, a label, an action and a touch
-- response, and a connection to the game server when settings.lua names one.
-- Each part uses its binding only when it is there.

function __G__TRACKBACK__(msg)
    release_print("----------------------------------------")
    release_print("LUA ERROR: " .. tostring(msg))
    release_print(debug.traceback())
    release_print("----------------------------------------")
    return msg
end

local settings = require("settings")

local EVENT_TOUCH_BEGAN = 40
local EVENT_TOUCH_ENDED = 42

local demo = {}

function demo.log(...)
    release_print("tovarn:", ...)
end

function demo.setStatus(text)
    demo.status = text
    if demo.label and demo.label.setString then
        demo.label:setString(text)
    end
    demo.log(text)
end

-- The label, when labels are bound (system font first, then TrueType).
function demo.makeLabel(text, x, y)
    if not kt.Label then
        return nil
    end
    local label
    if kt.Label.createWithSystemFont then
        label = kt.Label:createWithSystemFont(text, "DejaVu Sans", 24)
    elseif kt.Label.create then
        label = kt.Label:create()
        if label and label.setString then
            label:setString(text)
        end
    end
    if label then
        label:setPosition({x = x, y = y})
    end
    return label
end

-- The ship sprite with a repeating move, when sprites and actions are bound.
function demo.makeShip(x, y, reach)
    if not kt.Sprite then
        return nil
    end
    local ship = kt.Sprite:create("ship.png")
    if not ship then
        return nil
    end
    ship:setPosition({x = x, y = y})
    ship:setScale(2)
    if kt.MoveBy and kt.Sequence and kt.RepeatForever then
        local right = kt.MoveBy:create(1.0, {x = reach, y = 0})
        local left = kt.MoveBy:create(1.0, {x = -reach, y = 0})
        ship:runAction(kt.RepeatForever:create(kt.Sequence:create(right, left)))
    elseif kt.RotateBy and kt.RepeatForever then
        ship:runAction(kt.RepeatForever:create(kt.RotateBy:create(2.0, 360)))
    end
    return ship
end

-- A touch turns the ship and says where it landed.
function demo.listenToTouches(scene, ship)
    local Listener = kt.EventListenerTouchOneByOne
    if not (Listener and Listener.create and scene.getEventDispatcher) then
        return
    end
    local listener = Listener:create()
    listener:registerScriptHandler(function(touch)
        return true
    end, EVENT_TOUCH_BEGAN)
    listener:registerScriptHandler(function(touch)
        local where = touch.getLocation and touch:getLocation() or {x = 0, y = 0}
        demo.setStatus(string.format("touch at %d, %d", where.x, where.y))
        if ship and ship.setRotation then
            ship:setRotation((ship:getRotation() + 45) % 360)
        end
    end, EVENT_TOUCH_ENDED)
    scene:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, scene)
end

-- The game server: a hello message once connected, replies shown on the label.
function demo.connect()
    local server = settings.server or {}
    if not server.host or server.host == "" then
        return
    end
    if not (SocketMsgService and SocketMsgService.getInstance) then
        demo.log("no socket message service in this build; not connecting")
        return
    end
    local service = SocketMsgService:getInstance()
    -- Every reply: its message id, then its text, which is shown.
    UtilityTools:getInstance():registerRevMessageScriptHandler(function(message)
        message:readShort()
        demo.setStatus("server: " .. message:readString())
    end)
    service:registerNetBrokenScriptHandler(function(reason)
        demo.setStatus("connection broken (" .. tostring(reason) .. ")")
    end)
    service:connectServerDomain(server.host, server.port)
    local hello = service:getBaseMessage(settings.helloMessageId)
    hello:writeString("tovarn demo")
    service:sendMessage(hello)
    demo.setStatus("connecting to " .. server.host .. ":" .. tostring(server.port))
end

function demo.run()
    if not (kt and kt.Director and kt.Scene) then
        demo.log("the director is not bound in this build; no scene to show")
        demo.connect()
        return
    end
    local director = kt.Director:getInstance()
    local size = director.getWinSize and director:getWinSize() or {width = 960, height = 640}
    local scene = kt.Scene:create()
    if kt.LayerColor then
        scene:addChild(kt.LayerColor:create({r = 24, g = 32, b = 56, a = 255}))
    end
    local ship = demo.makeShip(size.width / 2, size.height / 2, size.width / 4)
    if ship then
        scene:addChild(ship)
    end
    demo.label = demo.makeLabel("Tovarn", size.width / 2, size.height - 40)
    if demo.label then
        scene:addChild(demo.label)
    end
    demo.listenToTouches(scene, ship)
    if director:getRunningScene() then
        director:replaceScene(scene)
    else
        director:runWithScene(scene)
    end
    demo.connect()
end

function applicationDidEnterBackground()
    demo.log("entered the background")
end

function applicationWillEnterForeground()
    demo.log("back in the foreground")
end

demo.run()
