-- frames: 60
-- size: 64 48
-- A tap on the top cell, then a drag upwards far past the end of the list.
-- input: 0.1 touch_began 1 32 10
-- input: 0.15 touch_ended 1 32 10
-- input: 0.3 touch_began 2 32 44
-- input: 0.35 touch_moved 2 32 34
-- input: 0.4 touch_moved 2 32 24
-- input: 0.45 touch_moved 2 32 14
-- input: 0.5 touch_moved 2 32 4
-- input: 0.55 touch_ended 2 32 4
-- Scrolled to the end: the green middle cell's last 8 rows at the top.
-- pixel: 32 3 0 255 0 4
-- Below it the blue last cell fills the rest of the view.
-- pixel: 32 30 0 0 255 4
-- pixel: 2 46 0 0 255 4
-- A data source answering a node where a cell belongs gives no cell.
-- log: kt.TableView: the cell for index 0 is not a kt.TableViewCell; no cell

-- The extension table view from a script: a data source of three 80 x 40
-- cells drawn and scrolled under touches, the delegate's calls with their
-- arguments, sizes from one or two results, cells of the wrong type, a plain
-- scroll view's delegate, and the view kept working after a script replaced
-- its user object.
local t = require("testlib")
if not t.has("kt.TableView", "kt.TableViewCell", "kt.ScrollView") then
    t.skip("needs the extension tables")
    return
end
local f = string.format

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

local heard = {}
local function log(...) table.insert(heard, table.concat({...}, ",")) end
local colours = {{r = 255, g = 0, b = 0, a = 255}, {r = 0, g = 255, b = 0, a = 255}, {r = 0, g = 0, b = 255, a = 255}}

local tv = kt.TableView:create({width = 64, height = 48})
local asked, wrongArgs = {}, 0
tv:registerScriptHandler(function(view, ...)
    if view ~= tv or select("#", ...) ~= 0 then wrongArgs = wrongArgs + 1 end
    return 3
end, 8)
tv:registerScriptHandler(function(view, idx)
    asked[idx] = true
    return 80, 40
end, 6)
tv:registerScriptHandler(function(view, idx)
    asked[idx] = true
    local cell = view:dequeueCell()
    if not cell then
        cell = kt.TableViewCell:create()
        local colour = kt.LayerColor:create(colours[idx + 1], 80, 40)
        colour:setTag(7)
        cell:addChild(colour)
    end
    cell:getChildByTag(7):setColor(colours[idx + 1])
    return cell
end, 7)
tv:setVerticalFillOrder(0)
tv:setDelegate()
local function cellOf(view, cell) t.check(view == tv, "the delegate gets the table view") return cell:getIdx() end
tv:registerScriptHandler(function(view, cell) log("touched", cellOf(view, cell)) end, 2)
tv:registerScriptHandler(function(view, cell) log("highlight", cellOf(view, cell)) end, 3)
tv:registerScriptHandler(function(view, cell) log("unhighlight", cellOf(view, cell)) end, 4)
local recycled = 0
tv:registerScriptHandler(function(view, cell)
    if view == tv and tolua.type(cell) == "kt.TableViewCell" then recycled = recycled + 1 end
end, 5)
local scrolls = 0
tv:registerScriptHandler(function(view, ...)
    if view ~= tv or select("#", ...) ~= 0 then wrongArgs = wrongArgs + 1 end
    scrolls = scrolls + 1
end, 0)
-- A script's own user object: the delegate and data source live on.
tv:setUserObject(kt.Node:create())
collectgarbage()
t.check(tv:reloadData() == tv, "reloadData inside a binding keeps its result")
scene:addChild(tv)
local ok, message = pcall(function() tv:setDataSource() end)
t.check(not ok and tostring(message):find("the table view's user object is not its script hooks", 1, true),
        "setDataSource over a foreign user object: " .. tostring(message))

-- One size result: width 80, height 0.
local lone = kt.TableView:create({width = 10, height = 10})
lone:registerScriptHandler(function() return 3 end, 8)
lone:registerScriptHandler(function() return 80 end, 6)
lone:reloadData()
t.check(lone:getContainer():getContentSize().height == 0, "a lone width gives height 0")
lone:setDirection(0)
lone:reloadData()
t.check(lone:getContainer():getContentSize().width == 240, "a lone width gives width 80")

-- A node where a cell belongs is no cell.
local wrong = kt.TableView:create({width = 10, height = 10})
wrong:registerScriptHandler(function() return 1 end, 8)
wrong:registerScriptHandler(function() return 10, 10 end, 6)
wrong:registerScriptHandler(function() return kt.Node:create() end, 7)
wrong:reloadData()
t.check(wrong:cellAtIndex(0) == nil, "a node is not taken as the cell")
-- Its delegates' keeper removed, the view lets go of them: with its user
-- object replaced too, no freed data source is asked.
t.check(wrong:removeComponent("__kt_script_delegates"), "the keeper is a component of the view")
wrong:setUserObject(kt.Node:create())
collectgarbage()
wrong:reloadData()
t.check(wrong:getContainer():getContentSize().height == 0, "a view without its data source has no cells")

-- A plain scroll view's delegate passes "" alone on each scroll step.
local sv = kt.ScrollView:create({width = 10, height = 10})
sv:setDelegate()
local plain = {}
sv:registerScriptHandler(function(...) plain[#plain + 1] = select("#", ...) .. ":" .. tostring((...)) end, 0)
t.check(sv:setContentOffset({x = 0, y = -5}) == sv, "setContentOffset inside a delegate call returns the view")
sv:unregisterScriptHandler(0)
sv:setContentOffset({x = 0, y = -6})
t.check(table.concat(plain, " ") == "1:", "the scroll view's delegate: " .. table.concat(plain, " "))

local frames, entry = 0, nil
entry = director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 58 then
        director:getScheduler():unscheduleScriptEntry(entry)
        t.check(wrongArgs == 0, "kinds 8 and 0 get the view alone")
        for idx in pairs(asked) do t.check(idx >= 0 and idx <= 2, "asked for index " .. idx) end
        t.check(scrolls > 0, "scrolls reach the delegate")
        t.check(recycled > 0, "cells leaving the view reach the delegate")
        local y = tv:getContentOffset().y
        t.check(y == 0, "the drag ends at the list's end: " .. y)
        local got = table.concat(heard, " ")
        t.check(got:find("highlight,0 unhighlight,0 touched,0", 1, true) == 1, "cell events: " .. got)
        t.done()
    end
end, 0, false)
