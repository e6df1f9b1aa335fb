-- frames: 3
-- size: 64 48
-- Nothing is drawn: the clear colour.
-- pixel: 32 24 0 0 0 4

-- kt.AABB, kt.OBB and kt.Ray: the forms of new, fields as copies and
-- assignments, chaining and quiet failures, the corner list of an oriented
-- box, collection of dropped values, and the exact texts of wrong counts.
local t = require("testlib")
if not t.has("kt.AABB", "kt.OBB", "kt.Ray") then
    t.skip("needs the 3D value classes")
    return
end
local errors, values = t.errors, t.values
local f = string.format
local MEMBER = t.MEMBER

local function v(x, y, z) return {x = x, y = y, z = z} end
local function same(a, b) return math.abs(a.x - b.x) < 1e-5 and math.abs(a.y - b.y) < 1e-5 and math.abs(a.z - b.z) < 1e-5 end

local box = kt.AABB:new()
local unit = kt.AABB:new(v(0, 0, 0), v(1, 1, 1))
local copy = unit._min
copy.x = 5
local assigned = kt.AABB:new()
assigned._max = v(3, 4, 5)
assigned._min = "not a vector"
local obb = kt.OBB:new(unit)
local corners8 = {}
for i = 1, 8 do corners8[i] = v(0, 0, 0) end
local corners10 = {}
for i = 1, 10 do corners10[i] = v(i, i, i) end
local ray = kt.Ray:new(v(0.5, 0.5, -5), v(0, 0, 1))

values("value classes", {
    {"an empty box", function() return box:isEmpty() end, true},
    {"set returns nothing", function() return select("#", box:set(v(0, 0, 0), v(1, 1, 1))) end, 0},
    {"contains its middle", function() return box:containPoint(v(0.5, 0.5, 0.5)) end, true},
    {"its centre", function() return same(box:getCenter(), v(0.5, 0.5, 0.5)) end, true},
    {"transform returns nothing", function()
        return select("#", kt.AABB:new(v(0, 0, 0), v(1, 1, 1)):transform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1}))
    end, 0},
    {"reset chains", function() return kt.AABB:new(v(0, 0, 0), v(1, 1, 1)):reset():isEmpty() end, true},
    {"a field read is a copy", function() return unit._min.x end, 0},
    {"an assigned field", function() return same(assigned._max, v(3, 4, 5)) end, true},
    {"a value that is no vector leaves the field", function() return assigned._min.x == kt.AABB:new()._min.x end, true},
    {"a non-number point returns nothing", function() return select("#", unit:containPoint("x")) end, 0},
    {"getCorners of nil: nothing", function() return select("#", unit:getCorners(nil)) end, 0},
    {"updateMinMax of nil: nothing", function() return select("#", unit:updateMinMax(nil, 2)) end, 0},
    {"an oriented box from a box", function() return same(obb._center, v(0.5, 0.5, 0.5)) end, true},
    {"its extents", function() return same(obb._extents, v(0.5, 0.5, 0.5)) end, true},
    {"contains the middle", function() return obb:containPoint(v(0.5, 0.5, 0.5)) end, true},
    {"meets itself", function() return obb:intersects(obb) end, true},
    {"intersects nil: nothing", function() return select("#", obb:intersects(nil)) end, 0},
    {"eight corners", function() return #obb:getCorners(corners8) end, 8},
    {"the first corner", function() return same(obb:getCorners(corners8)[1], v(0, 1, 1)) end, true},
    {"ten entries, the last two kept", function()
        local c = obb:getCorners(corners10)
        return #c == 10 and same(c[9], v(9, 9, 9)) and same(c[10], v(10, 10, 10))
    end, true},
    {"three entries give three corners", function() return #obb:getCorners({v(0, 0, 0), v(0, 0, 0), v(0, 0, 0)}) end, 3},
    {"a default oriented box", function() return tolua.type(kt.OBB:new()) end, "kt.OBB"},
    {"a ray through the box", function() return ray:intersects(obb) end, true},
    {"a ray beside it", function() return kt.Ray:new(v(5, 5, -5), v(0, 0, 1)):intersects(obb) end, false},
    {"a ray's fields", function() return same(ray._direction, v(0, 0, 1)) end, true},
    {"ray set returns nothing", function() return select("#", ray:set(v(0, 0, 0), v(1, 0, 0))) end, 0},
    {"ray intersects nil: nothing", function() return select("#", ray:intersects(nil)) end, 0},
})

errors("value class texts", {
    {"AABB new, one", function() kt.AABB:new(v(0, 0, 0)) end, f(MEMBER, "kt.AABB:AABB", 1, 0)},
    {"AABB new, not vectors", function() kt.AABB:new(1, 2) end, f(MEMBER, "kt.AABB:AABB", 2, 0)},
    {"OBB new, nil", function() kt.OBB:new(nil) end, f(MEMBER, "kt.OBB:OBB", 1, 2)},
    {"OBB new, nil points", function() kt.OBB:new(nil, 3) end, f(MEMBER, "kt.OBB:OBB", 2, 2)},
    {"OBB new, three", function() kt.OBB:new(1, 2, 3) end, f(MEMBER, "kt.OBB:OBB", 3, 2)},
    {"Ray new, three", function() kt.Ray:new(1, 2, 3) end, f(MEMBER, "kt.Ray:Ray", 3, 0)},
    {"reset, one", function() box:reset(1) end, f(MEMBER, "kt.AABB:reset", 1, 0)},
    {"set, one", function() box:set(v(0, 0, 0)) end, f(MEMBER, "kt.AABB:set", 1, 2)},
    {"OBB set, four", function() obb:set(1, 2, 3, 4) end, f(MEMBER, "kt.OBB:set", 4, 5)},
    {"updateMinMax, one", function() box:updateMinMax(nil) end, f(MEMBER, "kt.AABB:updateMinMax", 1, 2)},
    {"getCorners, two", function() obb:getCorners({}, {}) end, f(MEMBER, "kt.OBB:getCorners", 2, 1)},
    {"getCorners, an empty table", function() obb:getCorners({}) end, "Table's len equal 0"},
    {"getCorners, a number", function() obb:getCorners(3) end, "Table's len equal 0"},
    {"Ray intersects, none", function() ray:intersects() end, f(MEMBER, "kt.Ray:intersects", 0, 1)},
})

-- Dropped values are freed by a full collection.
collectgarbage("collect")
local weak = setmetatable({}, {__mode = "v"})
for i = 1, 50 do weak[i] = kt.AABB:new(v(0, 0, 0), v(i, i, i)) end
weak[51] = kt.OBB:new()
weak[52] = kt.Ray:new()
collectgarbage("collect")
local left = 0
for _ in pairs(weak) do left = left + 1 end
t.check(left == 0, "dropped values collected: " .. left .. " left")
t.done()
