-- frames: 20
-- nolog: device not closed
-- A script that ends the director after both audio engines played: the audio
-- device is still closed at exit.

local t = require("testlib")
if not t.has("ktexp.AudioEngine", "kt.SimpleAudioEngine") then
    t.skip("needs the audio tables")
    return
end

local beep = t.writeWav("beep.wav", 8000)
t.check(ktexp.AudioEngine:play2d(beep, true) >= 0, "the music plays")
kt.SimpleAudioEngine:getInstance():playEffect(beep)
t.afterFrames(5, function()
    t.done()
    kt.Director:getInstance():endToLua()
end)
