-- frames: 4
-- size: 64 48
-- log: Director: already initialised, init refused
-- nolog: runtime error
-- log: Node:setParent: refused
-- log: DrawNode: 100000002 points is more than 65536; refused
-- log: ClippingNode: a stencil that is the node, a parent of it or draws it again is refused
-- log: Bone: top cannot lie under itself
-- log: Armature: new_armature cannot be shown inside itself

-- Call sequences the chaos test found faults in, each run on its own: bare
-- widgets from new drawn and set, widgets whose renderers a script took
-- away, a render texture's empty viewport, numbers beyond int, a second
-- director init, transitions, a layer multiplex, a menu toggle and scroll
-- views that would hold themselves, a layout component on no node, a
-- property list shorter than its length, parents set by hand, clipping nodes
-- whose stencils lead back to them, a point list that raises, a curve of a
-- huge count, a timeline started on no node.
local t = require("testlib")

local director, scene = t.runScene()

-- Widgets from new come with their renderers: added, set and drawn.
local NEW = {
    {"CheckBox", function(w) w:setSelected(true) return w:getRendererBackground() ~= nil end},
    {"RadioButton", function(w) w:setSelected(true) return w:getRendererFrontCross() ~= nil end},
    {"TextField", function(w) w:setString("typed") w:setPlaceHolder("p") return w:getString() == "typed" end},
    {"Text", function(w) w:setString("text") return w:getVirtualRenderer() ~= nil end},
    {"ScrollView", function(w) w:setInnerContainerSize({width = 100, height = 100}) return w:getInnerContainer() ~= nil end},
    {"ListView", function(w) w:pushBackDefaultItem() return true end},
    {"PageView", function(w) w:addPage(ktui.Layout:create()) return true end},
    {"Button", function(w) w:setTitleText("b") return w:getTitleText() == "b" end},
    {"ImageView", function(w) w:setScale9Enabled(true) return w:getVirtualRenderer() ~= nil end},
    {"Slider", function(w) w:setPercent(50) return w:getPercent() == 50 end},
    {"LoadingBar", function(w) w:setPercent(50) return w:getPercent() == 50 end},
    {"TextBMFont", function(w) w:setString("x") return true end},
    {"TextAtlas", function(w) w:setString("x") return true end},
    {"Layout", function(w) w:setBackGroundColorType(1) return true end},
    {"RichText", function(w) w:formatText() return true end},
}
for _, case in ipairs(NEW) do
    local widget = ktui[case[1]]:new()
    scene:addChild(widget)
    t.check(case[2](widget), "a new " .. case[1] .. " is set")
end

-- Widgets hold their renderers: taken from their protected children and
-- collected, they are still there for the widget and its getters.
local HELD = {
    {"CheckBox", function(w) w:setSelected(true) return w:getRendererBackgroundSelected() end},
    {"Button", function(w) w:setScale9Enabled(true) w:setTitleText("t") return w:getTitleRenderer() end},
    {"ImageView", function(w) w:setScale9Enabled(true) return w:getVirtualRenderer() end},
    {"Slider", function(w) w:setPercent(30) return w:getVirtualRenderer() end},
    {"LoadingBar", function(w) w:setPercent(30) return w:getVirtualRenderer() end},
    {"Text", function(w) w:setString("t") return w:getVirtualRenderer() end},
    {"TextField", function(w) w:setString("t") return w:getVirtualRenderer() end},
}
local held = {}
for _, case in ipairs(HELD) do
    local widget = ktui[case[1]]:create()
    scene:addChild(widget)
    widget:removeAllProtectedChildren()
    held[#held + 1] = {case, widget}
end
collectgarbage()
collectgarbage()
t.afterFrames(1, function()
    for _, h in ipairs(held) do
        local case, widget = h[1], h[2]
        t.check(case[2](widget) ~= nil, "a " .. case[1] .. "'s removed renderer is still there")
        widget:setEnabled(false)
        widget:setEnabled(true)
    end
end)

-- A bitmap-font label holds its inner label when a script removes it.
local bm = kt.LabelBMFont:create()
scene:addChild(bm)
bm:removeAllChildren()
collectgarbage()
t.afterFrames(1, function()
    bm:setString("after")
    t.check(bm:getString() == "after", "the label's text after its child went")
end)

-- A menu font item of the largest font size: the size converts checked.
kt.MenuItemFont:setFontSize(2 ^ 31)
t.check(kt.MenuItemFont:create("x") ~= nil, "a font item of the largest size")
kt.MenuItemFont:setFontSize(32)

-- A scroll view asked about no node: not visible.
t.check(kt.ScrollView:create():isNodeVisible(nil) == false, "no node is not visible")

-- A label of the largest system font size makes its texture; a cube
-- texture from new has no faces to reload.
local big = kt.Label:createWithSystemFont("x", "Arial", 2 ^ 31)
scene:addChild(big)
big:getContentSize()
t.check(kt.TextureCube:new():reloadTexture() == false, "a bare cube texture reloads nothing")

-- A potentiometer from new, without its parts, is moved and set.
local knob = kt.ControlPotentiometer:new()
knob:potentiometerBegan({x = 1, y = 1})
knob:potentiometerMoved({x = 2, y = 2})
knob:potentiometerEnded({x = 2, y = 2})
knob:setValue(0.5)

-- A render texture of the largest size is refused or made, its pixel size
-- converted checked.
kt.RenderTexture:create(2 ^ 53, 1e300)

-- A render texture's viewport of an empty rectangle (NaN and infinite
-- sizes) draws nothing and keeps the frame's viewport.
local rt = kt.RenderTexture:create(16, 16)
scene:addChild(rt)
rt:setVirtualViewport({x = 0, y = 0}, {x = 0, y = 0, width = 0, height = 0}, {x = 0, y = 0, width = 0 / 0, height = 1 / 0})
rt:begin()
rt:endToLua()

