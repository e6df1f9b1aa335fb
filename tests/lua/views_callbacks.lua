-- frames: 24
-- size: 64 48

-- Handlers that remove their own view while the view is in the middle of its
-- own step (an auto-scroll, a page turn, a table reload or scroll, a text
-- field's update), a table reloaded from inside its own reload, and an
-- extension scroll view's touch toggled after a script removed its listener.
-- Each view goes once its step ends; nothing it held is read after.
local t = require("testlib")
if not t.has("ktui.ScrollView", "ktui.ListView", "ktui.PageView", "ktui.TextField", "kt.TableView") then
    t.skip("needs the view tables")
    return
end

local director, scene = t.runScene()

local function layout(w, h)
    local l = ktui.Layout:create()
    l:setContentSize({width = w, height = h})
    return l
end

-- A table view of count() cells of 64 x 16 that fill the view.
local function tableView(count)
    local tv = kt.TableView:create({width = 64, height = 48})
    tv:registerScriptHandler(function() return count() end, 8)
    tv:registerScriptHandler(function() return 64, 16 end, 6)
    tv:registerScriptHandler(function(view) return view:dequeueCell() or kt.TableViewCell:create() end, 7)
    tv:setDelegate()
    return tv
end

-- {name, make(case) giving the view, trigger(view)}. case.remove() takes the
-- view out of the scene once the case is armed (just before trigger).
local cases = {
    {"ui scroll view auto-scroll", function(case)
        local v = ktui.ScrollView:create()
        v:setContentSize({width = 64, height = 48})
        v:setInnerContainerSize({width = 64, height = 200})
        v:addEventListener(case.remove)
        return v
    end, function(v) v:scrollToBottom(0.3, true) end},
    {"ui list view auto-scroll", function(case)
        local v = ktui.ListView:create()
        v:setContentSize({width = 64, height = 48})
        for _ = 1, 5 do v:pushBackCustomItem(layout(64, 40)) end
        v:addScrollViewEventListener(case.remove)
        return v
    end, function(v) v:scrollToBottom(0.3, true) end},
    {"ui page view turn", function(case)
        local v = ktui.PageView:create()
        v:setContentSize({width = 64, height = 48})
        v:addPage(layout(64, 48))
        v:addPage(layout(64, 48))
        v:addEventListener(case.remove)
        return v
    end, function(v) v:scrollToPage(1) end},
    {"ui text field update", function(case)
        local v = ktui.TextField:create("type", "Arial", 10)
        v:addEventListener(case.remove)
        return v
    end, function(v) v:attachWithIME() end},
    {"table view count in a reload", function(case)
        return tableView(function() case.remove() return 3 end)
    end, function(v) v:reloadData() end},
    {"table view cell in a reload", function(case)
        local v = tableView(function() return 3 end)
        v:registerScriptHandler(function() case.remove() return kt.TableViewCell:create() end, 7)
        return v
    end, function(v) v:reloadData() end},
    {"table view scroll handler", function(case)
        local v = tableView(function() return 3 end)
        v:registerScriptHandler(case.remove, 0)
        return v
    end, function(v) v:setContentOffset({x = 0, y = -10}) end},
    {"table view recycle handler", function(case)
        local v = tableView(function() return 3 end)
        v:registerScriptHandler(case.remove, 5)
        v:reloadData()
        return v
    end, function(v) v:reloadData() end},
}

for _, case in ipairs(cases) do
    case.remove = function()
        if not case.armed or case.removed then return end
        case.removed = true
        scene:removeChildByName(case[1])
    end
    local view = case[2](case)
    view:setName(case[1])
    scene:addChild(view)
    case.view = view
end

-- A recycle or cell handler that reloads the table once: the recycle handler
-- inside a reload that also grows the table from 1 to 3 cells and inside a
-- scroll's fill (the reload goes back to the start, cells 7 to 9 of 10), the
-- cell handler inside a reload. The view ends with exactly the inner
-- reload's cells, each shown once. {name, handler kind, cells before, after,
-- cells shown, trigger}
local reentrant = {
    {"a recycle in a reload", 5, 1, 3, {0, 1, 2}, function(v) v:reloadData() end},
    {"a recycle in a scroll", 5, 10, 10, {7, 8, 9}, function(v) v:setContentOffset({x = 0, y = -40}) end},
    {"a cell in a reload", 7, 3, 3, {0, 1, 2}, function(v) v:reloadData() end},
}
for _, case in ipairs(reentrant) do
    case.cells = case[3]
    case.reloads = 0
    local v = tableView(function() return case.cells end)
    v:registerScriptHandler(function(view)
        if case.armed and case.reloads == 0 then
            case.reloads = 1
            case.cells = case[4]
            view:reloadData()
        end
        return view:dequeueCell() or kt.TableViewCell:create()
    end, case[2])
    scene:addChild(v)
    v:reloadData()
    case.view = v
end

-- An extension scroll view whose touch listener a script removed toggles its
-- touch off and on again.
local plain = kt.ScrollView:create({width = 10, height = 10})
scene:addChild(plain)

t.afterFrames(2, function()
    for _, case in ipairs(cases) do
        case.armed = true
        case[3](case.view)
        case.view = nil
    end
    for _, case in ipairs(reentrant) do
        local v = case.view
        case.armed = true
        case[6](v)
        t.check(case.reloads == 1, case[1] .. ": the handler reloaded once: " .. case.reloads)
        local container, shown = v:getContainer(), case[5]
        t.check(container:getChildrenCount() == #shown,
                case[1] .. ": the table shows " .. #shown .. " cells: " .. container:getChildrenCount())
        for _, i in ipairs(shown) do
            local cell = v:cellAtIndex(i)
            t.check(cell ~= nil and cell:getParent() == container, case[1] .. ": cell " .. i .. " is shown")
        end
    end

    director:getEventDispatcher():removeEventListenersForTarget(plain)
    collectgarbage()
    plain:setTouchEnabled(false)
    plain:setTouchEnabled(true)
    t.check(plain:isTouchEnabled(), "the scroll view's touch is on again")
end)

t.afterFrames(20, function()
    for _, case in ipairs(cases) do
        t.check(case.removed, case[1] .. ": the handler ran")
        t.check(scene:getChildByName(case[1]) == nil, case[1] .. ": the view is gone")
    end
    t.done()
end)
