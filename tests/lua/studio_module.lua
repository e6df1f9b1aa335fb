-- fixtures: spine
-- log: registerSpineEventHandler: no Spine event type 5, nothing registered
-- The builder, studio and Spine entries of the start-up: kts is a table with
-- the studio classes under their bases, sp still answers, and a Spine handler
-- for no event type keeps nothing in the function registry.

local t = require("testlib")

t.check(type(kts) == "table", "kts is a table after start-up")
t.check(ktb == nil, "no table ktb: the builder lives in kt")
t.check(t.has("sp.SkeletonAnimation", "sp.SkeletonRenderer"), "sp answers")
if t.has("kts.Armature", "kts.Tween") then
    t.check(kts.Armature.addChild ~= nil, "kts.Armature inherits kt.Node")
    t.check(kts.Tween.retain == nil, "kts.Tween names an unregistered base: nothing inherited")
end

local functionCount = t.functionCount

local node = sp.SkeletonAnimation:create("spine/hero.json", "spine/hero.atlas")
t.check(tolua.type(node) == "sp.SkeletonAnimation", "an animation node from the fixture")
local before = functionCount()
t.check(node:registerSpineEventHandler(function() end, 5) == nil, "no event type 5: no result, no error")
t.check(functionCount() == before, "no event type 5: the function is not kept")
node:registerSpineEventHandler(function() end, 3)
t.check(functionCount() == before + 1, "an event handler is kept")
node:registerSpineEventHandler(function() end, 3)
t.check(functionCount() == before + 1, "a second one replaces it")
node:unregisterSpineEventHandler(3)
t.check(functionCount() == before, "unregistering releases it")

t.done()
