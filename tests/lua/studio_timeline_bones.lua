-- frames: 3
-- size: 64 48
-- A bone from create draws its rack (white) from its position to the right.
-- pixel: 14 12 255 255 255 8
-- A bone from new has no drawing program: nothing is drawn, and no crash.
-- pixel: 14 36 0 0 0 4
-- The skeleton from new draws no rack either.
-- pixel: 44 36 0 0 0 4

-- kts.BoneNode and kts.SkeletonNode: rack sizes kept whole, the overloads of
-- create, displaySkin, addSkin and changeSkins with their messages, bone and
-- skin lists, skin groups, and bones a skeleton knows only after create.
local t = require("testlib")
if not t.has("kts.BoneNode.displaySkin", "kts.SkeletonNode.changeSkins") then
    t.skip("needs the bone and skeleton node tables")
    return
end
local errors, values, f = t.errors, t.values, string.format
local MEMBER, OVERLOADED_STATIC = t.MEMBER, t.OVERLOADED_STATIC

values("racks", {
    {"length by default", function() return kts.BoneNode:create():getDebugDrawLength() end, 50},
    {"width by default", function() return kts.BoneNode:create():getDebugDrawWidth() end, 20},
    {"length given", function() return kts.BoneNode:create(80):getDebugDrawLength() end, 80},
    {"length kept whole", function() return kts.BoneNode:create():setDebugDrawLength(12.7):getDebugDrawLength() end, 12},
    {"width kept whole", function() return kts.BoneNode:create():setDebugDrawWidth(-3.5):getDebugDrawWidth() end, -3},
    {"skeleton rack", function() return kts.SkeletonNode:create():getDebugDrawLength() end, 20},
    {"debug draw off by default", function() return kts.BoneNode:create():isDebugDrawEnabled() end, false},
    {"colour", function() return kts.BoneNode:create():setDebugDrawColor({r = 1, g = 0.5, b = 0, a = 1}):getDebugDrawColor().g end,
     0.5},
    {"blend function", function() return kts.BoneNode:create():setBlendFunc({src = 1, dst = 0}):getBlendFunc().dst end, 0},
    {"no skins, zero rectangle", function() return kts.BoneNode:create():getVisibleSkinsRect().width end, 0},
    {"no child bones", function() return #kts.BoneNode:create():getAllSubBones() end, 0},
    {"new gives its type", function() return tolua.type(kts.SkeletonNode:new()) end, "kts.SkeletonNode"},
})

-- Skins by name and by node.
local function skin(name)
    local n = kt.Node:create()
    n:setName(name)
    return n
end
local bone = kts.BoneNode:create()
local arm, leg, extra = skin("arm"), skin("leg"), skin("extra")
bone:addSkin(arm, true):addSkin(leg, true)
local function shown()
    local names = {}
    for _, s in ipairs(bone:getVisibleSkins()) do names[#names + 1] = s:getName() end
    return table.concat(names, ",")
end
values("skins", {
    {"both shown", shown, "arm,leg"},
    {"by name, others kept", function() leg:setVisible(false) bone:displaySkin("arm", false) return shown() end, "arm"},
    {"by name, others hidden", function() leg:setVisible(true) bone:displaySkin("arm", true) return shown() end, "arm"},
    {"by node", function() bone:displaySkin(leg, true) return shown() end, "leg"},
    {"added shown, others kept", function() bone:addSkin(extra, true) return shown() end, "leg,extra"},
    {"added hiding the others", function() bone:addSkin(skin("solo"), true, true) return shown() end, "solo"},
    {"skins of the bone", function() return #bone:getSkins() end, 4},
    {"a skin under its own type", function()
        bone:addSkin(kt.Sprite:create(), false) return tolua.type(bone:getSkins()[5]) end, "kt.Sprite"},
})

-- A skeleton knows the bones added anywhere below it, by name.
local skeleton = kts.SkeletonNode:create()
local upper, lower = kts.BoneNode:create(), kts.BoneNode:create()
upper:setName("upper")
lower:setName("lower")
skeleton:addChild(upper)
upper:addChild(lower)
local arm1, arm2 = skin("arm1"), skin("arm2")
lower:addSkin(arm1, true):addSkin(arm2, false)
local function lowerShows()
    return arm1:isVisible() and "arm1" or arm2:isVisible() and "arm2" or "none"
end
local lonely = kts.SkeletonNode:new()
local stray = kts.BoneNode:create()
stray:setName("stray")
lonely:addChild(stray)
values("skeletons", {
    {"a bone found by name", function() return skeleton:getBoneNode("lower") end, lower},
    {"no such bone", function() return skeleton:getBoneNode("nope") end, nil},
    {"the map holds both", function() local m = skeleton:getAllSubBonesMap() return m.upper == upper and m.lower == lower end,
     true},
    {"the root of a bone", function() return lower:getRootSkeletonNode() end, skeleton},
    {"child bones", function() return upper:getChildBones()[1] end, lower},
    {"all bones below", function() return #skeleton:getAllSubBones() end, 2},
    {"all skins below", function() return #skeleton:getAllSubSkins() end, 2},
    {"a map of bone to skin", function() skeleton:changeSkins({lower = "arm2"}) return lowerShows() end, "arm2"},
    {"a missing group changes nothing", function() skeleton:changeSkins("missing") return lowerShows() end, "arm2"},
    {"the first group of a name stays", function()
        skeleton:addSkinGroup("g", {lower = "arm1"}) skeleton:addSkinGroup("g", {lower = "arm2"})
        skeleton:changeSkins("g") return lowerShows() end, "arm1"},
    {"unknown bones are passed over", function() skeleton:changeSkins({nobody = "arm2"}) return lowerShows() end, "arm1"},
    {"a skeleton from new does not learn its bones", function() return lonely:getBoneNode("stray") end, nil},
    {"nor maps them", function() return next(lonely:getAllSubBonesMap()) end, nil},
    {"an empty map", function() return next(kts.SkeletonNode:create():getAllSubBonesMap()) end, nil},
})

errors("bone errors", {
    {"create with a string", function() kts.BoneNode:create("x") end, f(OVERLOADED_STATIC, "kts.BoneNode:create", 1, 0)},
    {"create with two", function() kts.BoneNode:create(1, 2) end, f(OVERLOADED_STATIC, "kts.BoneNode:create", 2, 0)},
    {"displaySkin with a flag first", function() bone:displaySkin(true, true) end,
     f(MEMBER, "kts.BoneNode:displaySkin", 2, 2)},
    {"displaySkin with one", function() bone:displaySkin("arm") end, f(MEMBER, "kts.BoneNode:displaySkin", 1, 2)},
    {"addSkin with a string", function() bone:addSkin("arm", true) end, f(MEMBER, "kts.BoneNode:addSkin", 2, 2)},
    {"addSkin with four", function() bone:addSkin(arm, true, true, true) end, f(MEMBER, "kts.BoneNode:addSkin", 4, 2)},
    {"changeSkins with a flag", function() skeleton:changeSkins(true) end,
     f(MEMBER, "kts.SkeletonNode:changeSkins", 1, 1)},
    {"a bone method on a plain node", function() kts.BoneNode.getSkins(kt.Node:create()) end,
     "invalid 'self' in function 'lua_kite_studio_BoneNode_getSkins'"},
})

-- Children the node tree refuses stay out of the bone and skin lists, so the
-- bones stay a tree (a cycle would make every later visit endless).
local root, child, grandchild = kts.SkeletonNode:create(), kts.BoneNode:create(), kts.BoneNode:create()
root:addChild(child)
child:addChild(grandchild)
local parented, twice = skin("parented"), skin("twice")
kt.Node:create():addChild(parented)
values("refused children", {
    {"itself", function() grandchild:addChild(grandchild, 0, 0) return #grandchild:getChildBones() end, 0},
    {"its parent", function() grandchild:addChild(child, 0, "up") return #grandchild:getChildBones() end, 0},
    {"its skeleton", function() grandchild:addChild(root) return #grandchild:getAllSubBones() end, 0},
    {"a bone added twice", function() child:addChild(grandchild) return #child:getChildBones() end, 1},
    {"a skin of another node", function() grandchild:addSkin(parented, true) return #grandchild:getSkins() end, 0},
    {"a skin given twice", function()
        grandchild:addSkin(twice, true) grandchild:addSkin(twice, false, true) return #grandchild:getSkins() end, 1},
    {"and kept as shown", function() return twice:isVisible() end, true},
    {"all bones below the skeleton", function() return #root:getAllSubBones() end, 2},
    {"children that leave at once leave the lists", function()
        child:removeAllChildren() return #child:getChildBones() + #root:getAllSubBones() end, 1},
    {"a former parent adopted below", function()
        root:removeAllChildren() grandchild:addChild(child) return #grandchild:getAllSubBones() end, 1},
})

-- Drawn: racks of bones from create and from new (the pixels above).
local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)
local function placed(b, x, y)
    b:setDebugDrawEnabled(true)
    b:setPosition(x, y)
    scene:addChild(b)
end
placed(kts.BoneNode:create(), 4, 36)
placed(kts.BoneNode:new(), 4, 12)
placed(kts.SkeletonNode:new(), 40, 12)
-- The bones of the refused children are visited (and draw nothing).
root:addChild(grandchild)
scene:addChild(root)
t.done()
