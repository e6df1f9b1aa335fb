-- frames: 3
-- size: 64 48
-- Nothing is drawn (no scene runs): the clear colour.
-- pixel: 32 24 0 0 0 4
-- A list insert past its end is refused with a log line.
-- log: ListView::insertCustomItem: index 5 outside 0 ... 0 refused

-- ktui's class tables against the binding contract: dot against colon,
-- overload order and the counts in the messages, defaults, opacities cut to
-- 8 bits, most-derived types, nil refused where the engine needs an object,
-- positions outside their list, and the hand-written entries in place.
local t = require("testlib")
if not t.has("ktui.Widget", "ktui.Layout", "ktui.Button", "ktui.ScrollView", "ktui.Helper") then
    t.skip("needs the ktui tables")
    return
end
local errors, values = t.errors, t.values
local f = string.format
local MEMBER = "%s has wrong number of arguments: %d, was expecting %d \n"
local STATIC = "%s has wrong number of arguments: %d, was expecting %d\n "
local OVERLOADED_STATIC = "%s has wrong number of arguments: %d, was expecting %d"
local INVALID = "invalid arguments in function '%s'"

local w = ktui.Widget:create()
local layout = ktui.Layout:create()
local group = ktui.RadioButtonGroup:create()
local text = ktui.Text:create()
local sv, lv, pv = ktui.ScrollView:create(), ktui.ListView:create(), ktui.PageView:create()
local slider = ktui.Slider:create()
local param = ktui.LayoutParameter:create()
local s9 = ktui.Scale9Sprite:create()

errors("counts and conversions", {
    {"member with an extra argument", function() w:isEnabled(1) end, f(MEMBER, "ktui.Widget:isEnabled", 1, 0)},
    {"static called with a dot", function() ktui.Widget.create() end, f(STATIC, "ktui.Widget:create", -1, 0)},
    {"new called with a dot", function() ktui.Widget.new() end, f(MEMBER, "ktui.Widget:Widget", -1, 0)},
    {"overloads, a string for the colour", function() layout:setBackGroundColor("red") end,
     f(MEMBER, "ktui.Layout:setBackGroundColor", 1, 1)},
    {"overloads, three colours", function() layout:setBackGroundColor({}, {}, {}) end,
     f(MEMBER, "ktui.Layout:setBackGroundColor", 3, 1)},
    {"default argument of the wrong type", function() layout:setBackGroundImage("a.png", "x") end,
     f(INVALID, "lua_kite_ui_Layout_setBackGroundImage")},
    {"overloaded member, no count fits", function() w:updateSizeAndPosition({}, {}) end,
     f(MEMBER, "ktui.Widget:updateSizeAndPosition", 2, 0)},
    {"a table for the hit point", function() w:hitTest({x = 0, y = 0}, nil, {}) end,
     f(INVALID, "lua_kite_ui_Widget_hitTest")},
    {"static without its argument", function() ktui.Widget:enableDpadNavigation() end,
     f(STATIC, "ktui.Widget:enableDpadNavigation", 0, 1)},
    {"button create, five arguments", function() ktui.Button:create("a", "b", "c", 0, 1) end,
     f(OVERLOADED_STATIC, "ktui.Button:create", 5, 0)},
    {"loadTextures, its fewest", function() ktui.Button:create():loadTextures("a") end,
     f(MEMBER, "ktui.Button:loadTextures", 1, 2)},
    {"check box init, four images", function() ktui.CheckBox:create():init("a", "b", "c", "d") end,
     f(MEMBER, "ktui.AbstractCheckButton:init", 4, 5)},
    {"check box create, four arguments", function() ktui.CheckBox:create("a", "b", "c", "d") end,
     f(OVERLOADED_STATIC, "ktui.CheckBox:create", 4, 2)},
    {"group selection by a string", function() group:setSelectedButton("x") end,
     f(MEMBER, "ktui.RadioButtonGroup:setSelectedButton", 1, 1)},
    {"disableEffect by a string", function() text:disableEffect("x") end, f(MEMBER, "ktui.Text:disableEffect", 1, 0)},
    {"text create, two arguments", function() ktui.Text:create("a", "b") end,
     f(OVERLOADED_STATIC, "ktui.Text:create", 2, 0)},
    {"loading bar create, four arguments", function() ktui.LoadingBar:create("a", 0, 1, 2) end,
     f(OVERLOADED_STATIC, "ktui.LoadingBar:create", 4, 2)},
    {"scroll without the flag", function() sv:scrollToTop(1) end, f(MEMBER, "ktui.ScrollView:scrollToTop", 1, 2)},
    {"scroll view create with an argument", function() ktui.ScrollView:create(1) end,
     f(STATIC, "ktui.ScrollView:create", 1, 0)},
    {"slider texture, none", function() slider:loadBarTexture() end, f(MEMBER, "ktui.Slider:loadBarTexture", 0, 1)},
    {"slider texture, three", function() slider:loadBarTexture("a", 0, 1) end,
     f(MEMBER, "ktui.Slider:loadBarTexture", 3, 1)},
    {"slider create, one file", function() ktui.Slider:create("a") end,
     f(OVERLOADED_STATIC, "ktui.Slider:create", 1, 0)},
    {"slider create, a table for the ball", function() ktui.Slider:create("a", {}) end,
     f(OVERLOADED_STATIC, "ktui.Slider:create", 2, 0)},
    {"box create, a number for the size", function() ktui.HBox:create(100) end,
     f(OVERLOADED_STATIC, "ktui.HBox:create", 1, 0)},
    {"nine-slice create, two numbers", function() ktui.Scale9Sprite:create(1, 2) end,
     f(OVERLOADED_STATIC, "ktui.Scale9Sprite:create", 2, 1)},
})

