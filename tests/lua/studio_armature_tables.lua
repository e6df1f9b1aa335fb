-- log: kts.BoneData:getDisplayData: index 1 outside the 1 displays
-- log: kts.Bone:removeDisplay: index 3 outside the 2 displays
-- The armature record, tween, display manager and bone tables without a data
-- file: records made in Lua, lookups by name and index (outside the list:
-- nil, logged), colours, nil where the engine needs an object, and objects
-- from new that init has not completed.
local t = require("testlib")
if not t.has("kts.BoneData", "kts.ArmatureData", "kts.AnimationData", "kts.Bone", "kts.Tween",
             "kts.DisplayManager", "kts.Armature", "kts.Skin") then
    t.skip("needs the armature tables")
    return
end

t.values("changeDisplayToTexture", {
    {"two dots", function() return kts.DisplayData:changeDisplayToTexture("a.b.png") end, "a.b"},
    {"no dot", function() return kts.DisplayData:changeDisplayToTexture("name") end, "name"},
    {"empty", function() return kts.DisplayData:changeDisplayToTexture("") end, ""},
})

local function colour(record)
    local c = record:getColor()
    return string.format("%d %d %d %d", c.r, c.g, c.b, c.a)
end
local tinted = kts.BoneData:create()
tinted:setColor({r = 1, g = 2, b = 3, a = 4})
t.values("colours", {
    {"BaseData new", function() return colour(kts.BaseData:new()) end, "255 255 255 255"},
    {"BoneData create", function() return colour(kts.BoneData:create()) end, "255 255 255 255"},
    {"FrameData new", function() return colour(kts.FrameData:new()) end, "255 255 255 255"},
    {"only r", function() local f = kts.FrameData:create(); f:setColor({r = 7}); return colour(f) end, "7 0 0 255"},
    {"frame copies a bone's", function() local f = kts.FrameData:create(); f:copy(tinted); return colour(f) end,
     "1 2 3 4"},
})

-- Records made in Lua carry the empty name: the later one of a name stays,
-- and the one already stored under its name stays as it is.
local skeleton = kts.ArmatureData:create()
local firstBone, secondBone = kts.BoneData:create(), kts.BoneData:new()
skeleton:addBoneData(firstBone)
skeleton:addBoneData(secondBone)
skeleton:addBoneData(secondBone)
local animation = kts.AnimationData:create()
local firstMove, secondMove = kts.MovementData:create(), kts.MovementData:new()
animation:addMovement(firstMove)
animation:addMovement(secondMove)
animation:addMovement(secondMove)
local track = kts.MovementData:create()
local trackBone = kts.MovementBoneData:new()
track:addMovementBoneData(trackBone)
track:addMovementBoneData(trackBone)
local displays = kts.BoneData:create()
displays:addDisplayData(kts.SpriteDisplayData:create())
local texture = kts.TextureData:create()
local contour = kts.ContourData:create()
contour:addVertex({x = 1})
texture:addContourData(contour)
local frames = kts.MovementBoneData:create()
frames:addFrameData(kts.FrameData:create())
t.values("records", {
    {"second bone data kept", function() return rawequal(skeleton:getBoneData(""), secondBone) end, true},
    {"unknown bone data", function() return skeleton:getBoneData("none") end, nil},
    {"movement names counted once", function() return animation:getMovementCount() end, 1},
    {"second movement kept", function() return rawequal(animation:getMovement(""), secondMove) end, true},
    {"track stored again", function() return rawequal(track:getMovementBoneData(""), trackBone) end, true},
    {"sprite display type", function() return tolua.type(displays:getDisplayData(0)) end, "kts.SpriteDisplayData"},
    {"display past the list", function() return displays:getDisplayData(1) end, nil},
    {"negative display", function() return displays:getDisplayData(-1) end, nil},
    {"frame 0", function() return tolua.type(frames:getFrameData(0)) end, "kts.FrameData"},
    {"frame past the list", function() return frames:getFrameData(1) end, nil},
    {"contour 0", function() return rawequal(texture:getContourData(0), contour) end, true},
    {"contour past the list", function() return kts.TextureData:new():getContourData(0) end, nil},
    {"init on new", function() return kts.BoneData:new():init() end, true},
    {"display kinds", function()
        return kts.DisplayData:create():copy(kts.ArmatureDisplayData:new()) ~= nil and
                   tolua.type(kts.ParticleDisplayData:create())
    end, "kts.ParticleDisplayData"},
})

