-- frames: 16
-- size: 64 48
-- A tap on the button, then a drag across the slider.
-- input: 0.1 touch_began 1 32 22
-- input: 0.15 touch_ended 1 32 22
-- input: 0.2 touch_began 2 4 44
-- input: 0.25 touch_moved 2 10 44
-- input: 0.3 touch_ended 2 10 44
-- The button's image (ship.png) in the middle of the view: its teal body.
-- pixel: 40 20 20 160 150 6
-- Outside the image: the clear colour.
-- pixel: 2 2 0 0 0 4

-- ktui's widgets from a script: a button of the shipped image drawn and
-- tapped (touch codes, then the click), the check box, radio group, slider,
-- page, scroll and list listeners with their codes, margins as tables, and
-- hooks refusing receivers that are not live widgets of their class.
local t = require("testlib")
if not t.has("ktui.Button", "ktui.Slider", "ktui.ListView", "ktui.PageView") then
    t.skip("needs the ktui tables")
    return
end
local f = string.format
local SELF = "invalid 'self' in function '%s'"

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

local heard = {}
local function log(...) table.insert(heard, table.concat({...}, ",")) end

local button = ktui.Button:create("res/ship.png")
t.check(tolua.type(button) == "ktui.Button", "Button:create gives its own type: " .. tolua.type(button))
button:setPosition({x = 32, y = 24})
scene:addChild(button)
-- The first touch listener is replaced by the second.
button:addTouchEventListener(function(sender, code) log("first", code) end)
button:addTouchEventListener(function(sender, code)
    t.check(sender == button, "the touch listener gets the button")
    log("touch", code)
end)
button:addClickEventListener(function(sender, extra)
    t.check(sender == button and extra == nil, "the click listener gets the button alone")
    log("click")
end)

-- Bar and ball of the ship image in the bottom left corner; the ball (the
-- part that is hit) sits on the bar's left end.
local slider = ktui.Slider:create("res/ship.png", "res/ship.png")
slider:setPosition({x = 16, y = 16})
slider:setTouchEnabled(true)
scene:addChild(slider)
slider:addEventListener(function(sender, code) log("slider", code) end)

-- Events raised from calls (no touches).
local group = ktui.RadioButtonGroup:create()
local radios = {}
for i = 1, 3 do
    radios[i] = ktui.RadioButton:create()
    group:addChild(radios[i])
    group:addRadioButton(radios[i])
end
group:addEventListener(function(rb, index, code)
    t.check(rb == radios[3] and tolua.type(rb) == "ktui.RadioButton", "the group gives the selected button")
    log("group", index, code)
end)
group:setSelectedButton(radios[3])
t.check(group:getRadioButtonByIndex(3) == nil, "an index past the group gives nil")
t.check(group:getRadioButtonByIndex(-1) == nil, "a negative index gives nil")
group:setSelectedButton(7)
t.check(group:getSelectedButtonIndex() == 2, "an index past the group selects nothing new")

local pv = ktui.PageView:create()
pv:addEventListener(function(sender, code) log("page", code) end)

local lv = ktui.ListView:create()
lv:addEventListener(function(sender, code) log("list", code) end)
lv:addScrollViewEventListener(function(sender, code) log("listscroll", code) end)
t.check(#lv:getItems() == 0 and lv:getItem(0) == nil, "an empty list view has no items")
t.check(lv:getIndex(nil) == -1, "getIndex of nil")

-- A handler that is not a function is installed and calls nothing.
local quiet = ktui.Widget:create()
quiet:addTouchEventListener(42)

local param = ktui.LinearLayoutParameter:create()
param:setMargin({left = 5})
local m = param:getMargin()
t.check(m.left == 5 and m.top == 0 and m.right == 0 and m.bottom == 0,
        f("setMargin with left alone: %s %s %s %s", m.left, m.top, m.right, m.bottom))

local function raises(what, fn, text)
    local ok, message = pcall(fn)
    message = t.unplaced(tostring(message))
    t.check(not ok and message == text, f("%s: %s", what, message))
end
raises("a hook on nil", function() ktui.Widget.addTouchEventListener(nil, print) end,
       f(SELF, "tolua_kite_ui_Widget_addTouchEventListener"))
raises("a hook on an unrelated class", function() ktui.Slider.addEventListener(button, print) end,
       f(SELF, "tolua_kite_ui_Slider_addEventListener"))
raises("a listener's count", function() button:addTouchEventListener() end,
       "'addTouchEventListener' function of Widget has wrong number of arguments: 0, was expecting 1\n")
raises("the margin's count", function() param:getMargin(1) end,
       "'getMargin' function of LayoutParameter has wrong number of arguments: 1, was expecting 0\n")
local gone = ktui.Widget:new()

-- Focus moves reach a clone of a listener whose source is gone by then.
local fa, fb = ktui.Widget:create(), ktui.Widget:create()
scene:addChild(fa)
scene:addChild(fb)
local function nameOf(w) return w == fa and "a" or w == fb and "b" or tostring(w) end
local source = kt.EventListenerFocus:create()
source:registerScriptHandler(function(lost, got) log("focus", nameOf(lost), nameOf(got)) end)
local focusCopy = source:clone()
director:getEventDispatcher():addEventListenerWithFixedPriority(focusCopy, 1)
t.check(not kt.EventListenerFocus:create():clone():checkAvailable(), "a clone without a handler has no callback")
raises("the focus listener's count", function() kt.EventListenerFocus:create(1) end,
       "kt.EventListenerFocus:create has wrong number of arguments: 1, was expecting 0\n")

local frames, entry = 0, nil
entry = director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 2 then
        fa:requestFocus()
        fb:requestFocus()
        raises("a hook on a destroyed widget", function() gone:addClickEventListener(print) end,
               f(SELF, "tolua_kite_ui_Widget_addClickEventListener"))
    elseif frames == 13 then
        director:getScheduler():unscheduleScriptEntry(entry)
        local got = table.concat(heard, " ")
        local want = "group,2,0 focus,nil,a focus,a,b touch,0 touch,2 click slider,1 slider,0 slider,2"
        t.check(got == want, "events: " .. got)
        t.done()
    end
end, 0, false)
