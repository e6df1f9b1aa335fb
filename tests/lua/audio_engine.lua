-- frames: 3
-- log: AudioEngine::play2d: no file no_such_music.wav
-- log: SimpleAudioEngine::playEffect: no file no_such_click.wav
-- nolog: device not closed
-- The audio tables through the null output: plays, profiles, the simple
-- engine's renamed entries and the error texts; a missing file is named in the
-- log.

local t = require("testlib")
if not t.has("ktexp.AudioEngine", "ktexp.AudioProfile", "kt.SimpleAudioEngine") then
    t.skip("needs the audio tables")
    return
end

local beep = t.writeWav("beep.wav", 800)

local AE = ktexp.AudioEngine
local id = AE:play2d(beep)
t.check(type(id) == "number" and id >= 0, "play2d gives an audio id")
t.check(AE:getVolume(id) == 1, "play2d plays at volume 1 by default")
t.check(AE:isLoop(id) == false, "play2d plays once by default")

-- A profile reads back its fields; it may be collected right after the play.
local p = ktexp.AudioProfile:new()
t.check(p.name == "" and p.maxInstances == 0 and p.minDelay == 0, "new profile defaults")
p.name = "fx"
p.maxInstances = 2.7
p.minDelay = 0.25
t.check(p.name == "fx" and p.maxInstances == 2 and p.minDelay == 0.25, "profile fields read back")
p.name = 12
t.check(p.name == "12", "a number name is its text")
t.check(not pcall(function() p.name = {} end), "a table name is refused")
p.name = "fx"
local looped = AE:play2d(beep, true, 0.5, p)
t.check(looped >= 0 and AE:isLoop(looped) and math.abs(AE:getVolume(looped) - 0.5) < 1e-6, "four-argument play2d")
p = nil
collectgarbage()
t.check(AE:getProfile("fx") ~= nil and AE:getProfile("fx").maxInstances == 2, "the engine keeps its own copy")
t.check(AE:getProfile(12) == nil, "a number is looked up as a name")
local default = AE:getDefaultProfile()
t.check(default ~= nil, "default profile")
default = nil
collectgarbage()
t.check(AE:getDefaultProfile() ~= nil, "collecting an engine profile frees nothing")
t.check(AE:stop(looped) == AE and AE:getState(looped) == -1, "stop yields index 1 and ends the play")
AE:setFinishCallback(id, function() end)
t.check(AE:preload(beep, function() t.check(false, "preload never calls back") end) == AE, "preload with a function")
t.check(AE:setMaxAudioInstance(8) and AE:getMaxAudioInstance() == 8, "instance limit")
AE:stopAll()

t.check(AE:play2d("no_such_music.wav") == -1, "play2d of a missing file")

local simple = kt.SimpleAudioEngine:getInstance()
t.check(simple ~= nil and kt.SimpleAudioEngine:getInstance() == simple, "one simple engine")
t.check(simple:playEffect("no_such_click.wav") == 0xFEEDBAB, "playEffect of a missing file")
t.check(type(simple:playEffect(beep)) == "number", "playEffect gives a sound id")
t.check(simple:setMusicVolume(0.5) == simple and math.abs(simple:getMusicVolume() - 0.5) < 1e-6, "music volume")
t.check(simple:stopMusic(true) == simple and simple:stopMusic() == simple, "stopMusic with and without its flag")
t.check(simple:isMusicPlaying() == false, "no music")

-- Error texts: {call, text the error must hold}.
local errors = {
    {function() AE:play2d(beep, false, 1, nil, 5) end,
     "ktexp.AudioEngine:play2d has wrong number of arguments: 5, was expecting 1"},
    {function() AE:getProfile({}) end, "ktexp.AudioEngine:getProfile has wrong number of arguments: 1, was expecting 1"},
    {function() AE:setFinishCallback(id) end,
     "ktexp.AudioEngine:setFinishCallback has wrong number of arguments: 1, was expecting 2\n "},
    {function() AE:setFinishCallback("x", function() end) end, "lua_kite_audioengine_AudioEngine_setFinishCallback"},
    {function() ktexp.AudioProfile:new(1) end, "ktexp.AudioProfile:AudioProfile has wrong number of arguments: 1"},
    {function() simple:stopMusic(true, 1) end,
     "kt.SimpleAudioEngine:stopBackgroundMusic has wrong number of arguments: 2, was expecting 0"},
    {function() simple:preloadMusic() end, "kt.SimpleAudioEngine:preloadBackgroundMusic has wrong number of arguments"},
    {function() simple:preloadMusic({}) end, "lua_kite_sound_SimpleAudioEngine_preloadBackgroundMusic"},
    {function() kt.SimpleAudioEngine:destroyInstance(1) end,
     "kt.SimpleAudioEngine:end has wrong number of arguments: 1, was expecting 0"},
}
for i, case in ipairs(errors) do
    local ok, message = pcall(case[1])
    t.check(not ok and string.find(tostring(message), case[2], 1, true) ~= nil,
            "error case " .. i .. ": " .. tostring(message))
end

t.check(kt.SimpleAudioEngine:destroyInstance() == kt.SimpleAudioEngine, "destroyInstance yields index 1")
local ok, message = pcall(function() return simple:getEffectsVolume() end)
t.check(not ok and string.find(tostring(message), "invalid 'self'", 1, true) ~= nil,
        "the destroyed engine reads as no object: " .. tostring(message))
t.check(kt.SimpleAudioEngine:getInstance() ~= nil, "a new engine after destroyInstance")
AE:stopAll()
t.done()