-- nil where the engine would use the object.
errors("nil refused", {
    {"copyProperties", function() param:copyProperties(nil) end, f(INVALID, "lua_kite_ui_LayoutParameter_copyProperties")},
    {"pushBackCustomItem", function() lv:pushBackCustomItem(nil) end, f(INVALID, "lua_kite_ui_ListView_pushBackCustomItem")},
    {"insertCustomItem", function() lv:insertCustomItem(nil, 0) end, f(INVALID, "lua_kite_ui_ListView_insertCustomItem")},
    {"convertBoundingBoxToScreen", function() ktui.Helper:convertBoundingBoxToScreen(nil) end,
     f(INVALID, "lua_kite_ui_Helper_convertBoundingBoxToScreen")},
    {"Helper doLayout", function() ktui.Helper:doLayout(nil) end, f(INVALID, "lua_kite_ui_Helper_doLayout")},
    {"setSpriteFrame", function() s9:setSpriteFrame(nil) end, f(INVALID, "lua_kite_ui_Scale9Sprite_setSpriteFrame")},
    {"createWithSpriteFrame", function() ktui.Scale9Sprite:createWithSpriteFrame(nil) end,
     f(OVERLOADED_STATIC, "ktui.Scale9Sprite:createWithSpriteFrame", 1, 1)},
    {"initWithSpriteFrame", function() s9:initWithSpriteFrame(nil) end,
     f(MEMBER, "ktui.Scale9Sprite:initWithSpriteFrame", 1, 2)},
    {"bindLayoutComponent", function() ktui.LayoutComponent:bindLayoutComponent(nil) end,
     f(INVALID, "lua_kite_ui_LayoutComponent_bindLayoutComponent")},
})

local sized = ktui.HBox:create({width = 100, height = 50})
local node = kt.Node:create()
lv:insertCustomItem(ktui.Widget:create(), 5)
values("results", {
    {"a dot loses the first image", function() return tolua.type(ktui.Button.create("res/ship.png")) end, "ktui.Button"},
    {"setters chain", function() return w:setEnabled(false):setBright(true) end, w},
    {"hitTest without a camera", function() return w:hitTest({x = 0, y = 0}, nil, nil) end, false},
    {"a static called with a colon yields the class", function() return ktui.Widget:enableDpadNavigation(false) end,
     ktui.Widget},
    {"createInstance of a layout", function() return tolua.type(ktui.Layout:createInstance()) end, "ktui.Layout"},
    {"createInstance of a list view", function() return tolua.type(ktui.ListView:createInstance()) end, "ktui.ListView"},
    {"clone keeps the parameter's type", function() return tolua.type(ktui.LinearLayoutParameter:create():clone()) end,
     "ktui.LinearLayoutParameter"},
    {"opacity 300", function() return layout:setBackGroundColorOpacity(300):getBackGroundColorOpacity() end, 44},
    {"bar opacity 300", function() sv:setScrollBarOpacity(300) return sv:getScrollBarOpacity() end, 44},
    {"bar opacity -1", function() sv:setScrollBarOpacity(-1) return sv:getScrollBarOpacity() end, 255},
    {"no layout parameter", function() return w:getLayoutParameter() end, nil},
    {"nil layout parameter ignored", function() return w:setLayoutParameter(nil):getLayoutParameter() end, nil},
    {"loading bar, image and percent", function() return ktui.LoadingBar:create("a.png", 1):getPercent() end, 1},
    {"loading bar, kind and percent", function() return ktui.LoadingBar:create("a.png", 1, 50):getPercent() end, 50},
    {"empty list items", function() return #lv:getItems() end, 0},
    {"list insert past its end", function() return lv:getItem(0) end, nil},
    {"index of an outsider", function() return lv:getIndex(w) end, -1},
    {"page past the end", function() return pv:getPage(5) end, nil},
    {"sized box", function() return sized:getContentSize().width end, 100},
    {"seek in a nil root", function() return ktui.Helper:seekWidgetByName(nil, "x") end, nil},
    {"layout switch yields the class", function() return ktui.Helper:changeLayoutSystemActiveState(true) end,
     ktui.Helper},
    {"Helper has no new", function() return rawget(debug.getregistry()["ktui.Helper"], "new") end, nil},
    {"one component per node",
     function() return ktui.LayoutComponent:bindLayoutComponent(node) == ktui.LayoutComponent:bindLayoutComponent(node) end,
     true},
})

-- The hand-written listeners replaced the generated entries (their receiver
-- errors name them); the generated getItems stays.
errors("hand-written entries", {
    {"list view", function() ktui.ListView.addEventListener(nil, print) end,
     "invalid 'self' in function 'tolua_kite_ui_ListView_addEventListener'"},
    {"scroll view", function() ktui.ScrollView.addEventListener(w, print) end,
     "invalid 'self' in function 'tolua_kite_ui_ScrollView_addEventListener'"},
    {"generated getItems", function() ktui.ListView.getItems(1) end,
     "invalid 'self' in function 'lua_kite_ui_ListView_getItems'"},
})

t.done()
