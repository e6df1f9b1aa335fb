-- fixtures: studio
-- frames: 12
-- A UI action from an older UI file played by name from scripts: the file's
-- folder in the layout name is ignored, and the widget moves.
local t = require("testlib")
if not t.has("kts.GUIReader", "kts.ActionManagerEx", "ktui.Widget") then
    t.skip("needs the UI file reader and UI action tables")
    return
end

local scene = kt.Scene:create()
kt.Director:getInstance():runWithScene(scene)
local root = kts.GUIReader:getInstance():widgetFromJsonFile("studio/ui_0300.json")
t.check(root ~= nil, "the UI file loads")
scene:addChild(root)
local play = root:getChildByName("play")
t.check(play ~= nil and play:getPositionX() == 100, "the button starts at 100")
local action = kts.ActionManagerEx:getInstance():playActionByName("elsewhere/ui_0300.json", "slide")
t.check(tolua.type(action) == "kts.ActionObject", "the action by its name: " .. tolua.type(action))
t.afterFrames(10, function()
    t.check(play:getPositionX() > 110, "the button moves toward 300: " .. play:getPositionX())
    t.done()
end)
