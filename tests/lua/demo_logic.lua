-- frames: 2
-- size: 64 48
-- The demo runs here against stand-in engine and game tables, so nothing is
-- drawn by it: the frame stays the clear colour.
-- pixel: 32 24 0 0 0 4

-- The shipped demo's logic: the scene it builds, its touch response, its
-- server connection and the replies it shows, and its lifecycle functions.
local t = require("testlib")

local function class(methods)
    methods.__index = methods
    return methods
end

local Node = class({})
function Node.new(kind)
    return setmetatable({kind = kind, children = {}, actions = {}, rotation = 0}, Node)
end
function Node:setPosition(p) self.position = p end
function Node:setScale(s) self.scale = s end
function Node:addChild(child) table.insert(self.children, child) end
function Node:runAction(action) table.insert(self.actions, action) end
function Node:setString(text) self.text = text end
function Node:getRotation() return self.rotation end
function Node:setRotation(r) self.rotation = r end

local dispatcher = {listeners = {}}
function dispatcher:addEventListenerWithSceneGraphPriority(listener, node)
    table.insert(self.listeners, {listener = listener, node = node})
end
function Node:getEventDispatcher() return dispatcher end

local director = {}
function director:getWinSize() return {width = 200, height = 100} end
function director:getRunningScene() return self.scene end
function director:runWithScene(scene) self.scene = scene end
function director:replaceScene(scene) self.scene = scene end

local function action(kind)
    return {create = function(_, ...) return {kind = kind, args = {...}} end}
end

local listener = {handlers = {}}
function listener:registerScriptHandler(fn, kind) self.handlers[kind] = fn end

local stand_in = {
    Director = {getInstance = function() return director end},
    Scene = {create = function() return Node.new("scene") end},
    Sprite = {create = function(_, file) local s = Node.new("sprite") s.file = file return s end},
    Label = {createWithSystemFont = function(_, text, font, size)
        local l = Node.new("label") l.text, l.font, l.size = text, font, size return l
    end},
    MoveBy = action("MoveBy"),
    Sequence = action("Sequence"),
    RepeatForever = action("RepeatForever"),
    EventListenerTouchOneByOne = {create = function() return listener end},
}

local sent, connected = {}, nil
local service = {}
function service:connectServerDomain(host, port) connected = {host, port} end
function service:getBaseMessage(id)
    local message = {id = id, fields = {}}
    function message:writeString(s) table.insert(self.fields, s) end
    return message
end
function service:sendMessage(message) table.insert(sent, message) end
function service:registerNetBrokenScriptHandler(fn) self.netBroken = fn end
local tools = {}
function tools:registerRevMessageScriptHandler(fn) self.received = fn end

local real = {kt = kt, SocketMsgService = SocketMsgService, UtilityTools = UtilityTools}
kt = stand_in
SocketMsgService = {getInstance = function() return service end}
UtilityTools = {getInstance = function() return tools end}
package.loaded.settings = {server = {host = "127.0.0.1", port = 7000}, helloMessageId = 3}

local ok, err = pcall(require, "main")
kt, SocketMsgService, UtilityTools = real.kt, real.SocketMsgService, real.UtilityTools
t.check(ok, "main.lua ran: " .. tostring(err))

local scene = director.scene
if t.check(scene ~= nil, "a scene runs") then
    local ship, label
    for _, child in ipairs(scene.children) do
        if child.kind == "sprite" then ship = child end
        if child.kind == "label" then label = child end
    end
    t.check(ship and ship.file == "ship.png", "the ship sprite")
    t.check(ship and ship.position.x == 100 and ship.position.y == 50, "the ship at the centre")
    t.check(ship and #ship.actions == 1 and ship.actions[1].kind == "RepeatForever", "the ship's action")
    t.check(label ~= nil, "the label")

    local began, ended = listener.handlers[40], listener.handlers[42]
    t.check(#dispatcher.listeners == 1 and dispatcher.listeners[1].node == scene, "a touch listener")
    t.check(began and began({}) == true, "touches are claimed")
    if ended then
        ended({getLocation = function() return {x = 10, y = 20} end})
        t.check(label.text == "touch at 10, 20", "the touch is shown: " .. tostring(label.text))
        t.check(ship.rotation == 45, "the ship turns")
    end

    t.check(connected and connected[1] == "127.0.0.1" and connected[2] == 7000, "connected")
    t.check(#sent == 1 and sent[1].id == 3 and sent[1].fields[1] == "tovarn demo", "the hello")
    if tools.received then
        tools.received({readShort = function() return 7 end, readString = function() return "welcome" end})
        t.check(label.text == "server: welcome", "the reply is shown")
    end
    if service.netBroken then
        service.netBroken(5)
        t.check(label.text == "connection broken (5)", "a broken connection is shown")
    end
end
t.check(type(applicationDidEnterBackground) == "function", "the background function")
t.check(type(applicationWillEnterForeground) == "function", "the foreground function")
t.done()
