-- frames: 4
-- size: 64 48
-- Nothing is drawn (no scene runs): the clear colour.
-- pixel: 32 24 0 0 0 4

-- The binding contract seen from a script: argument counting, conversions,
-- overload order, defaults, results, the exact error texts, checked receivers,
-- the class tables' form, object identity and most-derived types, and
-- constructors handing back autoreleased objects.
local t = require("testlib")
if not t.has("kt.Node", "kt.Sprite", "kt.Director", "kt.RotateTo", "kt.Animation", "kt.Scheduler") then
    t.skip("needs kt.Node, kt.Sprite, kt.Director, kt.RotateTo, kt.Animation and kt.Scheduler")
    return
end

local show, group, errors, values = t.show, t.group, t.errors, t.values

local MEMBER = "%s has wrong number of arguments: %d, was expecting %d \n"
local STATIC = "%s has wrong number of arguments: %d, was expecting %d\n "
local OVERLOADED_STATIC = "%s has wrong number of arguments: %d, was expecting %d"
local INVALID = "invalid arguments in function '%s'"
local SELF = "invalid 'self' in function '%s'"
local f = string.format

local node, child, sprite = kt.Node:create(), kt.Node:create(), kt.Sprite:create()
local registry = debug.getregistry()

errors("wrong counts and invalid arguments", {
    {"member, one signature", function() sprite:setFlippedX(true, false) end,
     f(MEMBER, "kt.Sprite:setFlippedX", 2, 1)},
    {"member, bad conversion", function() sprite:setFlippedX("x") end,
     f(INVALID, "lua_kite_Sprite_setFlippedX")},
    {"overloaded member, count matches but nothing converts", function() node:addChild(child, "x") end,
     f(MEMBER, "kt.Node:addChild", 2, 3)},
    {"overloaded member, no count matches", function() node:addChild() end,
     f(MEMBER, "kt.Node:addChild", 0, 3)},
    {"overloaded member, last overload's count", function() node:setPosition("a", "b") end,
     f(MEMBER, "kt.Node:setPosition", 2, 1)},
    {"object of the wrong class", function() node:runAction(child) end,
     f(INVALID, "lua_kite_Node_runAction")},
    {"nil refused where the engine needs an object", function() node:convertTouchToNodeSpace(nil) end,
     f(INVALID, "lua_kite_Node_convertTouchToNodeSpace")},
    {"static called with a dot", function() kt.Director.getInstance() end,
     f(STATIC, "kt.Director:getInstance", -1, 0)},
    {"overloaded static", function() kt.RotateTo:create(1, 2, 3, 4) end,
     f(OVERLOADED_STATIC, "kt.RotateTo:create", 4, 2)},
    {"overloaded static, count matches but nothing converts", function() kt.RotateTo:create("a", "b") end,
     f(OVERLOADED_STATIC, "kt.RotateTo:create", 2, 2)},
    {"overloaded static without arguments last", function() kt.Animation:create(1) end,
     f(OVERLOADED_STATIC, "kt.Animation:create", 1, 0)},
    {"member with defaults", function() node:removeChild() end,
     f(MEMBER, "kt.Node:removeChild", 0, 1)},
    {"member with defaults, too many", function() node:removeChild(child, true, 1) end,
     f(MEMBER, "kt.Node:removeChild", 3, 1)},
    {"static with defaults", function() kt.Animation:createWithSpriteFrames() end,
     f(STATIC, "kt.Animation:createWithSpriteFrames", 0, 1)},
    {"constructor count", function() kt.Node:new(1) end,
     f(MEMBER, "kt.Node:Node", 1, 0)},
})

if t.has("kt.Event.new") then
    errors("constructor conversions", {
        {"constructor, bad conversion", function() kt.Event:new("x") end,
         f(INVALID, "lua_kite_Event_constructor")},
    })
end
if t.has("kt.GLView.setGLContextAttrs") then
    errors("structure without a conversion", {
        {"always invalid", function() kt.GLView:setGLContextAttrs({}) end,
         f(INVALID, "lua_kite_GLView_setGLContextAttrs")},
    })
