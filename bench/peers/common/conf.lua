-- The window every twin opens: 960 x 640 without vsync, and only the modules
-- the scenes use. A twin's conf.lua runs this file; the twin's folder names it.
local name = love.filesystem.getSource():match("([^/]+)/*$")

function love.conf(t)
    t.identity = "kite-" .. name
    t.window.title = name
    t.window.width = 960
    t.window.height = 640
    t.window.vsync = 0
    t.window.msaa = 0
    t.window.highdpi = false
    t.window.resizable = false
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.touch = false
    t.modules.video = false
end
