-- A TTF label whose font file is missing or is no font is refused (nil) with
-- one log line naming the file, in both forms of createWithTTF.
-- log: Label: no font file no/such.ttf
-- log: Label: no font file no/such-config.ttf
-- log: Label: cannot use the font file 
local t = require("testlib")
local bad = t.writeFile("not-a-font.ttf", "this is no font file")
t.check(kt.Label:createWithTTF("x", "no/such.ttf", 12) == nil, "a missing font gives nil")
t.check(kt.Label:createWithTTF({fontFilePath = "no/such-config.ttf", fontSize = 12}, "x") == nil,
        "a missing font in a config gives nil")
t.check(kt.Label:createWithTTF("x", bad, 12) == nil, "a file that is no font gives nil")
t.done()
