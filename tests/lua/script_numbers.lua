-- frames: 8
-- size: 64 48
-- fixtures: spine
-- log: Director::setContentScaleFactor: 0 refused
-- Nothing is drawn but the statistics (their labels sit at the bottom left):
-- the top right stays the clear colour.
-- pixel: 60 4 0 0 0 4

-- NaN, infinities and numbers beyond any integer, given to the hand-written
-- bindings that read integers without a type check and to the setters that
-- clamp: each is an ordinary result (the sanitised client aborts on a cast
-- out of range).
local t = require("testlib")
if not t.has("kt.Director", "kt.Scene", "kt.Layer", "kt.Node", "kt.EventListenerTouchOneByOne",
             "kt.GLProgramCache", "kt.RenderTexture", "ScriptHandlerMgr") then
    t.skip("needs the director, layer, listener, program cache and render texture tables")
    return
end

local nan, inf = 0 / 0, 1 / 0
local hostile = {nan, inf, -inf, 1e10, -1e10, 2 ^ 31, -2 ^ 31 - 1}

local director, scene = t.runScene()
local layer = kt.Layer:create()
scene:addChild(layer)
local function none() end

local scheduler = director:getScheduler()
local program = kt.GLProgramCache:getInstance():getGLProgram("ShaderPositionTextureColor")
local texture = kt.RenderTexture:create(4, 4):getSprite():getTexture()
local listener = kt.EventListenerTouchOneByOne:create()
local mgr = ScriptHandlerMgr:getInstance()
for _, v in ipairs(hostile) do
    scheduler:unscheduleScriptEntry(v)
    mgr:registerScriptHandler(layer, none, v)
    mgr:unregisterScriptHandler(layer, v)
    layer:registerScriptTouchHandler(none, false, v, true)
    layer:setTouchMode(v)
    listener:registerScriptHandler(none, v)
    if program then program:setUniformLocationF32(v, 1) end
    texture:setTexParameters(v, v, v, v)
    if kt.EventListenerPhysicsContact then kt.EventListenerPhysicsContact:create():registerScriptHandler(none, v) end
    if kt.KTBProxy then kt.KTBProxy:create():setCallback(kt.Node:create(), none, v) end
    if kt.XMLHttpRequest then
        local xhr = kt.XMLHttpRequest:new()
        xhr.responseType = v
        xhr.timeout = v
    end
end
layer:setTouchMode(1)

if sp and sp.SkeletonAnimation then
    local skeleton = sp.SkeletonAnimation:create("spine/hero.json", "spine/hero.atlas")
    for _, v in ipairs(hostile) do
        skeleton:registerSpineEventHandler(none, v)
        skeleton:unregisterSpineEventHandler(v)
    end
end

-- Setters that clamp: NaN keeps the value, infinities clamp.
if ktui and ktui.LoadingBar then
    local bar = ktui.LoadingBar:create()
    bar:setPercent(40)
    bar:setPercent(nan)
    t.check(bar:getPercent() == 40, "LoadingBar:setPercent(NaN) keeps 40, got " .. tostring(bar:getPercent()))
    bar:setPercent(inf)
    t.check(bar:getPercent() == 100, "LoadingBar:setPercent(inf) is 100")
    bar:setPercent(-inf)
    t.check(bar:getPercent() == 0, "LoadingBar:setPercent(-inf) is 0")
end
if kt.ProgressTimer then
    local timer = kt.ProgressTimer:create(kt.Sprite:create())
    timer:setPercentage(30)
    timer:setPercentage(nan)
    t.check(timer:getPercentage() == 30, "ProgressTimer:setPercentage(NaN) keeps 30")
    timer:setMidpoint({x = nan, y = inf})
    local mid = timer:getMidpoint()
    t.check(mid.x == mid.x and mid.y == 1, "ProgressTimer:setMidpoint keeps x for NaN, clamps y")
end
if ktexp and ktexp.AudioEngine then
    local AE = ktexp.AudioEngine
    local id = AE:play2d(t.writeWav("quiet.wav", 8000), true, nan)
    if id >= 0 then
        t.check(AE:getVolume(id) == 1, "play2d with a NaN volume plays at 1")
        AE:setVolume(id, 0.5)
        AE:setVolume(id, nan)
        t.check(AE:getVolume(id) == 0.5, "setVolume(NaN) keeps 0.5, got " .. tostring(AE:getVolume(id)))
        AE:setVolume(id, inf)
        t.check(AE:getVolume(id) == 1, "setVolume(inf) is 1")
        AE:stop(id)
    end
end

-- A factor of 0 would turn the statistics' spacing into an infinite integer.
director:setDisplayStats(true)
for _, v in ipairs({0, -1, nan, inf, 1e-30, 1e30}) do
    director:setContentScaleFactor(v)
    t.check(director:getContentScaleFactor() == 1, "content scale factor " .. tostring(v) .. " refused")
end

t.afterFrames(3, function()
    director:setDisplayStats(false)
    t.done()
end)
