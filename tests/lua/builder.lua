-- fixtures: layouts
-- frames: 40
-- The builder from scripts: a document read through the proxy builds its tree
-- and runs its auto-play sequence; node type names; Lua functions on a menu
-- item (tag, item) and on a control's selected events (control, events), one
-- replacing the other and functions nothing takes released at once; the
-- reader's load and the manager's keyframe call functions, which refuse
-- values of other classes; the generated tables' nil-only types.
local t = require("testlib")
if not t.has("kt.KTBProxy", "kt.KTBReader", "kt.KTBAnimationManager", "kt.Director", "kt.Scene", "kt.CallFunc",
             "kt.LayerGradient", "kt.LayerColor", "kt.Menu", "kt.MenuItemToggle", "ktui.Scale9Sprite") then
    t.skip("needs the builder, node and menu tables")
    return
end

local functionCount = t.functionCount
local typeOf = function(v) return tolua.type(v) end

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)
local proxy = kt.KTBProxy:create()
scene:addChild(proxy)
local reader = proxy:createKTBReader()
local root = proxy:readKTBFromFile("layouts/ui.ktbi", reader)
scene:addChild(root)
local item, button, sprite = root:getChildren()[1], root:getChildren()[2], root:getChildren()[3]
local manager = reader:getActionManager()
-- Every tree read joins the scene: its auto-play actions end with the scene
-- (paused actions of a node outside it would hold the node to the end).
local function placed(node)
    if node then scene:addChild(node) end
    return node
end

-- reader:load(123) reads "123.ktbi": a copy of the document beside the fixtures.
local fu = kt.FileUtils:getInstance()
local source = assert(io.open(fu:fullPathForFilename("layouts/ui.ktbi"), "rb"))
local copy = assert(io.open(fu:getWritablePath() .. "123.ktbi", "wb"))
copy:write(source:read("*a"))
source:close()
copy:close()