-- nil where the engine would use the object untested.
local function invalid(class, method)
    return string.format(t.INVALID, "lua_kite_studio_" .. class .. "_" .. method)
end
local bone = kts.Bone:create("b")
t.errors("nil objects", {
    {"DisplayData copy", function() kts.DisplayData:create():copy(nil) end, invalid("DisplayData", "copy")},
    {"SpriteDisplayData copy", function() kts.SpriteDisplayData:create():copy(nil) end,
     invalid("SpriteDisplayData", "copy")},
    {"FrameData copy", function() kts.FrameData:create():copy(nil) end, invalid("FrameData", "copy")},
    {"addDisplayData", function() kts.BoneData:create():addDisplayData(nil) end, invalid("BoneData", "addDisplayData")},
    {"addFrameData", function() frames:addFrameData(nil) end, invalid("MovementBoneData", "addFrameData")},
    {"addContourData", function() texture:addContourData(nil) end, invalid("TextureData", "addContourData")},
    {"addBoneData", function() skeleton:addBoneData(nil) end, invalid("ArmatureData", "addBoneData")},
    {"addMovementBoneData", function() track:addMovementBoneData(nil) end,
     invalid("MovementData", "addMovementBoneData")},
    {"addMovement", function() animation:addMovement(nil) end, invalid("AnimationData", "addMovement")},
    {"Armature addBone", function() kts.Armature:create():addBone(nil, "") end, invalid("Armature", "addBone")},
    {"Armature removeBone", function() kts.Armature:create():removeBone(nil, true) end,
     invalid("Armature", "removeBone")},
    {"Armature changeBoneParent", function() kts.Armature:create():changeBoneParent(nil, "") end,
     invalid("Armature", "changeBoneParent")},
    {"Skin setBone", function() kts.Skin:create():setBone(nil) end, invalid("Skin", "setBone")},
    {"Tween init", function() kts.Tween:new():init(nil) end, invalid("Tween", "init")},
    {"Tween create", function() kts.Tween:create(nil) end, invalid("Tween", "create")},
    {"DisplayManager init", function() kts.DisplayManager:new():init(nil) end, invalid("DisplayManager", "init")},
    {"DisplayManager create", function() kts.DisplayManager:create(nil) end, invalid("DisplayManager", "create")},
    {"setBoneData", function() bone:setBoneData(nil) end, invalid("Bone", "setBoneData")},
    {"addChildBone", function() bone:addChildBone(nil) end, invalid("Bone", "addChildBone")},
})

-- Objects from new that init has not completed refuse what needs it.
local function bare(call, what)
    return call .. ": the " .. what .. " has not been through init"
end
local track5 = kts.MovementBoneData:create()
t.errors("not through init", {
    {"Bone updateZOrder", function() kts.Bone:new():updateZOrder() end, bare("kts.Bone:updateZOrder", "bone")},
    {"Bone addDisplay", function() kts.Bone:new():addDisplay(kts.SpriteDisplayData:create(), 0) end,
     bare("kts.Bone:addDisplay", "bone")},
    {"Armature addBone", function() kts.Armature:create():addBone(kts.Bone:new(), "") end,
     bare("kts.Armature:addBone", "bone")},
    {"Tween play", function() kts.Tween:new():play(track5, 0, 0, 0, 0) end, bare("kts.Tween:play", "tween")},
    {"Tween gotoAndPlay", function() kts.Tween:new():gotoAndPlay(0) end, bare("kts.Tween:gotoAndPlay", "tween")},
    {"Tween gotoAndPause", function() kts.Tween:new():gotoAndPause(0) end, bare("kts.Tween:gotoAndPause", "tween")},
    {"DisplayManager addDisplay", function() kts.DisplayManager:new():addDisplay(kts.Skin:create(), 0) end,
     bare("kts.DisplayManager:addDisplay", "display manager")},
})

