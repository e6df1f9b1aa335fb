-- A 960 x 640 window without vsync, and only the modules the scene uses.
function love.conf(t)
    t.identity = "kite-love-labels"
    t.window.title = "love-labels"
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