-- Numbers beyond int from scripts, and values made from them, convert
-- checked: font sizes, a platform view's frame, the animation interval, menu
-- counts and sides, handler kinds, a text box's gap, enumerations.
local font = t.writeFile("chaos_font.ttf", "not a font")  -- a file names a TrueType font
local BEYOND = {
    {"a button's title font size", function()
        local b = ktui.Button:create()
        b:setTitleFontSize(1 / 0)
        b:setTitleFontName(font)
        b:setTitleFontSize(0 / 0)
        return b:getTitleFontSize() == 0
    end},
    {"a text's font size", function()
        local w = ktui.Text:create("t", "Arial", 12)
        w:setFontSize(1 / 0)
        w:setFontName(font)
        w:setFontSize(1e300)
        return true
    end},
    {"a text field's font size", function()
        return ktui.TextField:create("p", font, 2 ^ 40):getFontSize() == 2 ^ 31 - 1
    end},
    {"an edit box's font sizes", function()
        ktui.EditBox:create({width = 10, height = 1e300}, "res/ship.png")
        local e = ktui.EditBox:create({width = 10, height = 10}, "res/ship.png")
        e:setFontSize(2 ^ 40)
        e:setPlaceholderFontSize(2 ^ 40)
        return true
    end},
    {"a video player of no size", function()
        local v = ktexp.VideoPlayer:create()
        scene:addChild(v)
        v:setContentSize({width = 0 / 0, height = 1 / 0})
        return true
    end},
    {"an animation interval of 2^31 seconds", function()
        director:setAnimationInterval(2 ^ 31)
        director:setAnimationInterval(1 / 60)
        return true
    end},
    {"a menu row of infinite columns", function()
        local item = kt.MenuItemFont:create("a")
        kt.Menu:create(item):alignItemsInColumns(1 / 0)
        return item:getPositionX() < 0
    end},
    {"menu items of huge and infinite sides", function()
        local a, b = kt.MenuItemFont:create("a"), kt.MenuItemFont:create("b")
        local menu = kt.Menu:create(a, b)
        for _, side in ipairs({2.1e9, 4e9, 1 / 0}) do
            a:setContentSize({width = side, height = side})
            b:setContentSize({width = side, height = side})
            menu:alignItemsInColumns(1, 1)
            menu:alignItemsInRows(1, 1)
        end
        return true
    end},
    {"a table view handler of the largest kind", function()
        local view = kt.TableView:create(nil, {width = 10, height = 10})
        view:registerScriptHandler(function() end, 2 ^ 31 - 1)
        view:unregisterScriptHandler(-2 ^ 31 - 1)
        return true
    end},
    {"a console command after a handler of the largest kind", function()
        local console = director:getConsole()
        ScriptHandlerMgr:getInstance():registerScriptHandler(console, function() end, 2 ^ 31 - 1)
        console:addCommand({name = "chaos", help = "h"}, function() end)
        return true
    end},
    {"a fetch's handler id below int", function()
        local fetch = FileDataFromDLServer:getInstance()
        fetch:registerScriptHandler(-2 ^ 31 - 1)
        local saturated = fetch:getScriptHandler() == -2 ^ 31
        fetch:unregisterScriptHandler()
        return saturated
    end},
    {"a frame's tween type beyond int", function()
        local frame = kts.RotationFrame:create()
        frame:setTweenType(2 ^ 53)
        return frame:getTweenType() == 2 ^ 31 - 1
    end},
    {"a scene reader's attach mode beyond its values", function()
        kts.SceneReader:getInstance():createNodeWithSceneFile("none.json", 2 ^ 31)
        return true
    end},
    {"a system font label in a box 3e9 high", function()
        local l = kt.Label:createWithSystemFont("x", "Arial", 12, {width = 10, height = 3e9}, 0, 2)
        scene:addChild(l)
        l:getContentSize()
        return true
    end},
}
for _, case in ipairs(BEYOND) do
    t.check(case[2](), case[1])
