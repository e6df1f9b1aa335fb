-- fixtures: studio_readers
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

t.done()
