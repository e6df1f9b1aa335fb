-- frames: 640
-- nolog: device not closed
-- Looping music of the id engine keeps playing while the simple engine plays
-- an effect every 10 frames: both play through one audio output, and its
-- device is closed at exit.

local t = require("testlib")
if not t.has("ktexp.AudioEngine", "kt.SimpleAudioEngine") then
    t.skip("needs the audio tables")
    return
end

local AE = ktexp.AudioEngine
local simple = kt.SimpleAudioEngine:getInstance()
-- 0.1 s of music, which loops several times in the run, and a 50 ms click.
local music = t.writeWav("music.wav", 800)
local click = t.writeWav("click.wav", 400)

local id = AE:play2d(music, true)
t.check(id >= 0, "the music plays")

-- Fixed-step frames of a fast client pass in far less real time than they
-- count, and the output plays in real time: each look waits a little.
local socket = require("socket")

local scheduler = kt.Director:getInstance():getScheduler()
local frames, entry, seen, distinct = 0, nil, {}, 0
entry = scheduler:scheduleScriptFunc(function()
    frames = frames + 1
    if frames % 10 ~= 0 then return end
    simple:playEffect(click)
    if frames < 30 then return end
    if not t.check(AE:getState(id) == 1, "frame " .. frames .. ": the music's state is " .. AE:getState(id)) then
        scheduler:unscheduleScriptEntry(entry)
        return
    end
    socket.sleep(0.005)
    local now = AE:getCurrentTime(id)
    if not seen[now] then seen[now], distinct = true, distinct + 1 end
    if frames < 600 then return end
    scheduler:unscheduleScriptEntry(entry)
    -- The volume reaches the live instance.
    AE:setVolume(id, 0.25)
    t.check(math.abs(AE:getVolume(id) - 0.25) < 1e-6, "the music's volume")
    -- The output mixes in steps of about 23 ms of real time, which may be
    -- longer than 10 frames here: the time moves, not at every look.
    t.check(distinct >= 3, "the music's time took " .. distinct .. " values")
    t.done()
end, 0, false)
