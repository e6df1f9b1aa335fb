-- Labels benchmark scene: N labels of 12 characters (src/texts.lua, which
-- the LOVE twin shares), each given a new text every frame, at 960 x 640.
-- KITE_BENCH_LABEL_FONT picks their kind: "ttf" (default) TrueType labels of
-- the font file, "system" system-font labels of the same family
-- (createWithSystemFont). The client's --stats prints the frame time, draw
-- calls and vertices at exit.

-- The scenes' shared code is in bench/scenes/common.
package.path = debug.getinfo(1, "S").source:match("^@(.*/)") .. "../../?.lua;" .. package.path
local say = require("common.scene")("labels scene")

local texts = require("texts")
local settings = require("common.settings")

local count = texts.settings(say)
local kind = settings.read("KITE_BENCH_LABEL_FONT", "ttf", settings.oneOf("ttf", "system"), say)
local director = kt.Director:getInstance()
local size = director:getWinSize()
local scene = kt.Scene:create()
local labels = {}
for i = 1, count do
    local label
    if kind == "system" then
        label = kt.Label:createWithSystemFont(texts.text(i, 0), texts.FAMILY, texts.SIZE)
    else
        label = kt.Label:createWithTTF(texts.text(i, 0), texts.FONT, texts.SIZE)
    end
    if not label then
        error("labels scene: no font " .. texts.FONT)
    end
    local x, y = texts.place(i, size.width)
    label:setAnchorPoint({x = 0, y = 1})
    label:setPosition(x, size.height - y)
    scene:addChild(label)
    labels[i] = label
end

local frame = 0
director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    for i = 1, count do
        labels[i]:setString(texts.text(i, frame))
    end
end, 0, false)
director:runWithScene(scene)
say(string.format("%d labels at %dx%d", count, size.width, size.height))
say(kind == "system" and "system font " .. texts.FAMILY or "TrueType font " .. texts.FONT)