end

errors("receivers", {
    {"nil", function() kt.Node.getName(nil) end, f(SELF, "lua_kite_Node_getName")},
    {"no receiver", function() kt.Node.getName() end, f(SELF, "lua_kite_Node_getName")},
    {"a table", function() kt.Node.getName({}) end, f(SELF, "lua_kite_Node_getName")},
    {"the class table", function() kt.Node:getName() end, f(SELF, "lua_kite_Node_getName")},
    {"a dot call with arguments", function() node.setVisible(true) end, f(SELF, "lua_kite_Node_setVisible")},
    {"a base-class object", function() kt.Sprite.setFlippedX(node, true) end,
     f(SELF, "lua_kite_Sprite_setFlippedX")},
    {"an unrelated class", function() kt.Node.getName(kt.RotateTo:create(1, 2)) end,
     f(SELF, "lua_kite_Node_getName")},
})

local texture = kt.Texture2D
local format = texture and texture.getDefaultAlphaPixelFormat and texture:getDefaultAlphaPixelFormat()
values("results and argument conversions", {
    {"member without result returns its object", function() return node:setVisible(false) end, node},
    {"static without result returns its class table",
     function() return texture and texture:setDefaultAlphaPixelFormat(format) end, texture},
    {"member with a result", function() return node:isVisible() end, false},
    {"boolean nil reads false", function() return sprite:setFlippedX(true):setFlippedX(nil):isFlippedX() end, false},
    {"string from a number", function() return node:setName(5):getName() end, "5"},
    {"string nil reads empty", function() return node:setName(nil):getName() end, ""},
    {"integer truncated", function() return node:setTag(2.9):getTag() end, 2},
    {"integer truncated toward zero", function() return node:setTag(-2.9):getTag() end, -2},
    {"integer from a numeric string", function() return node:setTag("7"):getTag() end, 7},
    {"number from a numeric string", function() return node:setRotation("45"):getRotation() end, 45},
    {"byte saturates above", function() return node:setOpacity(300):getOpacity() end, 255},
    {"byte saturates below", function() return node:setOpacity(-5):getOpacity() end, 0},
    {"byte truncated", function() return node:setOpacity(1.7):getOpacity() end, 1},
    {"colour bytes saturate", function()
        local c = sprite:setColor({r = 300, g = -5, b = 1.7}):getColor()
        return string.format("%d,%d,%d", c.r, c.g, c.b)
    end, "255,0,1"},
    {"integer saturates at 2^40", function() return node:setTag(2 ^ 40):getTag() end, 2 ^ 31 - 1},
    {"integer saturates at 2^31", function() return node:setLocalZOrder(2 ^ 31):getLocalZOrder() end, 2 ^ 31 - 1},
    {"integer saturates below", function() return node:setLocalZOrder(-2 ^ 31 - 1):getLocalZOrder() end, -2 ^ 31},
    {"two numbers", function() return node:setPosition(1, 2):getPositionY() end, 2},
    {"a table missing a field", function() local x, y = node:setPosition({x = 3}):getPosition() return x + y * 10 end, 3},
    {"object nil reaches the engine, which returns null", function() return node:runAction(nil) end, nil},
})

-- The overloads of addChild, in their order: (child, z) (child, z, tag) (child) (child, z, name).
local byZ, byTag, alone, named, nilName = kt.Node:create(), kt.Node:create(), kt.Node:create(),
                                          kt.Node:create(), kt.Node:create()
byZ:setName("z")
local parent = kt.Node:create()
parent:addChild(byZ, 5)
parent:addChild(byTag, 1, 2)
parent:addChild(alone)
parent:addChild(named, 1, "four")
parent:addChild(nilName, 1, nil)
values("overloads and defaults", {
    {"(child, z)", function() return byZ:getLocalZOrder() end, 5},
    {"(child, z, tag) takes the tag", function() return byTag:getTag() end, 2},
    {"(child)", function() return alone:getLocalZOrder() end, 0},
    {"(child, z, name)", function() return named:getName() end, "four"},
    {"(child, z, nil) is the name overload", function() return nilName:getName() .. "/" .. nilName:getTag() end, "/-1"},
    {"all five added", function() return parent:getChildrenCount() end, 5},
    {"a default argument left out", function() return parent:removeChild(alone):getChildrenCount() end, 4},
    {"static defaults: delay", function() return kt.Animation:createWithSpriteFrames({}):getDelayPerUnit() end, 0},
    {"static defaults: loops", function() return kt.Animation:createWithSpriteFrames({}):getLoops() end, 1},
})

