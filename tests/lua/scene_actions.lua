-- frames: 30
-- size: 64 48
-- The scene holds only plain nodes, which draw nothing: the clear colour.
-- pixel: 32 24 0 0 0 4

-- A scene built from a script, interval actions run on its nodes by the
-- director's scheduler, and the nodes read back after fixed-step frames: part
-- way through (the actions' own interpolation of the elapsed time, to float
-- precision) and once every action is over (exact end values).
local t = require("testlib")
if not t.has("kt.Director", "kt.Scene", "kt.Node", "kt.MoveTo", "kt.MoveBy", "kt.ScaleTo",
             "kt.RotateBy", "kt.Sequence", "kt.Spawn", "kt.Scheduler") then
    t.skip("needs the director, scene, node and interval action tables")
    return
end

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

local function add(x, y, parent)
    local n = kt.Node:create()
    n:setPosition(x, y);
    (parent or scene):addChild(n)
    return n
end
local mover, stepper, spinner, chain = add(0, 0), add(5, 5), add(0, 0), add(0, 0)
local rider = add(1, 1, mover)

local D = 0.2
local function start()
    mover:runAction(kt.MoveTo:create(D, {x = 100, y = 50}))
    stepper:runAction(kt.MoveBy:create(D, {x = 10, y = -20}))
    spinner:runAction(kt.Spawn:create(kt.ScaleTo:create(D, 2), kt.RotateBy:create(D, 90)))
    chain:runAction(kt.Sequence:create({kt.MoveBy:create(D, {x = 10, y = 0}), kt.MoveTo:create(D, {x = 0, y = 40}),
                                        kt.ScaleTo:create(D, 3, 0.5)}))
end

local function lerp(a, b, u) return a + (b - a) * u end
local function near(a, b) return math.abs(a - b) < 1e-3 end

local failures = 0
local function expect(what, actual, expected, exact)
    local ok = exact and actual == expected or (not exact and near(actual, expected))
    if not ok then
        failures = failures + 1
        t.check(false, string.format("%s: expected %.6f, got %.6f", what, expected, actual))
    end
end

local function at(node, x, y, exact, name)
    local px, py = node:getPosition()
    expect(name .. " x", px, x, exact)
    expect(name .. " y", py, y, exact)
end

-- Ticks counted from the one that starts the actions; an action's first
-- step sees no elapsed time, each later one adds the frame's dt.
local scheduler = director:getScheduler()
local ticks, elapsed, entry = 0, -1, nil
entry = scheduler:scheduleScriptFunc(function(dt)
    ticks = ticks + 1
    if ticks == 1 then
        start()
        t.check(mover:getNumberOfRunningActions() == 1, "the action runs")
        return
    end
    elapsed = elapsed < 0 and 0 or elapsed + dt
    if ticks == 5 then
        local u = elapsed / D
        t.check(u > 0 and u < 1, "part way: " .. u)
        at(mover, lerp(0, 100, u), lerp(0, 50, u), false, "MoveTo part way")
        at(stepper, 5 + 10 * u, 5 - 20 * u, false, "MoveBy part way")
        expect("ScaleTo part way", spinner:getScaleX(), lerp(1, 2, u), false)
        expect("RotateBy part way", spinner:getRotation(), 90 * u, false)
        -- The sequence gives each of its three actions a third of its time.
        at(chain, 10 * math.min(1, elapsed / D), 0, false, "Sequence, first third")
        local w = rider:convertToWorldSpace({x = 0, y = 0})
        expect("a child moves with its parent", w.x, lerp(0, 100, u) + 1, false)
    elseif ticks == 25 then
        scheduler:unscheduleScriptEntry(entry)
        at(mover, 100, 50, true, "MoveTo done")
        at(stepper, 15, -15, true, "MoveBy done")
        expect("ScaleTo done", spinner:getScaleX(), 2, true)
        expect("ScaleTo done (y)", spinner:getScaleY(), 2, true)
        expect("RotateBy done", spinner:getRotation(), 90, true)
        at(chain, 0, 40, true, "Sequence done")
        expect("Sequence's ScaleTo x", chain:getScaleX(), 3, true)
        expect("Sequence's ScaleTo y", chain:getScaleY(), 0.5, true)
        local w = rider:convertToWorldSpace({x = 0, y = 0})
        expect("child world x", w.x, 101, true)
        expect("child world y", w.y, 51, true)
        for _, n in ipairs({mover, stepper, spinner, chain}) do
            t.check(n:getNumberOfRunningActions() == 0, "finished actions are removed")
        end
        t.check(director:getRunningScene() == scene, "the scene runs")
        if failures == 0 then t.done() end
    end
end, 0, false)