t.values("document", {
    {"a proxy on kt.Layer", function() return proxy.addChild ~= nil and typeOf(proxy) end, "kt.KTBProxy"},
    {"the proxy is no cast name", function() return tolua.cast(proxy, "KTBProxy") end, nil},
    {"a reader", function() return typeOf(reader) end, "kt.KTBReader"},
    {"the root", function() return typeOf(root) end, "kt.Layer"},
    {"the item", function() return typeOf(item) end, "kt.MenuItemImage"},
    {"the button", function() return typeOf(button) end, "kt.ControlButton"},
    {"the sprite", function() return typeOf(sprite) end, "kt.Sprite"},
    {"its manager", function() return typeOf(manager) end, "kt.KTBAnimationManager"},
    {"auto-play runs", function() return manager:getRunningSequenceName() end, "slide"},
    {"sequence id", function() return manager:getSequenceId("slide") end, 0},
    {"no such sequence", function() return manager:getSequenceId("none") end, -1},
    {"duration", function() return manager:getSequenceDuration("slide") end, 1},
    {"sequences never reach scripts", function() return #manager:getSequences() end, 0},
    {"its root", function() return rawequal(manager:getRootNode(), root) end, true},
    {"an empty name", function() return proxy:readKTBFromFile("", reader) end, nil},
    {"no reader", function() return proxy:readKTBFromFile("layouts/ui.ktbi", nil) end, nil},
    {"without owner", function() return typeOf(placed(proxy:readKTBFromFile("layouts/ui.ktbi", reader, false))) end,
     "kt.Layer"},
    {"load of a number", function() return typeOf(placed(reader:load(123))) end, "kt.Layer"},
    {"load with owner", function() return typeOf(placed(reader:load("layouts/ui", proxy))) end, "kt.Layer"},
    {"load with a size", function() return typeOf(placed(reader:load("layouts/ui", nil, {width = 10, height = 10}))) end,
     "kt.Layer"},
    {"load of a table gives no value", function() return select("#", reader:load({})) end, 0},
    {"load with a bad size gives no value", function() return select("#", reader:load("layouts/ui", nil, 5)) end, 0},
    {"a missing document", function() return reader:load("layouts/none") end, nil},
})

t.values("node type names", {
    {"layer", function() return proxy:getNodeTypeName(root) end, "kt.Layer"},
    {"menu item image", function() return proxy:getNodeTypeName(item) end, "kt.MenuItemImage"},
    {"control button", function() return proxy:getNodeTypeName(button) end, "kt.ControlButton"},
    {"sprite", function() return proxy:getNodeTypeName(sprite) end, "kt.Sprite"},
    {"gradient", function() return proxy:getNodeTypeName(kt.LayerGradient:create()) end, "kt.LayerGradient"},
    {"colour layer", function() return proxy:getNodeTypeName(kt.LayerColor:create()) end, "kt.LayerColor"},
    {"nine-slice sprite", function() return proxy:getNodeTypeName(ktui.Scale9Sprite:create()) end,
     "ktui.Scale9Sprite"},
    {"menu", function() return proxy:getNodeTypeName(kt.Menu:create()) end, "kt.Menu"},
    {"toggle", function() return proxy:getNodeTypeName(kt.MenuItemToggle:create(kt.MenuItemImage:create())) end,
     "kt.MenuItemToggle"},
    {"plain node", function() return proxy:getNodeTypeName(kt.Node:create()) end, "No Support"},
    {"nil", function() return proxy:getNodeTypeName(nil) end, nil},
})

-- Handlers: each case returns what the function saw.
local got
local function record(...) got = {...} end
local base = functionCount()
item:setTag(7)
t.values("callbacks", {
    {"setCallback returns nothing", function() return select("#", proxy:setCallback(item, record)) end, 0},
    {"a tap gives the tag", function() got = nil; item:activate(); return got[1] end, 7},
    {"and the item", function() return rawequal(got[2], item) end, true},
    {"bits 0 on an item still record", function() proxy:setCallback(item, record, 0); return functionCount() end,
     base + 1},
    {"bits 0 on a control keep nothing", function() proxy:setCallback(button, record, 0); return functionCount() end,
     base + 1},
    {"a plain node keeps nothing", function() proxy:setCallback(kt.Node:create(), record); return functionCount() end,
     base + 1},
    {"a control event", function()
        proxy:setCallback(button, function(...) got = {"first", ...} end, 1 + 256)
        got = nil
        button:sendActionsForControlEvents(256)
        return got[1] == "first" and rawequal(got[2], button) and got[3]
    end, 256},
    {"one function under both kinds", functionCount, base + 2},
    {"a second call replaces it on both, releasing it", function()
        proxy:setCallback(button, record, 1 + 256)
        return functionCount()
    end, base + 2},
    {"the second function gets the events", function()
        got = nil
        button:sendActionsForControlEvents(1)
        return got[2]
    end, 1},
    {"bit 0 is the default", function()
        proxy:setCallback(button, function(...) got = {"third", ...} end)
        got = nil
        button:sendActionsForControlEvents(1)
        return got[1]
    end, "third"},
    {"the other kind keeps its function", function()
        got = nil
        button:sendActionsForControlEvents(256)
        return rawequal(got[1], button)
    end, true},
    {"a keyframe call function", function()
        return select("#", manager:setCallFuncForLuaCallbackNamed(kt.CallFunc:create(function() end), "0:tick"))
    end, 0},
})

local fresh = kt.KTBAnimationManager:new()
local plain = kt.KTBReader:new()
t.values("generated tables", {
    {"debug returns the manager", function() return rawequal(fresh:debug(), fresh) end, true},
    {"nothing runs", function() return fresh:getRunningSequenceName() end, nil},
    {"root container size", function()
        return fresh:setRootContainerSize({width = 5, height = 6}):getContainerSize(nil).height
    end, 6},
    {"outlet names", function() return fresh:addDocumentOutletName("a"):getDocumentOutletNames()[1] end, "a"},
    {"a number as a name", function() return fresh:setDocumentControllerName(12):getDocumentControllerName() end,
     "12"},
    {"an empty sequence list", function() return #fresh:setSequences({}):getSequences() end, 0},
    {"a reader with no bytes reads no text", function() return plain:readUTF8() end, ""},
    {"a reader from a reader", function() return typeOf(kt.KTBReader:new(reader)) end, "kt.KTBReader"},
    {"root path", function() return plain:setKTBRootPath("ui/"):getKTBRootPath() end, "ui/"},
    {"action manager", function() return rawequal(plain:setActionManager(fresh):getActionManager(), fresh) end, true},
    {"owner outlets", function() return plain:addOwnerOutletName("x"):getOwnerOutletNames()[1] end, "x"},
    {"resolution scale is static", function() return rawequal(kt.KTBReader:setResolutionScale(1), kt.KTBReader) end,
     true},
})

local PROXY2 = "%s function of KTBProxy  has wrong number of arguments: %d, was expecting %d\n"
local LEAD = " %s has wrong number of arguments: %d, was expecting %d\n"
local NL = "%s has wrong number of arguments: %d, was expecting %d\n"
t.errors("builder errors", {
    {"create takes nothing", function() kt.KTBProxy:create(1) end,
     "kt.KTBProxy:create function of KTBProxy has wrong number of arguments: 1, was expecting 0\n"},
    {"createKTBReader takes nothing", function() proxy:createKTBReader(1) end,
     string.format(PROXY2, "kt.KTBProxy:createKTBReader", 1, 0)},
    {"readKTBFromFile with one", function() proxy:readKTBFromFile("a") end,
     string.format(PROXY2, "kt.KTBReader:readKTBFromFile", 1, 2)},
    {"readKTBFromFile with a layer as reader", function() proxy:readKTBFromFile("layouts/ui.ktbi", root) end,
     string.format(t.INVALID, "tolua_kite_KTBProxy_readKTBFromFile")},
    {"getNodeTypeName with nothing", function() proxy:getNodeTypeName() end,
     string.format(LEAD, "kt.KTBProxy:getNodeTypeName", 0, 1)},
    {"getNodeTypeName of a reader", function() proxy:getNodeTypeName(reader) end,
     string.format(t.INVALID, "tolua_kite_KTBProxy_getNodeTypeName")},
    {"setCallback with one", function() proxy:setCallback(item) end, string.format(LEAD, "kt.KTBProxy:setCallback", 1, 2)},
    {"setCallback on a number", function() proxy:setCallback(123, record) end,
     string.format(t.INVALID, "tolua_kite_KTBProxy_setCallback")},
    {"load with nothing", function() reader:load() end, string.format(NL, "kt.KTBReader:load", 0, 1)},
    {"load with a number as owner", function() reader:load("layouts/ui", 5) end,
     string.format(t.INVALID, "tolua_kite_KTBReader_load")},
    {"a call function of one", function() manager:setCallFuncForLuaCallbackNamed(kt.CallFunc:create(record)) end,
     string.format(NL, "kt.KTBAnimationManager:setCallFuncForLuaCallbackNamed", 1, 2)},
    {"a node is no call function", function() manager:setCallFuncForLuaCallbackNamed(root, "x") end,
     string.format(t.INVALID, "tolua_kite_KTBAnimationManager_setCallFuncForLuaCallbackNamed")},
    {"nil is no call function", function() manager:setCallFuncForLuaCallbackNamed(nil, "x") end,
     string.format(t.INVALID, "tolua_kite_KTBAnimationManager_setCallFuncForLuaCallbackNamed")},
    {"setRootNode with nothing", function() fresh:setRootNode() end,
     string.format(t.MEMBER, "kt.KTBAnimationManager:setRootNode", 0, 1)},
    {"setRootNode with a number", function() fresh:setRootNode(5) end,
     string.format(t.INVALID, "lua_kite_builder_KTBAnimationManager_setRootNode")},
    {"a channel cannot be nil", function() fresh:actionForSoundChannel(nil) end,
     string.format(t.INVALID, "lua_kite_builder_KTBAnimationManager_actionForSoundChannel")},
    {"no object stands for a sequence", function() fresh:setSequences({fresh}) end,
     string.format(t.INVALID, "lua_kite_builder_KTBAnimationManager_setSequences")},
    {"a key frame reader needs a sequence", function() plain:readSoundKeyframesForSeq(nil) end,
     string.format(t.INVALID, "lua_kite_builder_KTBReader_readSoundKeyframesForSeq")},
    {"setActionManager by its engine name", function() plain:setActionManager(5) end,
     string.format(t.INVALID, "lua_kite_builder_KTBReader_setAnimationManager")},
    {"getActionManager's count", function() plain:getActionManager(1) end,
     string.format(t.MEMBER, "kt.KTBReader:getAnimationManager", 1, 0)},
    {"a reader needs a loader library", function() kt.KTBReader:new(nil) end,
     string.format(t.MEMBER, "kt.KTBReader:KTBReader", 1, 0)},
    {"or a reader to copy", function() kt.KTBReader:new(nil, nil) end,
     string.format(t.MEMBER, "kt.KTBReader:KTBReader", 2, 0)},
})

-- The auto-play sequence moves the sprite to (40, 20) in 1 s.
t.afterFrames(36, function()
    t.check(math.abs(sprite:getPositionX() - 40) < 1e-3 and math.abs(sprite:getPositionY() - 20) < 1e-3,
            string.format("the sprite slid to (40, 20), got (%g, %g)", sprite:getPositionX(), sprite:getPositionY()))
    t.check(manager:getLastCompletedSequenceName() == "slide", "the sequence completed")
    t.done()
end)
