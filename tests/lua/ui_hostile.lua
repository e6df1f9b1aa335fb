-- frames: 12
-- size: 64 48
-- A tap on the list view's item, which its listener deletes.
-- input: 0.1 touch_began 1 32 24
-- input: 0.15 touch_ended 1 32 24

-- Widget and menu calls a game script may make with nothing or too little:
-- a radio group cleared by hand tells its listener nil, views refuse a nil
-- child, a menu grid with a partial last row or column lays out, and a list
-- item tapped is deleted by the list's listener.
local t = require("testlib")
if not t.has("ktui.RadioButtonGroup", "ktui.ListView", "ktui.PageView", "kt.Menu") then
    t.skip("needs the ktui and menu tables")
    return
end

local _, scene = t.runScene()

-- A cleared selection reaches the listener as nil, at index -1.
local group = ktui.RadioButtonGroup:create()
scene:addChild(group)
local radio = ktui.RadioButton:create()
group:addChild(radio)
group:addRadioButton(radio)
local heard = {}
group:addEventListener(function(rb, index, code)
    heard[#heard + 1] = {rb, index, code}
end)
group:setAllowedNoSelection(true)
group:setSelectedButton(nil)
t.check(#heard == 1 and heard[1][1] == nil and heard[1][2] == -1 and heard[1][3] == 0,
        "a cleared selection gives the listener (nil, -1, 0)")

-- A nil child is refused by every view's adders; the views stay empty.
local scroll = ktui.ScrollView:create()
local list = ktui.ListView:create()
local page = ktui.PageView:create()
scene:addChild(scroll)
scene:addChild(list)
scene:addChild(page)
for _, call in ipairs({
    function() scroll:addChild(nil) end,
    function() scroll:addChild(nil, 1) end,
    function() scroll:addChild(nil, 1, 2) end,
    function() scroll:addChild(nil, 1, "name") end,
    function() list:addChild(nil) end,
    function() list:addChild(nil, 1) end,
    function() list:addChild(nil, 1, 2) end,
    function() list:addChild(nil, 1, "name") end,
    function() list:pushBackCustomItem(nil) end,
    function() list:insertCustomItem(nil, 0) end,
    function() page:addPage(nil) end,
    function() page:insertPage(nil, 0) end,
}) do
    pcall(call)
end
t.check(#scroll:getChildren() == 0 and #list:getItems() == 0 and #page:getPages() == 0,
        "nil children are not listed")

-- A widget that already has a parent is not listed by a second view.
local owned = ktui.Widget:create()
scroll:addChild(owned)
list:pushBackCustomItem(owned)
list:insertCustomItem(owned, 0)
list:addChild(owned)
local held = ktui.Layout:create()
scroll:addChild(held)
page:addPage(held)
page:insertPage(held, 0)
t.check(#list:getItems() == 0, "a parented widget is not listed by the list view")
t.check(#page:getPages() == 0, "a parented layout is not listed by the page view")
local item = ktui.Widget:create()
list:pushBackCustomItem(item)
list:pushBackCustomItem(item)
list:insertCustomItem(item, 0)
t.check(#list:getItems() == 1, "an item added again is listed once")

-- Two items in a grid of three per row, then three per column.
local a = kt.MenuItemFont:create("a")
local b = kt.MenuItemFont:create("b")
local menu = kt.Menu:create(a, b)
scene:addChild(menu)
menu:alignItemsInColumns(3)
menu:alignItemsInRows(3)
t.check(a:getPositionY() > b:getPositionY(), "the column runs downward")

-- Tap an item to delete it: the touch's last phase runs on after the listener.
local tapped = ktui.ListView:create()
tapped:setContentSize({width = 64, height = 48})
do
    local row = ktui.Widget:create()
    row:ignoreContentAdaptWithSize(false)
    row:setContentSize({width = 64, height = 48})
    row:setTouchEnabled(true)
    tapped:pushBackCustomItem(row)
end
local deleted = false
tapped:addEventListener(function(sender, code)
    if code == 1 then
        sender:removeItem(sender:getCurSelectedIndex())
        deleted = true
    end
end)
scene:addChild(tapped)

t.afterFrames(10, function()
    t.check(deleted and #tapped:getItems() == 0, "the tapped item is deleted")
    t.done()
end)