sprite:setName("s")
sprite:setTag(9)
node:addChild(sprite)
local probe = function() return "probe" end
kt.Node.conformanceProbe = probe
values("class tables and objects", {
    {"class table marked", function() return kt.Node[".isclass"] end, true},
    {"class table's metatable is the registry's", function() return getmetatable(kt.Node) end, registry["kt.Node"]},
    {"subclass table too", function() return getmetatable(kt.Sprite) end, registry["kt.Sprite"]},
    {"object's metatable", function() return getmetatable(node) end, registry["kt.Node"]},
    {"object and class table share entries", function() return node.setVisible end, kt.Node.setVisible},
    {"a subclass answers its base's entries", function() return kt.Sprite.setVisible end, kt.Node.setVisible},
    {"a subclass object too", function() return sprite.setVisible end, kt.Node.setVisible},
    {"an added entry lands in the registry's table", function() return rawget(registry["kt.Node"], "conformanceProbe") end, probe},
    {"an added entry through the class table", function() return kt.Node.conformanceProbe end, probe},
    {"an added entry through an object", function() return node.conformanceProbe end, probe},
    {"an added entry through a subclass", function() return sprite.conformanceProbe end, probe},
    {"generated and new", function() return type(kt.Node.new) end, "function"},
})
kt.Node.conformanceProbe = nil

-- An entry written straight into the registry's table is seen through the class table.
local direct = function() return "direct" end
registry["kt.Node"].conformanceDirect = direct
values("entries added to the registry's table", {
    {"through the class table", function() return kt.Node.conformanceDirect end, direct},
    {"through an object", function() return node.conformanceDirect end, direct},
    {"through a subclass", function() return kt.Sprite.conformanceDirect end, direct},
})
registry["kt.Node"].conformanceDirect = nil

values("object identity and types", {
    {"the same value each time", function() return sprite:getParent() end, node},
    {"twice", function() return rawequal(sprite:getParent(), sprite:getParent()) end, true},
    {"through a base-class getter", function() return node:getChildByName("s") end, sprite},
    {"by tag", function() return node:getChildByTag(9) end, sprite},
    {"in a vector result", function() return node:getChildren()[1] end, sprite},
    {"no holes", function() return #node:getChildren() end, 1},
    {"most-derived type", function() return tolua.type(node:getChildByName("s")) end, "kt.Sprite"},
    {"null pushes nil", function() return node:getParent() end, nil},
    {"a constructor's type", function() return tolua.type(kt.Node:new()) end, "kt.Node"},
    {"a constructor's object is only autoreleased", function() return kt.Node:new():getReferenceCount() end, 1},
    {"a singleton", function() return kt.Director:getInstance() end, kt.Director:getInstance()},
})

-- A constructed node nobody retains is gone after the frame; a retained one stays.
local loose, kept = kt.Node:new(), kt.Node:new()
kept:retain()
local scheduler = kt.Director:getInstance():getScheduler()
local ticks, entry = 0, nil
entry = scheduler:scheduleScriptFunc(function()
    ticks = ticks + 1
    if ticks < 2 then return end
    scheduler:unscheduleScriptEntry(entry)
    errors("autoreleased constructors", {
        {"released at the end of the frame: a destroyed receiver", function() loose:getName() end,
         f(SELF, "lua_kite_Node_getName")},
    })
    values("retained constructors", {
        {"still alive", function() return kept:setName("kept"):getName() end, "kept"},
        {"a destroyed object as an argument is null, which addChild refuses",
         function() return kept:addChild(loose):getChildrenCount() end, 0},
    })
    kept:release()
    t.done()
end, 0, false)