end

-- A transition never holds itself: its incoming scene is not itself nor a
-- transition leading back to it, and a second init is refused (it would
-- drop the scenes it holds).
local TRANSITIONS = {
    {"its own incoming scene", function()
        local a = kt.TransitionSlideInL:new()
        return a:initWithDuration(1, a)
    end},
    {"a transition leading back to it", function()
        local a, b = kt.TransitionFade:new(), kt.TransitionScene:new()
        return not b:initWithDuration(1, a) or a:initWithDuration(1, b)
    end},
    {"a second init", function()
        local a = kt.TransitionScene:new()
        return not a:initWithDuration(1, kt.Scene:create()) or a:initWithDuration(1, kt.Scene:create())
    end},
}
for _, case in ipairs(TRANSITIONS) do
    t.check(case[2]() == false, "a transition with " .. case[1] .. " is refused")
end

-- A multiplex never holds itself: it refuses itself as a layer, and one put
-- under its own layer lets go of that layer as the tree goes (LeakSanitizer
-- reads the rest at exit).
local under = kt.Layer:create()
scene:addChild(under)
local multiplex = kt.LayerMultiplex:create(under)
under:addChild(multiplex)
multiplex:addLayer(multiplex)
t.check(multiplex:getParent() == under, "the multiplex lies under its layer")
-- And a menu toggle: it refuses itself as a sub-item and lets go of one it
-- lies under.
local item = kt.MenuItemFont:create("i")
scene:addChild(item)
local toggle = kt.MenuItemToggle:create(item)
item:addChild(toggle)
toggle:addSubItem(toggle)
t.check(toggle:getParent() == item, "the toggle lies under its sub-item")
-- So does a scroll view put under its own container: one another node holds,
-- or its own taken back from its children.
local GIVEN = {
    function()
        local container = kt.Layer:create()
        scene:addChild(container)
        return kt.ScrollView:create({width = 10, height = 10}, container), container
    end,
    function()
        local view = kt.ScrollView:create({width = 10, height = 10})
        local container = view:getContainer()
        container:removeFromParent()
        scene:addChild(container)
        return view, container
    end,
}
for _, make in ipairs(GIVEN) do
    local view, container = make()
    container:addChild(view)
    t.check(view:getParent() == container, "the scroll view lies under its container")
end

-- A clipping node's stencil never leads back to it: itself, a parent or a
-- clipping node whose stencil it is are refused; a stencil made its parent
-- afterwards, or stencils of two nodes looped afterwards, are drawn without
-- it, and let go of as the tree goes (LeakSanitizer reads the rest at exit).
local function clipper(stencil)
    local clip = kt.ClippingNode:create()
    clip:addChild(kt.Sprite:create("res/ship.png"))
    if stencil then clip:setStencil(stencil) end
    return clip
end
local clipped = clipper()
scene:addChild(clipped)
local REFUSED = {
    {"itself by init", function() return clipped:init(clipped) == false end},
    {"itself", function() clipped:setStencil(clipped) return true end},
    {"its parent", function() clipped:setStencil(scene) return true end},
    {"a node whose stencil it is", function() clipped:setStencil(clipper(clipped)) return true end},
}
for _, case in ipairs(REFUSED) do
    t.check(case[2]() and clipped:getStencil() == nil, "a clipping node's stencil refused: " .. case[1])
