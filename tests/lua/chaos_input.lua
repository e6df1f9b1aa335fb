-- frames: 450
-- size: 160 120
-- fixtures: spine
-- nolog: runtime error

-- Random interactive scenes under random input, with handlers that change
-- the tree. Per seed (KITE_CHAOS_SEED, default 1) the script builds scenes
-- of menus, widgets, scroll, list, page and table views, text fields,
-- physics bodies, particles, Spine skeletons, labels running actions, render
-- textures, cameras, sounds and listeners on a grid of 4 x 3 slots of 40 x 40
-- points; the input (taps, drags, flings, cancels, multi-touches, keys and
-- text) is aimed at those slots. Every callback the engine makes into the
-- script draws, now and then, a mutation from MUTATIONS: remove the sender or
-- its parent, replace, push or pop the scene, remove, add or replace
-- handlers, reload a table, stop actions, let go of the last reference, move
-- a body to another physics scene, change cameras. The run passes when the
-- client ends cleanly. A run is the same for a seed each time: what comes in
-- real time (a sound's end, a written capture) draws no numbers.
--
-- The input file comes from this script too: ChaosInputTest.cmake first runs
-- it with KITE_CHAOS_PLAN=FILE, where it writes the seed's input lines to
-- FILE in the writable folder and does nothing else, then runs it again with
-- them. Each mutation is logged as "chaos_input <frame>.<n> <where>
-- <mutation>"; KITE_CHAOS_STOP=N makes none after the Nth and
-- KITE_CHAOS_SKIP (comma-separated names) leaves mutations, kinds of slot
-- (but "menu") and nodes' own updates ("update") out, to narrow a failing
-- seed down.
local t = require("testlib")

local W, H = 160, 120
local COLS, ROWS, SLOT = 4, 3, 40
local FRAMES = 440           -- frames with input and mutations; then the end
local INPUT_END = 14.5       -- seconds: the plan's last entry before this
local MAX_DEPTH = 2          -- mutations inside mutations
local MAX_STACK = 4          -- scenes on the director's stack
local P = {input = 0.5, node = 0.1, update = 0.004, draw = 0.01, source = 0.01, contact = 0.2}

local seed = tonumber(os.getenv("KITE_CHAOS_SEED") or "1") or 1
local stopAfter = tonumber(os.getenv("KITE_CHAOS_STOP") or "") or math.huge
local skipped = {}
for name in (os.getenv("KITE_CHAOS_SKIP") or ""):gmatch("[^,]+") do skipped[name] = true end

-- One xorshift stream per use, so the plan's input does not depend on how
-- the scenes drew their numbers.
local function stream(s)
    local state = bit.tobit(s * 2654435761 + 12345)
    if state == 0 then state = 1 end
    return function()
        state = bit.bxor(state, bit.lshift(state, 13))
        state = bit.bxor(state, bit.rshift(state, 17))
        state = bit.bxor(state, bit.lshift(state, 5))
        return (state % 4294967296) / 4294967296
    end
end

-- ------------------------------------------------------------------ the plan
-- Slot centres in view points (origin top left, as the input file has them).
local function slotCentre(rnd)
    local c, r = math.floor(rnd() * COLS), math.floor(rnd() * ROWS)
    return c * SLOT + SLOT / 2, r * SLOT + SLOT / 2
end

local function writePlan(name)
    local rnd = stream(seed * 7 + 3)
    local lines, id, at = {}, 0, 0.1
    local function point(x, y)
        x = math.max(0, math.min(W - 1, x))
        y = math.max(0, math.min(H - 1, y))
        return string.format("%d %d", x, y)
    end
    local function add(time, what) lines[#lines + 1] = string.format("%.3f %s", time, what) end
    local KEYS = {7, 18, 8, 13, 32, 65, 66, 48, 159, 160, 161, 162}
    local TEXTS = {"a", "hello", "x y", "12", "abcdefghijklmnopqrstuvwxyz"}
    while at < INPUT_END do
        local kind = rnd()
        local x, y = slotCentre(rnd)
        x, y = x + math.floor((rnd() - 0.5) * 30), y + math.floor((rnd() - 0.5) * 30)
        id = id % 6 + 1
        if kind < 0.40 then                       -- a tap
            add(at, "touch_began " .. id .. " " .. point(x, y))
            add(at + 0.04 + rnd() * 0.1, "touch_ended " .. id .. " " .. point(x + 1, y))
        elseif kind < 0.68 then                   -- a drag or a fling along one axis
            local steps = 2 + math.floor(rnd() * 7)
            local dx, dy = 0, 0
            local reach = 4 + rnd() * 30
            if rnd() < 0.5 then dx = (rnd() < 0.5 and -reach or reach) else dy = (rnd() < 0.5 and -reach or reach) end
            add(at, "touch_began " .. id .. " " .. point(x, y))
            for i = 1, steps do add(at + i / 30, "touch_moved " .. id .. " " .. point(x + dx * i / 2, y + dy * i / 2)) end
            local phase = rnd() < 0.85 and "touch_ended " or "touch_cancelled "
            add(at + (steps + 1) / 30, phase .. id .. " " .. point(x + dx * steps / 2, y + dy * steps / 2))
        elseif kind < 0.74 then                   -- two fingers
            local x2, y2 = slotCentre(rnd)
            add(at, "touch_began " .. id .. " " .. point(x, y))
            add(at, "touch_began " .. (id + 6) .. " " .. point(x2, y2))
            add(at + 0.05, "touch_moved " .. id .. " " .. point(x + 5, y + 5))
            add(at + 0.05, "touch_moved " .. (id + 6) .. " " .. point(x2 - 5, y2 - 5))
            add(at + 0.1, "touch_ended " .. id .. " " .. point(x + 5, y + 5))
            add(at + 0.15, "touch_ended " .. (id + 6) .. " " .. point(x2 - 5, y2 - 5))
        elseif kind < 0.78 then                   -- a press held, then cancelled
            add(at, "touch_began " .. id .. " " .. point(x, y))
            add(at + 0.3 + rnd() * 0.3, "touch_cancelled " .. id .. " " .. point(x, y))
        elseif kind < 0.88 then                   -- a key
            local code = KEYS[math.floor(rnd() * #KEYS) + 1]
            add(at, "key_down " .. code)
            add(at + 0.03 + rnd() * 0.1, "key_up " .. code)
        elseif kind < 0.96 then                   -- text for a field the taps may have focused
            add(at, "text " .. TEXTS[math.floor(rnd() * #TEXTS) + 1])
        else
            add(at, "backspace")
        end
        at = at + 0.06 + rnd() * 0.3
    end
    t.writeFile(name, table.concat(lines, "\n"), "\n")
    release_print(string.format("chaos_input: seed %d, %d input lines", seed, #lines))
end

local planFile = os.getenv("KITE_CHAOS_PLAN")
if planFile and planFile ~= "" then
    writePlan(planFile)
    t.done()
    return
end

-- ------------------------------------------------------------------ the run
local rnd = stream(seed)
local function pick(list) return list[math.floor(rnd() * #list) + 1] end
local function chance(p) return rnd() < p end

local director = kt.Director:getInstance()
local scheduler = director:getScheduler()
local dispatcher = director:getEventDispatcher()
local IMAGE = "res/ship.png"

-- What the scenes made, by kind (bounded lists; entries may be gone: calls
-- on them raise, which the mutations' pcall takes).
local made = {}
local MAX_MADE = 24
local function keep(kind, obj)
    local list = made[kind]
    if not list then list = {}; made[kind] = list end
    if #list < MAX_MADE then list[#list + 1] = obj else list[math.floor(rnd() * MAX_MADE) + 1] = obj end
    return obj
end
local function anyOf(kind)
    local list = made[kind]
    if not list or #list == 0 then return nil end
    return pick(list)
end

-- Nodes the script retained, released by a mutation or at the end.
local held = {}
local function hold(node)
    if #held < 16 and pcall(node.retain, node) then held[#held + 1] = node end
end
local function letGo(i)
    local node = table.remove(held, i)
    if node then pcall(node.release, node) end
end

local frame, mutations, depthNow, finished = 0, 0, 0, false
local stackLevel = 0
local fire                   -- fire(where, sender, p): maybe one mutation
local buildScene, populate

local function colour(n) return {r = (n * 73) % 256, g = (n * 151) % 256, b = (n * 37) % 256, a = 255} end
local function slotPosition(slot)
    local c, r = slot % COLS, math.floor(slot / COLS)
    return c * SLOT, H - (r + 1) * SLOT   -- the slot's bottom left in scene points
end

-- A node's enter, exit and cleanup reach the mutations.
local function watch(node, what)
    if chance(0.6) then
        -- The node's own hook: views override registerScriptHandler with kinds.
        kt.Node.registerScriptHandler(node, function(event) fire(what .. ":" .. event, node, P.node) end)
    end
    if chance(0.15) and not skipped.update then
        node:scheduleUpdateWithPriorityLua(function() fire(what .. ":update", node, P.update) end, 0)
    end
    if chance(0.1) then hold(node) end
    return node
end

local function touchListener(target, what)
    local listener = kt.EventListenerTouchOneByOne:create()
    listener:setSwallowTouches(chance(0.5))
    listener:registerScriptHandler(function(touch)
        local ok, inside = pcall(function()
            local p = target:convertToNodeSpace(touch:getLocation())
            local s = target:getContentSize()
            return p.x >= 0 and p.y >= 0 and p.x < s.width and p.y < s.height
        end)
        if ok and inside then fire(what .. ":began", target, P.input) return true end
        return false
    end, 40)
    listener:registerScriptHandler(function() fire(what .. ":moved", target, P.input / 3) end, 41)
    listener:registerScriptHandler(function() fire(what .. ":ended", target, P.input) end, 42)
    listener:registerScriptHandler(function() fire(what .. ":cancelled", target, P.input) end, 43)
    dispatcher:addEventListenerWithSceneGraphPriority(listener, target)
    keep("listener", listener)
    return listener
end

-- ------------------------------------------------------------ the builders
-- Each puts one interactive thing into a slot of the scene (x, y its bottom
-- left corner) and wires its callbacks to the mutations.
local BUILDERS = {}

function BUILDERS.menu(scene, x, y)
    local items = {}
    for i = 1, 1 + math.floor(rnd() * 2) do
        local item = kt.MenuItemFont:create("M" .. i)
        item:registerScriptTapHandler(function(_, sender) fire("menu:tap", sender or item, P.input * 2) end)
        items[i] = watch(item, "menuitem")
    end
    local menu = kt.Menu:create(unpack(items))
    menu:alignItemsVertically()
    menu:setPosition(x + SLOT / 2, y + SLOT / 2)
    scene:addChild(watch(menu, "menu"))
end

function BUILDERS.button(scene, x, y)
    local button = ktui.Button:create(IMAGE)
    button:setPosition({x = x + SLOT / 2, y = y + SLOT / 2})
    button:addTouchEventListener(function(sender, code) fire("button:touch" .. code, sender, P.input) end)
    button:addClickEventListener(function(sender) fire("button:click", sender, P.input * 2) end)
    scene:addChild(watch(keep("widget", button), "button"))
end

local function fillLayout(layout, n)
    for i = 1, n do
        local child = chance(0.5) and ktui.Button:create(IMAGE) or ktui.Text:create("t" .. i, "", 10)
        child:setTouchEnabled(true)
        child:setPosition({x = 20, y = i * 30 - 10})
        child:addTouchEventListener(function(sender, code) fire("child:touch" .. code, sender, P.input / 2) end)
        layout:addChild(watch(child, "child"))
    end
end

function BUILDERS.uiscroll(scene, x, y)
    local view = ktui.ScrollView:create()
    view:setContentSize({width = SLOT, height = SLOT})
    view:setDirection(pick({1, 2, 3}))
    view:setInnerContainerSize({width = SLOT * 3, height = SLOT * 3})
    view:setBounceEnabled(chance(0.7))
    view:setInertiaScrollEnabled(chance(0.8))
    view:setPosition({x = x, y = y})
    fillLayout(view, 3)
    view:addEventListener(function(sender, code) fire("uiscroll:" .. code, sender, P.input / 3) end)
    scene:addChild(watch(keep("uiscroll", keep("widget", view)), "uiscroll"))
end

function BUILDERS.list(scene, x, y)
    local view = ktui.ListView:create()
    view:setContentSize({width = SLOT, height = SLOT})
    view:setDirection(pick({1, 2}))
    view:setBounceEnabled(chance(0.7))
    view:setPosition({x = x, y = y})
    for i = 1, 3 + math.floor(rnd() * 4) do
        local item = ktui.Button:create(IMAGE)
        item:setTouchEnabled(true)
        view:pushBackCustomItem(watch(item, "item"))
    end
    view:addEventListener(function(sender, code) fire("list:" .. code, sender, P.input) end)
    view:addScrollViewEventListener(function(sender, code) fire("listscroll:" .. code, sender, P.input / 3) end)
    scene:addChild(watch(keep("list", keep("uiscroll", keep("widget", view))), "list"))
end

function BUILDERS.page(scene, x, y)
    local view = ktui.PageView:create()
    view:setContentSize({width = SLOT, height = SLOT})
    view:setPosition({x = x, y = y})
    for i = 1, 2 + math.floor(rnd() * 3) do
        local page = ktui.Layout:create()
        page:setContentSize({width = SLOT, height = SLOT})
        page:setBackGroundColorType(1)
        page:setBackGroundColor(colour(i))
        if chance(0.5) then fillLayout(page, 1) end
        view:addPage(watch(keep("layout", page), "page"))
    end
    view:addEventListener(function(sender, code) fire("page:" .. code, sender, P.input * 2) end)
    scene:addChild(watch(keep("page", keep("widget", view)), "pageview"))
end

function BUILDERS.textfield(scene, x, y)
    local field = ktui.TextField:create("type", "", 12)
    field:setPosition({x = x + SLOT / 2, y = y + SLOT / 2})
    field:setTouchEnabled(true)
    if chance(0.5) then
        field:setTouchAreaEnabled(true)
        field:setTouchSize({width = SLOT, height = SLOT})
    end
    if chance(0.3) then field:setMaxLengthEnabled(true) field:setMaxLength(4) end
    if chance(0.3) then field:setPasswordEnabled(true) end
    field:addEventListener(function(sender, code) fire("textfield:" .. code, sender, P.input * 2) end)
    scene:addChild(watch(keep("textfield", keep("widget", field)), "textfield"))
end

local function extContent(n)
    local container = kt.Layer:create()
    for i = 1, n do
        local c = kt.LayerColor:create(colour(i), SLOT, SLOT / 2)
        c:setPosition(0, (i - 1) * SLOT / 2)
        container:addChild(c)
    end
    container:setContentSize({width = SLOT * 2, height = n * SLOT / 2})
    return container
end

function BUILDERS.extscroll(scene, x, y)
    local view = kt.ScrollView:create({width = SLOT, height = SLOT}, extContent(5))
    view:setDirection(pick({0, 1, 2}))
    view:setBounceable(chance(0.7))
    view:setPosition(x, y)
    view:setDelegate()
    view:registerScriptHandler(function(sender) fire("extscroll:scroll", sender or view, P.input / 4) end, 0)
    view:registerScriptHandler(function(sender) fire("extscroll:zoom", sender or view, P.input) end, 1)
    scene:addChild(watch(keep("extscroll", view), "extscroll"))
end

function BUILDERS.table(scene, x, y)
    local view = kt.TableView:create({width = SLOT, height = SLOT})
    local count = 2 + math.floor(rnd() * 8)
    view:registerScriptHandler(function(v) fire("table:count", v, P.source) return count end, 8)
    view:registerScriptHandler(function(v) fire("table:size", v, P.source) return SLOT, SLOT / 3 end, 6)
    view:registerScriptHandler(function(v, idx)
        fire("table:cell", v, P.source)
        local cell = v:dequeueCell()
        if not cell then
            cell = kt.TableViewCell:create()
            cell:addChild(kt.LayerColor:create(colour(idx), SLOT, SLOT / 3))
        end
        return cell
    end, 7)
    view:registerScriptHandler(function(v, cell) fire("table:touched", cell, P.input * 2) end, 2)
    view:registerScriptHandler(function(v, cell) fire("table:highlight", v, P.input) end, 3)
    view:registerScriptHandler(function(v, cell) fire("table:unhighlight", cell, P.input) end, 4)
    view:registerScriptHandler(function(v, cell) fire("table:recycle", v, P.input) end, 5)
    view:registerScriptHandler(function(v) fire("table:scroll", v, P.input / 4) end, 0)
    view:setDirection(pick({0, 1}))
    view:setVerticalFillOrder(pick({0, 1}))
    view:setDelegate()
    view:setPosition(x, y)
    view:reloadData()
    scene:addChild(watch(keep("table", keep("extscroll", view)), "table"))
end

function BUILDERS.physics(scene, x, y)
    if not scene:getPhysicsWorld() then return BUILDERS.touch(scene, x, y) end
    local floor = kt.Node:create()
    floor:setPhysicsBody(kt.PhysicsBody:createEdgeSegment({x = x, y = y + 2}, {x = x + SLOT, y = y + 2}))
    floor:getPhysicsBody():setContactTestBitmask(-1)
    scene:addChild(watch(keep("body", floor), "floor"))
    for i = 1, 1 + math.floor(rnd() * 2) do
        local ball = kt.Sprite:create(IMAGE)
        ball:setScale(0.3)
        ball:setPosition(x + 10 + i * 8, y + SLOT - 6)
        local body = chance(0.5) and kt.PhysicsBody:createCircle(4) or kt.PhysicsBody:createBox({width = 8, height = 8})
        body:setContactTestBitmask(-1)
        ball:setPhysicsBody(body)
        scene:addChild(watch(keep("body", ball), "ball"))
        touchListener(ball, "ball")
    end
end

function BUILDERS.render(scene, x, y)
    local rt = kt.RenderTexture:create(SLOT, SLOT)
    rt:setPosition(x + SLOT / 2, y + SLOT / 2)
    local subject = chance(0.5) and ktui.Scale9Sprite:create(IMAGE) or ktui.Button:create(IMAGE)
    if tolua.type(subject) == "ktui.Scale9Sprite" then keep("scale9", subject) else keep("widget", subject) end
    subject:setPosition(SLOT / 2, SLOT / 2)
    subject:setVisible(false)
    rt:addChild(watch(subject, "subject"))
    rt:scheduleUpdateWithPriorityLua(function()
        rt:beginWithClear(0, 0, 0, 0)
        pcall(function()
            subject:setVisible(true)
            subject:visit()
            fire("render:visit", subject, P.draw * 3)
            subject:setVisible(false)
        end)
        rt:endToLua()
    end, 0)
    scene:addChild(watch(keep("render", rt), "render"))
end

function BUILDERS.touch(scene, x, y)
    local layer = kt.LayerColor:create(colour(x + y), SLOT, SLOT)
    layer:setPosition(x, y)
    touchListener(layer, "layer")
    if chance(0.3) then
        local all = kt.EventListenerTouchAllAtOnce:create()
        all:registerScriptHandler(function(touches) fire("all:began", layer, P.input / 2) end, 44)
        all:registerScriptHandler(function(touches) fire("all:ended", layer, P.input / 2) end, 46)
        dispatcher:addEventListenerWithSceneGraphPriority(all, layer)
        keep("listener", all)
    end
    scene:addChild(watch(layer, "layer"))
end

function BUILDERS.layout(scene, x, y)
    local layout = ktui.Layout:create()
    layout:setContentSize({width = SLOT, height = SLOT})
    layout:setPosition({x = x, y = y})
    layout:setBackGroundImage(IMAGE)
    layout:setBackGroundImageScale9Enabled(chance(0.5))
    layout:setTouchEnabled(true)
    layout:addClickEventListener(function(sender) fire("layout:click", sender, P.input * 2) end)
    layout:addTouchEventListener(function(sender, code) fire("layout:touch" .. code, sender, P.input / 2) end)
    local nine = ktui.Scale9Sprite:create(IMAGE)
    nine:setPosition(SLOT / 2, SLOT / 2)
    nine:setPreferredSize({width = SLOT / 2, height = SLOT / 2})
    layout:addChild(watch(keep("scale9", nine), "scale9"))
    scene:addChild(watch(keep("layout", keep("widget", layout)), "layout"))
end

function BUILDERS.draw(scene, x, y)
    local node = kt.GLNode:create()
    node:setPosition(x, y)
    node:registerScriptDrawHandler(function() fire("draw", node, P.draw) end)
    scene:addChild(watch(node, "glnode"))
    BUILDERS.touch(scene, x, y)
end

function BUILDERS.particles(scene, x, y)
    local system = pick({kt.ParticleFire, kt.ParticleSmoke, kt.ParticleExplosion, kt.ParticleGalaxy}):create()
    system:setPosition(x + SLOT / 2, y + SLOT / 2)
    system:setScale(0.2)
    system:setAutoRemoveOnFinish(chance(0.5))
    if chance(0.5) then system:setDuration(0.3 + rnd()) end
    scene:addChild(watch(keep("particles", system), "particles"))
    BUILDERS.touch(scene, x, y)
end

function BUILDERS.spine(scene, x, y)
    local skeleton = sp.SkeletonAnimation:create("spine/hero.json", "spine/hero.atlas", 0.2)
    skeleton:setPosition(x + SLOT / 2, y + 4)
    for kind = 0, 3 do
        skeleton:registerSpineEventHandler(function(e) fire("spine:" .. tostring(e.type), skeleton, P.input / 2) end,
                                           kind)
    end
    skeleton:setAnimation(0, pick({"walk", "fade", "jump"}), chance(0.6))
    if chance(0.5) then skeleton:addAnimation(0, "jump", false, 0.2) end
    scene:addChild(watch(keep("spine", skeleton), "spine"))
    BUILDERS.touch(scene, x, y)
end

-- A label running chains of actions whose functions draw mutations.
function BUILDERS.label(scene, x, y)
    local label = kt.Label:createWithSystemFont("L" .. x, "", 12)
    label:setPosition(x + SLOT / 2, y + SLOT / 2)
    local function call() return kt.CallFunc:create(function(target) fire("action:call", target, P.input) end) end
    local r = rnd()
    local action
    if r < 0.3 then
        action = kt.RepeatForever:create(kt.Sequence:create({kt.DelayTime:create(0.1 + rnd() * 0.3), call()}))
    elseif r < 0.5 then
        action = kt.Sequence:create({kt.MoveBy:create(0.2, {x = 3, y = 0}), call(), kt.RemoveSelf:create()})
    elseif r < 0.7 then
        action = kt.Spawn:create({kt.ScaleTo:create(0.3, 1.5), kt.Sequence:create({kt.DelayTime:create(0.1), call()})})
    elseif r < 0.85 then
        action = kt.Repeat:create(kt.Sequence:create({kt.RotateBy:create(0.1, 20), call()}), 5)
    else
        local other = anyOf("widget") or label
        action = kt.Sequence:create({kt.DelayTime:create(0.2), kt.TargetedAction:create(other, call())})
    end
    label:runAction(action)
    scene:addChild(watch(keep("label", label), "label"))
    touchListener(label, "label")
end

-- A short sound whose end, now and then, calls into the audio engine from
-- inside its own callback. A sound ends in real time, not in frames: its
-- callback draws from a stream of its own and leaves the tree alone, so the
-- rest of the run stays the same from run to run.
local SOUND
local soundRnd = stream(seed * 13 + 5)
local function play()
    local AE = ktexp.AudioEngine
    local id = AE:play2d(SOUND, soundRnd() < 0.2)
    if id < 0 then return end
    AE:setFinishCallback(id, function()
        if finished or soundRnd() < 0.5 then return end
        release_print("chaos_input sound call")
        local r = soundRnd()
        if r < 0.25 then AE:stopAll()
        elseif r < 0.45 then AE:uncache(SOUND)
        elseif r < 0.6 then AE:uncacheAll()
        elseif r < 0.8 then play()
        else AE:pauseAll() AE:resumeAll() end
    end)
    keep("sound", id)
end

function BUILDERS.sound(scene, x, y)
    play()
    BUILDERS.touch(scene, x, y)
end

local KINDS = {"menu", "button", "uiscroll", "list", "page", "textfield", "extscroll", "table", "physics",
               "render", "touch", "layout", "draw", "particles", "spine", "label", "sound"}
for i = #KINDS, 2, -1 do
    if skipped[KINDS[i]] then table.remove(KINDS, i) end
end

-- Fills the empty slots of a scene (all of a new one).
function populate(scene, slots)
    for slot = 0, COLS * ROWS - 1 do
        if not slots or chance(slots) then
            local x, y = slotPosition(slot)
            local kind = pick(KINDS)
            local ok, err = pcall(BUILDERS[kind], scene, x, y)
            if not ok then release_print("chaos_input harness: " .. kind .. ": " .. tostring(err)) end
        end
    end
end

local function keyListener(scene)
    local keys = kt.EventListenerKeyboard:create()
    keys:registerScriptHandler(function(code) fire("key:" .. code, anyOf("widget") or scene, P.input) end, 38)
    keys:registerScriptHandler(function(code) fire("keyup:" .. code, scene, P.input / 2) end, 39)
    dispatcher:addEventListenerWithSceneGraphPriority(keys, scene)
    keep("listener", keys)
end

local function addCamera(scene)
    local camera = kt.Camera:createOrthographic(W, H, 1, 1000)
    camera:setCameraFlag(2)
    camera:setPositionZ(100)
    scene:addChild(watch(keep("camera", camera), "camera"))
    for _, child in ipairs(scene:getChildren()) do
        if chance(0.5) then child:setCameraMask(3, true) end
    end
end

function buildScene()
    local scene = chance(0.5) and kt.Scene:createWithPhysics() or kt.Scene:create()
    keep("scene", scene)
    if scene:getPhysicsWorld() then
        scene:getPhysicsWorld():setGravity({x = 0, y = -300})
        local contacts = kt.EventListenerPhysicsContact:create()
        contacts:registerScriptHandler(function(contact)
            local ok, node = pcall(function() return contact:getShapeA():getBody():getNode() end)
            fire("contact:begin", ok and node or scene, P.contact)
            return true
        end, 53)
        contacts:registerScriptHandler(function(contact)
            local ok, node = pcall(function() return contact:getShapeB():getBody():getNode() end)
            fire("contact:separate", ok and node or scene, P.contact / 2)
        end, 56)
        dispatcher:addEventListenerWithSceneGraphPriority(contacts, scene)
        keep("listener", contacts)
    end
    kt.Node.registerScriptHandler(scene, function(event) fire("scene:" .. event, scene, P.node * 2) end)
    populate(scene)
    keyListener(scene)
    if chance(0.3) then addCamera(scene) end
    return scene
end

-- ------------------------------------------------------------ the mutations
local function running() return director:getRunningScene() end
-- Runs fn holding node, as a script moving a node between parents does.
local function carried(node, fn)
    node:retain()
    local ok, err = pcall(fn)
    node:release()
    if not ok then error(err, 0) end
end
local function nodeOr(sender) return sender or anyOf("widget") or running() end

local MUTATIONS = {
    {"removeSender", 6, function(s) s:removeFromParent() end},
    {"removeSenderKeep", 2, function(s) s:removeFromParent(false) end},
    {"removeParent", 4, function(s) local p = s:getParent() if p then p:removeFromParent() end end},
    {"removeGrandparent", 2, function(s) s:getParent():getParent():removeFromParent() end},
    {"removeAllOfScene", 2, function() running():removeAllChildren() end},
    {"removeAllOfSender", 2, function(s) s:removeAllChildren() end},
    {"removeAllOfParent", 2, function(s) s:getParent():removeAllChildren() end},
    {"cleanupSender", 1, function(s) s:cleanup() end},
    {"replaceScene", 3, function() director:replaceScene(buildScene()) end},
    {"replaceSceneFade", 1, function() director:replaceScene(kt.TransitionFade:create(0.2, buildScene())) end},
    {"pushScene", 2, function()
        if stackLevel >= MAX_STACK then return end
        director:pushScene(buildScene())
        stackLevel = stackLevel + 1
    end},
    {"popScene", 2, function()
        if stackLevel < 2 then return end
        director:popScene()
        stackLevel = stackLevel - 1
    end},
    {"popToLevel", 1, function()
        local level = 1 + math.floor(rnd() * stackLevel)
        -- The popped scenes' exits and cleanups run inside the call: what they
        -- ask for counts from the level asked for.
        stackLevel = math.min(stackLevel, level)
        director:popToSceneStackLevel(level)
    end},
    {"removeListenersOfSender", 3, function(s) dispatcher:removeEventListenersForTarget(s, chance(0.5)) end},
    {"removeListener", 3, function() dispatcher:removeEventListener(anyOf("listener")) end},
    {"pauseListenersOfSender", 1, function(s) dispatcher:pauseEventListenersForTarget(s, true) end},
    {"addListener", 2, function(s) touchListener(nodeOr(s), "added") end},
    {"reloadTable", 3, function(s)
        local view = (s and tolua.type(s) == "kt.TableView") and s or anyOf("table")
        view:reloadData()
    end},
    {"tableCells", 1, function() local v = anyOf("table") v:removeCellAtIndex(0) v:insertCellAtIndex(0) end},
    {"stopActions", 2, function(s) s:stopAllActions() end},
    {"runRemoveSelf", 2, function(s) s:runAction(kt.Sequence:create({kt.DelayTime:create(0.05), kt.RemoveSelf:create()})) end},
    {"runCallFunc", 2, function(s)
        s:runAction(kt.Sequence:create({kt.DelayTime:create(0.05),
                                        kt.CallFunc:create(function(target) fire("callfunc", target, 0.5) end)}))
    end},
    {"onlyActionHolds", 1, function(s)
        s:runAction(kt.RepeatForever:create(kt.RotateBy:create(0.2, 30)))
        s:removeFromParent(false)
    end},
    {"actionChain", 2, function(s)
        local call = kt.CallFunc:create(function(target) fire("chain:call", target, 0.5) end)
        local chain = chance(0.5) and kt.Sequence:create({kt.DelayTime:create(0.03), call})
                      or kt.Speed:create(kt.Sequence:create({kt.RotateBy:create(0.1, 10), call}), 2)
        chain:setTag(7)
        s:runAction(chain)
    end},
    {"stopActionByTag", 1, function(s) s:stopActionByTag(7) end},
    {"pauseTarget", 1, function(s)
        local manager = director:getActionManager()
        if chance(0.5) then manager:pauseTarget(s) else manager:removeAllActionsFromTarget(s) end
    end},
    {"spineTracks", 2, function()
        local skeleton = anyOf("spine")
        local r = rnd()
        if r < 0.3 then skeleton:clearTracks()
        elseif r < 0.6 then skeleton:setAnimation(0, pick({"walk", "fade", "jump"}), chance(0.5))
        else skeleton:setTimeScale(rnd() * 4) end
    end},
    {"particleRestart", 1, function()
        local system = anyOf("particles")
        if chance(0.5) then system:stopSystem() else system:resetSystem() end
    end},
    {"labelText", 1, function()
        local label = anyOf("label")
        local r = rnd()
        if r < 0.4 then label:setString(string.rep("w", math.floor(rnd() * 40)))
        elseif r < 0.7 then label:enableOutline({r = 255, g = 0, b = 0, a = 255}, 1)
        else label:setSystemFontSize(4 + math.floor(rnd() * 30)) end
    end},
    {"audio", 1, function(s)
        local AE = ktexp.AudioEngine
        local r = rnd()
        if r < 0.3 then play()
        elseif r < 0.5 then AE:stop(anyOf("sound"))
        elseif r < 0.7 then AE:stopAll()
        else AE:uncacheAll() end
    end},
    -- The sender's own handlers replaced or removed from inside one of them.
    {"rewire", 3, function(s)
        local kind = tolua.type(s)
        local function again(where) return function() fire(where, s, P.input) end end
        local r = rnd()
        if kind == "kt.MenuItemFont" then
            if r < 0.5 then s:unregisterScriptTapHandler() else s:registerScriptTapHandler(again("menu:rewired")) end
        elseif kind == "kt.TableView" then
            local n = pick({0, 2, 5, 6, 7, 8})
            if r < 0.5 then s:unregisterScriptHandler(n) else s:registerScriptHandler(again("table:rewired"), n) end
        elseif kind == "sp.SkeletonAnimation" then
            local n = math.floor(rnd() * 4)
            if r < 0.5 then s:unregisterSpineEventHandler(n)
            else s:registerSpineEventHandler(again("spine:rewired"), n) end
        elseif kind:find("^ktui%.") and r < 0.6 then
            if r < 0.3 then s:addTouchEventListener(again("widget:rewired"))
            else s:addClickEventListener(again("widget:rewired")) end
        elseif r < 0.3 then
            kt.Node.unregisterScriptHandler(s)
        elseif r < 0.6 then
            kt.Node.registerScriptHandler(s, again("node:rewired"))
        else
            local listener = anyOf("listener")
            if tolua.type(listener) == "kt.EventListenerTouchOneByOne" then
                listener:registerScriptHandler(function() fire("listener:rewired", s, P.input) return true end,
                                               40 + math.floor(rnd() * 4))
            end
        end
    end},
    {"dropLastReference", 2, function() if #held > 0 then letGo(math.floor(rnd() * #held) + 1) end end},
    {"unscheduleUpdate", 1, function(s) s:unscheduleUpdate() end},
    {"scheduleUpdate", 1, function(s)
        s:scheduleUpdateWithPriorityLua(function() fire("added:update", s, P.update * 5) end, 0)
    end},
    {"movePhysicsBody", 2, function(s)
        local node = (s and pcall(function() return s:getPhysicsBody() end) and s:getPhysicsBody()) and s
                     or anyOf("body")
        if not node or stackLevel >= MAX_STACK then return end
        local other = kt.Scene:createWithPhysics()
        keep("scene", other)
        carried(node, function()
            node:removeFromParent(false)
            other:addChild(node)
        end)
        director:pushScene(other)
        stackLevel = stackLevel + 1
    end},
    {"removePhysicsBody", 1, function(s) s:setPhysicsBody(nil) end},
    {"removeCamera", 2, function() anyOf("camera"):removeFromParent() end},
    {"removeDefaultCamera", 1, function()
        for _, child in ipairs(running():getChildren()) do
            if tolua.type(child) == "kt.Camera" then child:removeFromParent() return end
        end
    end},
    {"addCamera", 1, function() addCamera(running()) end},
    {"cameraToOtherScene", 1, function()
        local camera, scene = anyOf("camera"), anyOf("scene")
        carried(camera, function()
            camera:removeFromParent()
            scene:addChild(camera)
        end)
    end},
    {"layoutBackground", 2, function()
        local layout = anyOf("layout")
        local r = rnd()
        if r < 0.4 then layout:removeBackGroundImage()
        elseif r < 0.7 then layout:setBackGroundImage(IMAGE)
        else layout:setBackGroundImageScale9Enabled(not layout:isBackGroundImageScale9Enabled()) end
    end},
    {"scale9Rebuild", 2, function()
        local nine = anyOf("scale9")
        if chance(0.5) then
            nine:setScale9Enabled(not nine:isScale9Enabled())
        else
            local rect = {x = 0, y = 0, width = 32, height = 32}
            nine:updateWithSprite(kt.Sprite:create(IMAGE), rect, false, {x = 8, y = 8, width = 16, height = 16})
        end
    end},
    {"textField", 2, function()
        local field = anyOf("textfield")
        local r = rnd()
        if r < 0.3 then field:attachWithIME()
        elseif r < 0.5 then field:setAttachWithIME(chance(0.5))
        elseif r < 0.7 then field:didNotSelectSelf()
        else field:setString(chance(0.5) and "" or "abc") end
    end},
    {"uiScroll", 2, function()
        local view = anyOf("uiscroll")
        local r = rnd()
        if r < 0.4 then view:scrollToBottom(0.3, true)
        elseif r < 0.6 then view:scrollToPercentBothDirection({x = 100, y = 100}, 0.2, true)
        elseif r < 0.8 then view:jumpToTop()
        else view:setInnerContainerSize({width = SLOT, height = SLOT * 5}) end
    end},
    {"listItems", 2, function()
        local view = anyOf("list")
        local r = rnd()
        if r < 0.3 then view:removeLastItem()
        elseif r < 0.5 then view:removeAllItems()
        elseif r < 0.8 then view:pushBackCustomItem(ktui.Button:create(IMAGE))
        else view:refreshView() end
    end},
    {"pages", 2, function()
        local view = anyOf("page")
        local r = rnd()
        if r < 0.3 then view:removeAllPages()
        elseif r < 0.6 then view:scrollToPage(math.floor(rnd() * 3))
        else view:removePageAtIndex(0) end
    end},
    {"extScroll", 2, function()
        local view = anyOf("extscroll")
        local r = rnd()
        if r < 0.4 then view:setContentOffsetInDuration({x = 0, y = -30}, 0.3)
        elseif r < 0.7 then view:setTouchEnabled(not view:isTouchEnabled())
        else view:setContentOffset({x = 0, y = 20}, true) end
    end},
    {"widgetToggle", 2, function(s)
        local w = anyOf("widget")
        if chance(0.5) then w:setTouchEnabled(not w:isTouchEnabled()) else w:setEnabled(not w:isEnabled()) end
    end},
    {"renderVisit", 1, function(s)
        local rt = anyOf("render")
        rt:beginWithClear(0, 0, 0, 0)
        running():visit()
        rt:endToLua()
    end},
    {"capture", 1, function()
        -- The file is written on another thread: its call comes in real time,
        -- so it draws nothing.
        kt.utils:captureScreen(function() end, "chaos_capture.png")
    end},
    {"sceneAsChild", 1, function(s) nodeOr(s):addChild(running()) end},
    {"hideOrMove", 1, function(s)
        if chance(0.5) then s:setVisible(false) else s:setPosition(rnd() * W, rnd() * H) end
    end},
    {"refill", 1, function() populate(running(), 0.3) end},
    {"collect", 1, function() collectgarbage() end},
}
local weighted = {}
for _, m in ipairs(MUTATIONS) do
    if not skipped[m[1]] then
        for _ = 1, m[2] do weighted[#weighted + 1] = m end
    end
end

local function describe(v)
    if type(v) ~= "userdata" then return tostring(v) end
    local ok, name = pcall(tolua.type, v)
    return ok and tostring(name) or "?"
end

function fire(where, sender, p)
    if finished or depthNow >= MAX_DEPTH or mutations >= stopAfter or #weighted == 0 or not chance(p) then return end
    local m = pick(weighted)
    mutations = mutations + 1
    release_print(string.format("chaos_input %d.%d %s %s %s", frame, mutations, where, m[1], describe(sender)))
    depthNow = depthNow + 1
    local ok, err = pcall(m[3], sender)
    depthNow = depthNow - 1
    if not ok then release_print(string.format("chaos_input %d.%d error: %s", frame, mutations, tostring(err))) end
end

-- ------------------------------------------------------------------ running
SOUND = t.writeWav("chaos_input.wav", 400)
director:runWithScene(buildScene())
stackLevel = 1
release_print(string.format("chaos_input: seed %d", seed))

local entry
entry = scheduler:scheduleScriptFunc(function()
    frame = frame + 1
    if frame <= FRAMES then
        -- A scene emptied by its handlers gets new things to aim at.
        local scene = running()
        if scene and scene:getChildrenCount() < 4 then pcall(populate, scene, 0.5) end
        if frame % 30 == 0 then collectgarbage() end
        return
    end
    scheduler:unscheduleScriptEntry(entry)
    finished = true
    while #held > 0 do letGo(#held) end
    made = {}
    collectgarbage()
    collectgarbage()
    release_print(string.format("chaos_input: seed %d done: %d mutations", seed, mutations))
    t.done()
end, 0, false)
