-- frames: 3
-- size: 64 48
-- Nothing is drawn (no scene runs): the clear colour.
-- pixel: 32 24 0 0 0 4

-- The extension classes in kt against the binding contract: overload order
-- and counts of the controls' creates, the updaters' constructors with
-- arguments, cell indexes beyond 32 bits, the views' optional arguments, the
-- module's order and the hand-written entries with their messages.
local t = require("testlib")
if not t.has("kt.Control", "kt.TableView", "kt.AssetsManagerEx") then
    t.skip("needs the extension tables")
    return
end
local errors, values = t.errors, t.values
local f = string.format
local MEMBER, STATIC, OVERLOADED_STATIC, INVALID = t.MEMBER, t.STATIC, t.OVERLOADED_STATIC, t.INVALID
local NL = "%s has wrong number of arguments: %d, was expecting %d\n"

local sprite = function() return kt.Sprite:create("res/ship.png") end
local label = kt.Label:create()
local sw = kt.ControlSwitch:create(sprite(), sprite(), sprite(), sprite())
local sv = kt.ScrollView:create()
local tv = kt.TableView:create({width = 10, height = 10})
local cell = kt.TableViewCell:create()
local manager = kt.AssetsManagerEx:create("none.manifest", "upd/")

errors("counts and conversions", {
    {"button create, a label for the sprite", function() kt.ControlButton:create(label) end,
     f(OVERLOADED_STATIC, "kt.ControlButton:create", 1, 3)},
    {"button create, five arguments", function() kt.ControlButton:create(1, 2, 3, 4, 5) end,
     f(OVERLOADED_STATIC, "kt.ControlButton:create", 5, 3)},
    {"slider create, two arguments", function() kt.ControlSlider:create("a", "b") end,
     f(OVERLOADED_STATIC, "kt.ControlSlider:create", 2, 4)},
    {"slider initWithSprites, two sprites", function() kt.ControlSlider:new():initWithSprites(sprite(), sprite()) end,
     f(MEMBER, "kt.ControlSlider:initWithSprites", 2, 3)},
    {"switch setOn, nothing", function() sw:setOn() end, f(MEMBER, "kt.ControlSwitch:setOn", 0, 2)},
    {"switch create, five arguments", function() kt.ControlSwitch:create(sprite(), sprite(), sprite(), sprite(), label) end,
     f(OVERLOADED_STATIC, "kt.ControlSwitch:create", 5, 6)},
    {"hue picker create, one argument", function() kt.ControlHuePicker:create(kt.Node:create()) end,
     f(STATIC, "kt.ControlHuePicker:create", 1, 2)},
    {"button state that is no number", function() kt.ControlButton:create():setTitleForState("a", "x") end,
     f(INVALID, "lua_kite_extension_ControlButton_setTitleForState")},
    {"package updater new, four texts", function() kt.AssetsManager:new("a", "b", "c", "d") end,
     f(MEMBER, "kt.AssetsManager:AssetsManager", 4, 0)},
    {"package updater new, a table for a text", function() kt.AssetsManager:new({}) end,
     f(INVALID, "lua_kite_extension_AssetsManager_constructor")},
    {"package updater create, three texts", function() kt.AssetsManager:create("a", "b", "c") end,
     f(STATIC, "kt.AssetsManager:create", 3, 6)},
    {"event new, two arguments", function() kt.EventAssetsManagerEx:new("e", manager) end,
     f(MEMBER, "kt.EventAssetsManagerEx:EventAssetsManagerEx", 2, 3)},
    {"event new, ten arguments", function() kt.EventAssetsManagerEx:new("e", manager, 0, 1, 2, "a", "m", 3, 4, 5) end,
     f(MEMBER, "kt.EventAssetsManagerEx:EventAssetsManagerEx", 10, 3)},
    {"event new, a text for the percent", function() kt.EventAssetsManagerEx:new("e", manager, 0, "x") end,
     f(INVALID, "lua_kite_extension_EventAssetsManagerEx_constructor")},
    {"manifest updater new, one text", function() kt.AssetsManagerEx:new("a") end,
     f(MEMBER, "kt.AssetsManagerEx:AssetsManagerEx", 1, 2)},
    {"manifest updater new, a table", function() kt.AssetsManagerEx:new("a", {}) end,
     f(INVALID, "lua_kite_extension_AssetsManagerEx_constructor")},
    {"manifest updater create, one text", function() kt.AssetsManagerEx:create("a") end,
     f(STATIC, "kt.AssetsManagerEx:create", 1, 2)},
    {"scroll view create, a node for the size", function() kt.ScrollView:create(kt.Node:create()) end,
     f(OVERLOADED_STATIC, "kt.ScrollView:create", 1, 1)},
    {"setContentOffset, nothing", function() sv:setContentOffset() end, f(MEMBER, "kt.ScrollView:setContentOffset", 0, 1)},
    {"setContentOffset, a number", function() sv:setContentOffset(5) end,
     f(INVALID, "lua_kite_extension_ScrollView_setContentOffset")},
    {"setContentOffset, a text for the flag's place", function() sv:setContentOffset({x = 0, y = 0}, true, 1) end,
     f(MEMBER, "kt.ScrollView:setContentOffset", 3, 1)},
    {"setZoomScale, no number", function() sv:setZoomScale("big") end, f(MEMBER, "kt.ScrollView:setZoomScale", 1, 1)},
    {"initWithViewSize, a number for the container", function() kt.ScrollView:new():initWithViewSize({}, 3) end,
     f(INVALID, "lua_kite_extension_ScrollView_initWithViewSize")},
    {"table initWithViewSize, nothing", function() kt.TableView:new():initWithViewSize() end,
     f(MEMBER, "kt.TableView:initWithViewSize", 0, 1)},
    {"cell create with a dot", function() kt.TableViewCell.create() end, f(STATIC, "kt.TableViewCell:create", -1, 0)},
    {"listener init, one argument", function() kt.EventListenerAssetsManagerEx:new():init(manager) end,
     f(MEMBER, "kt.EventListenerAssetsManagerEx:init", 1, 2)},
})

