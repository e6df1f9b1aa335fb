-- fixtures: studio_readers
-- log: read file [a.png] error!
-- frames: 3
-- The older studio readers: the UI file reader's loads in both forms (the
-- root under its own type, the file path set to the file's folder), its
-- version numbers and the shared reader's life; the scene reader (not
-- counted) with its target, version and loads.
local t = require("testlib")
if not t.has("kts.GUIReader", "ktui.Widget") then
    t.skip("needs the UI file reader table")
    return
end

local GR = kts.GUIReader
local reader = GR:getInstance()
local json = reader:widgetFromJsonFile("studio_readers/ui_frame.json")
local jsonPath = reader:getFilePath()
local binary = reader:widgetFromBinaryFile("studio_readers/ui_frame.ksb")

t.values("UI file reader", {
    {"the shared reader", function() return tolua.type(reader) end, "kts.GUIReader"},
    {"one value for it", function() return rawequal(GR:getInstance(), reader) end, true},
    {"a JSON file's root under its own type", function() return tolua.type(json) end, "ktui.Layout"},
    {"with its children", function() return json:getChildrenCount() end, 2},
    {"the button", function() return tolua.type(json:getChildByName("button")) end, "ktui.Button"},
    {"the file path is the file's folder", function() return jsonPath end, "studio_readers/"},
    {"the binary form", function() return tolua.type(binary) end, "ktui.Layout"},
    {"with its children too", function() return binary:getChildrenCount() end, 2},
    {"a missing file", function() return reader:widgetFromJsonFile("studio_readers/none.json") end, nil},
    {"a path set", function() return reader:setFilePath("ui/"):getFilePath() end, "ui/"},
    {"a version", function() return reader:getVersionInteger("1.6.0.0") end, 1600},
    {"each part weighed", function() return reader:getVersionInteger("2.1.3.4") end, 2134},
    {"six characters or fewer", function() return reader:getVersionInteger("1.6.0.") end, 0},
    {"destroyInstance returns the class table", function() return rawequal(GR:destroyInstance(), GR) end, true},
    {"then a new reader", function() return tolua.type(GR:getInstance()) end, "kts.GUIReader"},
    {"with no path", function() return GR:getInstance():getFilePath() end, ""},
})

t.errors("UI file reader errors", {
    {"a file name that is no text", function() GR:getInstance():widgetFromJsonFile({}) end,
     string.format(t.INVALID, "lua_kite_studio_GUIReader_widgetFromJsonFile")},
    {"no file name", function() GR:getInstance():widgetFromBinaryFile() end,
     string.format(t.MEMBER, "kts.GUIReader:widgetFromBinaryFile", 0, 1)},
    {"getInstance takes nothing", function() GR:getInstance(1) end,
     string.format(t.STATIC, "kts.GUIReader:getInstance", 1, 0)},
    {"no new", function() GR:new() end, "attempt to call method 'new' (a nil value)"},
})

if t.has("kts.SceneReader") then
    local SR = kts.SceneReader
    local scenes = SR:getInstance()
    local function same(v) return rawequal(v, scenes) end
    local scene = scenes:createNodeWithSceneFile("studio_readers/scene.json")
    local attachAfterDefault = scenes:getAttachComponentType()
    t.values("scene reader", {
        {"the shared reader", function() return tolua.type(scenes) end, "kts.SceneReader"},
        {"one value for it", function() return same(SR:getInstance()) end, true},
        {"not counted: no kt.Ref entries", function() return scenes.retain end, nil},
        {"its version", function() return SR:sceneReaderVersion() end, "1.0.0.0"},
        {"a function target clears the callback", function() return same(scenes:setTarget(function() end)) end, true},
        {"so does a number", function() return same(scenes:setTarget(5)) end, true},
        {"and nil", function() return same(scenes:setTarget(nil)) end, true},
        {"a scene", function() return tolua.type(scene) end, "kt.Node"},
        {"read with type 0 by default", function() return attachAfterDefault end, 0},
        {"its root by tag", function() return rawequal(scenes:getNodeByTag(1), scene) end, true},
        {"a game object by tag", function() return tolua.type(scenes:getNodeByTag(2)) end, "kt.Node"},
        {"no node of a tag", function() return scenes:getNodeByTag(99) end, nil},
        {"a type given", function()
            return tolua.type(scenes:createNodeWithSceneFile("studio_readers/scene.json", 1))
        end, "kt.Node"},
        {"the stored type stays", function() return scenes:getAttachComponentType() end, 0},
        {"a png is no scene", function() return scenes:createNodeWithSceneFile("a.png") end, nil},
        {"destroyInstance returns the class table", function() return rawequal(SR:destroyInstance(), SR) end, true},
        {"then a new reader", function() return tolua.type(SR:getInstance()) end, "kts.SceneReader"},
    })
    t.errors("scene reader errors", {
        {"setTarget without its argument", function() SR:getInstance():setTarget() end,
         string.format(t.MEMBER, "kts.SceneReader:setTarget", 0, 1)},
        {"no file", function() SR:getInstance():createNodeWithSceneFile() end,
         string.format(t.MEMBER, "kts.SceneReader:createNodeWithSceneFile", 0, 1)},
        {"a type that is no number", function() SR:getInstance():createNodeWithSceneFile("a.json", {}) end,
         string.format(t.INVALID, "lua_kite_studio_SceneReader_createNodeWithSceneFile")},
        {"a value kept from before destroyInstance", function() scenes:getNodeByTag(1) end,
         "invalid 'self' in function 'lua_kite_studio_SceneReader_getNodeByTag'"},
    })
end

t.done()
