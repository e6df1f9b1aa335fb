-- fixtures: spine
-- Spine start and end handlers and menu tap handlers run inside the calls
-- that raise them (setAnimation, clearTrack(s), activate): those calls still
-- return their node for chains, from the main chunk and from a coroutine,
-- and the caller's values stay where they were.
local t = require("testlib")
if not t.has("sp.SkeletonAnimation.setAnimation", "kt.MenuItem.activate") then
    t.skip("needs the Spine animation and menu item tables")
    return
end
local values = t.values

local node = sp.SkeletonAnimation:create("spine/hero.json", "spine/hero.atlas")
local seen = {}
for type = 0, 1 do
    node:registerSpineEventHandler(function(e) seen[#seen + 1] = e.type .. " " .. e.animation end, type)
end
local function delivered()
    local text = table.concat(seen, ",")
    seen = {}
    return text
end
local item = kt.MenuItemFont:create("tap")
local taps = 0
item:registerScriptTapHandler(function() taps = taps + 1 end)

-- Runs fn in a coroutine with two values of the caller's around it; what fn
-- returned and whether the values came back.
local function inCoroutine(fn)
    local co = coroutine.create(function(a, b)
        local result = fn()
        coroutine.yield(a, b)
        return result
    end)
    local ok, a, b = coroutine.resume(co, "a", "b")
    local ok2, result = coroutine.resume(co)
    return ok and ok2 and a == "a" and b == "b" and result
end

values("in place", {
    {"setAnimation gives the node", function() return node:setAnimation(0, "walk", true) end, node},
    {"its start was delivered", delivered, "start walk"},
    {"a chain goes on", function() return node:setAnimation(0, "jump", false):addAnimation(0, "walk", true) end, node},
    {"the old track ended", delivered, "end walk,start jump"},
    {"clearTrack gives the node", function() return node:clearTrack(0) end, node},
    {"clearTracks gives the node", function() node:setAnimation(1, "fade", false) return node:clearTracks() end, node},
    {"from a coroutine", function() return inCoroutine(function() return node:setAnimation(0, "walk", true) end) end,
     node},
    {"clearing from a coroutine", function() return inCoroutine(function() return node:clearTracks() end) end, node},
    {"and delivered there", function() return #delivered() > 0 end, true},
    {"activate gives the item", function() return item:activate() end, item},
    {"activate from a coroutine", function() return inCoroutine(function() return item:activate() end) end, item},
    {"both taps arrived", function() return taps end, 2},
})

t.done()