local picker = kt.ControlColourPicker:create()
local stepper = kt.ControlStepper:create(sprite(), sprite())
local slider = kt.ControlSlider:create("res/ship.png", "res/ship.png", "res/ship.png")
local event = kt.EventAssetsManagerEx:new("e", manager, 0)
local offset = sv:setContentOffset({x = 0, y = -40}):getContentOffset()
values("results", {
    {"button create, nothing", function() return tolua.type(kt.ControlButton:create()) end, "kt.ControlButton"},
    {"button create, a title", function() return kt.ControlButton:create("Go", "Arial", 12):getCurrentTitle() end, "Go"},
    {"button title for state 1", function()
        local b = kt.ControlButton:create("Go", "Arial", 12)
        return b:setTitleForState("Up", 1) == b and b:getTitleForState(1)
    end, "Up"},
    {"slider create, three files", function() return tolua.type(slider) end, "kt.ControlSlider"},
    {"slider create, three sprites", function() return tolua.type(kt.ControlSlider:create(sprite(), sprite(), sprite())) end,
     "kt.ControlSlider"},
    {"slider create, four files", function()
        return tolua.type(kt.ControlSlider:create("res/ship.png", "res/ship.png", "res/ship.png", "res/ship.png"))
    end, "kt.ControlSlider"},
    {"slider create, four sprites", function()
        return tolua.type(kt.ControlSlider:create(sprite(), sprite(), sprite(), sprite()))
    end, "kt.ControlSlider"},
    {"slider value narrowed to a float", function() slider:setMaximumValue(10) slider:setValue(0.1) return slider:getValue() end,
     0.10000000149011612},
    {"stepper value keeps its double", function() stepper:setValue(0.1) return stepper:getValue() end, 0.1},
    {"switch setOn, one flag", function() return sw:setOn(false) == sw and sw:isOn() end, false},
    {"switch setOn, animated", function() return sw:setOn(true, true) == sw and sw:isOn() end, true},
    {"colour picker's picker", function() return tolua.type(picker:getcolourPicker()) end,
     "kt.ControlSaturationBrightnessPicker"},
    {"cell index beyond 32 bits", function() return cell:setIdx(2 ^ 53):getIdx() end, 2 ^ 53},
    {"cell index 5000000000", function() return cell:setIdx(5000000000):getIdx() end, 5000000000},
    {"fractional cell index", function() return cell:setIdx(3.9):getIdx() end, 3},
    {"no cell in use", function() return tv:cellAtIndex(2 ^ 40) end, nil},
    {"no free cell", function() return tv:dequeueCell() end, nil},
    {"offset without animation", function() return offset.y end, -40},
    {"offset animated returns the view", function() return sv:setContentOffset({x = 0, y = 0}, true) end, sv},
    {"zoom, scale and flag", function() return sv:setZoomScale(2, true) end, sv},
    {"zoom, scale", function() return sv:setZoomScale(2) end, sv},
    {"scroll view of a size", function() return kt.ScrollView:create({width = 320, height = 480}):getViewSize().height end, 480},
    {"scroll view container", function()
        local node = kt.Node:create()
        return kt.ScrollView:create({width = 5, height = 5}, node):getContainer() == node
    end, true},
    {"initWithViewSize, size alone", function() return kt.ScrollView:new():initWithViewSize({width = 4, height = 4}) end, true},
    {"table view inherits the scroll view's", function() return tv:setDirection(0):getDirection() end, 0},
    {"table view with a number for its size", function() return kt.TableView:create(7):getViewSize().width end, 0},
    {"package updater new, nothing", function() return kt.AssetsManager:new():getPackageUrl() end, ""},
    {"package updater new, one URL", function()
        local m = kt.AssetsManager:new("http://a")
        return m:getPackageUrl() .. "|" .. m:getVersionFileUrl()
    end, "http://a|"},
    {"package updater new, three numbers", function() return kt.AssetsManager:new(1, 2, 3):getVersionFileUrl() end, "2"},
    {"package updater create ignores its callbacks", function()
        return tolua.type(kt.AssetsManager:create("a", "b", "c", nil, {}, print))
    end, "kt.AssetsManager"},
    {"event defaults", function()
        return f("%s %s %s %s %s", event:getPercent(), event:getPercentByFile(), event:getAssetId(), event:getMessage(),
                 event:getCURLECode() + event:getCURLMCode())
    end, "0 0   0"},
    {"event, all nine", function()
        local e = kt.EventAssetsManagerEx:new("e", manager, 5, 40, 50, "a", "m", 6, 7)
        return f("%d %d %d %s %s %d %d", e:getEventCode(), e:getPercent(), e:getPercentByFile(), e:getAssetId(),
                 e:getMessage(), e:getCURLECode(), e:getCURLMCode())
    end, "5 40 50 a m 6 7"},
    {"event's manager", function() return event:getAssetsManagerEx() == manager end, true},
    {"no manifest from a missing file", function() return manager:getLocalManifest() end, nil},
    {"Manifest has no new", function() return rawget(debug.getregistry()["kt.Manifest"], "new") end, nil},
    {"extension and core share kt", function() return kt.ControlButton ~= nil and kt.Node ~= nil end, true},
    {"kt.ScrollView is not the widget", function() return tolua.type(sv) end, "kt.ScrollView"},
})

