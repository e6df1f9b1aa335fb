-- frames: 5
-- size: 64 48

-- The host's frame limit ends the run whatever a script does to the event
-- dispatcher: every listener removed, the after-draw listeners removed by
-- name, the dispatcher disabled.
local t = require("testlib")

local director, scene = t.runScene()
local dispatcher = director:getEventDispatcher()
dispatcher:removeAllEventListeners()
dispatcher:removeCustomEventListeners("director_after_draw")
dispatcher:setEnabled(false)
t.afterFrames(1, function()
    t.check(not dispatcher:isEnabled(), "the dispatcher stays disabled")
end)
t.afterFrames(3, function() t.done() end)
