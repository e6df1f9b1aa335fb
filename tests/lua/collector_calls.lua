-- frames: 2
-- A class's collector called by the script (cls[".collector"](obj)): it frees
-- only an object Lua owns, once; the values holding it then read as gone, and
-- the garbage collector finds nothing left to free (the sanitised client
-- reports a double free or a leak). Objects Lua does not own, and objects of
-- another class, are left alone.
local t = require("testlib")
if not t.has("kt.WebSocket", "kt.PolygonInfo", "kt.AutoPolygon", "kt.Properties", "kt.AABB", "kt.Bundle3D",
             "kt.Sprite3DCache") then
    t.skip("needs the socket, polygon, properties and 3D tables")
    return
end

local path = t.writeFile("collector.material", "material m\n{\n    technique t\n    {\n    }\n}\n")
local function fails(method)
    return function(obj) return not pcall(obj[method], obj) end
end

-- {class, a new object Lua owns, true when a value of the freed object reads as gone}
local owned = {
    {"kt.WebSocket", function() return kt.WebSocket:create("ws://127.0.0.1:1/") end,
     function(ws) return ws:getReadyState() == -1 end},
    {"kt.PolygonInfo", function() return kt.PolygonInfo:new() end, fails("getArea")},
    {"kt.AutoPolygon", function() return kt.AutoPolygon:new("none.png") end},  -- no member to call
    {"kt.Properties", function() return kt.Properties:createNonRefCounted(path) end, fails("getNextNamespace")},
    {"kt.AABB", function() return kt.AABB:new() end, fails("isEmpty")},
    {"kt.Bundle3D", function() return kt.Bundle3D:new() end, fails("clear")},
    {"kt.Sprite3DCache", function() return kt.Sprite3DCache:new() end, fails("removeAllSprite3DData")},
}
local function collector(luaType)
    return kt[luaType:match("^kt%.(%w+)$")][".collector"]
end

for _, case in ipairs(owned) do
    local name, make, gone = case[1], case[2], case[3]
    local obj = make()
    t.check(obj ~= nil, name .. ": made")
    local collect = collector(name)
    t.check(type(collect) == "function", name .. ": has a collector")
    collect(obj)
    collect(obj)
    if gone then t.check(gone(obj), name .. ": the value reads as gone") end
    obj = nil
    collectgarbage("collect")
    collectgarbage("collect")
end

-- Objects the collector must leave: not Lua's, or of another class.
local properties = kt.Properties:createNonRefCounted(path)
local namespace = properties:getNextNamespace()
local polygon = kt.PolygonInfo:new()
local shared = kt.Sprite3DCache:getInstance()
collector("kt.Properties")(namespace)
collector("kt.Sprite3DCache")(shared)
collector("kt.AABB")(polygon)
collector("kt.AABB")(properties)
collector("kt.AABB")(io.stdout)
collector("kt.AABB")(1)
collector("kt.AABB")(newproxy(true))
collector("kt.AABB")()
t.values("left alone", {
    {"a namespace of a Lua-owned Properties", function() return namespace:getId() end, "m"},
    {"the shared cache", function() return select("#", shared:removeAllSprite3DData()) end, 1},
    {"an object of another class", function() return polygon:getArea() end, 0},
    {"the Properties", function() properties:rewind() return properties:getNextNamespace():getId() end, "m"},
})
properties, namespace, polygon = nil, nil, nil
collectgarbage("collect")
collectgarbage("collect")

t.done()
