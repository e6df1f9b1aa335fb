-- The fifteen key frame tables of kts: bases and constructors, the alpha
-- byte, the enter-when-passed flag, deep clones, easing lists, vector
-- properties and the binding contract's messages.
local t = require("testlib")
local KINDS = {"BlendFuncFrame", "ScaleFrame", "InnerActionFrame", "ColorFrame", "SkewFrame", "RotationSkewFrame",
               "VisibleFrame", "PositionFrame", "RotationFrame", "EventFrame", "ZOrderFrame", "AlphaFrame",
               "AnchorPointFrame", "TextureFrame"}
if not t.has("kts.Frame", "kts.Timeline", "kts.Frame.clone") then
    t.skip("needs the timeline frame tables")
    return
end
local errors, values, f = t.errors, t.values, string.format

-- Every kind: new and create give its own type, the base's entries reach it,
-- and the kind's own base is the right one.
for _, kind in ipairs(KINDS) do
    local class = kts[kind]
    local made, fresh = class:create(), class:new()
    t.check(tolua.type(made) == "kts." .. kind and tolua.type(fresh) == "kts." .. kind, kind .. ": own type")
    t.check(made:setFrameIndex(3):getFrameIndex() == 3 and fresh:isTween(), kind .. ": kts.Frame's entries")
end
t.check(kts.RotationSkewFrame.getSkewX ~= nil and kts.RotationSkewFrame.rawget == nil, "skew entries through kts.SkewFrame")
t.check(kts.Frame.new == nil and kts.Frame.create == nil, "kts.Frame has no constructor")

local alpha = kts.AlphaFrame:create()
local event = kts.EventFrame:new()
values("frame values", {
    {"alpha 300 saturates", function() return alpha:setAlpha(300):getAlpha() end, 255},
    {"alpha -1", function() return alpha:setAlpha(-1):getAlpha() end, 0},
    {"alpha 127.9", function() return alpha:setAlpha(127.9):getAlpha() end, 127},
    {"alpha by default", function() return kts.AlphaFrame:new():getAlpha() end, 255},
    {"event frame from new", function() return event:isEnterWhenPassed() end, false},
    {"init gives the frame", function() return event:init() end, event},
    {"after init", function() return event:isEnterWhenPassed() end, true},
    {"event frame from create", function() return kts.EventFrame:create():isEnterWhenPassed() end, true},
    {"other kinds are not entered when passed", function() return kts.ScaleFrame:create():isEnterWhenPassed() end,
     false},
    {"setScale sets both", function() local s = kts.ScaleFrame:create():setScale(2) return s:getScaleX() + s:getScaleY() end, 4},
    {"skew through the base", function() return kts.RotationSkewFrame:create():setSkewX(10):getSkewX() end, 10},
    {"inner action type by default", function() return kts.InnerActionFrame:create():getInnerActionType() end, 2},
    {"texture name", function() return kts.TextureFrame:create():setTextureName("a.png"):getTextureName() end,
     "a.png"},
    {"z order", function() return kts.ZOrderFrame:create():setZOrder(-7):getZOrder() end, -7},
    {"event", function() return kts.EventFrame:create():setEvent("hit"):getEvent() end, "hit"},
    {"tween type", function() return kts.ColorFrame:create():setTweenType(3):getTweenType() end, 3},
    {"no timeline", function() return kts.VisibleFrame:create():getTimeline() end, nil},
    {"easing of a new frame", function() return #kts.RotationFrame:create():getEasingParams() end, 0},
})

local position = kts.PositionFrame:create():setPosition({x = 1, y = 2})
t.check(position:getX() == 1 and position:getY() == 2, "setPosition sets x and y")
local p = position:getPosition()
t.check(p.x == 1 and p.y == 2, "getPosition gives a table")
local easing = position:setEasingParams({0.25, 0.5, 0.1}):getEasingParams()
t.check(#easing == 3 and easing[1] == 0.25 and easing[2] == 0.5 and easing[3] ~= 0.1 and math.abs(easing[3] - 0.1) < 1e-7,
        "easing parameters come back in single precision")
position:setEasingParams({0.5})
t.check(#position:getEasingParams() == 1, "a new list replaces the old")

-- A clone is a new frame of the same kind with every property copied.
position:setPosition({x = 3, y = 4}):setFrameIndex(7):setTween(false):setTweenType(5)
local copy = position:clone()
t.check(tolua.type(copy) == "kts.PositionFrame" and copy ~= position, "clone is a distinct position frame")
t.check(copy:getX() == 3 and copy:getY() == 4 and copy:getFrameIndex() == 7 and not copy:isTween() and
        copy:getTweenType() == 5 and copy:getEasingParams()[1] == 0.5, "clone copies every property")
copy:setX(9)
t.check(position:getX() == 3, "the clone is its own frame")
local color = kts.ColorFrame:create():setColor({r = 10, g = 20, b = 30})
local c = color:clone():getColor()
t.check(c.r == 10 and c.g == 20 and c.b == 30, "clone copies a colour")
local blend = kts.BlendFuncFrame:create():setBlendFunc({src = 1, dst = 771}):getBlendFunc()
t.check(blend.src == 1 and blend.dst == 771, "blend function round trip")
t.check(kts.AnchorPointFrame:create():getAnchorPoint().x == 0.5, "anchor point by default")

-- A frame on a node sets its property there; apply moves it toward the next
-- key frame (linear, then eased by its tween type).
local node = kt.Node:create()
local visible = kts.VisibleFrame:create():setVisible(false):setNode(node)
t.check(visible:getNode() == node, "the frame's node")
local from, to = kts.PositionFrame:create(), kts.PositionFrame:create():setPosition({x = 10, y = 20}):setFrameIndex(10)
local track = kts.Timeline:create():addFrame(from):addFrame(to):setNode(node)
track:gotoFrame(0)
from:apply(0.5)
local x, y = node:getPosition()
t.check(x == 5 and y == 10, f("apply half way: %g %g", x, y))
from:setTweenType(2):apply(0.5)
x = node:getPosition()
t.check(math.abs(x - 10 * math.sin(math.pi / 4)) < 1e-4, "tween type 2 eases out by a sine: " .. x)
from:setTween(false):apply(1)
t.check(node:getPosition() == x, "a frame that does not tween applies nothing")

local MEMBER, STATIC, INVALID = t.MEMBER, t.STATIC, t.INVALID
errors("frame errors", {
    {"no constructor on kts.Frame", function() kts.Frame:create() end, "attempt to call method 'create' (a nil value)"},
    {"setScale without its argument", function() kts.ScaleFrame:create():setScale() end,
     f(MEMBER, "kts.ScaleFrame:setScale", 0, 1)},
    {"setScale with a string", function() kts.ScaleFrame:create():setScale("big") end,
     f(INVALID, "lua_kite_studio_ScaleFrame_setScale")},
    {"create with an argument", function() kts.VisibleFrame:create(1) end, f(STATIC, "kts.VisibleFrame:create", 1, 0)},
    {"new with an argument", function() kts.EventFrame:new(1) end, f(MEMBER, "kts.EventFrame:EventFrame", 1, 0)},
    {"a number for the node", function() kts.AlphaFrame:create():setNode(5) end,
     f(INVALID, "lua_kite_studio_Frame_setNode")},
    {"a frame for the timeline", function() kts.AlphaFrame:create():setTimeline(kts.AlphaFrame:create()) end,
     f(INVALID, "lua_kite_studio_Frame_setTimeline")},
})

t.done()
