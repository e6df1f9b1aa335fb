-- fixtures: layouts
-- frames: 4
-- The layout loader from scripts: createNode with a function called for
-- every node below the root (children first, each under its own type), the
-- function kept as long as the node and released with it or at once when no
-- node comes; createTimeline; the shared loader, one made by new, and the
-- wrong-count texts.
local t = require("testlib")
if not t.has("kt.StudioLoader", "kt.Director", "kts.ActionTimeline") then
    t.skip("needs the layout loader and the timeline tables")
    return
end

local SL = kt.StudioLoader
local functionCount = t.functionCount

local before = functionCount()
local seen = {}
local root = SL:createNode("layouts/tree.ksb", function(node) seen[#seen + 1] = tolua.type(node) end)
local withCallback = functionCount()
local calls = 0
local function never() calls = calls + 1 end

t.values("createNode", {
    {"the root", function() return tolua.type(root) end, "kt.Node"},
    {"one call per node below the root", function() return #seen end, 3},
    {"the button first, under its own type", function() return seen[1] end, "ktui.Button"},
    {"then its parent", function() return seen[2] end, "kt.Node"},
    {"then the sprite", function() return seen[3] end, "kt.Sprite"},
    {"the function lives with the node", function() return withCallback end, before + 1},
    {"the callback form reads ksb only", function() return SL:createNode("layouts/tree.json", never) end, nil},
    {"a function with no node is not kept", functionCount, before + 1},
    {"a missing layout", function() return SL:createNode("layouts/missing.ksb", never) end, nil},
    {"and its function goes too", functionCount, before + 1},
    {"never called", function() return calls end, 0},
    {"png is no layout", function() return SL:createNode("a.png") end, nil},
    {"without a function", function() return tolua.type(SL:createNode("layouts/tree.ksb")) end, "kt.Node"},
    {"a timeline", function() return tolua.type(SL:createTimeline("layouts/tree.ksb")) end, "kts.ActionTimeline"},
    {"no timeline of a png", function() return SL:createTimeline("a.png") end, nil},
    {"an unreadable name gives no value at all", function() return select("#", SL:createTimeline({})) end, 0},
})

local shared = SL:getInstance()
local own = SL:new()
t.values("loaders", {
    {"the shared loader", function() return tolua.type(shared) end, "kt.StudioLoader"},
    {"one value for it", function() return rawequal(SL:getInstance(), shared) end, true},
    {"a loader of its own", function() return tolua.type(own) end, "kt.StudioLoader"},
    {"JSON path", function() return own:setJsonPath("ui/"):getJsonPath() end, "ui/"},
    {"record flag", function() return own:setRecordJsonPath(false):isRecordJsonPath() end, false},
    {"init returns the loader", function() return rawequal(own:init(), own) end, true},
    {"destroyInstance returns the class table", function() return rawequal(SL:destroyInstance(), SL) end, true},
    {"the next shared loader is a new one", function() return tolua.type(SL:getInstance()) end, "kt.StudioLoader"},
})

-- A kept shared loader empties at destroyInstance also when another object
-- was pushed after it.
local kept = SL:getInstance()
local keptNode = kt.Node:create()
SL:destroyInstance()
t.errors("a kept loader", {
    {"used after destroyInstance", function() kept:getJsonPath() end,
     "invalid 'self' in function 'lua_kite_studioloader_StudioLoader_getJsonPath'"},
})
t.check(keptNode:getName() == "", "the node pushed between keeps its value")

t.errors("loader errors", {
    {"createNode with a table", function() SL:createNode({}) end,
     "kt.StudioLoader:createNode has wrong number of arguments: 1, was expecting 1"},
    {"createNode with nothing", function() SL:createNode() end,
     "kt.StudioLoader:createNode has wrong number of arguments: 0, was expecting 1"},
    {"createTimeline with two", function() SL:createTimeline("a", "b") end,
     string.format(t.STATIC, "kt.StudioLoader:createTimeline", 2, 1)},
    {"a dot instead of a colon", function() SL.getInstance() end,
     string.format(t.STATIC, "kt.StudioLoader:getInstance", -1, 0)},
    {"a member without its argument", function() own:setJsonPath() end,
     string.format(t.MEMBER, "kt.StudioLoader:setJsonPath", 0, 1)},
    {"new takes nothing", function() SL:new(1) end, string.format(t.MEMBER, "kt.StudioLoader:StudioLoader", 1, 0)},
    {"a shared loader value after destroyInstance", function() shared:getJsonPath() end,
     "invalid 'self' in function 'lua_kite_studioloader_StudioLoader_getJsonPath'"},
})

t.values("JSON layouts", {
    {"a layout from its text", function()
        return tolua.type(own:loadNodeWithContent('{"nodeTree": {"classname": "Node", "options": {}}}'))
    end, "kt.Node"},
    {"text that is no layout", function() return own:loadNodeWithContent("[]") end, nil},
    {"a missing file", function() return own:loadNodeWithFile("layouts/missing.json") end, nil},
})

-- The layout's root was never added anywhere: it goes with this frame's
-- pool, and its function with it.
local scheduled
t.afterFrames(1, function()
    t.check(functionCount() == scheduled - 1, "the node's function is released with the node")
    t.done()
end)
scheduled = functionCount()