end
local stencilAbove = kt.Node:create()
local clippedUnder = clipper(stencilAbove)
stencilAbove:addChild(clippedUnder)
scene:addChild(stencilAbove)
local first, second = clipper(), clipper()
first:setStencil(second)
second:setStencil(kt.Node:create())
second:getStencil():addChild(first)
scene:addChild(second)
-- So is a grid node's target made its parent after it was set.
local target = kt.Node:create()
local grid = kt.NodeGrid:create()
grid:setTarget(target)
target:addChild(grid)
scene:addChild(target)
t.afterFrames(1, function()
    stencilAbove:removeFromParent()
    second:removeFromParent()
    target:removeFromParent()
end)

-- A scroll view initialised with itself as its container takes a fresh one:
-- what it is given goes into that.
local own = kt.ScrollView:new()
own:initWithViewSize({width = 10, height = 10}, own)
scene:addChild(own)
local inside = kt.Node:create()
own:addChild(inside)
t.check(own:getContainer() ~= own and inside:getParent() == own:getContainer(), "a scroll view is not its container")

-- A property list read from a string (a number gives one too) reads no more
-- than its bytes, whatever length the script gives.
for _, data in ipairs({7, "<plist>"}) do
    t.check(next(kt.FileUtils:getInstance():getValueMapFromData(data, 65536)) == nil, "a short property list")
end

-- A script names no parent but the one a node has: two nodes made each other's
-- parent looped every walk up the tree, and a parent that does not hold its
-- node could go while the node pointed at it.
local a, b = kt.Node:create(), kt.Node:create()
scene:addChild(a)
a:setParent(b)
b:setParent(a)
t.check(a:getParent() == scene and b:getParent() == nil, "setParent changes no parent")
a:setParent(scene)
b:setParent(nil)
scene:addChild(b)
t.check(b:getParent() == scene, "addChild still sets the parent")

-- Bones never loop: a parent bone on whose chain the bone lies, and a child
-- bone that is the bone, lies above it or leads back to it, are refused; the
-- walk up the bones and the update down them end.
local armature = kts.Armature:create()
scene:addChild(armature)
local top, middle, low = kts.Bone:create("top"), kts.Bone:create("middle"), kts.Bone:create("low")
armature:addBone(top, "")
armature:addBone(middle, "top")
middle:addChildBone(low)
top:setParentBone(low)
low:addChildBone(top)
low:addChildBone(low)
middle:setParentBone(nil)
low:addChildBone(middle)
t.check(top:getParentBone() == nil and low:getChildren()[1] == nil, "no bone lies under itself")
armature:addBone(kts.Bone:create("free"), "")
armature:changeBoneParent(armature:getBone("free"), "low")
-- Nor do armatures shown in bones: one shown in a bone of its own is refused,
-- so the walk out through the armatures ends.
armature:setParentBone(top)
t.check(armature:getParentBone() == nil, "an armature is not shown in its own bone")
top:addDisplay(kts.Armature:create(), 0)

-- A point list whose point raises while it is read leaves nothing behind
-- (LeakSanitizer reads it at exit).
local raising = setmetatable({}, {__index = function() error("no coordinate") end})
t.check(not pcall(kt.PhysicsBody.createEdgeChain, kt.PhysicsBody, {raising}), "a raising point raises")

-- A curve of more segments than any screen needs is refused at once: a huge
-- count made every draw fill millions of points.
local curves = kt.DrawNode:create()
scene:addChild(curves)
curves:drawSolidCircle({x = 10, y = 10}, 5, 0, 100000000, 1, 1, {r = 1, g = 1, b = 1, a = 1})
curves:drawCircle({x = 10, y = 10}, 5, 0, 16, false, {r = 1, g = 1, b = 1, a = 1})

-- An action timeline started on no node has nothing to walk.
kts.ActionTimeline:create():startWithTarget(nil)

-- A second init is refused: the director keeps its services.
local scheduler = director:getScheduler()
t.check(director:init() == false, "a second init is refused")
t.check(rawequal(director:getScheduler(), scheduler), "the scheduler stays")

t.afterFrames(3, function() t.done() end)