-- A tween reaches its eight entries and nothing inherited.
local tween = kts.Tween:create(bone)
local entries = {"new", "getAnimation", "gotoAndPause", "play", "gotoAndPlay", "init", "setAnimation", "create"}
local reached = 0
for _, name in ipairs(entries) do
    if tween[name] ~= nil then reached = reached + 1 end
end
t.check(reached == 8, "a tween reaches its eight entries")
t.check(tween.getReferenceCount == nil and tween.retain == nil and tween.pause == nil, "a tween inherits nothing")
t.check(rawequal(tween:init(bone), true), "a tween's init with a made bone")

-- Bones: getters after create and after new, child bones, displays.
local function allMade(b)
    return b:getDisplayManager() ~= nil and b:getTween() ~= nil and b:getTweenData() ~= nil and
               b:getWorldInfo() ~= nil and b:getBoneData() ~= nil
end
local fresh = kts.Bone:new()
t.values("bone getters", {
    {"create: name", function() return kts.Bone:create():getName() end, ""},
    {"create(name): parts", function() return allMade(kts.Bone:create("x")) end, true},
    {"new: no parts", function()
        return fresh:getDisplayManager() == nil and fresh:getTween() == nil and fresh:getTweenData() == nil and
                   fresh:getWorldInfo() == nil and fresh:getBoneData() == nil
    end, true},
    {"new: no collider detector", function() return fresh:getColliderDetector() end, nil},
    {"new: init completes it", function() return fresh:init("late") and allMade(fresh) end, true},
    {"transform: 16 numbers", function() return #bone:getNodeToArmatureTransform() end, 16},
})

local parent, child = kts.Bone:create("parent"), kts.Bone:create("child")
parent:addChildBone(child)
parent:addChildBone(child)
t.check(parent:getChildrenCount() == 1, "a child bone added twice is there once")
t.check(rawequal(child:getParentBone(), parent), "the child names its parent bone")
local holder = kt.Node:create()
holder:addChild(child)
t.check(rawequal(child:removeFromParent(false), child), "removeFromParent(false) returns the bone")
t.check(child:getParentBone() == nil and parent:getChildrenCount() == 0, "the bone left its parent bone")
t.check(rawequal(child:getParent(), holder), "the bone stays in the node tree")
t.errors("removeFromParent", {
    {"no argument", function() child:removeFromParent() end,
     string.format(t.MEMBER, "kts.Bone:removeFromParent", 0, 1)},
})

bone:addDisplay(kts.SpriteDisplayData:create(), -1)
bone:addDisplay(kts.Skin:create(), -1)
local manager = bone:getDisplayManager()
t.values("displays", {
    {"decorative list is empty", function() return next(manager:getDecorativeDisplayList()) end, nil},
    {"unknown name changes nothing", function()
        return rawequal(bone:changeDisplayWithName("none", true), bone) and manager:getCurrentDisplayIndex()
    end, -1},
    {"index past the list", function() bone:removeDisplay(3); return manager:getCurrentDisplayIndex() end, -1},
    {"containPoint forms agree", function()
        return manager:containPoint(1, 2) == manager:containPoint({x = 1, y = 2})
    end, true},
    {"manager create", function() return tolua.type(kts.DisplayManager:create(bone)) end, "kts.DisplayManager"},
    {"batch node", function() return tolua.type(kts.BatchNode:create()) end, "kts.BatchNode"},
})

t.done()
