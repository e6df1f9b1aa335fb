-- log: Need a definition of <getAction> for ActionFrame
-- frames: 12
-- The legacy UI action tables: key frames of each kind and their actions
-- (a rotation relative to a previous rotation frame, and as an absolute turn
-- for any other previous frame), easing parameters with non-numbers
-- skipped, a named action object, and the shared store, which starts empty
-- again after destroyInstance.
local t = require("testlib")
if not t.has("kts.ActionFrame", "kts.ActionRotationFrame", "kts.ActionFadeFrame", "kts.ActionObject",
             "kts.ActionManagerEx", "kts.ActionTintFrame", "kts.ActionMoveFrame", "kts.ActionScaleFrame",
             "kt.Director", "kt.Scene") then
    t.skip("needs the UI action tables")
    return
end

local function rotation(angle) return kts.ActionRotationFrame:new():setRotation(angle) end
local move = kts.ActionMoveFrame:new():setPosition({x = 3, y = 4})
local typeOf = function(v) return tolua.type(v) end

t.values("frames", {
    {"a plain frame makes no action", function() return kts.ActionFrame:new():getAction(1) end, nil},
    {"move", function() return typeOf(move:getAction(0.5)) end, "kt.MoveTo"},
    {"move position", function() return move:getPosition().y end, 4},
    {"move kind", function() return move:getFrameType() end, 0},
    {"scale", function() return kts.ActionScaleFrame:new():setScaleX(2):getScaleX() end, 2},
    {"scale action", function() return typeOf(kts.ActionScaleFrame:new():getAction(1)) end, "kt.ScaleTo"},
    {"scale kind", function() return kts.ActionScaleFrame:new():getFrameType() end, 1},
    {"rotation kind", function() return rotation(0):getFrameType() end, 2},
    {"tint", function() return kts.ActionTintFrame:new():setColor({r = 1, g = 2, b = 3}):getColor().g end, 2},
    {"tint action", function() return typeOf(kts.ActionTintFrame:new():getAction(1)) end, "kt.TintTo"},
    {"fade", function() return kts.ActionFadeFrame:new():setOpacity(7):getOpacity() end, 7},
    {"fade action", function() return typeOf(kts.ActionFadeFrame:new():getAction(1)) end, "kt.FadeTo"},
    {"index", function() return move:setFrameIndex(5):getFrameIndex() end, 5},
    {"easing type", function() return move:setEasingType(3):getEasingType() end, 3},
    {"rotation after a rotation frame turns by", function() return typeOf(rotation(90):getAction(1, rotation(30))) end,
     "kt.RotateBy"},
    {"rotation after nil turns to", function() return typeOf(rotation(90):getAction(1, nil)) end, "kt.RotateTo"},
    {"rotation after a move frame turns to", function() return typeOf(rotation(90):getAction(1, move)) end,
     "kt.RotateTo"},
    {"rotation after a plain frame turns to", function() return typeOf(rotation(90):getAction(1, kts.ActionFrame:new()))
     end, "kt.RotateTo"},
    {"a move frame through the base's two-argument entry",
     function() return typeOf(kts.ActionFrame.getAction(kts.ActionMoveFrame:new(), 1, rotation(0))) end, "kt.MoveTo"},
})

-- The custom curve needs four numbers: strings are skipped, not read as 0.
local curved = kts.ActionMoveFrame:new():setEasingType(-1)
t.values("easing parameters", {
    {"three numbers and a string: linear",
     function() return typeOf(curved:setEasingParameter({0, "a", 0, 1}):getAction(1)) end, "kt.MoveTo"},
    {"four numbers and strings: the curve",
     function() return typeOf(curved:setEasingParameter({0, "a", 0, 1, "b", 1}):getAction(1)) end,
     "kt.EaseBezierAction"},
})

local object = kts.ActionObject:new()
local manager = kts.ActionManagerEx:getInstance()
t.values("action object and store", {
    {"name", function() return object:setName("walk"):getName() end, "walk"},
    {"loop", function() return object:setLoop(true):getLoop() end, true},
    {"unit time", function() return math.abs(object:setUnitTime(0.2):getUnitTime() - 0.2) < 1e-6 end, true},
    {"nil node is no change", function() return rawequal(object:addActionNode(nil), object) end, true},
    {"removing nil", function() return rawequal(object:removeActionNode(nil), object) end, true},
    {"play without a callback", function() return rawequal(object:play(nil), object) end, true},
    {"stops", function() return object:stop():isPlaying() end, false},
    {"the store", function() return typeOf(manager) end, "kts.ActionManagerEx"},
    {"the store has no new", function() return rawget(debug.getregistry()["kts.ActionManagerEx"], "new") end, nil},
    {"no such action", function() return manager:getActionByName("ui/hud.json", "walk") end, nil},
    {"nothing to play", function() return manager:playActionByName("ui/hud.json", "walk") end, nil},
    {"nothing to stop", function() return manager:stopActionByName("hud.json", "walk") end, nil},
    {"destroyInstance returns the class table",
     function() return rawequal(kts.ActionManagerEx:destroyInstance(), kts.ActionManagerEx) end, true},
    {"a new store is empty",
     function() return kts.ActionManagerEx:getInstance():getActionByName("hud.json", "walk") end, nil},
})

t.errors("UI action errors", {
    {"a move frame has no two-argument form", function() move:getAction(1, move) end,
     string.format(t.MEMBER, "kts.ActionMoveFrame:getAction", 2, 1)},
    {"the base's getAction without a duration", function() kts.ActionFrame:new():getAction() end,
     string.format(t.MEMBER, "kts.ActionFrame:getAction", 0, 1)},
    {"a rotation with a number as previous frame", function() rotation(0):getAction(1, 2) end,
     string.format(t.MEMBER, "kts.ActionRotationFrame:getAction", 2, 1)},
    {"easing parameters need a table", function() move:setEasingParameter(5) end,
     string.format(t.INVALID, "lua_kite_studio_ActionFrame_setEasingParameter")},
    {"an object is no action node", function() object:addActionNode(object) end,
     string.format(t.INVALID, "lua_kite_studio_ActionObject_addActionNode")},
    {"play with two", function() object:play(nil, nil) end, string.format(t.MEMBER, "kts.ActionObject:play", 2, 0)},
    {"a store value kept over destroyInstance", function() manager:getActionByName("a", "b") end,
     "invalid 'self' in function 'lua_kite_studio_ActionManagerEx_getActionByName'"},
    {"playActionByName with one", function() kts.ActionManagerEx:getInstance():playActionByName("a") end,
     string.format(t.MEMBER, "kts.ActionManagerEx:playActionByName", 1, 2)},
    {"a constructor with an argument", function() kts.ActionTintFrame:new(1) end,
     string.format(t.MEMBER, "kts.ActionTintFrame:ActionTintFrame", 1, 0)},
})

-- A relative turn on a running node: from 10 by 90 - 30.
local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)
local node = kt.Node:create()
scene:addChild(node)
node:setRotation(10)
node:runAction(rotation(90):getAction(0.1, rotation(30)))
t.afterFrames(8, function()
    t.check(math.abs(node:getRotation() - 70) < 1e-3, "the turn ends at 70, got " .. node:getRotation())
    t.done()
end)