local control = kt.Control:create()
errors("hand-written entries", {
    {"register, one argument", function() control:registerControlEventHandler(print) end,
     "kt.Control:registerControlEventHandler function of Control has wrong number of arguments: 1, was expecting 2\n"},
    {"unregister, nothing", function() control:unregisterControlEventHandler() end,
     "kt.Control:unregisterControlEventHandler function of Control  has wrong number of arguments: 0, was expecting 1\n"},
    {"register on a node", function() kt.Control.registerControlEventHandler(kt.Node:create(), print, 1) end,
     "invalid 'self' in function 'tolua_kite_extension_Control_registerControlEventHandler'"},
    {"scroll setDelegate, one argument", function() sv:setDelegate(1) end,
     "'setDelegate' function of ScrollView wrong number of arguments: 1, was expecting 0\n"},
    {"scroll register, one argument", function() sv:registerScriptHandler(print) end,
     f("%s function of ScrollView has wrong number of arguments: %d, was expecting %d\n",
       "kt.ScrollView:registerScriptHandler", 1, 2)},
    {"scroll unregister, nothing", function() sv:unregisterScriptHandler() end,
     f("%s function of ScrollView  has wrong number of arguments: %d, was expecting %d\n",
       "kt.ScrollView:unregisterScriptHandler", 0, 1)},
    {"table setDelegate, one argument", function() tv:setDelegate(1) end,
     "'setDelegate' function of TableView wrong number of arguments: 1, was expecting 0\n"},
    {"table setDataSource, one argument", function() tv:setDataSource(1) end,
     "'setDataSource' function of TableView wrong number of arguments: 1, was expecting 0\n"},
    {"table create, nothing", function() kt.TableView:create() end,
     "'create' function of TableView wrong number of arguments: 0, was expecting 1\n"},
    {"table create, three", function() kt.TableView:create({}, nil, 1) end,
     "'create' function of TableView wrong number of arguments: 3, was expecting 1\n"},
    {"table register, one argument", function() tv:registerScriptHandler(print) end,
     f(NL, "kt.TableView:registerScriptHandler", 1, 2)},
    {"table unregister, two", function() tv:unregisterScriptHandler(1, 2) end,
     f(NL, "kt.TableView:unregisterScriptHandler", 2, 1)},
    {"table setDelegate on a plain scroll view", function() kt.TableView.setDelegate(sv) end,
     "invalid 'self' in function 'tolua_kite_extension_TableView_setDelegate'"},
    {"updater setDelegate, one argument", function() kt.AssetsManager:new():setDelegate(print) end,
     f(NL, "kt.AssetsManager:setDelegate", 1, 2)},
    {"listener create, one argument", function() kt.EventListenerAssetsManagerEx:create(manager) end,
     f("%s has wrong number of arguments: %d, was expecting %d \n", "create", 1, 2)},
    {"listener create on a package updater", function()
        kt.EventListenerAssetsManagerEx:create(kt.AssetsManager:new(), print)
    end, f(INVALID, "lua_kite_extension_EventListenerAssetsManagerEx_create")},
})

-- All seventeen classes are in kt.
local order = {"AssetsManagerEx", "Control", "ControlHuePicker", "TableViewCell", "ControlStepper", "AssetsManager",
               "ControlColourPicker", "ControlButton", "ControlSlider", "ControlSaturationBrightnessPicker",
               "ScrollView", "Manifest", "ControlPotentiometer", "EventAssetsManagerEx", "TableView",
               "EventListenerAssetsManagerEx", "ControlSwitch"}
for _, name in ipairs(order) do
    t.check(tolua.type(kt[name]) ~= nil and debug.getregistry()["kt." .. name] ~= nil, "kt." .. name .. " registered")
end

-- The switch's settling tween never runs here (no scene): drop it.
kt.Director:getInstance():getActionManager():removeAllActions()
t.done()
