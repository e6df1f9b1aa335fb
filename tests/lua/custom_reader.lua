-- fixtures: custom_widgets
-- log: CustomGUIReader: the create function of NumberWidget gave no widget
-- log: CustomGUIReader: the create function of NodeWidget gave no widget
-- frames: 3
-- Script-defined widget classes: the loaders (the UI file reader and the
-- JSON layout loader) create them through the script's function and hand
-- each one's custom properties to the other as compact JSON; a result that
-- is no widget makes none; a released reader's class creates nothing and
-- its functions go; the create texts.
local t = require("testlib")
if not t.has("kts.CustomGUIReader", "kts.GUIReader", "kt.StudioLoader", "ktui.Widget", "kt.Node") then
    t.skip("needs the custom reader, the UI file reader and the layout loader")
    return
end

local CR = kts.CustomGUIReader
local functionCount = t.functionCount
local events, made, props = {}, {}, {}
local function create()
    events[#events + 1] = "create"
    local widget = ktui.Widget:create()
    made[#made + 1] = widget
    return widget
end
local function setProps(classType, widget, json)
    events[#events + 1] = "props"
    props[#props + 1] = {classType, widget, json}
end

local before = functionCount()
local reader = CR:create("MyWidget", create, setProps)
local afterTwo = functionCount()
CR:create("PlainWidget", create, nil)
local afterPlain = functionCount()
CR:create("NumberWidget", function() return 5 end, setProps)
CR:create("NodeWidget", function() return kt.Node:create() end, setProps)
CR:create("FailingWidget", function() error("no widget today") end, setProps)
local goneCalls = 0
local gone = CR:create("GoneWidget", function() goneCalls = goneCalls + 1 return ktui.Widget:create() end, setProps)
local beforeRelease = functionCount()
gone:release()
local afterRelease = functionCount()
local numberNamed = CR:create(1, create, nil)
-- A second reader of a class takes the parser entries; released, it takes
-- them with it, and the first one still creates the class.
local swapProps = 0
CR:create("SwapWidget", function() return ktui.Widget:create() end, function() swapProps = swapProps + 1 end)
CR:create("SwapWidget", create, function() swapProps = swapProps + 10 end):release()

local ui = kts.GUIReader:getInstance():widgetFromJsonFile("custom_widgets/ui.json")
local mine = ui and ui:getChildByName("mine")
local uiProps = props[1]
local uiEvents = table.concat(events, " ")

t.values("UI file", {
    {"a reader", function() return tolua.type(reader) end, "kts.CustomGUIReader"},
    {"both functions kept", function() return afterTwo end, before + 2},
    {"a nil function is not kept", function() return afterPlain end, afterTwo + 1},
    {"the file loads", function() return tolua.type(ui) end, "ktui.Layout"},
    {"with the custom widget", function() return rawequal(mine, made[#made]) end, true},
    {"created, then given its properties", function() return uiEvents:match("create props$") ~= nil end, true},
    {"properties once", function() return #props end, 1},
    {"the class name", function() return uiProps[1] end, "MyWidget"},
    {"the widget", function() return rawequal(uiProps[2], mine) end, true},
    {"compact JSON", function() return uiProps[3] end, '{"speed":3,"tags":[1,2]}'},
})

-- The failing create function's error is expected: reported quietly.
local trace = __G__TRACKBACK__
__G__TRACKBACK__ = function(msg) return msg end
local root = kt.StudioLoader:createNode("custom_widgets/layout.json")
__G__TRACKBACK__ = trace
local function child(tag) return root and root:getChildByTag(tag) end
local layoutProps = props[2]

t.values("layout", {
    {"the layout loads", function() return tolua.type(root) end, "kt.Node"},
    {"the custom widget", function() return tolua.type(child(11)) end, "ktui.Widget"},
    {"its properties", function() return layoutProps and layoutProps[3] end, '{"speed":5}'},
    {"for that widget", function() return rawequal(layoutProps[2], child(11)) end, true},
    {"no properties function: the widget alone", function() return tolua.type(child(12)) end, "ktui.Widget"},
    {"and no call for it", function() return #props end, 2},
    {"a number is no widget", function() return child(13) end, nil},
    {"a node is no widget", function() return child(14) end, nil},
    {"a failing function gives none", function() return child(15) end, nil},
    {"a released reader's class creates nothing", function() return child(16) end, nil},
    {"its function never ran", function() return goneCalls end, 0},
    {"its functions went with it", function() return afterRelease end, beforeRelease - 2},
    {"a number class name is its text", function() return tolua.type(child(17)) end, "ktui.Widget"},
    {"that reader too", function() return tolua.type(numberNamed) end, "kts.CustomGUIReader"},
    {"the first reader of a class creates it", function() return tolua.type(child(18)) end, "ktui.Widget"},
    {"the released second one's entries are gone", function() return swapProps end, 0},
})

local count = string.format(t.OVERLOADED_STATIC, "kts.CustomGUIReader:create", 3, 3)
t.errors("create errors", {
    {"a table class name", function() CR:create({}, create, setProps) end, count},
    {"two arguments", function() CR:create("X", create) end,
     string.format(t.OVERLOADED_STATIC, "kts.CustomGUIReader:create", 2, 3)},
    {"a dot instead of a colon", function() CR.create("X", create, setProps) end,
     string.format(t.OVERLOADED_STATIC, "kts.CustomGUIReader:create", 2, 3)},
})

t.done()
