-- frames: 6
-- A camera that leaves its parent from its own "enter" handler, while the
-- scene it enters is still entering: it must get its exit and leave the
-- scene's cameras, or the scene draws through the freed camera.
local t = require("testlib")
local director = kt.Director:getInstance()
local scene = kt.Scene:create()
local camera = kt.Camera:createOrthographic(64, 48, 1, 1000)
camera:setCameraFlag(2)
kt.Node.registerScriptHandler(camera, function(event)
    if event == "enter" then camera:removeFromParent() end
end)
scene:addChild(camera)
director:runWithScene(scene)
t.afterFrames(3, function() t.done() end)
